#include "appcore/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

struct EditionLanguages
{
    const char* editionId;
    QStringList codes;
    int fallbackIndex;
};

QStringList defaultCodes()
{
    return {QStringLiteral("zh_CN"), QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("es"),
        QStringLiteral("it"), QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("ja")};
}

// The order of each list is the order of the edition's language menu, so a stored index means the same language
// here and there. Editions not listed offer the default list.
const QList<EditionLanguages>& editionLanguages()
{
    static const QList<EditionLanguages> table = {
        {"ZORI", {QStringLiteral("ja"), QStringLiteral("en")}, 0},
        {"TORVEK", {QStringLiteral("pl"), QStringLiteral("en")}, 0},
        {"TAMBRO", defaultCodes() << QStringLiteral("ko"), 8},
        {"VQR-ONE",
            {QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("es"), QStringLiteral("it"),
                QStringLiteral("fr")},
            0},
        {"TULMO_ru", {QStringLiteral("ru")}, 0},
        {"Talvoreq", {QStringLiteral("ar"), QStringLiteral("en")}, 0},
        {"VelkL719TC", {QStringLiteral("zh_TW"), QStringLiteral("en"), QStringLiteral("ja")}, 0},
        {"TULMO_zh_CN", {QStringLiteral("zh_CN"), QStringLiteral("zh_TW")}, 0},
        {"VOSKAR_DECK", {QStringLiteral("ko"), QStringLiteral("en")}, 0},
        {"vantorl719", {QStringLiteral("zh_CN"), QStringLiteral("en"), QStringLiteral("ja")}, 0},
        {"TULMO", defaultCodes() << QStringLiteral("ru"), 1},
        {"Coldmere", defaultCodes() << QStringLiteral("ru") << QStringLiteral("ar"), 1},
    };
    return table;
}

const EditionLanguages* findEdition(const QString& editionId)
{
    for (const EditionLanguages& entry : editionLanguages()) {
        if (editionId == QLatin1String(entry.editionId)) {
            return &entry;
        }
    }
    return nullptr;
}

QJsonObject readJsonObject(const QString& jsonFile)
{
    QFile file(jsonFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

QStringList Utilities::getLanguageCodes(const QString& editionId)
{
    const EditionLanguages* entry = findEdition(editionId);
    return entry ? entry->codes : defaultCodes();
}

int Utilities::getFallbackLanguageIndex(const QString& editionId)
{
    const EditionLanguages* entry = findEdition(editionId);
    return entry ? entry->fallbackIndex : 1;
}

QString Utilities::getLanguageString(const QString& editionId)
{
    const QStringList codes = getLanguageCodes(editionId);
    int index = getLanguage(editionId);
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
