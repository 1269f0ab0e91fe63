/*
 * Answers questions about the Settings of the built-in actions from one table keyed by action
 * UUID: which keys exist, what a new action starts with and what a stored value reads as. The
 * table is built on first use and not changed afterwards. keyOf finds a key's entry, value uses it
 * to return a checked value or the missing one, and repair builds on both. The read helpers and
 * hotkeyOf don't consult the table but take their defaults from the caller or from constants, so a
 * default changed in the table doesn't reach them.
 */
#include "inspector/actionsettingsschema.h"

#include "actions/actionregistry.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace {

using Key = ActionSettingsSchema::Key;
using Type = ActionSettingsSchema::Type;

// The initial value is a QJsonValue and not an int so that kNone can be passed. A key without a
// repair value is left alone by repair(), even when it is negative.
Key intKey(const char* name, QJsonValue initial, int missing, std::optional<int> repair = std::nullopt)
{
    return {QString::fromLatin1(name), Type::Int, initial, missing, repair};
}

Key boolKey(const char* name, QJsonValue initial, bool missing)
{
    return {QString::fromLatin1(name), Type::Bool, initial, missing, std::nullopt};
}

Key stringKey(const char* name, QJsonValue initial)
{
    return {QString::fromLatin1(name), Type::String, initial, QString(), std::nullopt};
}

// table() copies this value while it is being built, so its first call must come after the
// constants of this file are initialised.
const QJsonValue kNone(QJsonValue::Undefined);

// A placed hotkey action starts with three blank slots. hotkeyOf doesn't rely on that number,
// since it checks n against the stored array.
QJsonArray blankHotkeys()
{
    const QJsonObject blank = ActionSettingsSchema::blankHotkey();
    return {blank, blank, blank};
}

QList<Key> hotkeyKeys(bool withIndex, bool withRadio)
{
    // Coalesce starts as true but reads as false when missing: a newly placed action uses the
    // Hotkeys array, while Settings without the key are read from the flat fields.
    QList<Key> keys {boolKey("Coalesce", true, false),
        {QStringLiteral("Hotkeys"), Type::Array, blankHotkeys(), QJsonArray(), std::nullopt}};
    // Both branches list the key, so it reads as -1 when missing either way; the flag decides only
    // whether placing the action writes it.
    if (withRadio)
        keys.append(intKey("hotkeyRadioButtonIndex", 0, -1));
    else
        keys.append(intKey("hotkeyRadioButtonIndex", kNone, -1));
    if (withIndex)
        keys.append(intKey("Index", 0, 0));
    return keys;
}

QList<Key> textKeys()
{
    return {stringKey("pastedText", QString()), boolKey("isSendingEnter", false, false),
        boolKey("useCopyAndPaste", kNone, false)};
}

QList<Key> cycleKeys(bool routine)
{
    // Both cycle actions share these keys, but only the routine is placed with values. For
    // cycleNumber a stored -3 is repaired to 1, while an absent key reads as 0 and isn't repaired.
    const auto initial = [routine](int value) { return routine ? QJsonValue(value) : kNone; };
    return {intKey("enablingCycle", initial(0), 0, 0), intKey("cycleMode", initial(0), 0, 0),
        intKey("cycleNumber", initial(1), 0, 1), intKey("cycleDelay", initial(100), 0, 0)};
}

const QHash<QString, QList<Key>>& table()
{
    static const QHash<QString, QList<Key>> keys = [] {
        QHash<QString, QList<Key>> t;
        const auto add = [&t](const char* shortUuid, const QList<Key>& list) {
            // The names are expanded here, so a lookup has to pass the full UUID.
            t.insert(vt::actions::fromShortForm(QString::fromLatin1(shortUuid)), list);
        };
        add("profile.openchild", {stringKey("ProfileUUID", QString())});
        add("profile.backtoparent", {stringKey("ProfileUUID", QString())});
        add("profile.rotate", {stringKey("ProfileUUID", QString()), stringKey("DeviceUUID", QString())});
        add("page.goto", {intKey("PageIndex", 1, 1)});
        add("device.brightness", {intKey("actionIdx", kNone, 0)});
        add("system.website", {stringKey("path", QString()), boolKey("openInBrowser", true, true)});
        for (const char* uuid : {"system.hotkey", "system.super.hotkey", "hardware.system.hotkey",
                 "obsstudio.shortcutup", "obsstudio.shortcutdn"})
            add(uuid, hotkeyKeys(false, true));
        add("system.hotkeySwitch", hotkeyKeys(true, false));
        add("system.open",
            {stringKey("path", QString()), stringKey("appArguments", kNone), boolKey("isCmd", kNone, false)});
        for (const char* uuid : {"system.text", "hardware.system.text", "system.password", "hardware.system.password"})
            add(uuid, textKeys());
        // The three indexes read as -1 when missing and have 0 as repair value, so repair() writes
        // 0 even if nothing was stored. The coordinates have no repair value, so negative
        // positions are kept.
        add("mouse.event",
            {intKey("mouseEventIndex", kNone, -1, 0), intKey("mouseButtonIndex", kNone, -1, 0),
                intKey("mouseRadioButtonIndex", kNone, -1, 0), intKey("xCoordinate", kNone, -1),
                intKey("yCoordinate", kNone, -1), intKey("amountOfWheelMovement", kNone, 0)});
        add("soundboard.playaudio",
            {stringKey("path", QString()), intKey("actionType", 0, 0), intKey("volume", 50, 50),
                stringKey("outputType", QString())});
        add("multiactions.routine", cycleKeys(true));
        add("multiactions.random", cycleKeys(false));
        add("multiactions.delay", {intKey("delay", kNone, 1000)});
        // Placed with -1 but read as 0 when the key is missing; without a repair value the stored
        // -1 stays.
        add("system.KnobOperatingGroup", {intKey("Index", -1, 0)});
        add("obsstudio.scene", {stringKey("sceneCollection", QString()), stringKey("scene", QString())});
        add("obsstudio.source",
            {stringKey("sceneCollection", QString()), stringKey("sceneId", QString()),
                stringKey("sceneItemId", QString()), stringKey("sourceId", QString()),
                stringKey("groupSourceId", QString())});
        add("obsstudio.mixeraudio", {stringKey("sceneCollection", QString()), stringKey("mixerSourceId", QString())});
        add("youtube.chatmessage", {stringKey("chatmessage", kNone)});
        add("network.udp",
            {stringKey("networkIP", kNone), stringKey("networkPort", kNone), stringKey("networkPacket", kNone)});
        add("vmix.shortcut", {intKey("shortcutIdx", 0, 0)});
        add("system.multimedia", {intKey("actionIdx", 0, 0)});
        add("system.volume", {intKey("actionIdx", 0, 0)});
        return t;
    }();
    return keys;
}

// JSON numbers may be fractions or exceed an int, and QJsonValue::toInt gives its default for
// those. Testing first lets callers supply their own missing value: 3.0 passes, 3.5 and 2147483648
// don't.
bool isIntegral(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number == std::floor(number) && number >= double(INT_MIN)
        && number <= double(INT_MAX);
}

// An absent key arrives as undefined and an explicit null as null; neither matches a type, so both
// count as missing.
bool hasType(const QJsonValue& value, Type type)
{
    switch (type) {
    case Type::Int:
        return isIntegral(value);
    case Type::Bool:
        return value.isBool();
    case Type::String:
        return value.isString();
    case Type::Array:
        return value.isArray();
    case Type::Object:
        return value.isObject();
    }
    return false;
}

// blankHotkey and hotkeyOf both loop over these lists, so a name added here is written and read
// alike.
const QStringList kHotkeyFlags {QStringLiteral("KeyCmd"), QStringLiteral("RKeyCmd"), QStringLiteral("KeyCtrl"),
    QStringLiteral("RKeyCtrl"), QStringLiteral("KeyOption"), QStringLiteral("RKeyOption"), QStringLiteral("KeyShift"),
    QStringLiteral("RKeyShift")};
const QStringList kHotkeyCodes {QStringLiteral("NativeCode"), QStringLiteral("QTKeyCode"), QStringLiteral("VKeyCode")};
constexpr int kNoModifier = 65536;

} // namespace

QList<Key> ActionSettingsSchema::keysOf(const QString& uuid)
{
    return table().value(uuid);
}

std::optional<Key> ActionSettingsSchema::keyOf(const QString& uuid, const QString& name)
{
    for (const Key& key : table().value(uuid)) {
        if (key.name == name)
            return key;
    }
    return std::nullopt;
}

QJsonObject ActionSettingsSchema::initialSettings(const QString& uuid)
{
    QJsonObject settings;
    for (const Key& key : table().value(uuid)) {
        if (!key.initial.isUndefined())
            settings.insert(key.name, key.initial);
    }
    return settings;
}

QJsonValue ActionSettingsSchema::value(const QString& uuid, const QJsonObject& settings, const QString& name)
{
    const std::optional<Key> key = keyOf(uuid, name);
    // A key the table doesn't know is returned unchecked, and is undefined when it isn't stored.
    if (!key)
        return settings.value(name);
    const QJsonValue stored = settings.value(name);
    if (!hasType(stored, key->type))
        return key->missing;
    if (key->type == Type::Int)
        return stored.toInt();
    return stored;
}

bool ActionSettingsSchema::repair(const QString& uuid, QJsonObject& settings, const QString& name)
{
    const std::optional<Key> key = keyOf(uuid, name);
    if (!key || !key->repair)
        return false;
    // The test sees the typed value, so a missing value below 0 triggers the repair too. A string
    // stored in mouseButtonIndex reads as -1 and is replaced by 0; one in cycleMode reads as 0 and
    // stays. Only the passed object changes; saving it is up to the caller.
    if (value(uuid, settings, name).toInt() >= 0)
        return false;
    settings.insert(name, *key->repair);
    return true;
}

int ActionSettingsSchema::readInt(const QJsonObject& settings, const QString& name, int missing)
{
    const QJsonValue stored = settings.value(name);
    return isIntegral(stored) ? stored.toInt() : missing;
}

bool ActionSettingsSchema::readBool(const QJsonObject& settings, const QString& name, bool missing)
{
    const QJsonValue stored = settings.value(name);
    return stored.isBool() ? stored.toBool() : missing;
}

QString ActionSettingsSchema::readString(const QJsonObject& settings, const QString& name)
{
    return settings.value(name).toString();
}

QJsonObject ActionSettingsSchema::blankHotkey()
{
    // These defaults match the ones in hotkeyOf, so a hotkey read from empty Settings equals a
    // blank one. Change both together.
    QJsonObject hotkey {{QStringLiteral("KeyModifiers"), kNoModifier}};
    for (const QString& flag : kHotkeyFlags)
        hotkey.insert(flag, false);
    for (const QString& code : kHotkeyCodes)
        hotkey.insert(code, -1);
    return hotkey;
}

bool ActionSettingsSchema::isFixedHotkeyFamily(const QString& uuid)
{
    return vt::actions::hasFlag(uuid, vt::actions::ActionFlag::PredefinedHotkey);
}

QJsonObject ActionSettingsSchema::hotkeyOf(const QString& uuid, const QJsonObject& settings, int n)
{
    QJsonObject source;
    QString suffix;
    if (readBool(settings, QStringLiteral("Coalesce"), false)) {
        const QJsonArray hotkeys = settings.value(QLatin1String("Hotkeys")).toArray();
        // An index outside the array leaves the source empty, so the result is a blank hotkey.
        if (n >= 0 && n < hotkeys.size())
            source = hotkeys.at(n).toObject();
    } else {
        // The flat form holds a single hotkey, so n is ignored here. With the suffix, KeyCtrl_Mac
        // is read but returned as KeyCtrl, so callers see the same field names for both forms.
        source = settings;
        if (isFixedHotkeyFamily(uuid))
            suffix = QStringLiteral("_Mac");
    }
    QJsonObject hotkey {
        {QStringLiteral("KeyModifiers"), readInt(source, QStringLiteral("KeyModifiers") + suffix, kNoModifier)}};
    for (const QString& flag : kHotkeyFlags)
        hotkey.insert(flag, readBool(source, flag + suffix, false));
    for (const QString& code : kHotkeyCodes)
        hotkey.insert(code, readInt(source, code + suffix, -1));
    return hotkey;
}
