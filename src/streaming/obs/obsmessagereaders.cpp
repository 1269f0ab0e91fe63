/*
 * Turns a received text into a JSON object and picks members out of it one level at a time. Qt's
 * JSON classes give an empty object or an undefined value for what is missing, so no step needs an
 * error path of its own.
 */
#include "streaming/obs/obsmessagereaders.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace {

QJsonObject messageObject(const QString& message)
{
    return QJsonDocument::fromJson(message.toUtf8()).object();
}

quint8 opCodeOf(const QJsonObject& object)
{
    const QJsonValue op = object.value(QStringLiteral("op"));
    if (!op.isDouble())
        return quint8(OBSWebSocketOpCode::Invalid);
    const double number = op.toDouble();
    // Checked before the cast, because converting a double outside quint8's range is undefined: 5
    // passes, 5.5 and -1 give Invalid.
    if (std::floor(number) != number || number < 0 || number >= double(OBSWebSocketOpCode::Invalid))
        return quint8(OBSWebSocketOpCode::Invalid);
    return quint8(number);
}

} // namespace

OBSWebSocketMessage readOBSWebSocketMessage(const QString& message)
{
    const QJsonObject object = messageObject(message);
    const quint8 op = opCodeOf(object);
    const QJsonValue d = object.value(QStringLiteral("d"));
    if (op == quint8(OBSWebSocketOpCode::Invalid) || !d.isObject())
        return {};
    return {OBSWebSocketOpCode(op), d.toObject()};
}

QJsonObject getMessageData(const QString& message)
{
    return messageObject(message).value(QStringLiteral("d")).toObject();
}

QJsonObject getResponseData(const QString& message)
{
    return getMessageData(message).value(QStringLiteral("responseData")).toObject();
}
