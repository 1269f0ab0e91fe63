/*
 * Reads hotkey records out of an action's settings and turns them into key codes for the simulated
 * keyboard, glyphs for display, or code lists for the device keyboard. Every read goes through one
 * field lookup that hides whether the record stands in the array or in the settings themselves.
 * Modifiers come from two fixed tables, one in press order and one in display order, and the
 * ordinary key follows them. The hardware lists are built in two steps: the press list from a key
 * list, then the release list from that press list. Nothing is kept between calls.
 */
#include "actions/hotkeyrecords.h"

#include "actions/actionregistry.h"
#include "actions/actionsettings.h"
#include "platform/input/hotkeykeyvaluehandler.h"

#include <QJsonArray>

#include <algorithm>

namespace vt::actions {

namespace {

const QString kCoalesce = QStringLiteral("Coalesce");
const QString kHotkeys = QStringLiteral("Hotkeys");
const QString kMacSuffix = QStringLiteral("_Mac");

// In the press table the glyph is the lookup key for the modifier's code, while in the display
// table it is the text shown. That is why "KeyCmd" has "⌘" in one and "L⌘" in the other.
struct Modifier
{
    const char* field;
    const char* glyph;
};

// Press order of the key lists.
constexpr Modifier pressOrder[] = {
    {"KeyCmd", "⌘"},
    {"RKeyCmd", "R⌘"},
    {"KeyCtrl", "⌃"},
    {"RKeyCtrl", "R⌃"},
    {"KeyShift", "⇧"},
    {"RKeyShift", "R⇧"},
    {"KeyOption", "⌥"},
    {"RKeyOption", "R⌥"},
};

// Display order of the hotkey texts.
constexpr Modifier displayOrder[] = {
    {"KeyCmd", "L⌘"},
    {"RKeyCmd", "R⌘"},
    {"KeyCtrl", "L⌃"},
    {"RKeyCtrl", "R⌃"},
    {"KeyOption", "L⌥"},
    {"RKeyOption", "R⌥"},
    {"KeyShift", "L⇧"},
    {"RKeyShift", "R⇧"},
};

// For a predefined hotkey "KeyShift" becomes "KeyShift_Mac"; other actions use the plain name.
QString fieldName(const char* plain, bool mac)
{
    return mac ? QString::fromLatin1(plain) + kMacSuffix : QString::fromLatin1(plain);
}

} // namespace

bool HotkeyRecords::usesMacFields(const QString& actionUUID)
{
    return hasFlag(actionUUID, ActionFlag::PredefinedHotkey);
}

QJsonValue HotkeyRecords::field(const QJsonObject& settings, const QString& name, int n)
{
    if (!readBool(settings, kCoalesce))
        return settings.value(name);
    const QJsonArray records = settings.value(kHotkeys).toArray();
    // Undefined is also what an absent field gives, so both cases end in the callers' defaults,
    // false or -1.
    if (n < 0 || n >= records.size())
        return QJsonValue::Undefined;
    return records.at(n).toObject().value(name);
}

bool HotkeyRecords::modifierFlag(const QJsonObject& settings, const QString& field, int n)
{
    const QJsonValue value = HotkeyRecords::field(settings, field, n);
    // Only a JSON boolean counts: a stored number 1 or the text "true" reads as not set.
    return value.isBool() && value.toBool();
}

int HotkeyRecords::code(const QJsonObject& settings, const QString& field, int n)
{
    return intOf(HotkeyRecords::field(settings, field, n), -1);
}

QList<unsigned short> HotkeyRecords::keyList(const QString& actionUUID, const QJsonObject& settings, int n)
{
    const bool mac = usesMacFields(actionUUID);
    const HotkeyKeyValueHandler* keys = HotkeyKeyValueHandler::instance();
    QList<unsigned short> list;
    for (const Modifier& modifier : pressOrder) {
        if (modifierFlag(settings, fieldName(modifier.field, mac), n))
            list.append(keys->getValue_Show(QString::fromUtf8(modifier.glyph)));
    }
    const int key = code(settings, fieldName("VKeyCode", mac), n);
    // -1 means no key, so a record may give modifiers alone or an empty list. Key code 0 is a real
    // key and is kept.
    if (key != -1)
        list.append(static_cast<unsigned short>(key & 0xFFFF));
    return list;
}

QJsonObject HotkeyRecords::blankRecord()
{
    QJsonObject record {{QStringLiteral("KeyModifiers"), 65536}, {QStringLiteral("NativeCode"), -1},
        {QStringLiteral("QTKeyCode"), -1}, {QStringLiteral("VKeyCode"), -1}};
    for (const Modifier& modifier : pressOrder)
        record.insert(QString::fromLatin1(modifier.field), false);
    return record;
}

// Works on a copy, so all other settings survive. Stored records past the third are dropped,
// missing ones are filled with blanks, and with keepOthers an n outside 0 to 2 blanks nothing.
QJsonObject HotkeyRecords::resetRecord(const QJsonObject& settings, int n, bool keepOthers)
{
    QJsonArray records {blankRecord(), blankRecord(), blankRecord()};
    if (keepOthers) {
        const QJsonArray stored = settings.value(kHotkeys).toArray();
        for (int i = 0; i < 3 && i < stored.size(); ++i)
            records[i] = stored.at(i);
        if (n >= 0 && n < 3)
            records[n] = blankRecord();
    }
    QJsonObject result = settings;
    result.insert(kCoalesce, true);
    result.insert(kHotkeys, records);
    return result;
}

QStringList HotkeyRecords::displayParts(const QString& actionUUID, const QJsonObject& settings, int n)
{
    const bool mac = usesMacFields(actionUUID);
    // A predefined hotkey shows record 0 whatever index was asked for.
    const int record = mac ? 0 : n;
    QStringList parts;
    for (const Modifier& modifier : displayOrder) {
        if (modifierFlag(settings, fieldName(modifier.field, mac), record))
            parts.append(QString::fromUtf8(modifier.glyph));
    }
    const int key = code(settings, fieldName("VKeyCode", mac), record);
    if (key != -1) {
        const QString name = HotkeyKeyValueHandler::instance()->getKey_Show(static_cast<unsigned short>(key));
        if (!name.isEmpty())
            parts.append(name);
    }
    return parts;
}

QList<HardwareKey> HotkeyRecords::hardwarePressList(const QList<unsigned short>& keys)
{
    const HotkeyKeyValueHandler* table = HotkeyKeyValueHandler::instance();
    QList<HardwareKey> list;
    unsigned modifiers = 0;
    for (unsigned short key : keys) {
        if (table->isModifiers(key)) {
            // The bits are added, not or-ed, so a modifier must occur once in the list. With bits
            // 1 and 2 the entries carry 1, then 3.
            modifiers += table->mapToHardwareModifiersKey(key);
            list.append({static_cast<unsigned char>(modifiers & 0xFF), true});
        } else {
            list.append({table->mapToHardwareKey(key), false});
        }
    }
    return list;
}

QList<HardwareKey> HotkeyRecords::hardwareReleaseList(const QList<HardwareKey>& pressList)
{
    QList<HardwareKey> list;
    if (pressList.isEmpty())
        return list;
    // Starts at the last entry but one, since the last is appended at the end: presses 1, 3, key
    // are released as 3, 1, key.
    for (qsizetype i = pressList.size() - 2; i >= 0; --i)
        list.append(pressList.at(i));
    list.append(pressList.last());
    return list;
}

bool HotkeyRecords::hasFunctionKey(const QList<unsigned short>& keys)
{
    const HotkeyKeyValueHandler* table = HotkeyKeyValueHandler::instance();
    return std::any_of(keys.cbegin(), keys.cend(), [table](unsigned short key) { return table->isFunctionsKey(key); });
}

} // namespace vt::actions
