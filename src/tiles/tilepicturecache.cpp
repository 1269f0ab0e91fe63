#include "tiles/tilepicturecache.h"

#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>

namespace {

// Remembered misses are few strings each; the cap only guards against a caller probing endless names.
constexpr qsizetype kMissesLimit = 4096;

struct Decoded
{
    QString file;
    // Size and modification time, for entries that no watch keeps current.
    qint64 modified = 0;
    qint64 size = 0;
    bool watched = false;
    QImage image;
};

struct ScaledKey
{
    qint64 picture = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScaledKey& other) const
    {
        return picture == other.picture && width == other.width && height == other.height;
    }
};

size_t qHash(const ScaledKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.picture, key.width, key.height);
}

qsizetype costOf(const QImage& image)
{
    return std::max<qsizetype>(1, image.sizeInBytes());
}

struct Cache
{
    QMutex mutex;
    QCache<QString, Decoded> files {TilePictureCache::kDecodedFilesBudgetBytes};
    QSet<QString> misses;
    QCache<QByteArray, QImage> bytes {TilePictureCache::kDecodedBytesBudgetBytes};
    QCache<ScaledKey, QImage> scaled {TilePictureCache::kScaledBudgetBytes};
    // Lives on the application's thread; only that thread adds paths to it.
    QPointer<QFileSystemWatcher> watcher;
    QSet<QString> watched;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

const QStringList& pictureSuffixes()
{
    static const QStringList suffixes = [] {
        QStringList list;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            list.append(QString::fromLatin1(format));
        return list;
    }();
    return suffixes;
}

bool onApplicationThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Drops every entry made from file and every remembered miss: a changed file or folder may change any lookup that
// passed through it. Called with the lock held.
void dropFile(Cache& shared, const QString& file)
{
    const QStringList keys = shared.files.keys();
    for (const QString& key : keys) {
        const Decoded* entry = shared.files.object(key);
        if (entry && entry->file == file)
            shared.files.remove(key);
    }
    shared.misses.clear();
}

void dropFolder(Cache& shared, const QString& folder)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QStringList keys = shared.files.keys();
    for (const QString& key : keys) {
        const Decoded* entry = shared.files.object(key);
        if (entry && entry->file.startsWith(prefix))
            shared.files.remove(key);
    }
    shared.misses.clear();
}

QFileSystemWatcher* watcher(Cache& shared)
{
    if (shared.watcher)
        return shared.watcher;
    // A new watcher (the application was made again) knows none of the old watches.
    shared.watched.clear();
    shared.files.clear();
    shared.misses.clear();
    shared.watcher = new QFileSystemWatcher(QCoreApplication::instance());
    QObject::connect(shared.watcher, &QFileSystemWatcher::fileChanged, shared.watcher, [](const QString& file) {
        Cache& current = cache();
        QMutexLocker locker(&current.mutex);
        // A file replaced by a rename loses its watch; the next load watches the new file.
        current.watched.remove(file);
        dropFile(current, file);
    });
    QObject::connect(shared.watcher, &QFileSystemWatcher::directoryChanged, shared.watcher, [](const QString& folder) {
        Cache& current = cache();
        QMutexLocker locker(&current.mutex);
        dropFolder(current, folder);
    });
    return shared.watcher;
}

// Watches path; true when changes to it will be reported. Application thread only, lock held.
bool watch(Cache& shared, const QString& path)
{
    if (shared.watched.contains(path))
        return true;
    if (!watcher(shared)->addPath(path))
        return false;
    shared.watched.insert(path);
    return true;
}

QString existingAncestor(const QString& path)
{
    QString folder = QFileInfo(path).absolutePath();
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return {};
        folder = parent;
    }
    return folder;
}

QString resolve(const QString& path)
{
    const QFileInfo file(path);
    if (file.isFile())
        return path;
    for (const QString& suffix : pictureSuffixes()) {
        const QString candidate = path + QLatin1Char('.') + suffix;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

} // namespace

QImage TilePictureCache::load(const QString& path)
{
    if (path.isEmpty())
        return {};
    Cache& shared = cache();
    const bool watching = onApplicationThread();
    {
        QMutexLocker locker(&shared.mutex);
        if (shared.misses.contains(path))
            return {};
        if (const Decoded* hit = shared.files.object(path); hit && hit->watched)
            return hit->image;
    }
    const QString file = resolve(path);
    if (file.isEmpty()) {
        if (!watching)
            return {};
        const QString folder = existingAncestor(path);
        QMutexLocker locker(&shared.mutex);
        if (!folder.isEmpty() && shared.misses.size() < kMissesLimit && watch(shared, folder))
            shared.misses.insert(path);
        return {};
    }
    const QFileInfo info(file);
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    {
        QMutexLocker locker(&shared.mutex);
        if (const Decoded* hit = shared.files.object(path);
            hit && hit->file == file && hit->modified == modified && hit->size == info.size())
            return hit->image;
    }
    bool watched = false;
    if (watching) {
        // Watched before it is read, so a change while it is read is not missed. The folder tells of files added,
        // removed or renamed; the file of its contents being rewritten.
        QMutexLocker locker(&shared.mutex);
        watched = watch(shared, QFileInfo(file).absolutePath()) && watch(shared, file);
    }
    QImage image(file);
    if (image.isNull())
        return image;
    QMutexLocker locker(&shared.mutex);
    shared.files.insert(path, new Decoded {file, modified, info.size(), watched, image}, costOf(image));
    return image;
}

QImage TilePictureCache::decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    Cache& shared = cache();
    {
        QMutexLocker locker(&shared.mutex);
        if (const QImage* hit = shared.bytes.object(bytes))
            return *hit;
    }
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return image;
    QMutexLocker locker(&shared.mutex);
    shared.bytes.insert(bytes, new QImage(image), costOf(image) + bytes.size());
    return image;
}

QImage TilePictureCache::scaled(const QImage& image, const QSize& size)
{
    if (image.isNull() || image.size() == size || size.isEmpty())
        return image;
    const ScaledKey key {image.cacheKey(), size.width(), size.height()};
    Cache& shared = cache();
    {
        QMutexLocker locker(&shared.mutex);
        if (const QImage* hit = shared.scaled.object(key))
            return *hit;
    }
    const QImage result = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QMutexLocker locker(&shared.mutex);
    shared.scaled.insert(key, new QImage(result), costOf(result));
    return result;
}

void TilePictureCache::forget(const QString& path)
{
    Cache& shared = cache();
    QMutexLocker locker(&shared.mutex);
    shared.files.remove(path);
    shared.misses.remove(path);
}

void TilePictureCache::clear()
{
    Cache& shared = cache();
    QMutexLocker locker(&shared.mutex);
    shared.files.clear();
    shared.misses.clear();
    shared.bytes.clear();
    shared.scaled.clear();
}

qsizetype TilePictureCache::decodedFilesBytes()
{
    QMutexLocker locker(&cache().mutex);
    return cache().files.totalCost();
}

qsizetype TilePictureCache::decodedBytesBytes()
{
    QMutexLocker locker(&cache().mutex);
    return cache().bytes.totalCost();
}

qsizetype TilePictureCache::scaledBytes()
{
    QMutexLocker locker(&cache().mutex);
    return cache().scaled.totalCost();
}
