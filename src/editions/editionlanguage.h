#pragma once

#include <QString>
#include <QStringList>

class LanguageUtilities;

// The edition's languages: the codes of its language menu, the one in use, the translation files in it, and the
// language pack the translation lookup loads for it.
class EditionLanguage
{
public:
    EditionLanguage() = delete;

    // The language codes an edition offers, in the order of its language menu, and the index used when the
    // stored one is out of range.
    static QStringList getLanguageCodes(const QString& editionId);
    static int getFallbackLanguageIndex(const QString& editionId);
    static QString getLanguageString(const QString& editionId);
    static QString getTranslatedFileName(const QString& editionId);
    static QString getTranslatedFilePath(const QString& editionId, const QString& folderPath);
    static QString getTranslatedFilePath(
        const QString& editionId, const QString& baseFolder, const QString& folderName);

    // Loads into the lookup the edition's own pack when there is one, else the general edition's pack, in the
    // edition's saved language; false as LanguageUtilities::loadLanguagePack says.
    static bool loadEditionLanguage(LanguageUtilities& lookup, const QString& editionId);
};
