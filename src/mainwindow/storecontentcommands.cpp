/*
 * Carries out store commands for plugins and icon packs by passing them to the action tree or the
 * icon library, and records uninstalls in the store cache. Both uninstallPlugin and
 * onUninstallUpdateVantorStoreDownloadedData go through markUninstalled, which finds the entry,
 * updates the cache and informs a visible store page. Icon packs differ: uninstallIconPack does
 * not touch the cache itself.
 */
#include "mainwindow/storecontentcommands.h"

#include "catalogue/vtactiontreewidget.h"
#include "online/vticonlibrary.h"
#include "online/vtstore.h"
#include "platform/pathcomponent.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

// The lookup is kept as a function and called for each icon command, so the library may appear or
// go away after construction. The function itself must not be empty, since it is called without a
// check.
StoreContentCommands::StoreContentCommands(
    VTActionTreeWidget* actionTree, VTStore* store, IconLibraryLookup iconLibrary)
    : m_actionTree(actionTree)
    , m_store(store)
    , m_iconLibrary(std::move(iconLibrary))
{ }

void StoreContentCommands::loadPlugin(const QString& pluginName, const QString& pluginsFolder)
{
    m_actionTree->requestShowPlugin(pluginName, pluginsFolder);
}

void StoreContentCommands::updatePlugin(const QString& pluginName, const QString& pluginsFolder)
{
    m_actionTree->requestUpdatePlugin(pluginName, pluginsFolder);
}

void StoreContentCommands::uninstallPlugin(const QString& fileName, const QString& pluginsFolder)
{
    // The uninstall is recorded before the handler is asked whether the folder may go. The title
    // is empty when the cache has no entry for the file name.
    const QString title = markUninstalled(QStringLiteral("plugins"), fileName);
    // Only the last device that has the plugin takes its folder with it; for the others it is hidden.
    if (VTStoreCacheHandler::isDeletePluginDir(title, fileName)) {
        m_actionTree->requestUninstallPlugin(fileName, pluginsFolder);
    } else {
        m_actionTree->requestHidePlugin(fileName, pluginsFolder);
    }
}

void StoreContentCommands::loadIconPack(const QString& packName, const QString& iconsFolder)
{
    // Without a library there is nothing to refresh, so the command is dropped; updateIconPack
    // does the same.
    if (VTIconLibrary* library = m_iconLibrary()) {
        library->loadIconPack(packName, iconsFolder, false);
    }
}

void StoreContentCommands::updateIconPack(const QString& packName, const QString& iconsFolder)
{
    if (VTIconLibrary* library = m_iconLibrary()) {
        library->requestUpadteIconPack(packName, iconsFolder);
    }
}

// A present library does the whole job. Without one the folder is deleted here, provided the name
// passes isPlain and iconsFolder is the user's icons folder. Canonical paths are compared so that
// links and ".." do not matter: "icons/../icons" counts as "icons".
void StoreContentCommands::uninstallIconPack(const QString& packName, const QString& iconsFolder)
{
    if (VTIconLibrary* library = m_iconLibrary()) {
        library->requestUninstallIconPack(packName, iconsFolder);
        return;
    }
    // Both texts come from the store page: the deletion stays inside the user's icons folder.
    if (!PathComponent::isPlain(packName)
        || QDir(iconsFolder).canonicalPath() != QDir(Utilities::getVantorIconsPath()).canonicalPath()) {
        qWarning() << "an icon pack outside the icons folder is not deleted:" << iconsFolder << packName;
        return;
    }
    Utilities::deleteFileOrFolder(iconsFolder + QLatin1Char('/') + packName);
}

void StoreContentCommands::onUninstallUpdateVantorStoreDownloadedData(const QString& category, const QString& fileName)
{
    markUninstalled(category, fileName);
}

// Returns the title of the cached entry, which uninstallPlugin needs for its decision, and does
// the marking on the way.
QString StoreContentCommands::markUninstalled(const QString& category, const QString& fileName)
{
    // Stays empty for an unknown category, which then leads to an empty title. Only plugins are
    // looked up by the current device.
    QJsonArray entries;
    if (category == QLatin1String("plugins")) {
        entries = VTStoreCacheHandler::getDownloadedPluginsData(Utilities::getCurrentDevice());
    } else if (category == QLatin1String("icons")) {
        entries = VTStoreCacheHandler::getDownloadedIconsData(QString());
    } else if (category == QLatin1String("music")) {
        entries = VTStoreCacheHandler::getDownloadedMusicData(QString());
    } else if (category == QLatin1String("sounds")) {
        entries = VTStoreCacheHandler::getDownloadedSoundsData(QString());
    }
    QJsonObject found;
    for (const QJsonValue& entry : entries) {
        if (entry.toObject().value(QStringLiteral("fileName")).toString() == fileName) {
            found = entry.toObject();
            // The first entry with the file name wins; later duplicates are ignored.
            break;
        }
    }
    const QString title = found.value(QStringLiteral("title")).toString();
    // Without a store the title is still returned, but the cache is left unchanged.
    if (!m_store) {
        return title;
    }
    // This also runs when no entry was found; title, localFile and serverFile are then empty
    // strings, and only category and fileName identify the item.
    VTStoreCacheHandler::updateStoreCacheData(category, title, fileName,
        found.value(QStringLiteral("localFile")).toString(), found.value(QStringLiteral("serverFile")).toString(),
        QStringLiteral("uninstall"));
    // The page is told only while it is visible, and the payload names the item by title alone, so
    // an empty title would identify nothing.
    if (m_store->isVisible() && !title.isEmpty()) {
        m_store->sendMessage(QJsonObject {{QStringLiteral("vantorStoreModule"), category},
            {QStringLiteral("vantorStoreEvent"), QStringLiteral("uninstall")},
            {QStringLiteral("payload"), QJsonObject {{QStringLiteral("title"), title}}}});
    }
    return title;
}
