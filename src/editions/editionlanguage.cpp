/*
 * Turns an edition identifier into a language code, and that into translation file paths or a
 * loaded language pack. The path and pack methods go through getLanguageString(), so they agree on
 * the language in use.
 */
#include "editions/editionlanguage.h"

#include "appcore/languageutilities.h"
#include "appcore/translationfiles.h"
#include "editions/editioncatalogue.h"
#include "editions/editionsettings.h"

#include <QDir>

QStringList EditionLanguage::getLanguageCodes(const QString& editionId)
{
    return EditionCatalogue::instance().list(editionId, QStringLiteral("languages"));
}

int EditionLanguage::getFallbackLanguageIndex(const QString& editionId)
{
    return EditionCatalogue::instance().number(editionId, QStringLiteral("fallbackLanguage"));
}

QString EditionLanguage::getLanguageString(const QString& editionId)
{
    const QStringList codes = getLanguageCodes(editionId);
    int index = EditionSettings::getLanguage(editionId);
    // Only the upper end needs a check, since the stored index comes back as 0 or more. With 3
    // codes, index 3 takes the fallback, which must itself lie inside the list for at().
    if (index >= codes.size()) {
        index = getFallbackLanguageIndex(editionId);
    }
    return codes.at(index);
}

QString EditionLanguage::getTranslatedFileName(const QString& editionId)
{
    return getLanguageString(editionId);
}

QString EditionLanguage::getTranslatedFilePath(const QString& editionId, const QString& folderPath)
{
    return TranslationFiles::getTranslatedFilePath(folderPath, getTranslatedFileName(editionId));
}

QString EditionLanguage::getTranslatedFilePath(
    const QString& editionId, const QString& baseFolder, const QString& folderName)
{
    return getTranslatedFilePath(editionId, baseFolder + QLatin1Char('/') + folderName);
}

bool EditionLanguage::loadEditionLanguage(LanguageUtilities& lookup, const QString& editionId)
{
    // An empty identifier would test the packs folder itself instead of an edition's folder, so it
    // is ruled out first.
    const bool ownPack = !editionId.isEmpty() && QDir(lookup.packsRoot() + QLatin1Char('/') + editionId).exists();
    return lookup.loadLanguagePack(
        ownPack ? editionId : EditionCatalogue::instance().generalEdition(), getLanguageString(editionId));
}
