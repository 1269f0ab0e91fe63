/*
 * Keeps the record of installed store items in one JSON file, an object with one array of entries
 * per category. A change to an existing file takes one path: open and parse the whole file, find
 * the entry by title or file name, alter a copy of the array, put it back into the root object and
 * rewrite the file. Look-ups parse the same file and stop before the rewrite, unless they find a
 * plugin whose folder is gone. The plugins' device lists are also held in memory under a mutex,
 * and each write marks them stale so that the next request reads the file again.
 */
#include "profiles/vtstorecachehandler.h"

#include "appcore/fileoperations.h"
#include "appcore/pathchangewatch.h"
#include "profiles/utilities.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The names that updateStoreCacheData accepts. The read functions do not consult this list: a
// category the file lacks simply gives an empty array there.
const QStringList& categories()
{
    static const QStringList names {
        QStringLiteral("plugins"), QStringLiteral("icons"), QStringLiteral("music"), QStringLiteral("sounds")};
    return names;
}

// Opening read-only means that a look-up does not create the file, unlike openCache. A missing
// file, broken JSON or a top-level array all end up as an empty object, so callers can chain
// value() and toArray() without checks.
QJsonObject readObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Opens the cache for reading and writing (made empty when missing); false when it cannot be opened.
bool openCache(QFile& file, QJsonObject* root, bool* empty = nullptr)
{
    // Opening a QFile for writing creates a missing file but not a missing folder, so the folder
    // has to come first.
    QDir().mkpath(Utilities::getVantorStoreCachePath());
    file.setFileName(VTStoreCacheHandler::storeCacheFilePath());
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // Reading leaves the file position at the end, which is why rewrite has to seek back before it
    // writes.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (empty)
        *empty = document.isNull() || document.isEmpty();
    *root = document.object();
    return true;
}

// As openCache, for a change: a file that holds something other than a JSON object is kept aside under another name
// (with a log line) and the change starts from an empty cache, so that the installs it recorded are not lost.
bool openCacheForChange(QFile& file, QJsonObject* root)
{
    if (!openCache(file, root))
        return false;
    if (!root->isEmpty() || file.size() == 0)
        return true;
    // An empty root alone does not tell an empty cache from a damaged one, so the text is parsed
    // again with an error report. "{}" has no error and is an object, so it is used as it stands;
    // "[1]" parses but is no object, and a cut-off "{" is an error, so both are moved aside.
    file.seek(0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error == QJsonParseError::NoError && document.isObject())
        return true;
    // The file must be closed before it is renamed, and also because openCache sets the file name
    // again below, which QFile does not allow on an open file.
    file.close();
    const QString aside = FileOperations::keepFileAside(file.fileName(), QStringLiteral("damaged"));
    if (aside.isEmpty()) {
        qWarning().noquote() << "The store cache" << file.fileName()
                             << "is not readable JSON and cannot be moved aside; it is left unchanged";
        return false;
    }
    qWarning().noquote() << "The store cache" << file.fileName() << "was not readable JSON; it is kept as" << aside;
    // The old file has been moved away by now, so this call creates a new one and hands back an
    // empty root.
    return openCache(file, root);
}

// The plugins' device lists as the file last gave them, kept while a watch says the file has not changed: keys are
// drawn far more often than the file changes.
struct PluginDevices
{
    QMutex mutex;
    PathChangeWatch watch;
    QHash<QString, QStringList> devicesByFileName;
};

PluginDevices& pluginDevices()
{
    static PluginDevices instance;
    return instance;
}

// Only the watch is reset. The old lists stay in the hash until getDeviceArrayByPluginName finds
// the watch no longer current and fills the hash anew.
void forgetPluginDevices()
{
    pluginDevices().watch.invalidate();
}

// Expects a file opened by openCache and leaves it closed. Truncating first keeps the tail of a
// longer old text from surviving behind a shorter new one. Truncating does not move the position,
// so without the seek the text would start at the old offset. The lists are marked stale last,
// after the close, so that whoever reloads them finds the finished text.
void rewrite(QFile& file, const QJsonObject& root)
{
    file.resize(0);
    file.seek(0);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    file.flush();
    file.close();
    forgetPluginDevices();
}

// Either field is enough: title "" with file name "clock" finds an entry by file name alone. The
// tests for empty arguments matter because an absent field reads as an empty string, so an empty
// title would otherwise match each entry that has none.
bool matches(const QJsonObject& entry, const QString& title, const QString& fileName)
{
    return (!title.isEmpty() && entry.value(QLatin1String("title")).toString() == title)
        || (!fileName.isEmpty() && entry.value(QLatin1String("fileName")).toString() == fileName);
}

// Returns the lowest matching index, or -1. When several entries match, the earlier one decides,
// so the order of the array has meaning.
int firstMatch(const QJsonArray& entries, const QString& title, const QString& fileName)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (matches(entries.at(i).toObject(), title, fileName))
            return i;
    }
    return -1;
}

// Gives one string per array element, with an empty string for an element that is not a string.
// Positions in the result therefore equal positions in the JSON array, which the uninstall branch
// of updateStoreCacheData relies on.
QStringList devicesOf(const QJsonObject& entry)
{
    QStringList devices;
    for (const QJsonValue& device : entry.value(QLatin1String("device")).toArray())
        devices.append(device.toString());
    return devices;
}

QString pluginFolder(const QString& fileName)
{
    return QDir::toNativeSeparators(Utilities::getVantorPluginsPath() + QLatin1Char('/') + fileName);
}

} // namespace

QString VTStoreCacheHandler::storeCacheFilePath()
{
    return QDir(Utilities::getVantorStoreCachePath()).filePath(QStringLiteral("StoreCache.json"));
}

QString VTStoreCacheHandler::defaultPluginsCachePath()
{
    return QDir::toNativeSeparators(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/defaultData/defaultPluginsCache.json"));
}

QJsonArray VTStoreCacheHandler::getDownloadedStoreCacheData(const QString& category, const QString& modelKey)
{
    const QJsonArray entries = readObject(storeCacheFilePath()).value(category).toArray();
    if (modelKey.isEmpty())
        return entries;
    // The order of the file is kept. An entry without a device list is left out here, though it is
    // returned when no model key is given.
    QJsonArray installed;
    for (const QJsonValue& entry : entries) {
        if (devicesOf(entry.toObject()).contains(modelKey))
            installed.append(entry);
    }
    return installed;
}

QJsonArray VTStoreCacheHandler::getDownloadedPluginsData(const QString& modelKey)
{
    return getDownloadedStoreCacheData(QStringLiteral("plugins"), modelKey);
}

QJsonArray VTStoreCacheHandler::getDownloadedIconsData(const QString& modelKey)
{
    return getDownloadedStoreCacheData(QStringLiteral("icons"), modelKey);
}

QJsonArray VTStoreCacheHandler::getDownloadedMusicData(const QString& modelKey)
{
    return getDownloadedStoreCacheData(QStringLiteral("music"), modelKey);
}

QJsonArray VTStoreCacheHandler::getDownloadedSoundsData(const QString& modelKey)
{
    return getDownloadedStoreCacheData(QStringLiteral("sounds"), modelKey);
}

bool VTStoreCacheHandler::updateStoreCacheData(const QString& category, const QString& title, const QString& fileName,
    const QString& localFile, const QString& serverFile, const QString& operation)
{
    // Checked before the file is opened, so a wrong category neither creates the cache nor moves a
    // damaged one aside.
    if (!categories().contains(category))
        return false;
    QFile file;
    QJsonObject root;
    if (!openCacheForChange(file, &root))
        return false;
    QJsonArray entries = root.value(category).toArray();
    const int position = firstMatch(entries, title, fileName);
    const QString device = Utilities::getCurrentDevice();
    if (operation == QLatin1String("install")) {
        if (position < 0) {
            // A new install goes to the front and so comes first in the lists the read functions
            // return, whereas mergeStoreCacheData appends at the end.
            entries.insert(0,
                QJsonObject {{QStringLiteral("title"), title}, {QStringLiteral("fileName"), fileName},
                    {QStringLiteral("localFile"), localFile}, {QStringLiteral("serverFile"), serverFile},
                    {QStringLiteral("device"), QJsonArray {device}}});
        } else {
            // The item is already recorded, so only the current device is added: ["A"] becomes
            // ["A", "B"] when installing on B, and stays as it is when installing on A. A title is
            // filled in only where the entry has none, and the stored file names are not touched.
            QJsonObject entry = entries.at(position).toObject();
            QJsonArray devices = entry.value(QLatin1String("device")).toArray();
            if (!devicesOf(entry).contains(device))
                devices.append(device);
            // JSON objects and arrays are values, so the changed list must go back into the entry,
            // the entry into the array and the array into the root; leaving out one step loses the
            // change.
            entry.insert(QStringLiteral("device"), devices);
            if (!title.isEmpty() && entry.value(QLatin1String("title")).toString().isEmpty())
                entry.insert(QStringLiteral("title"), title);
            entries.replace(position, entry);
        }
    } else if (operation == QLatin1String("uninstall") && position >= 0) {
        // A plugin is shared between devices, so uninstalling takes away only the current one:
        // ["A", "B"] on B becomes ["A"], and a further uninstall on A empties the list and removes
        // the entry. In the other categories the entry goes at once, whatever devices it lists.
        if (category == QLatin1String("plugins")) {
            QJsonObject entry = entries.at(position).toObject();
            QJsonArray devices = entry.value(QLatin1String("device")).toArray();
            const int listed = devicesOf(entry).indexOf(device);
            if (listed >= 0)
                devices.removeAt(listed);
            if (devices.isEmpty()) {
                entries.removeAt(position);
            } else {
                entry.insert(QStringLiteral("device"), devices);
                entries.replace(position, entry);
            }
        } else {
            entries.removeAt(position);
        }
    }
    root.insert(category, entries);
    rewrite(file, root);
    return true;
}

bool VTStoreCacheHandler::isPluginInstall(const QString& title, const QString& fileName)
{
    QFile file;
    QJsonObject root;
    bool empty = true;
    if (!openCache(file, &root, &empty) || empty)
        return false;
    QJsonArray entries = root.value(QLatin1String("plugins")).toArray();
    const int position = firstMatch(entries, title, fileName);
    if (position < 0)
        return false;
    // The folder name comes from the entry, not from the argument, because the match may have been
    // made by title with an empty file name.
    if (QFileInfo::exists(pluginFolder(entries.at(position).toObject().value(QLatin1String("fileName")).toString())))
        return true;
    // Runs from the back so that a removal does not shift the entries still to be tested.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (matches(entries.at(i).toObject(), title, fileName))
            entries.removeAt(i);
    }
    root.insert(QStringLiteral("plugins"), entries);
    rewrite(file, root);
    return false;
}

// Looks only at the disk; the cache plays no part, so a folder without an entry counts as well.
bool VTStoreCacheHandler::isPluginExist(const QString& fileName)
{
    return QFileInfo::exists(pluginFolder(fileName));
}

// An empty cache or a plugin without an entry also gives true, while a cache that cannot be opened
// gives false, so a failed read does not pass for an unused plugin.
bool VTStoreCacheHandler::isDeletePluginDir(const QString& title, const QString& fileName)
{
    QFile file;
    QJsonObject root;
    bool empty = true;
    if (!openCache(file, &root, &empty))
        return false;
    file.close();
    if (empty)
        return true;
    const QJsonArray entries = root.value(QLatin1String("plugins")).toArray();
    const int position = firstMatch(entries, title, fileName);
    return position < 0 || devicesOf(entries.at(position).toObject()).isEmpty();
}

QStringList VTStoreCacheHandler::getDeviceArrayByPluginName(const QString& fileName)
{
    PluginDevices& cached = pluginDevices();
    // Held until the return, so that two threads asking at once do not fill the hash together.
    QMutexLocker locker(&cached.mutex);
    if (cached.watch.isCurrent())
        return cached.devicesByFileName.value(fileName);
    const QString path = storeCacheFilePath();
    // Watched before it is read, so that a change while it is read is not missed.
    const bool watched = cached.watch.watch({path, QFileInfo(path).absolutePath()});
    cached.devicesByFileName.clear();
    const QJsonArray plugins = readObject(path).value(QLatin1String("plugins")).toArray();
    for (const QJsonValue& value : plugins) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(QLatin1String("fileName")).toString();
        // The first entry of a name is the one that counts.
        if (!cached.devicesByFileName.contains(name))
            cached.devicesByFileName.insert(name, devicesOf(entry));
    }
    // Copied out before the hash may be cleared below. Without a working watch a later change
    // would go unnoticed, so the lists serve this one call only.
    const QStringList devices = cached.devicesByFileName.value(fileName);
    if (!watched)
        cached.devicesByFileName.clear();
    return devices;
}

bool VTStoreCacheHandler::isPluginEnabled(const QString& title, const QString& fileName)
{
    QFile file;
    QJsonObject root;
    bool empty = true;
    if (!openCache(file, &root, &empty) || empty)
        return false;
    file.close();
    const QString device = Utilities::getCurrentDevice();
    // Tests all matching entries, not just the first, so a later duplicate that lists the current
    // device is enough.
    for (const QJsonValue& value : root.value(QLatin1String("plugins")).toArray()) {
        if (matches(value.toObject(), title, fileName) && devicesOf(value.toObject()).contains(device))
            return true;
    }
    return false;
}

bool VTStoreCacheHandler::mergeStoreCacheData(const QString& defaultCachePath)
{
    QFile defaults(defaultCachePath);
    if (!defaults.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = defaults.readAll();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isNull() || document.isEmpty())
        return false;
    // With no cache yet, the default file is copied byte for byte, all categories included. The
    // merge further down handles "plugins" only.
    if (!QFileInfo::exists(storeCacheFilePath())) {
        QDir().mkpath(Utilities::getVantorStoreCachePath());
        QFile created(storeCacheFilePath());
        if (!created.open(QIODevice::WriteOnly))
            return false;
        created.write(bytes);
        created.close();
        forgetPluginDevices();
        return true;
    }
    QFile file;
    QJsonObject root;
    if (!openCache(file, &root))
        return false;
    QJsonArray cached = root.value(QLatin1String("plugins")).toArray();
    for (const QJsonValue& value : document.object().value(QLatin1String("plugins")).toArray()) {
        const QJsonObject shipped = value.toObject();
        int position = -1;
        for (int i = 0; i < cached.size() && position < 0; ++i) {
            const QJsonObject entry = cached.at(i).toObject();
            if (entry.value(QLatin1String("title")).toString() == shipped.value(QLatin1String("title")).toString()
                || entry.value(QLatin1String("fileName")).toString()
                    == shipped.value(QLatin1String("fileName")).toString())
                position = i;
        }
        if (position < 0) {
            // Appended entries take part in the search for the following ones, so two shipped
            // entries with the same title end up as one.
            cached.append(shipped);
            continue;
        }
        QJsonObject entry = cached.at(position).toObject();
        QJsonArray devices = entry.value(QLatin1String("device")).toArray();
        // Taken before the loop, so it lacks the devices added in it; the second test covers
        // those. With ["A"] cached and ["A", "B", "B"] shipped, A is known, the first B is
        // appended and the second B is found in the array, giving ["A", "B"].
        const QStringList known = devicesOf(entry);
        for (const QString& device : devicesOf(shipped)) {
            if (!known.contains(device) && !devices.contains(QJsonValue(device)))
                devices.append(device);
        }
        entry.insert(QStringLiteral("device"), devices);
        cached.replace(position, entry);
    }
    root.insert(QStringLiteral("plugins"), cached);
    rewrite(file, root);
    return true;
}

// Reads the shipped file, not the user's cache, so installs and uninstalls do not alter the
// answer. The first entry with the file name decides, even if a later one lists the model.
bool VTStoreCacheHandler::isDefaultPlugin(const QString& modelKey, const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    for (const QJsonValue& value : readObject(defaultPluginsCachePath()).value(QLatin1String("plugins")).toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QLatin1String("fileName")).toString() == fileName)
            return devicesOf(entry).contains(modelKey);
    }
    return false;
}
