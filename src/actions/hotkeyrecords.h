#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Hotkey records in an action's Settings. With "Coalesce" true the records stand in the array "Hotkeys" and a
// record is chosen by index; otherwise one record's fields stand in the Settings themselves and every index reads
// them. The predefined hotkeys of the built-in catalogue name their fields with the suffix "_Mac".
namespace vt::actions {

// A hardware key: the device keyboard's 8-bit code and whether it is a modifier.
using HardwareKey = std::pair<unsigned char, bool>;

class HotkeyRecords
{
public:
    static bool usesMacFields(const QString& actionUUID);

    // Field of record n: false, or -1, when absent, mistyped or outside the records.
    static bool modifierFlag(const QJsonObject& settings, const QString& field, int n);
    static int code(const QJsonObject& settings, const QString& field, int n);

    // The keys to press for record n: the set modifiers (Command, right Command, Control, right Control, Shift,
    // right Shift, Option, right Option), then the key.
    static QList<unsigned short> keyList(const QString& actionUUID, const QJsonObject& settings, int n);

    static QJsonObject blankRecord();
    // Settings with "Coalesce" true and three records: with keepOthers the stored records stay and only record n
    // becomes blank, otherwise all three are blank.
    static QJsonObject resetRecord(const QJsonObject& settings, int n, bool keepOthers);
    // The glyphs of the set modifiers (Command, Control, Option, Shift, each left before right), then the key's name.
    static QStringList displayParts(const QString& actionUUID, const QJsonObject& settings, int n);

    // The device keyboard's press list of a key list: a modifier carries the sum of its bit and those of the
    // modifiers before it. The release list lets go of the modifiers last to first, then of the last key.
    static QList<HardwareKey> hardwarePressList(const QList<unsigned short>& keys);
    static QList<HardwareKey> hardwareReleaseList(const QList<HardwareKey>& pressList);
    static bool hasFunctionKey(const QList<unsigned short>& keys);

private:
    static QJsonValue field(const QJsonObject& settings, const QString& name, int n);
};

} // namespace vt::actions
