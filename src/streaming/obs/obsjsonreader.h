#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The lenient reading of obs-websocket JSON that every event, response and value class shares: a member that is
// missing or of another JSON type reads as the empty value of the kind asked for, so a message from OBS Studio can
// never make a reader fail.
class OBSJsonReader
{
public:
    static QString text(const QJsonObject& object, const QString& key);
    static bool flag(const QJsonObject& object, const QString& key);
    // A whole number within the signed 32-bit range; a fraction or a value outside that range reads as 0.
    static int wholeNumber(const QJsonObject& object, const QString& key);
    static double realNumber(const QJsonObject& object, const QString& key);
    static QJsonObject object(const QJsonObject& object, const QString& key);
    static QJsonArray array(const QJsonObject& object, const QString& key);
    // One text per array element, in order; an element that is not a string gives an empty text.
    static QList<QString> texts(const QJsonObject& object, const QString& key);
    // One object per array element, in order; an element that is not an object gives an empty object.
    static QList<QJsonObject> objects(const QJsonObject& object, const QString& key);
};
