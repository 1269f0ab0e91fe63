#pragma once

#include <QJsonObject>
#include <QLatin1String>
#include <QString>

// The kinds of data field a request of the catalogue carries. Each kind names the parameter type of its wrapper
// argument and how the argument goes into the request's data object; insert() returning false means that the
// request is not to be sent at all.
namespace OBSRequestField {

// Always sent, as the JSON type of the parameter.
template<class Parameter> struct Always
{
    using Param = Parameter;
    static bool insert(QJsonObject& data, QLatin1String key, Param value)
    {
        data.insert(key, value);
        return true;
    }
};

using Text = Always<const QString&>;
using Flag = Always<bool>;
using Int = Always<int>;
using Real = Always<double>;
using Object = Always<const QJsonObject&>;

// Left out when empty: the request then means "all" or "the default".
template<class Parameter> struct IfNotEmpty
{
    using Param = Parameter;
    static bool insert(QJsonObject& data, QLatin1String key, Param value)
    {
        if (!value.isEmpty())
            data.insert(key, value);
        return true;
    }
};

using TextIfNotEmpty = IfNotEmpty<const QString&>;
using ObjectIfNotEmpty = IfNotEmpty<const QJsonObject&>;

// Sent only as true; a clear flag leaves OBS Studio's default.
struct FlagIfSet
{
    using Param = bool;
    static bool insert(QJsonObject& data, QLatin1String key, Param value)
    {
        if (value)
            data.insert(key, true);
        return true;
    }
};

// A negative value stands for "OBS Studio's default".
struct IntIfNotNegative
{
    using Param = int;
    static bool insert(QJsonObject& data, QLatin1String key, Param value)
    {
        if (value >= 0)
            data.insert(key, value);
        return true;
    }
};

// -1 alone stands for "OBS Studio's default"; every other value is sent.
struct IntUnlessMinusOne
{
    using Param = int;
    static bool insert(QJsonObject& data, QLatin1String key, Param value)
    {
        if (value != -1)
            data.insert(key, value);
        return true;
    }
};

// A position from 0.0 to 1.0; outside that range the request is not sent.
struct UnitInterval
{
    using Param = double;
    static bool insert(QJsonObject& data, QLatin1String key, Param value)
    {
        if (value < 0.0 || value > 1.0)
            return false;
        data.insert(key, value);
        return true;
    }
};

// The caller's object is the whole data object; the key is not used.
struct WholeObject
{
    using Param = const QJsonObject&;
    static bool insert(QJsonObject& data, QLatin1String, Param value)
    {
        data = value;
        return true;
    }
};

} // namespace OBSRequestField
