#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Typed reads of an action's Settings: an absent key, a value of another JSON type, or a number that is not whole
// where an int is read gives the default. Nothing is written back.
namespace vt::actions {

QString readString(const QJsonObject& settings, const QString& key, const QString& fallback = QString());
bool readBool(const QJsonObject& settings, const QString& key, bool fallback = false);
int readInt(const QJsonObject& settings, const QString& key, int fallback);
int intOf(const QJsonValue& value, int fallback);

} // namespace vt::actions
