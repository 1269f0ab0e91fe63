/*
 * Reads a JSON file into an object and JSON arrays into string lists, answering failures with
 * empty results instead of errors the caller must handle.
 */
#include "editions/jsontable.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

QJsonObject readJsonTable(const QString& path, const char* what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << "Can not open the" << what << path;
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A failed parse leaves a null document, so this one test catches broken text as well as a
    // top-level array.
    if (!document.isObject()) {
        qCritical().noquote() << "The" << what << path << "is not a JSON object:" << error.errorString();
        return {};
    }
    return document.object();
}

QStringList jsonStringList(const QJsonValue& value)
{
    QStringList list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& entry : array)
        list.append(entry.toString());
    return list;
}
