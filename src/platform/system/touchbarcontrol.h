#pragma once

#include <QObject>

// The system functions of the touch-bar actions, done the way the running Linux desktop offers them: its screen
// saver, logind, the desktop portal, the window manager and the media and brightness keys. Each call returns at once;
// what the desktop answers, and why a function did nothing, goes to the log. A function this desktop has no
// counterpart for only writes that it is not available.
class TouchBarControl : public QObject
{
    Q_OBJECT

public:
    using Function = void (TouchBarControl::*)();

    explicit TouchBarControl(QObject* parent = nullptr);

    // False for a function that does nothing on this desktop, so the settings page can say so before it is pressed.
    static bool worksOnThisDesktop(Function function);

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
    void pressKey(unsigned int keysym);
};
