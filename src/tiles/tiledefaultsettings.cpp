/*
 * Looks up the starting settings of built-in actions in one constant table keyed by the short form
 * of their identifiers. forAction shortens the identifier and copies the entry out, and hotkeys
 * builds the entries that share the three-slot shape from blankHotkey. A new default needs only a
 * table entry under the short form.
 */
#include "tiles/tiledefaultsettings.h"

#include "actions/actionregistry.h"

#include <QHash>
#include <QJsonArray>

namespace {

// Both variants hold three blank slots and differ in the name of the index that starts at 0:
// "Index" for the hotkey switch, "hotkeyRadioButtonIndex" for the other hotkey actions.
QJsonObject hotkeys(bool withSwitchIndex)
{
    const QJsonObject blank = TileDefaultSettings::blankHotkey();
    QJsonObject settings {{"Coalesce", true}, {"Hotkeys", QJsonArray {blank, blank, blank}}};
    if (withSwitchIndex)
        settings.insert(QStringLiteral("Index"), 0);
    else
        settings.insert(QStringLiteral("hotkeyRadioButtonIndex"), 0);
    return settings;
}

const QHash<QString, QJsonObject>& table()
{
    // Built on the first call and constant afterwards. Callers of forAction receive a copy, so
    // editing a key's settings cannot change the defaults of the next key.
    static const QHash<QString, QJsonObject> defaults = [] {
        const QJsonObject text {{"isSendingEnter", false}, {"pastedText", ""}};
        const QJsonObject index {{"actionIdx", 0}};
        return QHash<QString, QJsonObject> {
            {"profile.openchild", {{"ProfileUUID", ""}}},
            {"profile.rotate", {{"DeviceUUID", ""}, {"ProfileUUID", ""}}},
            {"page.goto", {{"PageIndex", 1}}},
            {"device.brightness", index},
            {"system.website", {{"openInBrowser", true}, {"path", ""}}},
            {"multiactions.routine", {{"enablingCycle", 0}, {"cycleNumber", 1}, {"cycleDelay", 100}, {"cycleMode", 0}}},
            {"system.hotkey", hotkeys(false)},
            {"system.super.hotkey", hotkeys(false)},
            {"hardware.system.hotkey", hotkeys(false)},
            {"system.hotkeySwitch", hotkeys(true)},
            {"system.KnobOperatingGroup", {{"Index", -1}}},
            {"system.open", {{"path", ""}}},
            {"system.text", text},
            {"hardware.system.text", text},
            {"system.password", text},
            {"hardware.system.password", text},
            {"system.multimedia", index},
            {"system.volume", index},
            {"soundboard.playaudio", {{"actionType", 0}, {"outputType", ""}, {"path", ""}, {"volume", 50}}},
            {"obsstudio.scene", {{"sceneCollection", ""}, {"scene", ""}}},
            {"obsstudio.source",
                {{"sceneCollection", ""}, {"sceneId", ""}, {"sceneItemId", ""}, {"sourceId", ""},
                    {"groupSourceId", ""}}},
            {"obsstudio.mixeraudio", {{"sceneCollection", ""}, {"mixerSourceId", ""}}},
            {"vmix.shortcut", {{"shortcutIdx", 0}}},
            {"youtube.chatmessage", {{"chatmessage", ""}}},
        };
    }();
    return defaults;
}

} // namespace

QJsonObject TileDefaultSettings::blankHotkey()
{
    // A slot without a key has -1 in its three code fields and every modifier flag off.
    return QJsonObject {{"KeyModifiers", 65536}, {"KeyCmd", false}, {"RKeyCmd", false}, {"KeyCtrl", false},
        {"RKeyCtrl", false}, {"KeyOption", false}, {"RKeyOption", false}, {"KeyShift", false}, {"RKeyShift", false},
        {"NativeCode", -1}, {"QTKeyCode", -1}, {"VKeyCode", -1}};
}

bool TileDefaultSettings::forAction(const QString& actionUUID, QJsonObject* settings)
{
    // Only built-in identifiers are shortened and looked up; for others the caller's settings stay
    // untouched, as they do when the table has no entry.
    if (!vt::actions::isBuiltInIdentifier(actionUUID))
        return false;
    const auto entry = table().constFind(vt::actions::shortForm(actionUUID));
    if (entry == table().constEnd())
        return false;
    *settings = entry.value();
    return true;
}
