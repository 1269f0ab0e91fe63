/*
 * Carries out the touch bar's functions on a Linux desktop by three routes: key presses through
 * XTestInput for media, volume and brightness, D-Bus calls for locking, sleeping, the screen saver
 * and the input method, and helper classes for the rest. Functions without a counterpart only
 * write a log line. D-Bus outcomes arrive in callbacks, and for screenLock and desktopSaver the
 * error callback starts a second attempt with another service. None of the functions returns a
 * result, so failures end in the log; worksOnThisDesktop is the way to ask beforehand.
 */
#include "platform/system/touchbarcontrol.h"

#include "platform/linux/desktopbuscall_linux.h"
#include "platform/linux/donotdisturbswitch_linux.h"
#include "platform/linux/portalscreenshot_linux.h"
#include "platform/linux/showdesktoptoggle_linux.h"
#include "platform/linux/xtestinput_linux.h"

#include <X11/XF86keysym.h>

// Kept outside the unnamed namespace because the screenshot code logs to the same category.
Q_LOGGING_CATEGORY(lcTouchBar, "vantor.platform.touchbar")

namespace {

// Both screen saver services name their interface like the service, so one constant fills both
// arguments of methodCall. For logind the two differ, hence kLoginManager.
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kGnomeScreenSaverService = QStringLiteral("org.gnome.ScreenSaver");
const QString kGnomeScreenSaverPath = QStringLiteral("/org/gnome/ScreenSaver");
const QString kLoginService = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kLoginManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kFcitxService = QStringLiteral("org.fcitx.Fcitx5");

// For calls that need no answer from the user; suspending has its own, longer limit below.
constexpr int kCallTimeoutMs = 10000;
// Suspending may first ask the user for a password; the answer comes once it is given.
constexpr int kSuspendTimeoutMs = 120000;

// Only builds the message. The caller appends the arguments with <<, in the order the method's
// signature expects, before sending it.
QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface, const char* method)
{
    return QDBusMessage::createMethodCall(service, path, interface, QString::fromLatin1(method));
}

// The last resort of screenLock. It takes the first service's error as text, so that one log line
// can name both failures; the callback holds its own copy because it may run after this function
// has returned.
void lockThroughLogind(const QString& screenSaverError)
{
    // The caller's own session when the variable is not set.
    QDBusMessage call = methodCall(kLoginService, kLoginPath, kLoginManager, "LockSession");
    call << qEnvironmentVariable("XDG_SESSION_ID");
    DesktopBusCall::send(
        QDBusConnection::systemBus(), call, kCallTimeoutMs, nullptr, [screenSaverError](const QDBusError& error) {
            qCWarning(lcTouchBar).noquote()
                << "The screen cannot be locked: the desktop's screen saver answered" << screenSaverError
                << "and logind answered" << DesktopBusCall::describe(error);
        });
}

// The second attempt of desktopSaver, made only when the first service answered with an error, not
// when it replied that it declined.
void startGnomeScreenSaver(const QString& screenSaverError)
{
    QDBusMessage call
        = methodCall(kGnomeScreenSaverService, kGnomeScreenSaverPath, kGnomeScreenSaverService, "SetActive");
    call << true;
    DesktopBusCall::send(
        QDBusConnection::sessionBus(), call, kCallTimeoutMs, nullptr, [screenSaverError](const QDBusError& error) {
            qCWarning(lcTouchBar).noquote()
                << "The screen saver cannot be started: the desktop's screen saver answered" << screenSaverError
                << "and GNOME's answered" << DesktopBusCall::describe(error);
        });
}

// What logind's refusal to suspend means, for the log line.
QString suspendRefusal(const QDBusError& error)
{
    // logind's own errors have no value in QDBusError's type, so they are told apart by name. The
    // names carry a prefix, as in org.freedesktop.login1.SleepVerbNotSupported, which is why the
    // endings are compared.
    const QString name = error.name();
    if (name.contains(QLatin1String("Inhibit")))
        return QStringLiteral("another program holds it off (an inhibitor lock)");
    if (error.type() == QDBusError::AccessDenied || name.endsWith(QLatin1String("InteractiveAuthorizationRequired"))
        || name.endsWith(QLatin1String("NotInControl")))
        return QStringLiteral("this user is not permitted to");
    if (name.endsWith(QLatin1String("OperationInProgress")))
        return QStringLiteral("another sleep or shutdown is already under way");
    if (name.endsWith(QLatin1String("SleepVerbNotSupported")))
        return QStringLiteral("this machine cannot suspend");
    if (error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::Disconnected)
        return QStringLiteral("logind is not running on the system bus");
    // Any other error ends here; sleep logs the full error next to this text, so the detail is not
    // lost.
    return QStringLiteral("logind refused");
}

// Looks only at the environment, so it tells that the session is set up for Fcitx, not that Fcitx
// is running; inputMethod logs the error if the call then fails. The name is searched for inside
// the value because XMODIFIERS usually reads @im=fcitx.
bool usesFcitx()
{
    for (const char* variable : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"}) {
        if (qEnvironmentVariable(variable).contains(QLatin1String("fcitx"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

TouchBarControl::TouchBarControl(QObject* parent)
    : QObject(parent)
{ }

// Compares member function pointers, so a function added to the class counts as working until it
// is listed here. True does not promise success: for screenLock or sleep, for instance, no service
// is asked.
bool TouchBarControl::worksOnThisDesktop(Function function)
{
    // Mission Control, Spotlight, Siri, the notification centre, dictation and Launchpad have no counterpart a
    // program can call on a Linux desktop.
    for (Function nowhere : {&TouchBarControl::dispatchCenter, &TouchBarControl::focusOnSearch, &TouchBarControl::siri,
             &TouchBarControl::notificationCenter, &TouchBarControl::dictation, &TouchBarControl::launchpad}) {
        if (function == nowhere)
            return false;
    }
    if (function == &TouchBarControl::doNotDisturbMode)
        return DoNotDisturbSwitch::runningDesktop() != DoNotDisturbSwitch::Desktop::None;
    if (function == &TouchBarControl::inputMethod)
        return usesFcitx();
    // A null pointer matches none of the cases above and is answered with false.
    return function != nullptr;
}

void TouchBarControl::unavailable(const char* function)
{
    qCInfo(lcTouchBar) << function << "is not available on this desktop";
}

// Sends just the keystroke. What follows is up to the program that has bound the key, so an
// unbound key goes unnoticed here.
void TouchBarControl::pressKey(unsigned int keysym)
{
    XTestInput& input = XTestInput::instance();
    input.keyDown(keysym);
    input.keyUp(keysym);
}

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
    DoNotDisturbSwitch::toggle();
}
void TouchBarControl::screenshot()
{
    PortalScreenshot::take();
}
void TouchBarControl::dictation()
{
    unavailable("dictation");
}
void TouchBarControl::inputMethod()
{
    // Fcitx switches between the keyboard layout and the input method in use, as its own trigger key does.
    DesktopBusCall::send(QDBusConnection::sessionBus(),
        methodCall(
            kFcitxService, QStringLiteral("/controller"), QStringLiteral("org.fcitx.Fcitx.Controller1"), "Toggle"),
        kCallTimeoutMs, nullptr, [](const QDBusError& error) {
            qCInfo(lcTouchBar).noquote()
                << "inputMethod is not available on this desktop: the input method framework Fcitx 5 answered"
                << DesktopBusCall::describe(error);
        });
}
void TouchBarControl::launchpad()
{
    unavailable("launchpad");
}
void TouchBarControl::showDesktop()
{
    // Filled only on failure. The toggle reports its result directly, so no callback is needed.
    QString error;
    if (!ShowDesktopToggle::toggle(&error))
        qCInfo(lcTouchBar).noquote() << "The desktop cannot be shown:" << error;
}
void TouchBarControl::desktopSaver()
{
    QDBusMessage call = methodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService, "SetActive");
    call << true;
    DesktopBusCall::send(
        QDBusConnection::sessionBus(), call, kCallTimeoutMs,
        [](const QDBusMessage& reply) {
            // SetActive answers with a boolean. False is a valid reply and not a D-Bus error, so
            // it is only logged and GNOME's service is not tried. A reply without arguments yields
            // an empty QVariant and counts as declined too.
            if (!reply.arguments().value(0).toBool())
                qCWarning(lcTouchBar) << "The desktop's screen saver declined to start";
        },
        [](const QDBusError& error) { startGnomeScreenSaver(DesktopBusCall::describe(error)); });
}
void TouchBarControl::increaseScreenBrightness()
{
    pressKey(XF86XK_MonBrightnessUp);
}
void TouchBarControl::decreaseScreenBrightness()
{
    pressKey(XF86XK_MonBrightnessDown);
}
void TouchBarControl::previousTrack()
{
    pressKey(XF86XK_AudioPrev);
}
void TouchBarControl::fastRewind()
{
    pressKey(XF86XK_AudioRewind);
}
void TouchBarControl::playpause()
{
    // One key serves for both playing and pausing; no playing state is tracked here.
    pressKey(XF86XK_AudioPlay);
}
void TouchBarControl::fastForward()
{
    pressKey(XF86XK_AudioForward);
}
void TouchBarControl::nextTrack()
{
    pressKey(XF86XK_AudioNext);
}
void TouchBarControl::volumeUp()
{
    // A key press carries no amount, so the program handling the key decides how far the volume
    // moves.
    pressKey(XF86XK_AudioRaiseVolume);
}
void TouchBarControl::volumeDown()
{
    pressKey(XF86XK_AudioLowerVolume);
}
void TouchBarControl::mute()
{
    pressKey(XF86XK_AudioMute);
}
void TouchBarControl::screenLock()
{
    // The desktop's own screen saver is asked first; logind gets the request only when this call
    // ends in an error.
    DesktopBusCall::send(QDBusConnection::sessionBus(),
        methodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService, "Lock"), kCallTimeoutMs, nullptr,
        [](const QDBusError& error) { lockThroughLogind(DesktopBusCall::describe(error)); });
}
void TouchBarControl::sleep()
{
    // Interactive: logind may ask the user for a password instead of refusing outright.
    QDBusMessage call = methodCall(kLoginService, kLoginPath, kLoginManager, "Suspend");
    call << true;
    DesktopBusCall::send(
        QDBusConnection::systemBus(), call, kSuspendTimeoutMs,
        [](const QDBusMessage&) { qCInfo(lcTouchBar) << "logind is suspending the machine"; },
        [](const QDBusError& error) {
            qCWarning(lcTouchBar).noquote()
                << "The machine does not sleep:" << suspendRefusal(error) << "-" << DesktopBusCall::describe(error);
        });
}
