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

int OBSJsonReader::wholeNumber(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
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

QList<QString> OBSJsonReader::texts(const QJsonObject& object, const QString& key)
{
    QList<QString> result;
    const QJsonArray elements = array(object, key);
    result.reserve(elements.size());
    for (const QJsonValue& element : elements)
        result.append(element.toString());
    return result;
}

QList<QJsonObject> OBSJsonReader::objects(const QJsonObject& object, const QString& key)
{
    QList<QJsonObject> result;
    const QJsonArray elements = array(object, key);
    result.reserve(elements.size());
    for (const QJsonValue& element : elements)
        result.append(element.toObject());
    return result;
}
