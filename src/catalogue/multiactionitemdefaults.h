#pragma once

#include <QJsonObject>
#include <QString>

// The "Settings" a new multi-action or knob-group item starts with, by its action UUID: what the item's settings
// page and its run expect to find. Every action this table does not list (plugin actions among them) starts empty,
// whatever its catalogue entry holds.
class MultiActionItemDefaults
{
public:
    MultiActionItemDefaults() = delete;

    static QJsonObject settingsFor(const QString& actionUUID);
    // The hotkey actions whose first state a knob group on the touch-strip models replaces by the model's own picture.
    static bool isKnobGroupHotkey(const QString& actionUUID);
};
