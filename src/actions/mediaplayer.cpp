#include "actions/mediaplayer.h"

#include "appcore/callrecorder.h"

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent)
{ }

void MediaPlayer::setSource(const QString& filePath)
{
    CallRecorder::record(QStringLiteral("MediaPlayer::setSource"), {m_actionID, filePath});
}

void MediaPlayer::setLoops(int loops)
{
    CallRecorder::record(QStringLiteral("MediaPlayer::setLoops"), {m_actionID, loops});
}

void MediaPlayer::setVolume(float volume)
{
    CallRecorder::record(QStringLiteral("MediaPlayer::setVolume"), {m_actionID, volume});
}

void MediaPlayer::setAudioDevice(const QAudioDevice& device)
{
    CallRecorder::record(QStringLiteral("MediaPlayer::setAudioDevice"), {m_actionID, device.description()});
}

void MediaPlayer::setAudioActionType(int type)
{
    CallRecorder::record(QStringLiteral("MediaPlayer::setAudioActionType"), {m_actionID, type});
}

void MediaPlayer::setOverlap(bool overlap)
{
    CallRecorder::record(QStringLiteral("MediaPlayer::setOverlap"), {m_actionID, overlap});
}

QMediaPlayer::PlaybackState MediaPlayer::currentPlaybackState() const
{
    return QMediaPlayer::StoppedState;
}

void MediaPlayer::play()
{
    CallRecorder::record(QStringLiteral("MediaPlayer::play"), {m_actionID});
}

void MediaPlayer::replay()
{
    CallRecorder::record(QStringLiteral("MediaPlayer::replay"), {m_actionID});
}

void MediaPlayer::stop()
{
    CallRecorder::record(QStringLiteral("MediaPlayer::stop"), {m_actionID});
}
