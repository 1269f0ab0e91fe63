#include "tiles/tilepicturesender.h"

#include "actions/actionregistry.h"
#include "appcore/parallelwork.h"
#include "editions/jpegladder.h"
#include "editions/keypictureformat.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "tiles/tilemodel.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <utility>
#include <vector>

using vt::actions::Controller;
using vt::actions::isController;

namespace {

constexpr int kKeyImageLimitBytes = 9000;
constexpr int kAnimatedKeyImageLimitBytes = 3000;
constexpr int kLargestClearableKey = 255;

bool isOpen(const VTDevice* device)
{
    return device && device->isHidDeviceOpen();
}

} // namespace

TilePictureSender::TilePictureSender(Host& host, const TileModel& model)
    : m_host(host)
    , m_model(model)
{ }

QMutex& TilePictureSender::imageLock()
{
    static QMutex lock;
    return lock;
}

bool TilePictureSender::isButton() const
{
    return isController(m_model.controller, Controller::Button);
}

bool TilePictureSender::isSecondaryScreen() const
{
    return isController(m_model.controller, Controller::SecondaryScreen);
}

QString TilePictureSender::modelKey() const
{
    const VTDevice* device = m_host.sendingDevice();
    return device ? device->getCurrentDeviceUUID() : QString();
}

void TilePictureSender::keepComposedPicture(KeyPictureRecipe recipe, const QImage& picture)
{
    m_composedRecipe = std::move(recipe);
    m_composedPicture = picture;
}

QImage TilePictureSender::takeComposedPicture(const KeyPictureRecipe& recipe)
{
    if (m_composedPicture.isNull() || !(recipe == m_composedRecipe))
        return {};
    m_composedRecipe = KeyPictureRecipe();
    return std::exchange(m_composedPicture, QImage());
}

TilePictureSender::EncodingTarget TilePictureSender::encodingTarget() const
{
    EncodingTarget target;
    target.modelKey = modelKey();
    target.limitBytes = m_model.display.motionGraphImage.isNull() ? kKeyImageLimitBytes : kAnimatedKeyImageLimitBytes;
    // The rotation can follow a setting on some models; it is part of what the bytes depend on.
    target.rotation = KeyPictureFormat::getKeyImageRotation(target.modelKey);
    return target;
}

ImageStruct TilePictureSender::recordFor(const QByteArray& bytes) const
{
    ImageStruct record;
    if (isSecondaryScreen() && ModelCatalogue::instance().modelOrBlank(modelKey()).secondaryScreen) {
        record.type = ImageStructType::SecondaryScreenImage;
        record.rect = m_model.display.backgroundImageRect;
    } else {
        record.type = ImageStructType::KeyImage;
    }
    record.data = bytes;
    record.location = m_model.location;
    return record;
}

ImageStruct TilePictureSender::imageStructFor(const QImage& image)
{
    logSend(image.size());
    if (image.isNull())
        return {};
    const EncodingTarget target = encodingTarget();
    if (image.cacheKey() != m_imageKey || !(target == m_imageTarget) || m_imageBytes.isEmpty()) {
        m_imageBytes = JpegLadder::encodeFrom(image, target.rotation, target.limitBytes, &m_encodedQuality);
        m_imageKey = image.cacheKey();
        m_imageTarget = target;
    }
    return recordFor(m_imageBytes);
}

ImageStruct TilePictureSender::record()
{
    // A hardware button has no display: it is never sent a picture.
    if (isButton())
        return imageStructFor(QImage());
    return records({this}).value(0);
}

ImageStruct TilePictureSender::record(const QImage& image)
{
    return imageStructFor(image);
}

QList<ImageStruct> TilePictureSender::records(const QList<TilePictureSender*>& senders)
{
    struct Job
    {
        qsizetype index = 0;
        KeyPictureRecipe recipe;
        EncodingTarget target;
        int quality = 100;
        // The picture the screen shows, when the device's is the same; else the one composed for the device.
        QImage composed;
        QByteArray bytes;
        bool composedHere = false;
    };
    QList<ImageStruct> records(senders.size());
    std::vector<Job> jobs;
    // New pictures of a page (first show, a page change) are read across the cores before the recipes ask for them.
    // A tile whose picture files have not changed since its last panel refresh, while nothing left the cache, is
    // left out: its picture is still in memory.
    const bool panel = senders.size() > 1;
    if (panel) {
        const quint64 generation = TilePictureCache::filesGeneration();
        QList<TilePictureCache::Request> files;
        for (TilePictureSender* sender : senders) {
            const bool unchanged = !sender->m_pictureFilesChanged && sender->m_pictureFilesGeneration == generation;
            if (!unchanged && !sender->isButton())
                files.append(sender->m_host.devicePictureFiles());
        }
        if (!files.isEmpty())
            TilePictureCache::prefetch(files);
    }
    for (qsizetype i = 0; i < senders.size(); ++i) {
        TilePictureSender* sender = senders.at(i);
        if (sender->isButton()) {
            records[i] = sender->imageStructFor(QImage());
            continue;
        }
        KeyPictureRecipe recipe = sender->m_host.devicePictureRecipe();
        sender->logSend(recipe.isNull() ? QSize(0, 0) : recipe.size);
        if (recipe.isNull())
            continue;
        const EncodingTarget target = sender->encodingTarget();
        if (const QByteArray known = sender->m_plainEncodings.find(recipe, target); !known.isEmpty()) {
            records[i] = sender->recordFor(known);
            continue;
        }
        QImage shown = sender->takeComposedPicture(recipe);
        const bool composedHere = shown.isNull();
        jobs.push_back(
            Job {i, std::move(recipe), target, sender->m_encodedQuality, std::move(shown), {}, composedHere});
    }

    if (panel) {
        const quint64 settled = TilePictureCache::filesGeneration();
        for (TilePictureSender* sender : senders) {
            sender->m_pictureFilesChanged = false;
            sender->m_pictureFilesGeneration = settled;
        }
    }

    const auto make = [](Job& job) {
        if (job.composedHere)
            job.composed = KeyPictureComposer::compose(job.recipe);
        job.bytes = JpegLadder::encodeFrom(job.composed, job.target.rotation, job.target.limitBytes, &job.quality);
    };
    // One picture is made here; more are spread over the cores, this thread taking its share.
    ParallelWork::run(qsizetype(jobs.size()), [&jobs, &make](qsizetype i) { make(jobs[size_t(i)]); });

    for (Job& job : jobs) {
        TilePictureSender* sender = senders.at(job.index);
        // The screen's redraw that may follow finds the same recipe.
        if (job.composedHere)
            sender->keepComposedPicture(job.recipe, job.composed);
        sender->m_plainEncodings.remember(job.recipe, job.target, job.bytes);
        sender->m_encodedQuality = job.quality;
        records[job.index] = sender->recordFor(job.bytes);
    }
    return records;
}

ImageStruct TilePictureSender::scaledRecord()
{
    KeyPictureRecipe recipe = m_host.devicePictureRecipe();
    const EncodingTarget target = encodingTarget();
    if (const QByteArray known = recipe.isNull() ? QByteArray() : m_heldEncodings.find(recipe, target);
        !known.isEmpty()) {
        logSend(recipe.size);
        return recordFor(known);
    }
    QImage picture = takeComposedPicture(recipe);
    if (picture.isNull() && !recipe.isNull())
        picture = KeyPictureComposer::compose(recipe);
    if (picture.isNull())
        return imageStructFor(picture);
    // The key's plain picture, which the screen shows (and the device once the key is let go).
    keepComposedPicture(recipe, picture);
    // The held look is drawn on the same canvas each time: a new one costs more than the drawing, its memory fresh.
    if (m_heldCanvas.size() != picture.size())
        m_heldCanvas = QImage(picture.size(), QImage::Format_RGB32);
    QImage& canvas = m_heldCanvas;
    canvas.fill(Qt::transparent);
    const int width = int(picture.width() * 0.8);
    const int height = int(picture.height() * 0.8);
    // Shrunk by the picture cache: a key whose plugin shows its pictures in turn (a toggle's two states) holds the
    // same picture again, and shrinking it was as costly as encoding the result.
    const QSize shrunk(width, height);
    {
        const QImage small = shrunk.isEmpty() ? QImage() : TilePictureCache::scaled(picture, shrunk);
        QPainter painter(&canvas);
        painter.drawImage(QPoint(int(width * 0.2 * 0.5), int(height * 0.2 * 0.5)), small);
    }
    logSend(canvas.size());
    const QByteArray bytes = JpegLadder::encodeFrom(canvas, target.rotation, target.limitBytes, &m_heldQuality);
    m_heldEncodings.remember(recipe, target, bytes);
    return recordFor(bytes);
}

void TilePictureSender::queueRecord(const ImageStruct& record)
{
    if (record.data.isEmpty())
        return;
    if (VTDevice* device = m_host.sendingDevice(); isOpen(device)) {
        QList<ImageStruct> records {record};
        if (!isSecondaryScreen())
            records.append(device->getFinishCommand());
        device->appendSendData(records, false);
    }
    m_host.pictureQueued(m_model.record.actionID, m_model.location, m_model.column, m_model.row, record.data);
}

void TilePictureSender::send()
{
    QMutexLocker locker(&imageLock());
    if (!m_host.sendsPictures())
        return;
    queueRecord(m_host.isKeyHeld() ? scaledRecord() : record());
}

void TilePictureSender::send(const QImage& image)
{
    QMutexLocker locker(&imageLock());
    if (!m_host.sendsPictures())
        return;
    queueRecord(m_host.isKeyHeld() ? scaledRecord() : record(image));
}

void TilePictureSender::send(const QList<TilePictureSender*>& senders)
{
    QMutexLocker locker(&imageLock());
    QList<TilePictureSender*> sending;
    for (TilePictureSender* sender : senders) {
        if (sender->m_host.sendsPictures())
            sending.append(sender);
    }
    QList<ImageStruct> made = records(sending);
    // A held key shows its shrunk picture, made one by one: it is the key under the user's finger.
    for (qsizetype i = 0; i < sending.size(); ++i) {
        if (sending.at(i)->m_host.isKeyHeld())
            made[i] = sending.at(i)->scaledRecord();
    }
    queue(sending, made);
}

void TilePictureSender::queue(const QList<TilePictureSender*>& senders, const QList<ImageStruct>& records)
{
    QList<VTDevice*> devices;
    QHash<VTDevice*, QList<ImageStruct>> batches;
    QHash<VTDevice*, bool> finishes;
    for (qsizetype i = 0; i < senders.size(); ++i) {
        VTDevice* device = senders.at(i)->m_host.sendingDevice();
        if (records.at(i).data.isEmpty() || !isOpen(device))
            continue;
        if (!batches.contains(device))
            devices.append(device);
        batches[device].append(records.at(i));
        if (!senders.at(i)->isSecondaryScreen())
            finishes[device] = true;
    }
    for (VTDevice* device : std::as_const(devices)) {
        QList<ImageStruct> batch = batches.value(device);
        if (finishes.value(device))
            batch.append(device->getFinishCommand());
        device->appendSendData(batch, false);
    }
    for (qsizetype i = 0; i < senders.size(); ++i) {
        if (records.at(i).data.isEmpty())
            continue;
        const TileModel& model = senders.at(i)->m_model;
        senders.at(i)->m_host.pictureQueued(
            model.record.actionID, model.location, model.column, model.row, records.at(i).data);
    }
}

void TilePictureSender::sendExchanged(TilePictureSender& other)
{
    QMutexLocker locker(&imageLock());
    const QList<ImageStruct> made = records({this, &other});
    if (VTDevice* device = m_host.sendingDevice(); isOpen(device)) {
        QList<ImageStruct> batch;
        for (const ImageStruct& record : made) {
            if (!record.data.isEmpty())
                batch.append(record);
        }
        if (!isSecondaryScreen())
            batch.append(device->getFinishCommand());
        device->appendSendData(batch, false);
    }
    const TilePictureSender* senders[] = {this, &other};
    for (int i = 0; i < 2; ++i) {
        const TileModel& model = senders[i]->m_model;
        m_host.pictureQueued(model.record.actionID, model.location, model.column, model.row, made.at(i).data);
    }
}

void TilePictureSender::clear()
{
    if (isSecondaryScreen()) {
        send();
        return;
    }
    if (VTDevice* device = m_host.sendingDevice(); isOpen(device)) {
        if (m_model.location >= 0 && m_model.location <= kLargestClearableKey) {
            device->addClearCommand(static_cast<unsigned char>(m_model.location));
        } else {
            // The clear command carries one byte: cut down, it would blank another key. This key is blanked
            // with a black picture, whose record carries the whole location.
            const QSize size = m_host.deviceKeySize();
            QImage black(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_RGB32);
            black.fill(Qt::black);
            ImageStruct record {ImageStructType::KeyImage};
            record.location = m_model.location;
            record.data = Utilities::getImageByteArrayData(modelKey(), black, kKeyImageLimitBytes);
            device->appendSendData(QList<ImageStruct> {record, device->getFinishCommand()}, false);
        }
    }
    m_imageBytes.clear();
    m_imageKey = 0;
    m_plainEncodings.clear();
    m_host.pictureQueued(m_model.record.actionID, m_model.location, m_model.column, m_model.row, QByteArray());
}
