#pragma once

#include "actions/actionhost.h"
#include "platform/device/knobactiontype.h"

#include <QJsonObject>

// What a knob's built-in action does with a press or a turn: the knob's tile asks and does not branch itself.
namespace vt::actions {

// What a knob's actions need of their place beyond a key's.
class KnobHost : public ActionHost
{
public:
    // ---- what the device shows ----
    virtual void showDeviceBrightness() = 0;
    virtual void showMicrophoneLevel() = 0;
    // The press, clockwise or counter-clockwise picture over the knob's image for a moment.
    virtual void showRotationPicture(KnobActionType type) = 0;

    // ---- effects the host carries out ----
    virtual void showNextScene() = 0;
    // The hardware hotkey of record n pressed and let go (n by direction: 2 press, 1 clockwise, 0 counter-clockwise).
    virtual void runHardwareHotkeyRecord(int record) = 0;
    // The knob group's own handling of a press (the next item) or a turn (the current item's).
    virtual void runKnobGroup(KnobActionType type) = 0;
    // The plugin's dial events: a press is a dial down and, a moment later, a dial up.
    virtual void pressDial() = 0;
    virtual void rotateDial(int ticks, bool pressed) = 0;
};

// Runs the knob's action for one event.
void dispatchKnob(KnobHost& host, KnobActionType type, bool pressed);
// Runs a knob group's current item for one turn.
void dispatchKnobItem(KnobHost& host, KnobActionType type, const QJsonObject& item);

} // namespace vt::actions
