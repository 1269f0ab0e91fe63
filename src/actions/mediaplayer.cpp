#include "actions/mediaplayer.h"

#include "actions/multimediamodule.h"

#include <QDebug>

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent)
{ }

MediaPlayer::~MediaPlayer()
{
    // Gone while this object is whole, so that a last change of state it reports finds its receiver.
    delete m_player;
}

SoundPlayer* MediaPlayer::player()
{
    // Made when a sound first needs it: the multimedia module, the media back end with its plugins and the sound
    // server connection are set up with it, and most starts play nothing.
    // Without the module this asks again, at the cost of a look at the module's remembered failure.
    if (m_player)
        return m_player;
    m_player = MultimediaModule::createPlayer(this);
    if (!m_player)
        return nullptr;
    m_player->whenStateChanged([this](SoundPlayer::State state) { onPlaybackStateChanged(state); });
    // What was set before.
    m_player->setLoops(m_loops);
    m_player->setVolume(m_volume);
    m_player->setOutput(m_audioDevice.id);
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
    if (m_player)
        m_player->setVolume(volume);
}

void MediaPlayer::setAudioDevice(const AudioOutputDevice& device)
{
    // A null device is the default output, which the player looks up when it applies it.
    m_audioDevice = device;
    if (!m_player)
        return;
    if (isPlaying()) {
        m_player->pause();
        m_player->setOutput(m_audioDevice.id);
        m_player->play();
    } else {
        m_player->setOutput(m_audioDevice.id);
    }
}

SoundPlayer::State MediaPlayer::currentPlaybackState() const
{
    return m_player ? m_player->state() : SoundPlayer::State::Stopped;
}

AudioOutputDevice MediaPlayer::outputDeviceNamed(const QString& description)
{
    const AudioOutputDevice defaultOutput = MultimediaModule::defaultAudioOutput();
    if (defaultOutput.description == description)
        return defaultOutput;
    const QList<AudioOutputDevice> outputs = MultimediaModule::audioOutputs();
    for (const AudioOutputDevice& device : outputs) {
        if (device.description == description)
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
    if (!player())
        return;
    m_player->setSource(m_source);
    m_player->play();
}

void MediaPlayer::replay()
{
    // The file starts over: a playing or paused file goes back to its beginning first.
    if (currentPlaybackState() != SoundPlayer::State::Stopped)
        m_player->rewind();
    play();
}

void MediaPlayer::stop()
{
    if (m_player)
        m_player->stop();
}

void MediaPlayer::onPlaybackStateChanged(SoundPlayer::State state)
{
    switch (state) {
    case SoundPlayer::State::Stopped:
        if (!m_overlap)
            Q_EMIT sigStopPlaying(m_actionID);
        Q_EMIT sigPlaybackEnded();
        break;
    case SoundPlayer::State::Playing:
        Q_EMIT sigStartPlaying(m_actionID);
        break;
    case SoundPlayer::State::Paused:
        Q_EMIT sigPausePlay(m_actionID);
        break;
    }
}
