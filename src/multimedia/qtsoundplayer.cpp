/*
 * Plays one local file at a time by passing calls on to a QMediaPlayer that is wired to its own
 * audio output and a hidden video widget. Setters and transport calls go straight down; changes
 * come back up as Qt signals, which are turned into SoundPlayer states for the one registered
 * handler or written to the log.
 */
#include "multimedia/qtsoundplayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QUrl>
#include <QVideoWidget>

namespace {

SoundPlayer::State stateOf(QMediaPlayer::PlaybackState state)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        return SoundPlayer::State::Playing;
    case QMediaPlayer::PausedState:
        return SoundPlayer::State::Paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    // Stopped is also the answer for a value the switch does not list, so callers get one of the
    // three states.
    return SoundPlayer::State::Stopped;
}

} // namespace

// The player and the audio output are children of this object and are deleted with it. The widget
// has no parent, because a QWidget can only be the child of another widget, so the destructor has
// to dispose of it.
QtSoundPlayer::QtSoundPlayer(QObject* parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_audioOutput(new QAudioOutput(this))
    , m_videoWidget(new QVideoWidget)
{
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &QtSoundPlayer::onPlaybackStateChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtSoundPlayer::onMediaStatusChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error error, const QString&) { onErrorOccurred(error); });
    m_videoWidget->hide();
    m_player->setVideoOutput(m_videoWidget);
    m_player->setAudioOutput(m_audioOutput);
}

QtSoundPlayer::~QtSoundPlayer()
{
    // Nothing is reported from here on, and the player lets go of its outputs before the widget goes.
    m_stateChanged = nullptr;
    // m_player is deleted by the QObject base, after this class's own members are gone; a signal
    // it sent then would reach a destroyed handler.
    disconnect(m_player, nullptr, this, nullptr);
    m_player->setVideoOutput(nullptr);
    m_videoWidget->deleteLater();
}

void QtSoundPlayer::setSource(const QString& filePath)
{
    const QUrl source = QUrl::fromLocalFile(filePath);
    // Naming the current file again keeps the loaded media and its position.
    if (m_player->source() != source)
        m_player->setSource(source);
}

void QtSoundPlayer::setLoops(int loops)
{
    // The count follows QMediaPlayer's rules: 1 plays once and -1 repeats without end.
    m_player->setLoops(loops);
}

void QtSoundPlayer::setVolume(float volume)
{
    m_audioOutput->setVolume(volume);
}

void QtSoundPlayer::setOutput(const QByteArray& deviceId)
{
    // The outputs are asked of the sound server only when one is named.
    if (!deviceId.isEmpty()) {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        for (const QAudioDevice& device : outputs) {
            if (device.id() == deviceId) {
                m_audioOutput->setDevice(device);
                return;
            }
        }
    }
    // Reached with an empty id and also when the named device is not present at the moment, for
    // example unplugged, so sound still has somewhere to go.
    m_audioOutput->setDevice(QMediaDevices::defaultAudioOutput());
}

void QtSoundPlayer::play()
{
    m_player->play();
}

void QtSoundPlayer::pause()
{
    m_player->pause();
}

void QtSoundPlayer::stop()
{
    if (!m_player->source().isEmpty())
        m_player->stop();
}

void QtSoundPlayer::rewind()
{
    // Moves the position only; whether the player is playing, paused or stopped is left to the
    // other calls.
    m_player->setPosition(0);
}

SoundPlayer::State QtSoundPlayer::state() const
{
    return stateOf(m_player->playbackState());
}

void QtSoundPlayer::whenStateChanged(std::function<void(State state)> handler)
{
    // There is room for one handler: a later call replaces it, and an empty function turns
    // reporting off.
    m_stateChanged = std::move(handler);
}

void QtSoundPlayer::onPlaybackStateChanged(QMediaPlayer::PlaybackState state)
{
    if (m_stateChanged)
        m_stateChanged(stateOf(state));
}

// Only logs: loading progress does not reach the handler, which hears of playback states alone.
void QtSoundPlayer::onMediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::NoMedia:
        qCritical() << "不是当前的媒体。播放器处停止状态。";
        break;
    case QMediaPlayer::LoadingMedia:
        qCritical() << "正在加载当前媒体。播放器可以处于任意状态。";
        break;
    case QMediaPlayer::LoadedMedia:
        qCritical() << "当前媒体已加载。播放器处于停止状态。";
        break;
    case QMediaPlayer::StalledMedia:
        qCritical() << "由于缓冲区不足或其他一些中断，当前媒体的播放已停止。播放器处于播放状态或暂停状态。";
        break;
    case QMediaPlayer::BufferingMedia:
        qCritical() << "播放器正在缓冲数据，但有足够的数据缓冲供之后播放。播放器处于播放状态或暂停状态。";
        break;
    case QMediaPlayer::BufferedMedia:
        qCritical() << "播放器已完全缓冲当前媒体。播放器处于播放状态或暂停状态。";
        break;
    case QMediaPlayer::EndOfMedia:
        qCritical() << "播放已达当前媒体的结尾。播放器处于停止状态。";
        break;
    case QMediaPlayer::InvalidMedia:
        qCritical() << "无法播放当前媒体。播放器处于停止状态。";
        break;
    }
}

void QtSoundPlayer::onErrorOccurred(QMediaPlayer::Error error)
{
    switch (error) {
    case QMediaPlayer::NoError:
        qCritical() << "没有发生错误！";
        break;
    case QMediaPlayer::ResourceError:
        qCritical() << "无法解析媒体资源！";
        break;
    case QMediaPlayer::FormatError:
        qCritical() << "不（完全）支持媒体资源的格式，可能可以播放，但是会有音频或视频缺失！";
        break;
    case QMediaPlayer::NetworkError:
        qCritical() << "发生网络错误！";
        break;
    case QMediaPlayer::AccessDeniedError:
        qCritical() << "没有适当的权限来播放媒体资源！";
        break;
    }
}
