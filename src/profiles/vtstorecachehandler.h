#include "profiles/utilities.h"
#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

// The store cache "StoreCache.json" in the store-cache folder: which store items are installed, per category
// ("plugins", "icons", "music", "sounds"), and for which device models. Every call reads the file afresh and writes
// it whole (indented) when it changes something, except the plugins' device lists, which every key asks for: those
// are kept until the file changes (its own writes, or a change on disk the file system reports on the application's
// thread). Installs and uninstalls apply to the current device (Utilities::getCurrentDevice).
//
// An entry matches a title and a file name when the title is not empty and equals its "title", or the file name is
// not empty and equals its "fileName".
class VTStoreCacheHandler
{
public:
    VTStoreCacheHandler() = delete;

    static QString storeCacheFilePath();
    // The default plugins cache shipped with the application (<exe>/../Resources/defaultData/).
    static QString defaultPluginsCachePath();

    // The category's entries; with a model key, only those installed for it.
    static QJsonArray getDownloadedStoreCacheData(const QString& category, const QString& modelKey);
    static QJsonArray getDownloadedPluginsData(const QString& modelKey);
    static QJsonArray getDownloadedIconsData(const QString& modelKey);
    static QJsonArray getDownloadedMusicData(const QString& modelKey);
    static QJsonArray getDownloadedSoundsData(const QString& modelKey);
    // operation "install" or "uninstall". A cache file that is not a JSON object is kept aside (renamed, with a log
    // line) before the change is written to a new one. False when the cache could not be opened or the category is
    // unknown, and nothing was written.
    static bool updateStoreCacheData(const QString& category, const QString& title, const QString& fileName,
        const QString& localFile, const QString& serverFile, const QString& operation);
    // True when the first matching plugin's folder exists; when it is gone, its entries are dropped.
    static bool isPluginInstall(const QString& title, const QString& fileName);
    static bool isPluginExist(const QString& fileName);
    // True when no device model uses the plugin any more.
    static bool isDeletePluginDir(const QString& title, const QString& fileName);
    // The "device" list of the first "plugins" entry whose "fileName" is the folder name (exact); empty when the file,
    // the list or such an entry is missing.
    static QStringList getDeviceArrayByPluginName(const QString& fileName);
    static bool isPluginEnabled(const QString& title, const QString& fileName);
    // Adds the default file's plugins and their models to the cache, or copies the default file when there is no
    // cache yet.
    static bool mergeStoreCacheData(const QString& defaultCachePath);
    static bool isDefaultPlugin(const QString& modelKey, const QString& fileName);
};
