#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// One sound file played on one output, as MediaPlayer drives it. The multimedia module implements it (MultimediaModule
// loads it on first use), so that nothing else links Qt Multimedia. The player is a QObject child of the parent it
// was made with; deleting it stops its sound.
class SoundPlayer
{
public:
    enum class State
    {
        Stopped,
        Playing,
        Paused,
    };

    virtual ~SoundPlayer() = default;

    // A local file; setting the file that is already set keeps its position.
    virtual void setSource(const QString& filePath) = 0;
    // 1 plays once, -1 without end.
    virtual void setLoops(int loops) = 0;
    // 0 to 1.
    virtual void setVolume(float volume) = 0;
    // The output of that identifier; an empty or unknown one selects the system's default output.
    virtual void setOutput(const QByteArray& deviceId) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Does nothing before a file was set.
    virtual void stop() = 0;
    // Back to the file's beginning, playing on if it played.
    virtual void rewind() = 0;
    virtual State state() const = 0;
    // Told of every change of state; the end of the file (or of its last loop) is the change to Stopped.
    virtual void whenStateChanged(std::function<void(State state)> handler) = 0;
};
