#include "tiles/tilepicturecache.h"

#include "appcore/parallelwork.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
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
#include <atomic>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Remembered misses are few strings each; the cap only guards against a caller probing endless names.
constexpr qsizetype kMissesLimit = 4096;

struct Decoded
{
    QString file;
    // Size and modification time, for entries that no watch keeps current (built-in pictures count as watched).
    qint64 modified = 0;
    qint64 size = 0;
    bool watched = false;
    QImage image;
};

struct FileKey
{
    QString path;
    QSize size;
    bool operator==(const FileKey& other) const { return size == other.size && path == other.path; }
};

size_t qHash(const FileKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.path, key.size.width(), key.size.height());
}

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
    QCache<FileKey, Decoded> files {TilePictureCache::kDecodedFilesBudgetBytes};
    QSet<QString> misses;
    QCache<QByteArray, QImage> bytes {TilePictureCache::kDecodedBytesBudgetBytes};
    QCache<ScaledKey, QImage> scaled {TilePictureCache::kScaledBudgetBytes};
    // Lives on the application's thread; only that thread adds paths to it.
    QPointer<QFileSystemWatcher> watcher;
    QSet<QString> watched;
    // Counts the changes that may have taken a decoded file out (an insert may evict, a drop, a clear).
    std::atomic<quint64> filesGeneration {1};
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
    const QList<FileKey> keys = shared.files.keys();
    for (const FileKey& key : keys) {
        const Decoded* entry = shared.files.object(key);
        if (entry && entry->file == file)
            shared.files.remove(key);
    }
    shared.misses.clear();
    ++shared.filesGeneration;
}

void dropFolder(Cache& shared, const QString& folder)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QList<FileKey> keys = shared.files.keys();
    for (const FileKey& key : keys) {
        const Decoded* entry = shared.files.object(key);
        if (entry && entry->file.startsWith(prefix))
            shared.files.remove(key);
    }
    shared.misses.clear();
    ++shared.filesGeneration;
}

QFileSystemWatcher* watcher(Cache& shared)
{
    if (shared.watcher)
        return shared.watcher;
    // A new watcher (the application was made again) knows none of the old watches.
    shared.watched.clear();
    shared.files.clear();
    shared.misses.clear();
    ++shared.filesGeneration;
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

// The file the path names, as it is or with a picture suffix; a default (empty) file information when none. Its
// size and time come from the one look-up that found it.
QFileInfo resolve(const QString& path)
{
    QFileInfo file(path);
    if (file.isFile())
        return file;
    for (const QString& suffix : pictureSuffixes()) {
        file.setFile(path + QLatin1Char('.') + suffix);
        if (file.isFile())
            return file;
    }
    return {};
}

} // namespace

namespace {

// A load that the cache could not answer from memory: the file to read and what to remember it by.
struct PendingLoad
{
    FileKey key;
    QString file;
    qint64 modified = 0;
    qint64 size = 0;
    bool watched = false;
    QImage image;
    bool answered = false;
};

// Answers from memory, or resolves the file (and watches it on the application's thread). Sets answered with the
// image (possibly null) when no file has to be read.
PendingLoad prepare(const FileKey& key, bool watching)
{
    Cache& shared = cache();
    PendingLoad load;
    load.key = key;
    {
        QMutexLocker locker(&shared.mutex);
        if (shared.misses.contains(key.path)) {
            load.answered = true;
            return load;
        }
        if (const Decoded* hit = shared.files.object(key); hit && hit->watched) {
            load.image = hit->image;
            load.answered = true;
            return load;
        }
    }
    const QFileInfo info = resolve(key.path);
    load.file = info.filePath();
    if (load.file.isEmpty()) {
        load.answered = true;
        if (!watching)
            return load;
        const QString folder = existingAncestor(key.path);
        QMutexLocker locker(&shared.mutex);
        if (!folder.isEmpty() && shared.misses.size() < kMissesLimit && watch(shared, folder))
            shared.misses.insert(key.path);
        return load;
    }
    load.modified = info.lastModified().toMSecsSinceEpoch();
    load.size = info.size();
    QMutexLocker locker(&shared.mutex);
    if (const Decoded* hit = shared.files.object(key);
        hit && hit->file == load.file && hit->modified == load.modified && hit->size == load.size) {
        load.image = hit->image;
        load.answered = true;
        return load;
    }
    // The pictures built into the program never change while it runs: kept as if watched (no watcher can watch
    // them), they are answered from memory from then on, without asking their time (a look-up of the local time
    // zone, which reads its file, on every key's picture).
    if (load.file.startsWith(QLatin1Char(':')))
        load.watched = true;
    // Watched before it is read, so a change while it is read is not missed. The folder tells of files added,
    // removed or renamed; the file of its contents being rewritten.
    else if (watching)
        load.watched = watch(shared, info.absolutePath()) && watch(shared, load.file);
    return load;
}

// The format of the two kinds nearly every key picture is, named from the file's first bytes; empty for anything
// else, which the reader then recognises itself. Naming it spares the reader asking every image plugin in turn
// whether it can read the bytes. A file that only starts like a PNG or a JPEG is refused by that reader just as it
// was when the reader found it by asking: no other reader claims those first bytes.
QByteArray formatFromSignature(const QByteArray& bytes)
{
    if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
        return QByteArrayLiteral("png");
    if (bytes.startsWith(QByteArrayLiteral("\xff\xd8\xff")))
        return QByteArrayLiteral("jpeg");
    return {};
}

// Reads the file; touches nothing shared but the scaled pictures, so any thread may run it.
void readPicture(PendingLoad& load)
{
    // Read whole in one go: the reader, given the file, reads it in small pieces and seeks back and forth.
    QFile file(load.file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    file.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatFromSignature(bytes));
    const QSize& size = load.key.size;
    const bool sized = size.isValid() && !size.isEmpty();
    // A JPEG decodes straight to a fraction of its size. Other formats are decoded whole and scaled by the cache,
    // which is faster than their own scaled reading.
    const bool decodeScaled = sized && reader.format() == "jpeg";
    if (decodeScaled)
        reader.setScaledSize(size);
    load.image = reader.read();
    // Scaling and drawing take premultiplied pixels; converted once here rather than on every use.
    if (load.image.format() == QImage::Format_ARGB32)
        load.image = std::move(load.image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Kept only as the file's picture at this size: the whole picture is not asked for again.
    if (!decodeScaled && sized && !load.image.isNull() && load.image.size() != size)
        load.image = load.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void remember(const PendingLoad& load)
{
    if (load.image.isNull())
        return;
    Cache& shared = cache();
    QMutexLocker locker(&shared.mutex);
    shared.files.insert(
        load.key, new Decoded {load.file, load.modified, load.size, load.watched, load.image}, costOf(load.image));
    ++shared.filesGeneration;
}

} // namespace

QImage TilePictureCache::load(const QString& path, const QSize& size)
{
    if (path.isEmpty())
        return {};
    PendingLoad load = prepare(FileKey {path, size}, onApplicationThread());
    if (load.answered)
        return load.image;
    readPicture(load);
    remember(load);
    return load.image;
}

void TilePictureCache::prefetch(const QList<Request>& pictures)
{
    const bool watching = onApplicationThread();
    std::vector<PendingLoad> loads;
    for (const Request& request : pictures) {
        for (const QString& path : request.paths) {
            if (path.isEmpty())
                continue;
            PendingLoad load = prepare(FileKey {path, request.size}, watching);
            if (load.answered && load.image.isNull())
                continue;
            if (!load.answered)
                loads.push_back(std::move(load));
            break;
        }
    }
    ParallelWork::run(qsizetype(loads.size()), [&loads](qsizetype i) { readPicture(loads[size_t(i)]); });
    for (const PendingLoad& load : loads)
        remember(load);
}

QImage TilePictureCache::decode(const QByteArray& bytes)
{
    return decode(bytes, std::numeric_limits<qint64>::max(), nullptr);
}

QImage TilePictureCache::decode(const QByteArray& bytes, qint64 maximumPixels, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (bytes.isEmpty())
        return {};
    const auto within = [&](const QSize& size) {
        const bool fits = !size.isValid() || qint64(size.width()) * size.height() <= maximumPixels;
        if (!fits && tooLarge)
            *tooLarge = true;
        return fits;
    };
    Cache& shared = cache();
    {
        QMutexLocker locker(&shared.mutex);
        if (const QImage* hit = shared.bytes.object(bytes))
            return within(hit->size()) ? *hit : QImage();
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    if (!within(reader.size()))
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Kept premultiplied, the form pictures are scaled and drawn in: scaling a picture with an alpha channel in any
    // other form costs three times as much, and the keypad, which shows no transparency, gets it as shown on black.
    if (image.hasAlphaChannel() && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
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
    const QList<FileKey> keys = shared.files.keys();
    for (const FileKey& key : keys) {
        if (key.path == path)
            shared.files.remove(key);
    }
    shared.misses.remove(path);
    ++shared.filesGeneration;
}

void TilePictureCache::clear()
{
    Cache& shared = cache();
    QMutexLocker locker(&shared.mutex);
    shared.files.clear();
    shared.misses.clear();
    shared.bytes.clear();
    shared.scaled.clear();
    ++shared.filesGeneration;
}

quint64 TilePictureCache::filesGeneration()
{
    return cache().filesGeneration.load();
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
