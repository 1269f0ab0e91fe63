#pragma once

#include <QJsonObject>
#include <QString>

// The settings a built-in action starts with when it is dropped from the catalogue onto a key. Actions without an
// entry (plugin actions among them) keep the settings their catalogue record carries.
class TileDefaultSettings
{
public:
    TileDefaultSettings() = delete;

    // False, leaving settings alone, for an action without defaults. A folder's entry is an empty "ProfileUUID",
    // which the drop fills with the folder it makes.
    static bool forAction(const QString& actionUUID, QJsonObject* settings);
    // One hotkey with no key: what each of a hotkey action's three slots starts as.
    static QJsonObject blankHotkey();
};
