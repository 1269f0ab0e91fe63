#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The Settings keys of the built-in actions: for each key its JSON type, the value it gets when the action is
// placed, the value a reader assumes when it is missing, and the value that replaces a stored number below 0 when
// the inspector shows the page. Reads follow the type strictly: a key of another type reads as its missing value.
class ActionSettingsSchema
{
public:
    enum class Type
    {
        Int,
        Bool,
        String,
        Array,
        Object
    };

    struct Key
    {
        QString name;
        Type type = Type::String;
        // Undefined when placing the action writes no value.
        QJsonValue initial;
        QJsonValue missing;
        std::optional<int> repair;
    };

    // The keys of a built-in action UUID (full form), in table order; empty for any other UUID.
    static QList<Key> keysOf(const QString& uuid);
    static std::optional<Key> keyOf(const QString& uuid, const QString& name);
    // The Settings a freshly placed action of the UUID carries.
    static QJsonObject initialSettings(const QString& uuid);
    // The value of the key, or its missing value when absent or of another type.
    static QJsonValue value(const QString& uuid, const QJsonObject& settings, const QString& name);
    // Replaces a value below 0 by the key's repair value; true when settings changed.
    static bool repair(const QString& uuid, QJsonObject& settings, const QString& name);

    // Typed reads with the reader's own default: an integral JSON number, a JSON bool, a JSON string.
    static int readInt(const QJsonObject& settings, const QString& name, int missing);
    static bool readBool(const QJsonObject& settings, const QString& name, bool missing);
    static QString readString(const QJsonObject& settings, const QString& name);

    // A hotkey object with no modifier and no key, fields in the stored order.
    static QJsonObject blankHotkey();
    // Hotkey n of a hotkey action's Settings with every field present: element n of "Hotkeys" when "Coalesce" is
    // true, else the flat fields of Settings (with the "_Mac" suffix for the fixed-hotkey families).
    static QJsonObject hotkeyOf(const QString& uuid, const QJsonObject& settings, int n);
    static bool isFixedHotkeyFamily(const QString& uuid);
};
