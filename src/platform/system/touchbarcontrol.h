#pragma once

#include <QObject>

// The system functions of the touch-bar actions. Linux desktops have no touch bar: the media and volume functions
// press the desktop's media keys, and the others, which have no common counterpart, only write a log line.
class TouchBarControl : public QObject
{
    Q_OBJECT

public:
    explicit TouchBarControl(QObject* parent = nullptr);

    void dispatchCenter();
    void focusOnSearch();
    void siri();
    void notificationCenter();
    void doNotDisturbMode();
    void screenshot();
    void dictation();
    void inputMethod();
    void launchpad();
    void showDesktop();
    void desktopSaver();
    void increaseScreenBrightness();
    void decreaseScreenBrightness();
    void previousTrack();
    void fastRewind();
    void playpause();
    void fastForward();
    void nextTrack();
    void volumeUp();
    void volumeDown();
    void mute();
    void screenLock();
    void sleep();

private:
    void unavailable(const char* function);
    void pressMediaKey(unsigned short code);
};
