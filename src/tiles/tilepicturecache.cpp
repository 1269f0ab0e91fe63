#include "tiles/tilepicturecache.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace {

constexpr int kDecodedCostLimit = 64 * 1024 * 1024;
constexpr int kBytesEntries = 64;

struct Decoded
{
    qint64 modified = 0;
    qint64 size = 0;
    QImage image;
};

struct Cache
{
    QMutex mutex;
    QCache<QString, Decoded> files {kDecodedCostLimit};
    // Paths that named no file, with the modification time their folder had then.
    QHash<QString, qint64> misses;
    QCache<QByteArray, QImage> bytes {kBytesEntries};
    QCache<QString, QImage> derived {kDecodedCostLimit};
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

// A stamp this recent may not yet tell a change apart from the state it was taken in (file times have millisecond
// resolution), so nothing is remembered against it.
constexpr qint64 kSettledMs = 1000;

bool settled(qint64 stamp)
{
    return stamp >= 0 && QDateTime::currentMSecsSinceEpoch() - stamp > kSettledMs;
}

qint64 folderStamp(const QString& path)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    return folder.exists() ? folder.lastModified().toMSecsSinceEpoch() : -1;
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
    {
        QMutexLocker locker(&shared.mutex);
        const auto miss = shared.misses.constFind(path);
        if (miss != shared.misses.constEnd() && miss.value() == folderStamp(path))
            return {};
    }
    const QString file = resolve(path);
    if (file.isEmpty()) {
        const qint64 stamp = folderStamp(path);
        if (settled(stamp)) {
            QMutexLocker locker(&shared.mutex);
            shared.misses.insert(path, stamp);
        }
        return {};
    }
    const QFileInfo info(file);
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    const QString key = path + QLatin1Char('\n') + file;
    {
        QMutexLocker locker(&shared.mutex);
        shared.misses.remove(path);
        if (const Decoded* hit = shared.files.object(key); hit && hit->modified == modified && hit->size == info.size())
            return hit->image;
    }
    QImage image(file);
    if (image.isNull() || !settled(modified))
        return image;
    auto* entry = new Decoded {modified, info.size(), image};
    QMutexLocker locker(&shared.mutex);
    shared.files.insert(key, entry, std::max<qsizetype>(1, image.sizeInBytes()));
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
    shared.bytes.insert(bytes, new QImage(image));
    return image;
}

QImage TilePictureCache::scaled(const QImage& image, const QSize& size)
{
    if (image.isNull() || image.size() == size || size.isEmpty())
        return image;
    const QString key = QStringLiteral("s%1:%2x%3").arg(image.cacheKey()).arg(size.width()).arg(size.height());
    Cache& shared = cache();
    {
        QMutexLocker locker(&shared.mutex);
        if (const QImage* hit = shared.derived.object(key))
            return *hit;
    }
    const QImage result = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QMutexLocker locker(&shared.mutex);
    shared.derived.insert(key, new QImage(result), std::max<qsizetype>(1, result.sizeInBytes()));
    return result;
}

QImage TilePictureCache::titledHit(const QImage& image, const QString& description)
{
    Cache& shared = cache();
    QMutexLocker locker(&shared.mutex);
    const QImage* hit = shared.derived.object(QStringLiteral("t%1:").arg(image.cacheKey()) + description);
    return hit ? *hit : QImage();
}

void TilePictureCache::storeTitled(const QImage& image, const QString& description, const QImage& result)
{
    Cache& shared = cache();
    QMutexLocker locker(&shared.mutex);
    shared.derived.insert(QStringLiteral("t%1:").arg(image.cacheKey()) + description, new QImage(result),
        std::max<qsizetype>(1, result.sizeInBytes()));
}

void TilePictureCache::clear()
{
    Cache& shared = cache();
    QMutexLocker locker(&shared.mutex);
    shared.files.clear();
    shared.misses.clear();
    shared.bytes.clear();
    shared.derived.clear();
}
