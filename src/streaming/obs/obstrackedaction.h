#pragma once

#include <QJsonObject>
#include <QString>

// One OBS key shown on a device: what the panel needs to send it states and to rewrite its settings when OBS renames
// what the key names.
struct OBSTrackedAction
{
    QString actionUUID;
    QString context;
    QJsonObject settings;
};
