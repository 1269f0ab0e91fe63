#pragma once

#include "actions/audiooutputdevice.h"

#include <QList>
#include <QtPlugin>

class QObject;
class SoundPlayer;

// The entry point of the multimedia module: it makes the sound players and lists the system's sound outputs.
class MediaBackend
{
public:
    virtual ~MediaBackend() = default;

    // A new player, a QObject child of parent.
    virtual SoundPlayer* createPlayer(QObject* parent) = 0;
    virtual QList<AudioOutputDevice> audioOutputs() const = 0;
    // Null when the system has no sound output.
    virtual AudioOutputDevice defaultAudioOutput() const = 0;
};

#define VT_MEDIA_BACKEND_IID "Vantor.MediaBackend/1.0"
Q_DECLARE_INTERFACE(MediaBackend, VT_MEDIA_BACKEND_IID)
