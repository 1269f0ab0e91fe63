#pragma once

#include "actions/audiooutputdevice.h"
#include "actions/soundplayer.h"

#include <QObject>
#include <QString>

// Plays the sound file of a soundboard action on a chosen output, and reports the start, pause and end of playback
// with the action's identifier. The sound itself is played by the multimedia module's player, made at the first
// play; without the module nothing sounds (the module's loader says why, once). Video files are played for their
// sound. Main thread only.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    void setActionID(const QString& actionID) { m_actionID = actionID; }
    QString getActionID() const { return m_actionID; }
    // Takes effect at the next play().
    void setSource(const QString& filePath);
    // 1 plays once, -1 without end.
    void setLoops(int loops);
    // 0 to 1.
    void setVolume(float volume);
    // A null device selects the system's default output; a playing file moves over to the new output.
    void setAudioDevice(const AudioOutputDevice& device);
    // The soundboard's play mode, kept for the caller.
    void setAudioActionType(int type) { m_audioActionType = type; }
    int audioActionType() const { return m_audioActionType; }
    // While set, the end of playback is not reported.
    void setOverlap(bool overlap) { m_overlap = overlap; }
    SoundPlayer::State currentPlaybackState() const;
    bool isPlaying() const { return currentPlaybackState() == SoundPlayer::State::Playing; }
    // Plays the source when its suffix is one of the accepted ones.
    void play();
    // Starts the file over from its beginning.
    void replay();
    void stop();

    // Whether a file of that path is one the player accepts (by its suffix, whatever its case).
    static bool isPlayableFile(const QString& filePath);
    // The sound output of that description, the default output first; a null device when none has it.
    static AudioOutputDevice outputDeviceNamed(const QString& description);

Q_SIGNALS:
    void sigStartPlaying(const QString& actionID);
    void sigPausePlay(const QString& actionID);
    void sigStopPlaying(const QString& actionID);
    // Every end of playback, overlapping or not: lets the owner of a parked player release it.
    void sigPlaybackEnded();

private:
    void onPlaybackStateChanged(SoundPlayer::State state);
    // The module's player, made at the first call; nullptr without the module.
    SoundPlayer* player();

    SoundPlayer* m_player = nullptr;
    AudioOutputDevice m_audioDevice;
    QString m_source;
    int m_loops = 1;
    float m_volume = 1.0f;
    bool m_overlap = false;
    int m_audioActionType = 0;
    QString m_actionID;
};
