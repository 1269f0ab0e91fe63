#include "tiles/tileanimation.h"

#include "actions/actionregistry.h"
#include "editions/jpegladder.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "tiles/tilemodel.h"
#include "tiles/tileuuids.h"
#include "tiles/vtactioncanvaslabel.h"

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
    QList<QPointer<TileAnimation>> animations;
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

bool isOpen(const VTDevice* device)
{
    return device && device->isHidDeviceOpen();
}

} // namespace

TileAnimation::TileAnimation(VTActionCanvasLabel& tile, TileModel& model, TilePictureSender& sender)
    : QObject(&tile)
    , m_tile(tile)
    , m_model(model)
    , m_sender(sender)
{ }

TileAnimation::~TileAnimation()
{
    // The temporary file of a data-URI animation has no parent to take it; the movie goes with the children.
    delete m_file;
}

void TileAnimation::start()
{
    stop();
    if (!ModelCatalogue::instance().isInModelList(QStringLiteral("animatedKeyModels"), m_tile.getCurrentDeviceUUID()))
        return;
    if (m_tile.getState() > m_tile.getStates().size())
        m_tile.setState(0);
    const int state = m_tile.getState();
    QString image = m_tile.getImage(state);
    if (image.isEmpty()) {
        if (m_model.record.uuid == kMultimedia)
            image = m_tile.getMultimediaActionImage(m_tile.getMultimediaActionIndex());
        else if (m_model.record.uuid == kDeviceBrightness)
            image = m_tile.getDeviceBrightnessActionImage(m_tile.getDeviceBrightnessActionIndex());
    }
    if (image.isEmpty()) {
        const QJsonArray catalogue = VTPluginManager::instance()
                                         ->findActionDataFromPluginByUUID(m_model.record.uuid)
                                         .value(QLatin1String("States"))
                                         .toArray();
        if (state >= 0 && state < catalogue.size())
            image = catalogue.at(state).toObject().value(QLatin1String("Image")).toString();
    }
    start(image);
}

void TileAnimation::start(const QString& image)
{
    stop();
    if (!ModelCatalogue::instance().isInModelList(QStringLiteral("animatedKeyModels"), m_tile.getCurrentDeviceUUID()))
        return;
    if (m_model.location < 0 || !isAnimatedName(image))
        return;
    QString shownName;
    const QString file = fileOf(image, &shownName);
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

    m_movie = new QMovie(this);
    connect(m_movie, &QMovie::frameChanged, this, &TileAnimation::onFrame);
    connect(m_movie, &QMovie::error, this, [this, shownName](QImageReader::ImageReaderError) {
        fallBackToStillPicture(shownName, m_movie ? m_movie->lastErrorString() : QString());
    });
    if (VTDevice* device = m_tile.getCurrentDevice()) {
        // No frames are made for a keypad that has gone; its next opening goes on from the frame it last showed.
        QMovie* movie = m_movie;
        connect(device, &VTDevice::sigClosedHidDeviceConnection, movie, [movie] { movie->setPaused(true); });
        connect(device, &VTDevice::sigWriteThreadHasStarted, movie, [movie] { movie->setPaused(false); });
    }
    m_movie->setFileName(file);
    m_movie->start();
}

QString TileAnimation::fileOf(const QString& image, QString* shownName)
{
    if (image.startsWith(kGifDataUriPrefix, Qt::CaseInsensitive)) {
        *shownName = QStringLiteral("a GIF data URI");
        const QByteArray bytes = QByteArray::fromBase64(image.mid(kGifDataUriPrefix.size()).toLatin1());
        delete m_file;
        m_file = new QTemporaryFile;
        if (!m_file->open() || m_file->write(bytes) != bytes.size() || !m_file->flush()) {
            qWarning().noquote() << QStringLiteral("Key %1: the animation could not be written to a temporary file: %2")
                                        .arg(m_model.location)
                                        .arg(m_file->errorString());
            delete m_file;
            m_file = nullptr;
            return {};
        }
        return m_file->fileName();
    }
    // Any other data URI is looked up as a file name, and so is not found.
    *shownName = image;
    const QString custom = m_tile.customImagePathToRead(image);
    if (readsAsPicture(custom))
        return custom;
    const QString& pluginFolder = m_model.pluginFilePath;
    const QString plugin
        = pluginFolder.isEmpty() ? QString() : QDir::toNativeSeparators(pluginFolder + QLatin1Char('/') + image);
    if (readsAsPicture(plugin))
        return plugin;
    // Neither reads: the custom picture's path, whose failure the reader reports.
    return QFileInfo(custom).isFile() ? custom : QFileInfo(plugin).isFile() ? plugin : QString();
}

void TileAnimation::onFrame()
{
    // Each frame becomes the key's picture; it reaches the device only while the device is open. The tile on screen
    // keeps its still picture.
    m_model.display.motionGraphImage = m_movie->currentImage();
    if (!isOpen(m_tile.getCurrentDevice()))
        return;
    PendingFrames& pending = pendingFrames();
    if (!pending.animations.contains(this))
        pending.animations.append(this);
    if (!pending.scheduled) {
        pending.scheduled = true;
        QMetaObject::invokeMethod(qApp, &TileAnimation::sendPendingFrames, Qt::QueuedConnection);
    }
}

void TileAnimation::sendPendingFrames()
{
    PendingFrames& pending = pendingFrames();
    const QList<QPointer<TileAnimation>> animations = std::exchange(pending.animations, {});
    pending.scheduled = false;
    QList<TileAnimation*> ordinary;
    QList<TilePictureSender*> senders;
    QList<ImageStruct> records;
    {
        QMutexLocker locker(&TilePictureSender::imageLock());
        for (TileAnimation* animation : animations) {
            // A tile that went, stopped or lost its device since its frame came sends nothing.
            if (!animation || !animation->m_movie || !isOpen(animation->m_tile.getCurrentDevice()))
                continue;
            QByteArray bytes;
            if (!animation->frameBytes(&bytes)) {
                ordinary.append(animation);
                continue;
            }
            if (bytes.isEmpty())
                continue;
            senders.append(&animation->m_sender);
            records.append(animation->m_sender.recordFor(bytes));
        }
    }
    TilePictureSender::queue(senders, records);
    for (TileAnimation* animation : std::as_const(ordinary))
        animation->m_tile.sendThisPixmap();
}

bool TileAnimation::frameBytes(QByteArray* bytes)
{
    if (m_tile.getSendImageState() != VTActionCanvasLabel::Send)
        return true;
    if (m_tile.isKeyDown() || vt::actions::isController(m_model.controller, vt::actions::Controller::Button))
        return false;
    KeyPictureRecipe recipe = m_tile.getPictureRecipe(true);
    if (!m_movie || recipe.source.cacheKey() != m_model.display.motionGraphImage.cacheKey())
        return false;
    m_sender.logSend(recipe.size);
    const TilePictureSender::EncodingTarget target = m_sender.encodingTarget();
    KeyPictureRecipe shape = recipe;
    shape.source = QImage();
    if (!(shape == m_frames.shape) || !(target == m_frames.target)) {
        m_frames.bytes.clear();
        m_frames.shape = shape;
        m_frames.target = target;
    }
    const int frame = m_movie->currentFrameNumber();
    *bytes = m_frames.bytes.value(frame);
    if (bytes->isEmpty()) {
        *bytes = JpegLadder::encodeFrom(
            KeyPictureComposer::compose(recipe), target.rotation, target.limitBytes, &m_frames.quality);
        if (m_frames.bytes.size() < kMostKeptFrames)
            m_frames.bytes.insert(frame, *bytes);
    }
    return true;
}

void TileAnimation::fallBackToStillPicture(const QString& shownName, const QString& reason)
{
    qWarning().noquote()
        << QStringLiteral("Key %1 shows %2 as a still picture: %3").arg(m_model.location).arg(shownName, reason);
    const bool playing = !m_model.display.motionGraphImage.isNull();
    stop();
    // A frame may be on the device already: the still picture replaces it.
    if (playing && isOpen(m_tile.getCurrentDevice()))
        m_tile.sendThisPixmap();
}

void TileAnimation::stop()
{
    if (m_movie) {
        // Stopping may be asked for from the movie's own signals: the movie goes once they have returned.
        // A stopped movie ignores the device's pause and resume until it goes.
        m_movie->disconnect(this);
        m_movie->stop();
        m_movie->deleteLater();
        m_movie = nullptr;
    }
    if (m_file) {
        m_file->close();
        delete m_file;
        m_file = nullptr;
    }
    m_model.display.motionGraphImage = QImage();
    m_frames = Frames();
}
