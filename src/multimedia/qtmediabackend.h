#pragma once

#include "actions/mediabackend.h"

#include <QObject>

// The multimedia module's entry point, found by QPluginLoader: it makes QtSoundPlayers and reads the outputs from
// Qt Multimedia's device list.
class QtMediaBackend : public QObject, public MediaBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VT_MEDIA_BACKEND_IID)
    Q_INTERFACES(MediaBackend)

public:
    SoundPlayer* createPlayer(QObject* parent) override;
    QList<AudioOutputDevice> audioOutputs() const override;
    AudioOutputDevice defaultAudioOutput() const override;
};
