// Sending the key tile's picture to its device, and the tile's animation.
#include "tiles/vtactioncanvaslabel.h"

#include "appcore/callrecorder.h"
#include "appcore/utilities.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"

#include <QMovie>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QTemporaryFile>

namespace {

constexpr int kKeyImageLimitBytes = 9000;
constexpr int kAnimatedKeyImageLimitBytes = 3000;
constexpr int kLargestClearableKey = 255;

// Serialises the building, queueing and announcing of key images across every tile.
QMutex& keyImageLock()
{
    static QMutex lock;
    return lock;
}

// QImage's cache key names one picture's pixels: equal keys are equal pixels, and painting on a picture changes it.
QString pictureKey(const QImage& image, const QString& modelKey, int limitBytes)
{
    // The rotation the encoder applies can follow a setting; it is part of what the bytes depend on.
    return QStringLiteral("%1\n%2\n%3\n%4")
        .arg(image.cacheKey())
        .arg(modelKey)
        .arg(limitBytes)
        .arg(Utilities::getKeyImageRotation(modelKey));
}

} // namespace

ImageStruct VTActionCanvasLabel::imageStructFor(const QImage& image)
{
    ImageStruct record;
    emit sigPrintLog(
        QStringLiteral("Send this image to device, image size(%1, %2)").arg(image.width()).arg(image.height()));
    if (image.isNull())
        return record;
    const QString modelKey = getCurrentDeviceUUID();
    const bool secondaryScreen = m_controller == QLatin1String("SecondaryScreen")
        && ModelCatalogue::instance().modelOrBlank(modelKey).secondaryScreen;
    if (secondaryScreen) {
        record.type = ImageStructType::SecondaryScreenImage;
        record.rect = m_tmpBackgroundImageRect;
    } else {
        record.type = ImageStructType::KeyImage;
    }
    const int limitBytes = m_tmpMotionGraphImage.isNull() ? kKeyImageLimitBytes : kAnimatedKeyImageLimitBytes;
    // A full refresh sends every key again although most pictures did not change: their bytes are reused.
    const QString key = pictureKey(image, modelKey, limitBytes);
    if (key != m_encodedKey) {
        m_encodedBytes = Utilities::getImageByteArrayData(modelKey, image, limitBytes);
        m_encodedKey = key;
    }
    record.data = m_encodedBytes;
    record.location = m_location;
    return record;
}

ImageStruct VTActionCanvasLabel::getThisImageDataStruct()
{
    // A hardware button has no display: it is never sent a picture.
    if (m_controller == QLatin1String("btn"))
        return imageStructFor(QImage());
    return imageStructFor(getThisImage(true));
}

ImageStruct VTActionCanvasLabel::getThisImageDataStruct(QImage& image)
{
    return imageStructFor(image);
}

ImageStruct VTActionCanvasLabel::getThisScaledImageDataStruct()
{
    const QImage picture = getThisImage(true);
    if (picture.isNull())
        return imageStructFor(picture);
    QImage canvas(picture.size(), QImage::Format_RGB32);
    canvas.fill(Qt::transparent);
    const int width = int(picture.width() * 0.8);
    const int height = int(picture.height() * 0.8);
    {
        QPainter painter(&canvas);
        painter.drawImage(QPoint(int(width * 0.2 * 0.5), int(height * 0.2 * 0.5)),
            picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return imageStructFor(canvas);
}

void VTActionCanvasLabel::queueImageStruct(const ImageStruct& record)
{
    if (record.data.isEmpty())
        return;
    if (m_device && m_device->isHidDeviceOpen()) {
        QList<ImageStruct> records {record};
        if (m_controller != QLatin1String("SecondaryScreen"))
            records.append(m_device->getFinishCommand());
        m_device->appendSendData(records, false);
    }
    emit sigSendImageData(m_actionData.actionID, m_location, m_column, m_row,
        QByteArrayLiteral("data:image/jpg;base64,") + record.data.toBase64());
}

void VTActionCanvasLabel::sendThisPixmap()
{
    QMutexLocker locker(&keyImageLock());
    if (m_sendImageState != Send)
        return;
    queueImageStruct(m_keyHeld ? getThisScaledImageDataStruct() : getThisImageDataStruct());
}

void VTActionCanvasLabel::sendThisPixmap(QImage& image)
{
    QMutexLocker locker(&keyImageLock());
    if (m_sendImageState != Send)
        return;
    queueImageStruct(m_keyHeld ? getThisScaledImageDataStruct() : getThisImageDataStruct(image));
}

void VTActionCanvasLabel::clearThisPixmap()
{
    if (m_controller == QLatin1String("SecondaryScreen")) {
        sendThisPixmap();
        return;
    }
    if (m_device && m_device->isHidDeviceOpen()) {
        if (m_location >= 0 && m_location <= kLargestClearableKey) {
            m_device->addClearCommand(static_cast<unsigned char>(m_location));
        } else {
            // The clear command carries one byte: cut down, it would blank another key. This key is blanked
            // with a black picture, whose record carries the whole location.
            const QSize size = Utilities::getDeviceSize(getCurrentDeviceUUID(), m_controller, this->size());
            QImage black(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_RGB32);
            black.fill(Qt::black);
            ImageStruct record {ImageStructType::KeyImage};
            record.location = m_location;
            record.data = Utilities::getImageByteArrayData(getCurrentDeviceUUID(), black, kKeyImageLimitBytes);
            m_device->appendSendData(QList<ImageStruct> {record, m_device->getFinishCommand()}, false);
        }
    }
    m_encodedKey.clear();
    emit sigSendImageData(m_actionData.actionID, m_location, m_column, m_row, QByteArray());
}

void VTActionCanvasLabel::exchangeTmpDisplayData(VTActionCanvasLabel* first, VTActionCanvasLabel* second)
{
    if (!first || !second)
        return;
    std::swap(first->m_tmpDisplayString, second->m_tmpDisplayString);
    std::swap(first->m_tmpDisplayImageData, second->m_tmpDisplayImageData);
    std::swap(first->m_target, second->m_target);
}

// ---- animation: the player is another part of the tile; until it is in place starting only stops ----

void VTActionCanvasLabel::tryToStartMotionGraphMovie()
{
    tryToStopMotionGraphMovie();
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::tryToStartMotionGraphMovie"), {m_location});
}

void VTActionCanvasLabel::tryToStartMotionGraphMovie(const QString& image)
{
    tryToStopMotionGraphMovie();
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::tryToStartMotionGraphMovie"), {m_location, image});
}

void VTActionCanvasLabel::tryToStopMotionGraphMovie()
{
    if (m_animation) {
        m_animation->stop();
        delete m_animation;
        m_animation = nullptr;
    }
    if (m_animationFile) {
        m_animationFile->close();
        delete m_animationFile;
        m_animationFile = nullptr;
    }
    m_tmpMotionGraphImage = QImage();
}
