/*
 * Gives each touch-bar function one of two outcomes. The track, play and volume functions and mute
 * pass a fixed key code to pressMediaKey(), which sends it as a simulated key event. The others
 * call unavailable(), which writes the function's name to the log and changes nothing. No state is
 * kept between calls.
 */
#include "platform/system/touchbarcontrol.h"

#include "platform/input/simulatedkeyboardevent.h"

#include <QLoggingCategory>

namespace {

// A category of its own lets these messages be filtered by logging rules apart from the rest.
Q_LOGGING_CATEGORY(lcTouchBar, "vantor.platform.touchbar")

} // namespace

TouchBarControl::TouchBarControl(QObject* parent)
    : QObject(parent)
{ }

void TouchBarControl::unavailable(const char* function)
{
    qCInfo(lcTouchBar) << function << "is not available on this desktop";
}

// The event object lives just for this call, so one press leaves nothing behind for the next. The
// code must be one that sendKey() understands; it is not checked here.
void TouchBarControl::pressMediaKey(unsigned short code)
{
    SimulatedKeyboardEvent().sendKey(code, false);
}

// The name is passed as text, so a renamed method needs its string changed too.
void TouchBarControl::dispatchCenter()
{
    unavailable("dispatchCenter");
}
void TouchBarControl::focusOnSearch()
{
    unavailable("focusOnSearch");
}
void TouchBarControl::siri()
{
    unavailable("siri");
}
void TouchBarControl::notificationCenter()
{
    unavailable("notificationCenter");
}
void TouchBarControl::doNotDisturbMode()
{
    unavailable("doNotDisturbMode");
}
void TouchBarControl::screenshot()
{
    unavailable("screenshot");
}
void TouchBarControl::dictation()
{
    unavailable("dictation");
}
void TouchBarControl::inputMethod()
{
    unavailable("inputMethod");
}
void TouchBarControl::launchpad()
{
    unavailable("launchpad");
}
void TouchBarControl::showDesktop()
{
    unavailable("showDesktop");
}
void TouchBarControl::desktopSaver()
{
    unavailable("desktopSaver");
}
void TouchBarControl::increaseScreenBrightness()
{
    unavailable("increaseScreenBrightness");
}
void TouchBarControl::decreaseScreenBrightness()
{
    unavailable("decreaseScreenBrightness");
}
void TouchBarControl::previousTrack()
{
    pressMediaKey(177);
}
void TouchBarControl::fastRewind()
{
    unavailable("fastRewind");
}
void TouchBarControl::playpause()
{
    pressMediaKey(179);
}
void TouchBarControl::fastForward()
{
    unavailable("fastForward");
}
void TouchBarControl::nextTrack()
{
    pressMediaKey(176);
}
void TouchBarControl::volumeUp()
{
    pressMediaKey(175);
}
void TouchBarControl::volumeDown()
{
    pressMediaKey(174);
}
void TouchBarControl::mute()
{
    pressMediaKey(173);
}
void TouchBarControl::screenLock()
{
    unavailable("screenLock");
}
void TouchBarControl::sleep()
{
    unavailable("sleep");
}
