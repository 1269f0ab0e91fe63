/*
 * Works out which language an edition shows and reads translated text from JSON files named after
 * language codes. The language index picks a code from the edition's list, the code gives a file
 * path, and the text readers look up keys in that file. An unreadable file, a missing key or a
 * value that is not a string comes back as an empty string, which lets callers use their own
 * default.
 */
#include "appcore/utilities.h"

#include "editions/editioncatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

QJsonObject readJsonObject(const QString& jsonFile)
{
    QFile file(jsonFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Text that does not parse, or whose root is an array, also ends as an empty object.
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

QStringList Utilities::getLanguageCodes(const QString& editionId)
{
    return EditionCatalogue::instance().list(editionId, QStringLiteral("languages"));
}

int Utilities::getFallbackLanguageIndex(const QString& editionId)
{
    return EditionCatalogue::instance().number(editionId, QStringLiteral("fallbackLanguage"));
}

QString Utilities::getLanguageString(const QString& editionId)
{
    const QStringList codes = getLanguageCodes(editionId);
    int index = getLanguage(editionId);
    // With three codes, indexes 0 to 2 are used as they are and 3 or more switches to the
    // fallback, which must itself lie inside the list because at() needs a valid index.
    if (index >= codes.size()) {
        index = getFallbackLanguageIndex(editionId);
    }
    return codes.at(index);
}

QString Utilities::getTranslatedFileName(const QString& editionId)
{
    return getLanguageString(editionId);
}

QString Utilities::getTranslatedFilePath(const QString& editionId, const QString& folderPath)
{
    const QString own = QDir::toNativeSeparators(
        folderPath + QLatin1Char('/') + getTranslatedFileName(editionId) + QStringLiteral(".json"));
    if (QFileInfo(own).isFile()) {
        return own;
    }
    // Returned without a check that it exists, since the readers turn an absent file into empty
    // text.
    return QDir::toNativeSeparators(folderPath + QStringLiteral("/en.json"));
}

QString Utilities::getTranslatedFilePath(const QString& editionId, const QString& baseFolder, const QString& folderName)
{
    return getTranslatedFilePath(editionId, baseFolder + QLatin1Char('/') + folderName);
}

QString Utilities::getActionTranslatedText(const QString& jsonFile, const QString& objectName, const QString& field)
{
    const QJsonValue value = readJsonObject(jsonFile).value(objectName).toObject().value(field);
    return value.isString() ? value.toString() : QString();
}

QString Utilities::getPluginOrLocalizationTranslatedText(const QString& jsonFile, const QString& key)
{
    const QJsonValue value = readJsonObject(jsonFile).value(key);
    return value.isString() ? value.toString() : QString();
}
