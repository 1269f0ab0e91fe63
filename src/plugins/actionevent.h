#pragma once

#include <QJsonObject>
#include <QString>

// One placed action as the events about it describe it to its plugin.
struct ActionEvent
{
    QString actionUUID;
    QString context;
    // A model key; the message carries the id of its device information object.
    QString device;
    // The kind of control the action sits on ("Keypad", "Knob", ...).
    QString controller;
    QJsonObject settings;
    int column = 0;
    int row = 0;
    int state = 0;
    bool isInMultiAction = false;
};
