/*
 * Looks up the archive names and search folders of the default scenes in the edition catalogue,
 * with the run deciding which lists are used.
 */
#include "profiles/defaultscenetable.h"

#include "editions/editioncatalogue.h"

QStringList DefaultSceneTable::archiveNames(const QString& edition, Run run)
{
    const EditionCatalogue& editions = EditionCatalogue::instance();
    QStringList names = editions.list(edition, QStringLiteral("sceneArchives"));
    // Appended, so the first installation's own archives come after the common ones.
    if (run == Run::FirstInstallation)
        names += editions.list(edition, QStringLiteral("firstInstallationArchives"));
    return names;
}

QStringList DefaultSceneTable::folders(const QString& edition, int languageIndex, Run run)
{
    const QString fact = run == Run::RV50 ? QStringLiteral("rv50SceneFolders") : QStringLiteral("sceneFolders");
    return EditionCatalogue::instance().sceneFolders(edition, fact, languageIndex);
}
