#pragma once

#include <QString>

#include <functional>

class VTActionTreeWidget;
class VTIconLibrary;
class VTStore;

// What the store's downloads ask of the program: plugins shown, updated, hidden or removed in the action tree, icon
// packs loaded, updated or removed in the icon library, and an uninstallation written into the store's cache and told
// to an open store page.
class StoreContentCommands
{
public:
    // The icon library comes and goes while the program runs: it is asked for each time.
    using IconLibraryLookup = std::function<VTIconLibrary*()>;

    StoreContentCommands(VTActionTreeWidget* actionTree, VTStore* store, IconLibraryLookup iconLibrary);

    void loadPlugin(const QString& pluginName, const QString& pluginsFolder);
    void updatePlugin(const QString& pluginName, const QString& pluginsFolder);
    void uninstallPlugin(const QString& fileName, const QString& pluginsFolder);
    void loadIconPack(const QString& packName, const QString& iconsFolder);
    void updateIconPack(const QString& packName, const QString& iconsFolder);
    void uninstallIconPack(const QString& packName, const QString& iconsFolder);
    void onUninstallUpdateVantorStoreDownloadedData(const QString& category, const QString& fileName);

private:
    // Writes the uninstallation into the store's cache and tells an open store page (only while there is a store);
    // returns the title the cache gave the download, empty when it has none.
    QString markUninstalled(const QString& category, const QString& fileName);

    VTActionTreeWidget* m_actionTree;
    VTStore* m_store;
    IconLibraryLookup m_iconLibrary;
};
