#pragma once

#include "actions/soundplayer.h"

#include <QMediaPlayer>
#include <QObject>

class QAudioOutput;
class QVideoWidget;

// A SoundPlayer on Qt Multimedia: a media player with its own audio output. Video files are played for their sound;
// their picture goes to a hidden widget. What the player reports of the file's loading and of its errors is logged.
class QtSoundPlayer : public QObject, public SoundPlayer
{
    Q_OBJECT

public:
    explicit QtSoundPlayer(QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    void setSource(const QString& filePath) override;
    void setLoops(int loops) override;
    void setVolume(float volume) override;
    void setOutput(const QByteArray& deviceId) override;
    void play() override;
    void pause() override;
    void stop() override;
    void rewind() override;
    State state() const override;
    void whenStateChanged(std::function<void(State state)> handler) override;

private:
    void onPlaybackStateChanged(QMediaPlayer::PlaybackState state);
    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onErrorOccurred(QMediaPlayer::Error error);

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audioOutput = nullptr;
    QVideoWidget* m_videoWidget = nullptr;
    std::function<void(State state)> m_stateChanged;
};
