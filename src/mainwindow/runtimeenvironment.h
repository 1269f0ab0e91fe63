#pragma once

#include <QString>
#include <QStringList>

// What the main window makes sure of before any long-lived service starts: a data reset asked for in the previous
// run is carried out, the data folders exist, the cache tables the device chooser and the scene list read exist, and
// the default plugins that ship with the application are in place with their store-cache entries.
class RuntimeEnvironment
{
public:
    RuntimeEnvironment() = delete;

    // resourceFolder is the application's resource folder ("<exe dir>/../Resources"); its "defaultData" folder holds
    // the default plugins.
    static void check(const QString& resourceFolder);

    static QStringList dataFolderNames();
    static QString defaultResourceFolder();
    // The scene table of a model: the model key, or the key followed by "Device" when it equals the edition
    // identifier (the same rule the scene list reads by).
    static QString sceneTableName(const QString& editionId, const QString& modelKey);
    // Whether a first start of a data folder installs the default plugins in this edition.
    static bool isDefaultPluginsEdition(const QString& editionId);

private:
    static void createCacheTables(const QString& editionId, const QString& modelKey);
    static void installDefaultPlugins(const QString& defaultDataFolder);
};
