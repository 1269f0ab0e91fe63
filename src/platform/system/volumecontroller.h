#pragma once

// The system's sound levels: the default output ("loudspeaker") and the default input ("microphone"). A value
// object per use. Levels are 0 to 100, negative when they cannot be read (no sound server).
class VolumeController
{
public:
    VolumeController() = default;

    int getLoudspeakerVolume() const;
    int getMicrophoneVolume() const;
    bool isLoudspeakerMute() const;
    bool isMicrophoneMute() const;
    void toggleMicrophoneMute();
    void increaseMicrophoneVolume(unsigned step = 2);
    void decreaseMicrophoneVolume(unsigned step = 2);
};
