/*
 * Turns a press or turn of a knob into the effect of the built-in action standing on it: key
 * events, microphone or brightness steps, page changes, or dial events for whatever is not handled
 * here. The two entry points test the action's identifier in a chain where the first match wins;
 * one serves the knob's own action, the other an item of a knob group, whose identifier and
 * settings come from the item. Effects that need the device's screen or the profile go back
 * through the host. The only state kept between events is the fast run that lets quick volume
 * turns send several steps.
 */
#include "actions/knobdispatch.h"

#include "actions/actionregistry.h"
#include "actions/actionsettings.h"
#include "actions/hotkeyrecords.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/system/touchbarcontrol.h"
#include "platform/system/volumecontroller.h"
#include "profiles/actionuuids.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace vt::actions {

namespace {

// The longest gap between two events of one run: each event in the same direction restarts the
// timer, so a run may last far longer than this.
constexpr int kAccelerationWindowMs = 30;
// The most volume steps one turn step sends in a fast run.
constexpr int kMaximumAcceleration = 5;
constexpr unsigned kBrightnessStep = 5;
constexpr unsigned kMicrophoneStep = 2;
// The desktop's media keys, by their macOS key codes.
constexpr unsigned short kMuteKey = 173;
constexpr unsigned short kVolumeDownKey = 174;
constexpr unsigned short kVolumeUpKey = 175;
constexpr unsigned short kNextTrackKey = 176;
constexpr unsigned short kPreviousTrackKey = 177;
constexpr unsigned short kPlayPauseKey = 179;

// The built-in action of the kind, by its first identifier, compared whole.
bool is(const QString& uuid, ActionKind kind)
{
    return uuid == identifierOf(kind);
}

// One fast run for the whole program, shared by every knob.
struct Acceleration
{
    // The number of volume steps the next event sends.
    int count = 1;
    // -1 means no run is under way, and the next event sets the direction.
    int lastDirection = -1;
    // The application owns the timer; the guarded pointer turns null when it is deleted, and the
    // next use makes a new one.
    QPointer<QTimer> timer;
};

// Call on the application's thread only: the timer is a child of the application object and has to
// be started in the thread it lives in.
Acceleration& acceleration()
{
    static Acceleration state;
    if (!state.timer) {
        state.timer = new QTimer(QCoreApplication::instance());
        state.timer->setSingleShot(true);
        // When no event came within the window the run is over, and the next event counts as a
        // first one again.
        QObject::connect(state.timer, &QTimer::timeout, [] {
            acceleration().count = 1;
            acceleration().lastDirection = -1;
        });
    }
    return state;
}

// The hotkey record of a knob event: 2 press, 1 clockwise, 0 counter-clockwise.
int recordOf(KnobActionType type)
{
    // The array index of the record and the direction are tied together here; a value outside the
    // three gives -1, which selects no record of the array.
    switch (type) {
    case KnobPress:
        return 2;
    case KnobClockwise:
        return 1;
    case KnobCounterClockwise:
        return 0;
    }
    return -1;
}

bool isTurn(KnobActionType type)
{
    return type == KnobClockwise || type == KnobCounterClockwise;
}

bool hasKnobScreen(const KnobHost& host)
{
    return ModelCatalogue::instance().isKnobScreenDevice(host.actionModelKey());
}

void stepBrightness(KnobHost& host, bool brighter)
{
    if (VTDevice* device = host.actionDevice()) {
        if (brighter)
            device->increaseBrightness(kBrightnessStep);
        else
            device->decreaseBrightness(kBrightnessStep);
    }
    // The display calls are made without a device too; only the step itself depends on one.
    host.showDeviceBrightness();
    host.showDeviceLevel();
}

void stepMicrophone(KnobHost& host, KnobActionType type)
{
    VolumeController microphone;
    if (type == KnobPress)
        microphone.toggleMicrophoneMute();
    else if (type == KnobClockwise)
        microphone.increaseMicrophoneVolume(kMicrophoneStep);
    else if (type == KnobCounterClockwise)
        microphone.decreaseMicrophoneVolume(kMicrophoneStep);
    if (hasKnobScreen(host))
        host.showKnobPressed();
    host.showDeviceLevel();
    host.showMicrophoneLevel();
}

// The volume keys of a press or a turn; pauseMs: how long a turn's key is held.
void volumeKeys(KnobActionType type, int pauseMs = 0)
{
    SimulatedKeyboardEvent keyboard;
    if (type == KnobPress) {
        keyboard.sendKey(kMuteKey, false);
    } else if (isTurn(type)) {
        // A turn's key goes down and up separately so that it can be held in between. The wait
        // blocks the calling thread, so it has to stay short.
        const unsigned short key = type == KnobClockwise ? kVolumeUpKey : kVolumeDownKey;
        keyboard.sendKeyDown(key);
        if (pauseMs > 0)
            QThread::msleep(pauseMs);
        keyboard.sendKeyUp(key);
    }
}

void trackKey(KnobActionType type)
{
    SimulatedKeyboardEvent keyboard;
    if (type == KnobPress)
        keyboard.sendKey(kPlayPauseKey, false);
    else if (type == KnobClockwise)
        keyboard.sendKey(kNextTrackKey, false);
    else if (type == KnobCounterClockwise)
        keyboard.sendKey(kPreviousTrackKey, false);
}

void multimedia(KnobHost& host, KnobActionType type)
{
    // Without a stored index this reads 0, which is one of the two volume indexes. An index other
    // than 0, 18 or 22 sends no key.
    const int index = host.actionSettings().value(QLatin1String("actionIdx")).toInt(0);
    const bool volume = index == 0 || index == 18;
    const bool tracks = index == 22;
    const bool knobScreen = hasKnobScreen(host);

    // Devices without acceleration send one held key for each event and never touch the shared
    // run.
    if (!ModelCatalogue::instance().isKnobAccelerationDevice(host.actionModelKey())) {
        if (volume) {
            volumeKeys(type, 10);
            if (knobScreen)
                host.showKnobPressed();
            host.showDeviceLevel();
        } else if (tracks) {
            trackKey(type);
            if (knobScreen)
                host.showRotationPicture(type);
        }
        return;
    }

    Acceleration& run = acceleration();
    if (run.lastDirection == -1)
        run.lastDirection = type;
    // Quick volume turns in one direction send 1, 2, 3, 4, 5 and then 5 steps each. A turn the
    // other way falls back to a single step and clears the direction.
    if (run.lastDirection == type) {
        run.timer->stop();
        run.timer->start(kAccelerationWindowMs);
    } else {
        run.count = 1;
        run.lastDirection = -1;
    }
    if (volume) {
        for (int step = 0; step < run.count; ++step)
            volumeKeys(type);
        // Shown once after the whole burst, not for each step.
        host.showDeviceLevel();
    } else if (tracks) {
        // Tracks are not multiplied: one event skips one track, however fast the run is.
        trackKey(type);
    }
    // A fast run keeps sending five steps after its fifth, rather than none on its sixth.
    run.count = std::min(run.count + 1, kMaximumAcceleration);
}

} // namespace

void dispatchKnob(KnobHost& host, KnobActionType type, bool pressed)
{
    // Some kinds are compared whole with their first identifier, others by kind or by flag. As the
    // first match wins, a new test has to stand before the dial fallbacks at the end.
    const QString uuid = host.actionIdentifier();
    if (is(uuid, ActionKind::DeviceBrightness)) {
        if (isTurn(type))
            stepBrightness(host, type == KnobClockwise);
        else {
            host.showDeviceBrightness();
            host.showDeviceLevel();
        }
    } else if (hasFlag(uuid, ActionFlag::KnobHotkey)) {
        if (hasKnobScreen(host))
            host.showRotationPicture(type);
        // The event picks the record, so one knob holds three hotkeys. An empty record sends
        // nothing, although the picture has been shown by then.
        QList<unsigned short> keys = HotkeyRecords::keyList(uuid, host.actionSettings(), recordOf(type));
        if (!keys.isEmpty())
            SimulatedKeyboardEvent().implementSimulateKeyboardInput(keys, false);
    } else if (isKind(uuid, ActionKind::HardwareHotkey)) {
        host.runHardwareHotkeyRecord(recordOf(type));
    } else if (is(uuid, ActionKind::Multimedia)) {
        multimedia(host, type);
    } else if (is(uuid, ActionKind::SystemVolume)) {
        volumeKeys(type);
        if (hasKnobScreen(host))
            host.showKnobPressed();
        host.showDeviceLevel();
    } else if (is(uuid, ActionKind::Microphone)) {
        stepMicrophone(host, type);
    } else if (uuid == kPageChange) {
        if (type == KnobPress)
            host.showNextScene();
        else if (type == KnobClockwise)
            host.showNextPage();
        else if (type == KnobCounterClockwise)
            host.showPreviousPage();
    } else if (uuid == kKnobOperatingGroup) {
        host.runKnobGroup(type);
    } else if (isKind(uuid, ActionKind::KnobVolume)) {
        TouchBarControl control;
        if (type == KnobPress)
            control.mute();
        else if (type == KnobClockwise)
            control.volumeUp();
        else if (type == KnobCounterClockwise)
            control.volumeDown();
    } else if (isKind(uuid, ActionKind::KnobScreenBrightness)) {
        // A press matches this branch and does nothing; it does not go on to the dial events.
        TouchBarControl control;
        if (type == KnobClockwise)
            control.increaseScreenBrightness();
        else if (type == KnobCounterClockwise)
            control.decreaseScreenBrightness();
    } else if (type == KnobPress) {
        host.pressDial();
    } else if (isTurn(type)) {
        // One tick for each event, positive for clockwise. Of all the branches only this one
        // passes on whether the knob was held down while turning.
        host.rotateDial(type == KnobClockwise ? 1 : -1, pressed);
    }
}

void dispatchKnobItem(KnobHost& host, KnobActionType type, const QJsonObject& item)
{
    const QString uuid = item.value(QLatin1String("UUID")).toString();
    const QJsonObject settings = item.value(QLatin1String("Settings")).toObject();
    // Expects a turn: whatever is not clockwise is mostly treated as counter-clockwise below, so a
    // press passed in would, for example, lower the volume.
    const bool clockwise = type == KnobClockwise;
    const bool knobScreen = hasKnobScreen(host);
    SimulatedKeyboardEvent keyboard;
    if (is(uuid, ActionKind::DeviceBrightness)) {
        stepBrightness(host, clockwise);
    } else if (hasFlag(uuid, ActionFlag::KnobHotkey)) {
        if (knobScreen)
            host.showRotationPicture(type);
        // The keys come from the item's own settings, not from those of the knob that holds the
        // group.
        QList<unsigned short> keys = HotkeyRecords::keyList(uuid, settings, clockwise ? 1 : 0);
        if (!keys.isEmpty())
            keyboard.implementSimulateKeyboardInput(keys, false);
    } else if (isKind(uuid, ActionKind::HardwareHotkey)) {
        host.runHardwareHotkeyRecord(clockwise ? 1 : 0);
    } else if (is(uuid, ActionKind::Multimedia)) {
        const int index = readInt(settings, QStringLiteral("actionIdx"), 0);
        if (index == 0 || index == 18) {
            // A single key press, with neither the hold nor the fast run used for a knob's own
            // multimedia action.
            keyboard.sendKey(clockwise ? kVolumeUpKey : kVolumeDownKey, false);
            if (knobScreen)
                host.showKnobPressed();
            host.showDeviceLevel();
        } else if (index == 22) {
            keyboard.sendKey(clockwise ? kNextTrackKey : kPreviousTrackKey, false);
            if (knobScreen)
                host.showRotationPicture(type);
        }
    } else if (is(uuid, ActionKind::SystemVolume)) {
        keyboard.sendKey(clockwise ? kVolumeUpKey : kVolumeDownKey, false);
        if (knobScreen)
            host.showKnobPressed();
        host.showDeviceLevel();
        if (knobScreen)
            host.showRotationPicture(type);
    } else if (is(uuid, ActionKind::Microphone)) {
        // Passes one of the two turn values, so the mute toggle cannot be reached from here.
        stepMicrophone(host, clockwise ? KnobClockwise : KnobCounterClockwise);
    } else if (uuid == kPageChange) {
        if (clockwise)
            host.showNextPage();
        else
            host.showPreviousPage();
    } else {
        // An item matched by no test above gets one dial tick, reported as turned without being
        // pressed.
        host.rotateDial(clockwise ? 1 : -1, false);
    }
}

} // namespace vt::actions
