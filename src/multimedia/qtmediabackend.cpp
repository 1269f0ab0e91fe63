/*
 * Makes the players and lists the sound outputs for the application; outputOf turns Qt
 * Multimedia's devices into AudioOutputDevice values, so callers need no Qt Multimedia type.
 */
#include "multimedia/qtmediabackend.h"

#include "multimedia/qtsoundplayer.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace {

AudioOutputDevice outputOf(const QAudioDevice& device)
{
    // A null device, which Qt gives as the default when there is no output, becomes an empty
    // AudioOutputDevice.
    return device.isNull() ? AudioOutputDevice() : AudioOutputDevice {device.id(), device.description()};
}

} // namespace

SoundPlayer* QtMediaBackend::createPlayer(QObject* parent)
{
    return new QtSoundPlayer(parent);
}

QList<AudioOutputDevice> QtMediaBackend::audioOutputs() const
{
    const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    QList<AudioOutputDevice> outputs;
    for (const QAudioDevice& device : devices)
        outputs.append(outputOf(device));
    return outputs;
}

AudioOutputDevice QtMediaBackend::defaultAudioOutput() const
{
    return outputOf(QMediaDevices::defaultAudioOutput());
}
