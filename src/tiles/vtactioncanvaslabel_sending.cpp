// Sending the key tile's picture to its device.
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "appcore/parallelwork.h"
#include "editions/jpegladder.h"
#include "editions/keypictureformat.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "tiles/tilepicturecache.h"

#include <QHash>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <vector>

namespace {

// Upper limits in bytes handed to the JPEG encoder. encodingTarget picks the smaller one while the
// tile holds a motion graph image.
constexpr int kKeyImageLimitBytes = 9000;
constexpr int kAnimatedKeyImageLimitBytes = 3000;
constexpr int kLargestClearableKey = 255;

} // namespace

// One lock shared by the tiles, taken by the public sending methods and held while they emit
// sigSendImageData. It is not recursive: code that runs under it, directly connected slots
// included, must not call sendThisPixmap or sendPixmaps, or the thread waits for itself.
QMutex& VTActionCanvasLabel::imageLock()
{
    static QMutex lock;
    return lock;
}

// Gathers what the encoded bytes depend on besides the picture. Stored bytes may be used again
// only while this compares equal, so a new influence on the encoding has to be added here.
VTActionCanvasLabel::EncodingTarget VTActionCanvasLabel::encodingTarget() const
{
    EncodingTarget target;
    target.modelKey = getCurrentDeviceUUID();
    target.limitBytes = m_tmpMotionGraphImage.isNull() ? kKeyImageLimitBytes : kAnimatedKeyImageLimitBytes;
    // The rotation can follow a setting on some models; it is part of what the bytes depend on.
    target.rotation = KeyPictureFormat::getKeyImageRotation(target.modelKey);
    return target;
}

void VTActionCanvasLabel::logSend(const QSize& size)
{
    // Formatted only for a listener: a full refresh announces every key.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&VTActionCanvasLabel::sigPrintLog);
    if (isSignalConnected(signal))
        Q_EMIT sigPrintLog(
            QStringLiteral("Send this image to device, image size(%1, %2)").arg(size.width()).arg(size.height()));
}

ImageStruct VTActionCanvasLabel::recordFor(const QByteArray& bytes) const
{
    ImageStruct record;
    const QString modelKey = getCurrentDeviceUUID();
    // Both must hold: the tile is on the secondary screen and its model has one. Otherwise the
    // record is an ordinary key image and carries no rectangle.
    const bool secondaryScreen = vt::actions::isController(m_controller, vt::actions::Controller::SecondaryScreen)
        && ModelCatalogue::instance().modelOrBlank(modelKey).secondaryScreen;
    if (secondaryScreen) {
        record.type = ImageStructType::SecondaryScreenImage;
        record.rect = m_tmpBackgroundImageRect;
    } else {
        record.type = ImageStructType::KeyImage;
    }
    record.data = bytes;
    record.location = m_location;
    return record;
}

ImageStruct VTActionCanvasLabel::imageStructFor(const QImage& image)
{
    logSend(image.size());
    // A null image gives a record without data, which queueImageStruct drops. The bytes kept from
    // the last picture stay as they are.
    if (image.isNull())
        return {};
    const EncodingTarget target = encodingTarget();
    // QImage gives changed pixels a new cache key, so an equal key means the same picture and the
    // stored bytes can be sent again.
    if (image.cacheKey() != m_encodedImageKey || !(target == m_encodedTarget) || m_encodedBytes.isEmpty()) {
        m_encodedBytes = JpegLadder::encodeFrom(image, target.rotation, target.limitBytes, &m_encodedQuality);
        // The bytes now come from an image and not from a recipe. A key other than 0 says so, and
        // getImageDataStructs then leaves them alone.
        m_encodedImageKey = image.cacheKey();
        m_encodedRecipe = KeyPictureRecipe();
        m_encodedTarget = target;
    }
    return recordFor(m_encodedBytes);
}

ImageStruct VTActionCanvasLabel::getThisImageDataStruct()
{
    // A hardware button has no display: it is never sent a picture.
    if (vt::actions::isController(m_controller, vt::actions::Controller::Button))
        return imageStructFor(QImage());
    // A list of one tile does not count as a panel, so nothing is prefetched for it and its file
    // marks stay unchanged.
    return getImageDataStructs({this}).value(0);
}

ImageStruct VTActionCanvasLabel::getThisImageDataStruct(QImage& image)
{
    return imageStructFor(image);
}

// Makes the records in the order of the tiles, with an empty one where there is no picture. The
// tiles are read first on the calling thread, which collects a job for each picture that has to be
// encoded; the jobs then run in parallel, and their results are written back to the tiles on the
// calling thread.
QList<ImageStruct> VTActionCanvasLabel::getImageDataStructs(const QList<VTActionCanvasLabel*>& tiles)
{
    struct Job
    {
        // The tile's position in the list, which differs from the job's once a tile is skipped: if
        // the second of three tiles needs no encoding, the third has job 1 but index 2.
        qsizetype index = 0;
        KeyPictureRecipe recipe;
        EncodingTarget target;
        int quality = 100;
        // The picture the screen shows, when the device's is the same.
        QImage composed;
        QByteArray bytes;
    };
    QList<ImageStruct> records(tiles.size());
    std::vector<Job> jobs;
    // New pictures of a page (first show, a page change) are read across the cores before the recipes ask for them.
    // A tile whose picture files have not changed since its last panel refresh, while nothing left the cache, is
    // left out: its picture is still in memory.
    const bool panel = tiles.size() > 1;
    if (panel) {
        const quint64 generation = TilePictureCache::filesGeneration();
        QList<TilePictureCache::Request> files;
        for (VTActionCanvasLabel* tile : tiles) {
            const bool unchanged = !tile->m_pictureFilesChanged && tile->m_pictureFilesGeneration == generation;
            if (!unchanged && !vt::actions::isController(tile->m_controller, vt::actions::Controller::Button))
                files.append(tile->pictureRecipe().statePictureFiles());
        }
        if (!files.isEmpty())
            TilePictureCache::prefetch(files);
    }
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        VTActionCanvasLabel* tile = tiles.at(i);
        if (vt::actions::isController(tile->m_controller, vt::actions::Controller::Button)) {
            records[i] = tile->imageStructFor(QImage());
            continue;
        }
        KeyPictureRecipe recipe = tile->getPictureRecipe(true);
        tile->logSend(recipe.isNull() ? QSize(0, 0) : recipe.size);
        if (recipe.isNull())
            continue;
        const EncodingTarget target = tile->encodingTarget();
        // An image key of 0 together with stored bytes marks bytes made from a recipe. When recipe
        // and target also match, the tile is answered without composing or encoding.
        if (tile->m_encodedImageKey == 0 && !tile->m_encodedBytes.isEmpty() && target == tile->m_encodedTarget
            && recipe == tile->m_encodedRecipe) {
            records[i] = tile->recordFor(tile->m_encodedBytes);
            continue;
        }
        // The screen's picture is moved out of the tile, so it serves one job and is not held in
        // memory after that. The comparison needs the recipe, which the next line moves away.
        QImage shown = recipe == tile->m_shownRecipe ? std::exchange(tile->m_shownPicture, QImage()) : QImage();
        jobs.push_back(Job {i, std::move(recipe), target, tile->m_encodedQuality, std::move(shown), {}});
    }

    if (panel) {
        // Read again after the recipes were made, because loading pictures may itself have moved
        // the generation on. With the earlier value the tiles could look changed at the next
        // refresh.
        const quint64 settled = TilePictureCache::filesGeneration();
        for (VTActionCanvasLabel* tile : tiles) {
            tile->m_pictureFilesChanged = false;
            tile->m_pictureFilesGeneration = settled;
        }
    }

    // Runs on several threads at once, so it touches nothing but its own job; the tiles are
    // widgets and are left to the calling thread.
    const auto make = [](Job& job) {
        const QImage picture = job.composed.isNull() ? KeyPictureComposer::compose(job.recipe) : job.composed;
        job.bytes = JpegLadder::encodeFrom(picture, job.target.rotation, job.target.limitBytes, &job.quality);
    };
    // One picture is made here; more are spread over the cores, this thread taking its share.
    ParallelWork::run(qsizetype(jobs.size()), [&jobs, &make](qsizetype i) { make(jobs[size_t(i)]); });

    for (Job& job : jobs) {
        VTActionCanvasLabel* tile = tiles.at(job.index);
        tile->m_encodedRecipe = std::move(job.recipe);
        // Marks the bytes as made from a recipe, which the reuse check above relies on.
        tile->m_encodedImageKey = 0;
        tile->m_encodedTarget = job.target;
        tile->m_encodedQuality = job.quality;
        tile->m_encodedBytes = job.bytes;
        records[job.index] = tile->recordFor(job.bytes);
    }
    return records;
}

ImageStruct VTActionCanvasLabel::getThisScaledImageDataStruct()
{
    // Composed afresh with a new canvas at each call, so its cache key is new and the picture is
    // encoded every time. This also replaces the stored bytes of the full-size picture.
    const QImage picture = getThisImage(true);
    if (picture.isNull())
        return imageStructFor(picture);
    QImage canvas(picture.size(), QImage::Format_RGB32);
    // The format has no alpha channel, so the transparent fill comes out black around the shrunk
    // picture.
    canvas.fill(Qt::transparent);
    // A picture of 100 by 100 pixels is shrunk to 80 by 80 on a canvas that keeps the full size.
    const int width = int(picture.width() * 0.8);
    const int height = int(picture.height() * 0.8);
    {
        QPainter painter(&canvas);
        painter.drawImage(QPoint(int(width * 0.2 * 0.5), int(height * 0.2 * 0.5)),
            picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return imageStructFor(canvas);
}

// Passes one record to the device and tells the listeners. The signal goes out even when no device
// is open, so they still learn of the picture.
void VTActionCanvasLabel::queueImageStruct(const ImageStruct& record)
{
    if (record.data.isEmpty())
        return;
    if (m_device && m_device->isHidDeviceOpen()) {
        QList<ImageStruct> records {record};
        // Key pictures are followed by the device's finish command in the same call; a secondary
        // screen's picture goes without one.
        if (!vt::actions::isController(m_controller, vt::actions::Controller::SecondaryScreen))
            records.append(m_device->getFinishCommand());
        m_device->appendSendData(records, false);
    }
    Q_EMIT sigSendImageData(m_actionData.actionID, m_location, m_column, m_row, record.data);
}

void VTActionCanvasLabel::sendThisPixmap()
{
    QMutexLocker locker(&imageLock());
    if (m_sendImageState != Send)
        return;
    queueImageStruct(m_keyHeld ? getThisScaledImageDataStruct() : getThisImageDataStruct());
}

// While the key is held, the given image is not used: the shrunk form of the tile's own picture
// goes out instead.
void VTActionCanvasLabel::sendThisPixmap(QImage& image)
{
    QMutexLocker locker(&imageLock());
    if (m_sendImageState != Send)
        return;
    queueImageStruct(m_keyHeld ? getThisScaledImageDataStruct() : getThisImageDataStruct(image));
}

// Sends many tiles with one queue call and at most one finish command per device: 15 keys of one
// device make 15 picture records and a single finish at the end. sendThisPixmap would add a finish
// for each key, and it cannot be called here because the lock is already taken.
void VTActionCanvasLabel::sendPixmaps(const QList<VTActionCanvasLabel*>& tiles)
{
    QMutexLocker locker(&imageLock());
    QList<VTActionCanvasLabel*> sending;
    for (VTActionCanvasLabel* tile : tiles) {
        if (tile->m_sendImageState == Send)
            sending.append(tile);
    }
    QList<ImageStruct> records = getImageDataStructs(sending);
    // A held key shows its shrunk picture, made one by one: it is the key under the user's finger.
    for (qsizetype i = 0; i < sending.size(); ++i) {
        if (sending.at(i)->m_keyHeld)
            records[i] = sending.at(i)->getThisScaledImageDataStruct();
    }

    // A QHash has no order of its own, so this list keeps the devices in the order they are first
    // met.
    QList<VTDevice*> devices;
    QHash<VTDevice*, QList<ImageStruct>> batches;
    QHash<VTDevice*, bool> finishes;
    for (qsizetype i = 0; i < sending.size(); ++i) {
        VTActionCanvasLabel* tile = sending.at(i);
        if (records.at(i).data.isEmpty() || !tile->m_device || !tile->m_device->isHidDeviceOpen())
            continue;
        // This test has to come before the line that appends, since operator[] creates the missing
        // entry.
        if (!batches.contains(tile->m_device))
            devices.append(tile->m_device);
        batches[tile->m_device].append(records.at(i));
        // A device that gets only secondary screen pictures in this round has no entry and is sent
        // no finish command.
        if (!vt::actions::isController(tile->m_controller, vt::actions::Controller::SecondaryScreen))
            finishes[tile->m_device] = true;
    }
    for (VTDevice* device : std::as_const(devices)) {
        QList<ImageStruct> batch = batches.value(device);
        if (finishes.value(device))
            batch.append(device->getFinishCommand());
        device->appendSendData(batch, false);
    }
    // The signals follow once the batches are queued, and they also cover tiles whose device is
    // missing or closed.
    for (qsizetype i = 0; i < sending.size(); ++i) {
        if (records.at(i).data.isEmpty())
            continue;
        VTActionCanvasLabel* tile = sending.at(i);
        Q_EMIT tile->sigSendImageData(
            tile->m_actionData.actionID, tile->m_location, tile->m_column, tile->m_row, records.at(i).data);
    }
}

void VTActionCanvasLabel::clearThisPixmap()
{
    // A secondary screen tile is not blanked; its present picture is sent again.
    if (vt::actions::isController(m_controller, vt::actions::Controller::SecondaryScreen)) {
        sendThisPixmap();
        return;
    }
    if (m_device && m_device->isHidDeviceOpen()) {
        // The range must be checked before the cast: location 256 would become 0 and clear that
        // key instead.
        if (m_location >= 0 && m_location <= kLargestClearableKey) {
            m_device->addClearCommand(static_cast<unsigned char>(m_location));
        } else {
            // The clear command carries one byte: cut down, it would blank another key. This key is blanked
            // with a black picture, whose record carries the whole location.
            const QSize size = Utilities::getDeviceSize(getCurrentDeviceUUID(), m_controller, this->size());
            // An image with an empty size would be null and have nothing to encode, so one pixel
            // is the least.
            QImage black(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_RGB32);
            black.fill(Qt::black);
            ImageStruct record {ImageStructType::KeyImage};
            record.location = m_location;
            record.data = Utilities::getImageByteArrayData(getCurrentDeviceUUID(), black, kKeyImageLimitBytes);
            m_device->appendSendData(QList<ImageStruct> {record, m_device->getFinishCommand()}, false);
        }
    }
    // With the bytes empty neither reuse check can match, so the next picture is encoded anew.
    m_encodedBytes.clear();
    m_encodedRecipe = KeyPictureRecipe();
    m_encodedImageKey = 0;
    // An empty array tells the listeners that the key was cleared; queueImageStruct does not emit
    // one, as it drops empty records.
    Q_EMIT sigSendImageData(m_actionData.actionID, m_location, m_column, m_row, QByteArray());
}

// Swaps the temporary display fields of two tiles and does nothing if either is null. It neither
// redraws nor sends, and the encoded bytes stay with their tiles.
void VTActionCanvasLabel::exchangeTmpDisplayData(VTActionCanvasLabel* first, VTActionCanvasLabel* second)
{
    if (!first || !second)
        return;
    std::swap(first->m_tmpDisplayString, second->m_tmpDisplayString);
    std::swap(first->m_tmpDisplayImageData, second->m_tmpDisplayImageData);
    std::swap(first->m_target, second->m_target);
}
