/*
 * Looks up single texts in JSON translation files and picks the file for a language, with English
 * as the fallback. Each lookup reads and parses its file again; a file that cannot be opened,
 * invalid JSON, an absent key and a value that is not a string all end as an empty string.
 */
#include "appcore/translationfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

QJsonObject readJsonObject(const QString& jsonFile)
{
    QFile file(jsonFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

QString TranslationFiles::getActionTranslatedText(
    const QString& jsonFile, const QString& objectName, const QString& field)
{
    // A missing object turns into an empty one here, so the chain needs no check between its
    // steps.
    const QJsonValue value = readJsonObject(jsonFile).value(objectName).toObject().value(field);
    return value.isString() ? value.toString() : QString();
}

QString TranslationFiles::getPluginOrLocalizationTranslatedText(const QString& jsonFile, const QString& key)
{
    const QJsonValue value = readJsonObject(jsonFile).value(key);
    return value.isString() ? value.toString() : QString();
}

QString TranslationFiles::getTranslatedFilePath(const QString& folderPath, const QString& languageCode)
{
    const QString own
        = QDir::toNativeSeparators(folderPath + QLatin1Char('/') + languageCode + QStringLiteral(".json"));
    if (QFileInfo(own).isFile()) {
        return own;
    }
    return QDir::toNativeSeparators(folderPath + QStringLiteral("/en.json"));
}
