/*
 * Shows the first picture of an animation as soon as its path passes three checks, then hands the
 * path to a decoder and waits for its signal. The decoded frames and their delay arrive in
 * onGifDecoded, which starts a timer, and each timeout puts the next frame into the label.
 * startDisplay and onGifDecoded share restartPlayback, so both begin again at the first frame.
 */
#include "devices/vtgifdisplaylabel.h"

#include "platform/image/vtgiftool.h"

#include <QLoggingCategory>
#include <QMovie>
#include <QMutexLocker>
#include <QPixmap>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcGifPreview, "vantor.devices.gifpreview")

} // namespace

VTGifDisplayLabel::VTGifDisplayLabel(QWidget* parent)
    : QLabel(parent)
    , m_decoder(new VTGIFTool(this))
    , m_frameTimer(new QTimer(this))
{
    // The default connection type queues a signal emitted on another thread to the label's own
    // thread, the one where a widget and its timer may be touched.
    connect(m_decoder, &VTGIFTool::sigGifDecodeFinished, this, &VTGifDisplayLabel::onGifDecoded);
    // Qt's default coarse timer may be off by about 5 percent, which shows as uneven playback at
    // short frame delays.
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    connect(m_frameTimer, &QTimer::timeout, this, &VTGifDisplayLabel::showNextFrame);
    setStyleSheet(QStringLiteral("QLabel { color: rgb(255, 255, 255); border: 1px solid rgb(71, 71, 71); }"));
}

VTGifDisplayLabel::~VTGifDisplayLabel()
{
    m_frameTimer->stop();
    setPixmap(QPixmap());
}

bool VTGifDisplayLabel::setGifSource(const QString& path)
{
    // The comparison is case-sensitive, so a name ending in ".GIF" is refused as well.
    if (!path.endsWith(QLatin1String(".gif"))) {
        qCWarning(lcGifPreview).noquote() << "Not previewed, the file is not a .gif file:" << path;
        return false;
    }
    if (!QMovie(path).isValid()) {
        qCWarning(lcGifPreview).noquote() << "Not previewed, the file does not read as an animation:" << path;
        return false;
    }
    // A file with a valid header can still hold no picture at all; it would show nothing and never play.
    const QPixmap firstPicture(path);
    if (firstPicture.isNull()) {
        qCWarning(lcGifPreview).noquote() << "Not previewed, the animation has no frame that can be read:" << path;
        return false;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_source = path;
        setPixmap(firstPicture);
    }
    // Asked outside the lock: a decoder that reported at once would otherwise wait for this lock for ever.
    m_decoder->getWorkThreadDecodeGif(path, false);
    return true;
}

void VTGifDisplayLabel::setGifInfo(const GifInfo& info)
{
    m_info = info;
}

void VTGifDisplayLabel::startDisplay()
{
    QMutexLocker locker(&m_mutex);
    restartPlayback();
}

void VTGifDisplayLabel::stopDisplay()
{
    QMutexLocker locker(&m_mutex);
    m_frameTimer->stop();
    setPixmap(QPixmap());
}

void VTGifDisplayLabel::onGifDecoded(const GifInfo& info)
{
    QMutexLocker locker(&m_mutex);
    m_info = info;
    if (m_info.isEmpty())
        qCWarning(lcGifPreview).noquote() << "The animation has no frames to play:" << m_source;
    else if (m_info.delay <= 0)
        qCInfo(lcGifPreview).noquote() << "The animation gives no frame delay and stays on its first picture:"
                                       << m_source;
    restartPlayback();
}

void VTGifDisplayLabel::restartPlayback()
{
    // Leaves before the timer is touched, so the picture already set stays in place.
    if (m_info.delay <= 0 || m_info.isEmpty())
        return;
    m_frameIndex = 0;
    m_frameTimer->stop();
    m_frameTimer->setInterval(m_info.delay);
    m_frameTimer->start();
}

void VTGifDisplayLabel::showNextFrame()
{
    QMutexLocker locker(&m_mutex);
    // Also covers an empty list, for which the modulo below would divide by zero. The index can
    // lie past the end when setGifInfo has put in a shorter list, as that call does not reset it.
    if (m_frameIndex < 0 || m_frameIndex >= m_info.frames.size())
        return;
    setPixmap(QPixmap::fromImage(m_info.frames.at(m_frameIndex)));
    // Wraps round at the end: with 3 frames the index runs 0, 1, 2, 0.
    m_frameIndex = (m_frameIndex + 1) % static_cast<int>(m_info.frames.size());
}
