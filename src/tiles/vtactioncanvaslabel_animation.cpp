// The key tile's animation: a GIF or WebP picture played frame by frame on the device, while the tile on screen keeps
// its still picture.
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "editions/jpegladder.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "tiles/tileuuids.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QMutexLocker>
#include <QPointer>
#include <QTemporaryFile>

using namespace vt::tiles;

namespace {

const QLatin1String kGifDataUriPrefix("data:image/gif;base64,");
// The JPEGs kept of one animation's frames: at most some 3 kB each.
constexpr int kMostKeptFrames = 512;

struct PendingFrames
{
    QList<QPointer<VTActionCanvasLabel>> tiles;
    bool scheduled = false;
};

// Main thread only, like the movies.
PendingFrames& pendingFrames()
{
    static PendingFrames pending;
    return pending;
}

// By name only: a ".GIF" file is shown still, like any picture whose name does not end in the lower-case suffix.
bool isAnimatedName(const QString& image)
{
    return image.startsWith(QLatin1String("data:image"), Qt::CaseInsensitive) || image.endsWith(QLatin1String(".gif"))
        || image.endsWith(QLatin1String(".webp"));
}

bool readsAsPicture(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile() && QImageReader(path).canRead();
}

} // namespace

void VTActionCanvasLabel::tryToStartMotionGraphMovie()
{
    tryToStopMotionGraphMovie();
    if (!ModelCatalogue::instance().isInModelList(QStringLiteral("animatedKeyModels"), getCurrentDeviceUUID()))
        return;
    if (getState() > getStates().size())
        setState(0);
    const int state = getState();
    QString image = getImage(state);
    if (image.isEmpty()) {
        if (m_actionData.uuid == kMultimedia)
            image = getMultimediaActionImage(getMultimediaActionIndex());
        else if (m_actionData.uuid == kDeviceBrightness)
            image = getDeviceBrightnessActionImage(getDeviceBrightnessActionIndex());
    }
    if (image.isEmpty()) {
        const QJsonArray catalogue = VTPluginManager::instance()
                                         ->findActionDataFromPluginByUUID(m_actionData.uuid)
                                         .value(QLatin1String("States"))
                                         .toArray();
        if (state >= 0 && state < catalogue.size())
            image = catalogue.at(state).toObject().value(QLatin1String("Image")).toString();
    }
    tryToStartMotionGraphMovie(image);
}

void VTActionCanvasLabel::tryToStartMotionGraphMovie(const QString& image)
{
    tryToStopMotionGraphMovie();
    if (!ModelCatalogue::instance().isInModelList(QStringLiteral("animatedKeyModels"), getCurrentDeviceUUID()))
        return;
    if (m_location < 0 || !isAnimatedName(image))
        return;
    QString shownName;
    const QString file = motionGraphFile(image, &shownName);
    if (file.isEmpty())
        return;
    // A picture that cannot be played is shown still; one frame is a still picture too, held to the larger limit.
    QImageReader reader(file);
    if (!reader.canRead() || reader.imageCount() < 1) {
        fallBackToStillPicture(shownName, QStringLiteral("it cannot be read as an animation"));
        return;
    }
    if (reader.imageCount() == 1) {
        fallBackToStillPicture(shownName, QStringLiteral("it has a single frame"));
        return;
    }

    m_animation = new QMovie(this);
    connect(m_animation, &QMovie::frameChanged, this, &VTActionCanvasLabel::onMotionGraphFrame);
    connect(m_animation, &QMovie::error, this, [this, shownName](QImageReader::ImageReaderError) {
        fallBackToStillPicture(shownName, m_animation ? m_animation->lastErrorString() : QString());
    });
    if (m_device) {
        // No frames are made for a keypad that has gone; its next opening goes on from the frame it last showed.
        QMovie* movie = m_animation;
        connect(m_device, &VTDevice::sigClosedHidDeviceConnection, movie, [movie] { movie->setPaused(true); });
        connect(m_device, &VTDevice::sigWriteThreadHasStarted, movie, [movie] { movie->setPaused(false); });
    }
    m_animation->setFileName(file);
    m_animation->start();
}

QString VTActionCanvasLabel::motionGraphFile(const QString& image, QString* shownName)
{
    if (image.startsWith(kGifDataUriPrefix, Qt::CaseInsensitive)) {
        *shownName = QStringLiteral("a GIF data URI");
        const QByteArray bytes = QByteArray::fromBase64(image.mid(kGifDataUriPrefix.size()).toLatin1());
        delete m_animationFile;
        m_animationFile = new QTemporaryFile;
        if (!m_animationFile->open() || m_animationFile->write(bytes) != bytes.size() || !m_animationFile->flush()) {
            qWarning().noquote() << QStringLiteral("Key %1: the animation could not be written to a temporary file: %2")
                                        .arg(m_location)
                                        .arg(m_animationFile->errorString());
            delete m_animationFile;
            m_animationFile = nullptr;
            return {};
        }
        return m_animationFile->fileName();
    }
    // Any other data URI is looked up as a file name, and so is not found.
    *shownName = image;
    const QString custom = customImagePathToRead(image);
    if (readsAsPicture(custom))
        return custom;
    const QString plugin = m_pluginFilePath.isEmpty()
        ? QString()
        : QDir::toNativeSeparators(m_pluginFilePath + QLatin1Char('/') + image);
    if (readsAsPicture(plugin))
        return plugin;
    // Neither reads: the custom picture's path, whose failure the reader reports.
    return QFileInfo(custom).isFile() ? custom : QFileInfo(plugin).isFile() ? plugin : QString();
}

void VTActionCanvasLabel::onMotionGraphFrame()
{
    // Each frame becomes the key's picture; it reaches the device only while the device is open. The tile on screen
    // keeps its still picture.
    m_tmpMotionGraphImage = m_animation->currentImage();
    if (!m_device || !m_device->isHidDeviceOpen())
        return;
    PendingFrames& pending = pendingFrames();
    if (!pending.tiles.contains(this))
        pending.tiles.append(this);
    if (!pending.scheduled) {
        pending.scheduled = true;
        QMetaObject::invokeMethod(qApp, &VTActionCanvasLabel::sendPendingMotionGraphFrames, Qt::QueuedConnection);
    }
}

void VTActionCanvasLabel::sendPendingMotionGraphFrames()
{
    PendingFrames& pending = pendingFrames();
    const QList<QPointer<VTActionCanvasLabel>> tiles = std::exchange(pending.tiles, {});
    pending.scheduled = false;
    QList<VTActionCanvasLabel*> ordinary;
    QList<QPair<VTActionCanvasLabel*, QByteArray>> sent;
    QList<VTDevice*> devices;
    QHash<VTDevice*, QList<ImageStruct>> batches;
    QHash<VTDevice*, bool> finishes;
    {
        QMutexLocker locker(&imageLock());
        for (VTActionCanvasLabel* tile : tiles) {
            // A tile that went, stopped or lost its device since its frame came sends nothing.
            if (!tile || !tile->m_animation || !tile->m_device || !tile->m_device->isHidDeviceOpen())
                continue;
            QByteArray bytes;
            if (!tile->motionGraphFrameBytes(&bytes)) {
                ordinary.append(tile);
                continue;
            }
            if (bytes.isEmpty())
                continue;
            if (!batches.contains(tile->m_device))
                devices.append(tile->m_device);
            batches[tile->m_device].append(tile->recordFor(bytes));
            if (!vt::actions::isController(tile->m_controller, vt::actions::Controller::SecondaryScreen))
                finishes[tile->m_device] = true;
            sent.append({tile, bytes});
        }
    }
    for (VTDevice* device : std::as_const(devices)) {
        QList<ImageStruct> batch = batches.value(device);
        if (finishes.value(device))
            batch.append(device->getFinishCommand());
        device->appendSendData(batch, false);
    }
    for (const auto& [tile, bytes] : std::as_const(sent))
        Q_EMIT tile->sigSendImageData(
            tile->m_actionData.actionID, tile->m_location, tile->m_column, tile->m_row, bytes);
    for (VTActionCanvasLabel* tile : std::as_const(ordinary))
        tile->sendThisPixmap();
}

bool VTActionCanvasLabel::motionGraphFrameBytes(QByteArray* bytes)
{
    if (m_sendImageState != Send)
        return true;
    if (m_keyHeld || vt::actions::isController(m_controller, vt::actions::Controller::Button))
        return false;
    KeyPictureRecipe recipe = getPictureRecipe(true);
    if (!m_animation || recipe.source.cacheKey() != m_tmpMotionGraphImage.cacheKey())
        return false;
    logSend(recipe.size);
    const EncodingTarget target = encodingTarget();
    KeyPictureRecipe shape = recipe;
    shape.source = QImage();
    if (!(shape == m_motionGraphFrames.shape) || !(target == m_motionGraphFrames.target)) {
        m_motionGraphFrames.bytes.clear();
        m_motionGraphFrames.shape = shape;
        m_motionGraphFrames.target = target;
    }
    const int frame = m_animation->currentFrameNumber();
    *bytes = m_motionGraphFrames.bytes.value(frame);
    if (bytes->isEmpty()) {
        *bytes = JpegLadder::encodeFrom(
            KeyPictureComposer::compose(recipe), target.rotation, target.limitBytes, &m_motionGraphFrames.quality);
        if (m_motionGraphFrames.bytes.size() < kMostKeptFrames)
            m_motionGraphFrames.bytes.insert(frame, *bytes);
    }
    return true;
}

void VTActionCanvasLabel::fallBackToStillPicture(const QString& shownName, const QString& reason)
{
    qWarning().noquote()
        << QStringLiteral("Key %1 shows %2 as a still picture: %3").arg(m_location).arg(shownName, reason);
    const bool playing = !m_tmpMotionGraphImage.isNull();
    tryToStopMotionGraphMovie();
    // A frame may be on the device already: the still picture replaces it.
    if (playing && m_device && m_device->isHidDeviceOpen())
        sendThisPixmap();
}

void VTActionCanvasLabel::tryToStopMotionGraphMovie()
{
    if (m_animation) {
        // Stopping may be asked for from the movie's own signals: the movie goes once they have returned.
        // A stopped movie ignores the device's pause and resume until it goes.
        m_animation->disconnect(this);
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    if (m_animationFile) {
        m_animationFile->close();
        delete m_animationFile;
        m_animationFile = nullptr;
    }
    m_tmpMotionGraphImage = QImage();
    m_motionGraphFrames = MotionGraphFrames();
}
