#include "profiles/utilities.h"
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One placed action (a key, a knob, a multi-action or knob-group item). Member names follow the manifest keys.
class ActionData
{
public:
    ActionData() = default;
    ActionData(int column, int row, const QString& actionID, const QJsonArray& actions, const QString& icon,
        const QString& name, const QString& propertyInspectorPath, const QJsonObject& settings, int state,
        const QJsonArray& states, const QString& controller, const QJsonArray& controllers,
        bool supportedInMultiActions, bool onlySupportedInMultiActions, const QString& tooltip, const QString& uuid,
        bool disableCaching, bool visibleInActionsList, bool userTitleEnabled);
    // Reads a catalogue entry, a drag or clipboard record, each key only when present. "Controller" and "State" are
    // not read (state stays 0); Utilities::QJsonObjectToActionData reads a stored action with them.
    explicit ActionData(const QJsonObject& object);

    static QString coordinatesKey(int column, int row);

    QString coordinates = QStringLiteral("-1,-1");
    QString actionID;
    QJsonArray actions;
    QString icon;
    QString name;
    QString propertyInspectorPath;
    QJsonObject settings;
    int state = 0;
    QJsonArray states;
    QString controller;
    QJsonArray controllers;
    bool supportedInMultiActions = true;
    bool onlySupportedInMultiActions = false;
    QString tooltip;
    QString uuid;
    bool disableCaching = false;
    bool visibleInActionsList = true;
    bool userTitleEnabled = true;
    QString setTitleString;
    QString setImageString;
};

Q_DECLARE_METATYPE(ActionData)
