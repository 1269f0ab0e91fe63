#include "actions/mediaplayer.h"

#include <QAudioOutput>
#include <QMediaDevices>
#include <QUrl>
#include <QVideoWidget>

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent)
{ }

MediaPlayer::~MediaPlayer()
{
    if (!m_player)
        return;
    // The player lets go of its outputs before the widget goes.
    m_player->setVideoOutput(nullptr);
    m_videoWidget->deleteLater();
}

QMediaPlayer* MediaPlayer::player()
{
    // Made when a sound first needs it: the media back end sets itself up with it (its plugins, the sound server),
    // a tenth of a start's processor time, and most starts play nothing.
    if (m_player)
        return m_player;
    m_player = new QMediaPlayer(this);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &MediaPlayer::onPlaybackStateChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaPlayer::onMediaStatusChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error error, const QString&) { onErrorOccurred(error); });
    m_videoWidget = new QVideoWidget;
    m_videoWidget->hide();
    m_player->setVideoOutput(m_videoWidget);
    m_audioOutput = new QAudioOutput(this);
    m_player->setAudioOutput(m_audioOutput);
    // What was set before.
    m_player->setLoops(m_loops);
    m_audioOutput->setVolume(m_volume);
    if (!m_audioDevice.isNull())
        m_audioOutput->setDevice(m_audioDevice);
    return m_player;
}

void MediaPlayer::setSource(const QString& filePath)
{
    m_source = filePath;
}

void MediaPlayer::setLoops(int loops)
{
    m_loops = loops;
    if (m_player)
        m_player->setLoops(loops);
}

void MediaPlayer::setVolume(float volume)
{
    m_volume = volume;
    if (m_audioOutput)
        m_audioOutput->setVolume(volume);
}

void MediaPlayer::setAudioDevice(const QAudioDevice& device)
{
    m_audioDevice = device.isNull() ? QMediaDevices::defaultAudioOutput() : device;
    if (!m_player)
        return;
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
        m_audioOutput->setDevice(m_audioDevice);
        m_player->play();
    } else {
        m_audioOutput->setDevice(m_audioDevice);
    }
}

QMediaPlayer::PlaybackState MediaPlayer::currentPlaybackState() const
{
    return m_player ? m_player->playbackState() : QMediaPlayer::StoppedState;
}

QAudioDevice MediaPlayer::outputDeviceNamed(const QString& description)
{
    const QAudioDevice defaultOutput = QMediaDevices::defaultAudioOutput();
    if (defaultOutput.description() == description)
        return defaultOutput;
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    for (const QAudioDevice& device : outputs) {
        if (device.description() == description)
            return device;
    }
    return {};
}

bool MediaPlayer::isPlayableFile(const QString& filePath)
{
    static const char* const suffixes[] = {".mp3", ".wav", ".mp4", ".m4a", ".m4b", ".m4p", ".mov", ".aiff", ".flac"};
    for (const char* suffix : suffixes) {
        if (filePath.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void MediaPlayer::play()
{
    if (m_source.isEmpty()) {
        qCritical() << "请设置多媒体文件！";
        return;
    }
    if (!isPlayableFile(m_source)) {
        qCritical() << "无法播放当前格式的多媒体文件";
        return;
    }
    const QUrl source = QUrl::fromLocalFile(m_source);
    if (player()->source() != source)
        m_player->setSource(source);
    m_player->play();
}

void MediaPlayer::replay()
{
    // The file starts over: a playing or paused file goes back to its beginning first.
    if (currentPlaybackState() != QMediaPlayer::StoppedState)
        m_player->setPosition(0);
    play();
}

void MediaPlayer::stop()
{
    if (m_player && !m_player->source().isEmpty())
        m_player->stop();
}

void MediaPlayer::onPlaybackStateChanged(QMediaPlayer::PlaybackState state)
{
    switch (state) {
    case QMediaPlayer::StoppedState:
        if (!m_overlap)
            Q_EMIT sigStopPlaying(m_actionID);
        Q_EMIT sigPlaybackEnded();
        break;
    case QMediaPlayer::PlayingState:
        Q_EMIT sigStartPlaying(m_actionID);
        break;
    case QMediaPlayer::PausedState:
        Q_EMIT sigPausePlay(m_actionID);
        break;
    }
}

void MediaPlayer::onMediaStatusChanged(QMediaPlayer::MediaStatus status)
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

void MediaPlayer::onErrorOccurred(QMediaPlayer::Error error)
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
