/*
 * Reads single members and arrays out of JSON objects without raising errors. It rests on
 * QJsonObject::value giving an undefined value for a missing key, which Qt's converters turn into
 * their defaults.
 */
#include "streaming/obs/obsjsonreader.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

QString OBSJsonReader::text(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString();
}

bool OBSJsonReader::flag(const QJsonObject& object, const QString& key)
{
    return object.value(key).toBool();
}

// 3.0 gives 3, while 2.5, 2147483648 and the string "7" all give 0, so a 0 may also mean an
// unusable value.
int OBSJsonReader::wholeNumber(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is checked before the cast because converting a double that does not fit an int is
    // undefined. NaN is caught too, as it never equals itself.
    if (std::floor(number) != number || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return 0;
    return int(number);
}

double OBSJsonReader::realNumber(const QJsonObject& object, const QString& key)
{
    return object.value(key).toDouble();
}

QJsonObject OBSJsonReader::object(const QJsonObject& object, const QString& key)
{
    return object.value(key).toObject();
}

QJsonArray OBSJsonReader::array(const QJsonObject& object, const QString& key)
{
    return object.value(key).toArray();
}

namespace {

// Elements of the wrong type are converted, not skipped, so result and array have the same length
// and matching indexes.
template<class Element, class Convert> QList<Element> elementsOf(const QJsonArray& elements, Convert convert)
{
    QList<Element> result;
    result.reserve(elements.size());
    for (const QJsonValue& element : elements)
        result.append(convert(element));
    return result;
}

} // namespace

QList<QString> OBSJsonReader::texts(const QJsonObject& object, const QString& key)
{
    return elementsOf<QString>(array(object, key), [](const QJsonValue& element) { return element.toString(); });
}

QList<QJsonObject> OBSJsonReader::objects(const QJsonObject& object, const QString& key)
{
    return elementsOf<QJsonObject>(array(object, key), [](const QJsonValue& element) { return element.toObject(); });
}
