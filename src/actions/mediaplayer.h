#pragma once

// Stand-in until action execution is built: the soundboard's player with the interface its callers use. Every
// operation records its call through CallRecorder (appcore/callrecorder.h); nothing plays, so the player stays
// stopped and raises none of its signals.

#include <QAudioDevice>
#include <QMediaPlayer>
#include <QObject>
#include <QString>

class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MediaPlayer(QObject* parent = nullptr);

    void setActionID(const QString& actionID) { m_actionID = actionID; }
    QString getActionID() const { return m_actionID; }
    void setSource(const QString& filePath);
    // 1 plays once, -1 without end.
    void setLoops(int loops);
    // 0 to 1.
    void setVolume(float volume);
    // A null device selects the system's default output.
    void setAudioDevice(const QAudioDevice& device);
    void setAudioActionType(int type);
    void setOverlap(bool overlap);
    QMediaPlayer::PlaybackState currentPlaybackState() const;
    void play();
    void replay();
    void stop();

Q_SIGNALS:
    void sigStartPlaying(const QString& actionID);
    void sigStopPlaying(const QString& actionID);

private:
    QString m_actionID;
};
