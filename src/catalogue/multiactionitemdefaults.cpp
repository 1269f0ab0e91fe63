/*
 * Holds the starting settings for new items in multi-actions and knob groups and hands them out by
 * action UUID. The table's keys are made from short forms by the action registry, and
 * isKnobGroupHotkey() compares against UUIDs made the same way, so both depend on that expansion
 * giving the UUIDs callers pass in.
 */
#include "catalogue/multiactionitemdefaults.h"

#include "actions/actionregistry.h"

#include <QHash>
#include <QJsonArray>

#include <functional>

namespace {

QString builtIn(const char* shortForm)
{
    return vt::actions::fromShortForm(QString::fromLatin1(shortForm));
}

// One empty key combination; a hotkey item holds three of them.
QJsonObject emptyHotkey()
{
    return {{QStringLiteral("KeyModifiers"), 65536}, {QStringLiteral("KeyCmd"), false},
        {QStringLiteral("RKeyCmd"), false}, {QStringLiteral("KeyCtrl"), false}, {QStringLiteral("RKeyCtrl"), false},
        {QStringLiteral("KeyOption"), false}, {QStringLiteral("RKeyOption"), false},
        {QStringLiteral("KeyShift"), false}, {QStringLiteral("RKeyShift"), false}, {QStringLiteral("NativeCode"), -1},
        {QStringLiteral("QTKeyCode"), -1}, {QStringLiteral("VKeyCode"), -1}};
}

QJsonArray threeEmptyHotkeys()
{
    return {emptyHotkey(), emptyHotkey(), emptyHotkey()};
}

// Built on the first call and kept until the program ends. The language guarantees that a local
// static is initialised once, even when several threads arrive together.
const QHash<QString, QJsonObject>& table()
{
    static const QHash<QString, QJsonObject> defaults = [] {
        QHash<QString, QJsonObject> rows;
        // The short forms in one call get equal settings. Adding a short form a second time would
        // replace its earlier row.
        const auto add = [&rows](std::initializer_list<const char*> shortForms, const QJsonObject& settings) {
            for (const char* shortForm : shortForms)
                rows.insert(builtIn(shortForm), settings);
        };
        const QJsonValue empty = QString();
        add({"system.website"}, {{QStringLiteral("openInBrowser"), true}, {QStringLiteral("path"), empty}});
        // These three short forms are also the ones isKnobGroupHotkey() tests, so a change to this
        // group may need the same change there.
        add({"system.hotkey", "system.super.hotkey", "hardware.system.hotkey"},
            {{QStringLiteral("Coalesce"), true}, {QStringLiteral("Hotkeys"), threeEmptyHotkeys()},
                {QStringLiteral("hotkeyRadioButtonIndex"), 0}});
        add({"system.hotkeySwitch"},
            {{QStringLiteral("Coalesce"), true}, {QStringLiteral("Index"), 0},
                {QStringLiteral("Hotkeys"), threeEmptyHotkeys()}});
        add({"system.open"}, {{QStringLiteral("path"), empty}});
        add({"system.text", "hardware.system.text", "system.password", "hardware.system.password"},
            {{QStringLiteral("isSendingEnter"), false}, {QStringLiteral("pastedText"), empty}});
        add({"system.multimedia", "system.volume"}, {{QStringLiteral("actionIdx"), 0}});
        add({"soundboard.playaudio"},
            {{QStringLiteral("actionType"), 0}, {QStringLiteral("outputType"), empty}, {QStringLiteral("path"), empty},
                {QStringLiteral("volume"), 50}});
        add({"obsstudio.scene"}, {{QStringLiteral("sceneCollection"), empty}, {QStringLiteral("scene"), empty}});
        add({"obsstudio.source"},
            {{QStringLiteral("sceneCollection"), empty}, {QStringLiteral("sceneId"), empty},
                {QStringLiteral("sceneItemId"), empty}, {QStringLiteral("sourceId"), empty},
                {QStringLiteral("groupSourceId"), empty}});
        add({"obsstudio.mixeraudio"},
            {{QStringLiteral("sceneCollection"), empty}, {QStringLiteral("mixerSourceId"), empty}});
        add({"vmix.shortcut"}, {{QStringLiteral("shortcutIdx"), 0}});
        add({"youtube.chatmessage"}, {{QStringLiteral("chatmessage"), empty}});
        return rows;
    }();
    return defaults;
}

} // namespace

QJsonObject MultiActionItemDefaults::settingsFor(const QString& actionUUID)
{
    // value() gives an empty object for an absent key, which is how unlisted actions start empty.
    // The result is a value of its own: changing it leaves the table as it was.
    return table().value(actionUUID);
}

bool MultiActionItemDefaults::isKnobGroupHotkey(const QString& actionUUID)
{
    // The comparison is for the exact UUID. system.hotkeySwitch is left out, although it too
    // starts with three hotkeys.
    return actionUUID == builtIn("system.hotkey") || actionUUID == builtIn("system.super.hotkey")
        || actionUUID == builtIn("hardware.system.hotkey");
}
