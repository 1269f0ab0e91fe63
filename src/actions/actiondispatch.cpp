/*
 * Turns a key press or release into the work of a built-in action. A press goes through
 * dispatchKeyPress, which resolves the host's identifier to an ActionKind and looks up a handler;
 * the handler reads its settings from the ActionHost and either calls a helper directly or hands
 * the effect back to the host. A release takes a separate, much shorter path through a switch. A
 * false result from either tells the caller that nothing ran here, so the event can go to a
 * plugin. Touch-bar kinds share one handler, which finds the system function in a second table.
 */
#include "actions/actiondispatch.h"

#include "actions/actionsettings.h"
#include "actions/builtinactions.h"
#include "editions/modelcatalogue.h"
#include "platform/system/touchbarcontrol.h"
#include "profiles/utilities.h"

#include <QHash>
#include <QLoggingCategory>

namespace vt::actions {

namespace {

Q_LOGGING_CATEGORY(lcDispatch, "vantor.actions")

using Handler = void (*)(ActionHost& host, Press press);

// Only a real JSON boolean in openInBrowser counts. A missing key, or a string such as "false", is
// not a boolean and gives true.
void website(ActionHost& host, Press)
{
    const QJsonObject settings = host.actionSettings();
    const QJsonValue inBrowser = settings.value(QLatin1String("openInBrowser"));
    openWebsite(settings.value(QLatin1String("path")).toString(), inBrowser.isBool() ? inBrowser.toBool() : true);
}

void open(ActionHost& host, Press)
{
    // The path follows the selected item; whether it runs as a command and its arguments are the action's own.
    const QJsonObject own = host.ownActionSettings();
    Utilities::openFile(readString(host.actionSettings(), QStringLiteral("path")),
        readBool(own, QStringLiteral("isCmd")), openArguments(own));
}

void text(ActionHost& host, Press)
{
    const QJsonObject settings = host.actionSettings();
    QString content;
    // A false result means there is nothing to enter, so neither the text nor the trailing Enter
    // is sent.
    if (!textToEnter(host.actionIdentifier(), host.actionInstanceID(), settings, content))
        return;
    // The Enter flag applies to both routes below. The secret mark goes only with the paste,
    // because it concerns the clipboard, which typing is not asked to use.
    const bool enter = readBool(settings, QStringLiteral("isSendingEnter"));
    if (readBool(settings, QStringLiteral("useCopyAndPaste")))
        host.pasteText(content, enter, hasFlag(host.actionIdentifier(), ActionFlag::Secret));
    else
        typeText(content, enter);
}

void multimedia(ActionHost& host, Press)
{
    // A missing, non-numeric or fractional actionIdx becomes 0, so the media key at index 0 is
    // pressed rather than none.
    const int index = host.actionSettings().value(QLatin1String("actionIdx")).toInt(0);
    // When no key was pressed the device display is left as it was.
    if (!pressMediaKey(index))
        return;
    // Play/pause shows the pressed knob only on knob-screen models. On other models the test falls
    // through to the volume check, which decides whether the level is shown.
    if (index == kMediaPlayPauseIndex && ModelCatalogue::instance().isKnobScreenDevice(host.actionModelKey()))
        host.showKnobPressed();
    else if (isMediaVolumeIndex(index))
        host.showDeviceLevel();
}

// The step is read from the action's own settings, so a selected item cannot change it; a missing
// actionIdx is read as 0. The level is shown only if stepBrightness reports success.
void brightness(ActionHost& host, Press)
{
    if (stepBrightness(host.actionDevice(), readInt(host.ownActionSettings(), QStringLiteral("actionIdx"), 0)))
        host.showDeviceLevel();
}

// The path is only checked here, with problems going to this file's logging category. The host is
// not given the path; -1 tells it to play the action's own sound and not that of a multi-action
// item.
void playAudio(ActionHost& host, Press)
{
    if (isPlayableSoundFile(readString(host.actionSettings(), QStringLiteral("path")), lcDispatch))
        host.playSound(-1);
}

void touchBar(ActionHost& host, Press)
{
    // A handler is not told which row it was called from, so the kind is worked out again from the
    // identifier. The result is dropped: the press counts as handled once the row exists.
    runTouchBarFunction(kindOf(host.actionIdentifier()));
}

// A kind without a row here is treated as not built in, and its press is left to the caller. Rows
// must be plain functions or lambdas without captures, since Handler is a function pointer.
// MultiActionRandom has an empty handler for that reason: without the row its press would return
// false instead of being consumed.
const QHash<ActionKind, Handler>& handlers()
{
    // Built on the first call and shared afterwards; nothing changes it later, so the returned
    // reference stays valid.
    static const QHash<ActionKind, Handler> table {
        {ActionKind::BackToParent, [](ActionHost& host, Press) { host.openParentFolder(); }},
        {ActionKind::OpenChild, [](ActionHost& host, Press) { host.openChildFolder(); }},
        {ActionKind::ProfileRotate, [](ActionHost& host, Press) { host.rotateScene(); }},
        {ActionKind::PagePrevious, [](ActionHost& host, Press) { host.showPreviousPage(); }},
        {ActionKind::PageNext, [](ActionHost& host, Press) { host.showNextPage(); }},
        {ActionKind::PageGoto, [](ActionHost& host, Press) { host.showChosenPage(); }},
        {ActionKind::DeviceBrightness, brightness},
        {ActionKind::Website, website},
        {ActionKind::Hotkey, [](ActionHost& host, Press press) { host.runHotkey(press); }},
        {ActionKind::HotkeySwitch, [](ActionHost& host, Press) { host.runHotkeySwitch(); }},
        {ActionKind::HardwareHotkey, [](ActionHost& host, Press press) { host.runHardwareHotkey(press); }},
        {ActionKind::Open, open},
        {ActionKind::Text, text},
        {ActionKind::Multimedia, multimedia},
        {ActionKind::MouseEvent, [](ActionHost& host, Press) { simulateMouse(host.actionSettings()); }},
        {ActionKind::PlayAudio, playAudio},
        {ActionKind::StopAudio, [](ActionHost& host, Press) { host.stopSound(); }},
        {ActionKind::MultiActionRoutine, [](ActionHost& host, Press press) { host.runMultiAction(press); }},
        // A random multi-action does nothing on any press.
        {ActionKind::MultiActionRandom, [](ActionHost&, Press) {}},
        {ActionKind::ObsStudio,
            [](ActionHost& host, Press) {
                host.pressPrivatePluginAction(host.actionIdentifier(), host.actionSettings());
            }},
        {ActionKind::YouTubeChatMessage,
            [](ActionHost& host, Press) {
                host.sendYouTubeChatMessage(readString(host.actionSettings(), QStringLiteral("chatmessage")));
            }},
        {ActionKind::YouTubeViewers, [](ActionHost& host, Press) { host.requestYouTubeViewers(); }},
        {ActionKind::TouchBarDispatchCenter, touchBar},
        {ActionKind::TouchBarFocusOnSearch, touchBar},
        {ActionKind::TouchBarSiri, touchBar},
        {ActionKind::TouchBarNotificationCenter, touchBar},
        {ActionKind::TouchBarDoNotDisturb, touchBar},
        {ActionKind::TouchBarScreenshot, touchBar},
        {ActionKind::TouchBarDictation, touchBar},
        {ActionKind::TouchBarInputMethod, touchBar},
        {ActionKind::TouchBarLaunchpad, touchBar},
        {ActionKind::TouchBarShowDesktop, touchBar},
        {ActionKind::TouchBarDesktopSaver, touchBar},
        {ActionKind::TouchBarIncreaseScreenBrightness, touchBar},
        {ActionKind::TouchBarDecreaseScreenBrightness, touchBar},
        {ActionKind::TouchBarPreviousTrack, touchBar},
        {ActionKind::TouchBarFastRewind, touchBar},
        {ActionKind::TouchBarPlayPause, touchBar},
        {ActionKind::TouchBarFastForward, touchBar},
        {ActionKind::TouchBarNextTrack, touchBar},
        {ActionKind::TouchBarVolumeUp, touchBar},
        {ActionKind::TouchBarVolumeDown, touchBar},
        {ActionKind::TouchBarMute, touchBar},
        {ActionKind::TouchBarScreenLock, touchBar},
        {ActionKind::TouchBarSleep, touchBar},
    };
    return table;
}

} // namespace

// True means a handler was found and called, not that its effect succeeded: a text action with
// nothing to enter still returns true. Most handlers ignore the press value; the hotkey, hardware
// hotkey and multi-action rows pass it on to the host.
bool dispatchKeyPress(ActionHost& host, Press press)
{
    const Handler handler = handlers().value(kindOf(host.actionIdentifier()), nullptr);
    if (!handler)
        return false;
    handler(host, press);
    return true;
}

// False also covers built-in kinds that have no work on release. Website, for example, returns
// true from dispatchKeyPress and false here, so the two results for one key can differ.
bool dispatchKeyRelease(ActionHost& host)
{
    switch (kindOf(host.actionIdentifier())) {
    case ActionKind::HardwareHotkey:
        host.runHardwareHotkey(Press::Up);
        return true;
    case ActionKind::MultiActionRoutine:
        host.runMultiAction(Press::Up);
        return true;
    case ActionKind::Hotkey:
        host.runHotkey(Press::Up);
        return true;
    default:
        return false;
    }
}

// The kinds here match the touchBar rows of the handler table. A kind added only there would have
// its press consumed while nothing runs, because the lookup would give nullptr.
TouchBarFunction touchBarFunction(ActionKind kind)
{
    static const QHash<ActionKind, TouchBarFunction> functions {
        {ActionKind::TouchBarDispatchCenter, &TouchBarControl::dispatchCenter},
        {ActionKind::TouchBarFocusOnSearch, &TouchBarControl::focusOnSearch},
        {ActionKind::TouchBarSiri, &TouchBarControl::siri},
        {ActionKind::TouchBarNotificationCenter, &TouchBarControl::notificationCenter},
        {ActionKind::TouchBarDoNotDisturb, &TouchBarControl::doNotDisturbMode},
        {ActionKind::TouchBarScreenshot, &TouchBarControl::screenshot},
        {ActionKind::TouchBarDictation, &TouchBarControl::dictation},
        {ActionKind::TouchBarInputMethod, &TouchBarControl::inputMethod},
        {ActionKind::TouchBarLaunchpad, &TouchBarControl::launchpad},
        {ActionKind::TouchBarShowDesktop, &TouchBarControl::showDesktop},
        {ActionKind::TouchBarDesktopSaver, &TouchBarControl::desktopSaver},
        {ActionKind::TouchBarIncreaseScreenBrightness, &TouchBarControl::increaseScreenBrightness},
        {ActionKind::TouchBarDecreaseScreenBrightness, &TouchBarControl::decreaseScreenBrightness},
        {ActionKind::TouchBarPreviousTrack, &TouchBarControl::previousTrack},
        {ActionKind::TouchBarFastRewind, &TouchBarControl::fastRewind},
        {ActionKind::TouchBarPlayPause, &TouchBarControl::playpause},
        {ActionKind::TouchBarFastForward, &TouchBarControl::fastForward},
        {ActionKind::TouchBarNextTrack, &TouchBarControl::nextTrack},
        {ActionKind::TouchBarVolumeUp, &TouchBarControl::volumeUp},
        {ActionKind::TouchBarVolumeDown, &TouchBarControl::volumeDown},
        {ActionKind::TouchBarMute, &TouchBarControl::mute},
        {ActionKind::TouchBarScreenLock, &TouchBarControl::screenLock},
        {ActionKind::TouchBarSleep, &TouchBarControl::sleep},
    };
    return functions.value(kind, nullptr);
}

bool runTouchBarFunction(ActionKind kind)
{
    const TouchBarFunction function = touchBarFunction(kind);
    if (!function)
        return false;
    // The table holds pointers to member functions, which need an object to be called on. This one
    // lives only for the call and is not created for a kind without a function.
    TouchBarControl control;
    (control.*function)();
    return true;
}

} // namespace vt::actions
