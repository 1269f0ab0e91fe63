#pragma once

#include <QString>
#include <QStringList>

// The store cache "StoreCache.json" in the store-cache folder: which store items are installed, per category, and for
// which device models. Every call reads the file afresh; nothing is kept in memory.
class VTStoreCacheHandler
{
public:
    VTStoreCacheHandler() = delete;

    static QString storeCacheFilePath();
    // The "device" list of the first "plugins" entry whose "fileName" is the folder name (exact); empty when the file,
    // the list or such an entry is missing.
    static QStringList getDeviceArrayByPluginName(const QString& fileName);
};
