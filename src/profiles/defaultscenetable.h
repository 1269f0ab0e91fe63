#pragma once

#include <QString>
#include <QStringList>

// Which shipped default-scene archives an installation looks for: the file names, and the folders below
// "defaultData/defaultProfiles" of the resources folder ("<folder name>/<language code>"), both in search order.
// The lists are the edition table's (editions/editioncatalogue.h); an edition without folders of its own has none.
class DefaultSceneTable
{
public:
    enum class Run
    {
        // The first start on a machine.
        FirstInstallation,
        // A later start that has not yet offered the RV50 keypad's scenes.
        RV50
    };

    DefaultSceneTable() = delete;

    static QStringList archiveNames(const QString& edition, Run run);
    // languageIndex is the edition's language index: 0 is simplified Chinese.
    static QStringList folders(const QString& edition, int languageIndex, Run run);
};
