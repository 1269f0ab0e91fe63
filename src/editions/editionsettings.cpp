/*
 * Reads stored settings through SettingsStore, passing along the edition's own defaults.
 * getLanguage() must not use EditionLanguage::getLanguageString(), which calls it in turn and
 * would recurse without end.
 */
#include "editions/editionsettings.h"

#include "appcore/settingsstore.h"
#include "editions/editioncatalogue.h"
#include "editions/editionlanguage.h"

int EditionSettings::getLanguage(const QString& editionId)
{
    return SettingsStore::getLanguageIndex(
        EditionLanguage::getLanguageCodes(editionId), EditionLanguage::getFallbackLanguageIndex(editionId));
}

int EditionSettings::getDeviceBrightness(const QString& editionId, const QString& key)
{
    return SettingsStore::getDeviceBrightness(
        key, EditionCatalogue::instance().number(editionId, QStringLiteral("defaultBrightness")));
}
