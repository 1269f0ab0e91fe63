#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// The compiled-in tables of models and editions are JSON objects. A missing or unreadable table reads as the empty
// object after a critical log line that names it ("Can not open the <what> <path>", "The <what> ... is not a JSON
// object"), so every lookup of it falls back to its default.
QJsonObject readJsonTable(const QString& path, const char* what);

// The texts of a JSON array; an entry that is no text reads as the empty text.
QStringList jsonStringList(const QJsonValue& value);
