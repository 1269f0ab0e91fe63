/*
 * Reads and changes the default speaker and microphone through the shared PulseConnection. Nothing
 * is cached: each call asks for the device's state anew, and a change is computed from that state
 * and skipped when it is not valid.
 */
#include "platform/linux/pulseconnection_linux.h"
#include "platform/system/volumecontroller.h"

int VolumeController::getLoudspeakerVolume() const
{
    const PulseConnection::DeviceState sink = PulseConnection::instance().defaultSink();
    // -1 tells the caller that the volume is unknown, as opposed to 0 for silent.
    return sink.valid ? sink.volumePercent : -1;
}

int VolumeController::getMicrophoneVolume() const
{
    const PulseConnection::DeviceState source = PulseConnection::instance().defaultSource();
    return source.valid ? source.volumePercent : -1;
}

bool VolumeController::isLoudspeakerMute() const
{
    return PulseConnection::instance().defaultSink().muted;
}

bool VolumeController::isMicrophoneMute() const
{
    return PulseConnection::instance().defaultSource().muted;
}

void VolumeController::toggleMicrophoneMute()
{
    const PulseConnection::DeviceState source = PulseConnection::instance().defaultSource();
    if (source.valid)
        PulseConnection::instance().setDefaultSourceMuted(!source.muted);
}

void VolumeController::increaseMicrophoneVolume(unsigned step)
{
    const PulseConnection::DeviceState source = PulseConnection::instance().defaultSource();
    // Without the check, the default of -1 would serve as the base, and a step of 5 would ask for
    // 4 percent.
    if (source.valid)
        PulseConnection::instance().setDefaultSourceVolume(source.volumePercent + int(step));
}

void VolumeController::decreaseMicrophoneVolume(unsigned step)
{
    const PulseConnection::DeviceState source = PulseConnection::instance().defaultSource();
    // The cast keeps the subtraction signed: 3 minus 5 gives -2, where unsigned arithmetic would
    // wrap to a huge number.
    if (source.valid)
        PulseConnection::instance().setDefaultSourceVolume(source.volumePercent - int(step));
}
