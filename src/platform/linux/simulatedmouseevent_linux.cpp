/*
 * Maps the program's button and wheel numbers to X pointer buttons and plays them through
 * XTestInput. The core X protocol has no wheel event, so scrolling is sent as clicks of buttons 4
 * to 7.
 */
#include "platform/input/simulatedmouseevent.h"
#include "platform/linux/xtestinput_linux.h"

#include <cstdlib>

namespace {

// X counts left 1, middle 2, right 3, with 8 and 9 customary for back and forward. 0 means no
// match, and the caller then does nothing, not even move the pointer.
unsigned int xButtonOf(int button)
{
    switch (button) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 2:
    case 3:
        return 2;
    case 4:
        return 8;
    case 5:
        return 9;
    default:
        return 0;
    }
}

} // namespace

SimulatedMouseEvent::SimulatedMouseEvent(QObject* parent)
    : QObject(parent)
{ }

void SimulatedMouseEvent::simulateMouseClick(int button, int x, int y, bool press, bool release, bool)
{
    const unsigned int xButton = xButtonOf(button);
    if (xButton == 0)
        return;
    XTestInput& input = XTestInput::instance();
    if (x >= 0 && y >= 0)
        input.movePointer(x, y);
    if (press)
        input.button(xButton, true);
    if (release)
        input.button(xButton, false);
}

void SimulatedMouseEvent::simulateMouseDoubleClick(int button, int x, int y, bool)
{
    simulateMouseClick(button, x, y, true, true);
    // Negative coordinates skip the move, so the second click lands where the first one did.
    simulateMouseClick(button, -1, -1, true, true);
}

void SimulatedMouseEvent::simulateMouseMove(int x, int y, bool)
{
    if (x >= 0 && y >= 0)
        XTestInput::instance().movePointer(x, y);
}

void SimulatedMouseEvent::simulateMouseWheelMovement(int wheel, int amount)
{
    unsigned int xButton = 0;
    if (wheel == 2)
        xButton = amount > 0 ? 4 : 5;
    else if (wheel == 3)
        xButton = amount > 0 ? 7 : 6;
    if (xButton == 0)
        return;
    XTestInput& input = XTestInput::instance();
    // One click per step: wheel 2 with amount -3 clicks button 5 three times, and amount 0 sends
    // nothing.
    for (int step = 0; step < std::abs(amount); ++step) {
        input.button(xButton, true);
        input.button(xButton, false);
    }
}
