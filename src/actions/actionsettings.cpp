/*
 * Reads single values from an action's JSON settings, accepting only the exact JSON type and
 * otherwise handing back the caller's default; both integer readers share one check.
 */
#include "actions/actionsettings.h"

#include <cmath>
#include <limits>

namespace vt::actions {

QString readString(const QJsonObject& settings, const QString& key, const QString& fallback)
{
    const QJsonValue value = settings.value(key);
    return value.isString() ? value.toString() : fallback;
}

bool readBool(const QJsonObject& settings, const QString& key, bool fallback)
{
    const QJsonValue value = settings.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

int readInt(const QJsonObject& settings, const QString& key, int fallback)
{
    return intOf(settings.value(key), fallback);
}

int intOf(const QJsonValue& value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The range is checked before the cast, which is undefined for a double outside int. So 2.0
    // gives 2, while 2.5 and 2147483648 give the fallback.
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return fallback;
    return int(number);
}

} // namespace vt::actions
