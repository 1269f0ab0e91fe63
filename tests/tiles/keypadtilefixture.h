#pragma once

// A tile fixture whose device object is open on a virtual keypad of the same model, for the tests that read what
// reached the keypad.

#include "tilefixture.h"
#include "virtualkeypad.h"

#include <memory>

namespace vt::test {

// Starts a virtual keypad of the model in the socket folder, makes a fixture with one installed plugin listing
// action, and opens the fixture's device on that keypad. Both are kept in the owners passed; null when the keypad
// does not start or the device does not open.
inline TileFixture* openOnVirtualKeypad(const QString& modelKey, const QString& socketFolder, const QString& action,
    std::unique_ptr<TileFixture>& fixture, std::unique_ptr<VirtualKeypad>& keypad)
{
    fixture = std::make_unique<TileFixture>(modelKey);
    keypad = std::make_unique<VirtualKeypad>(modelKey, QStringLiteral("S1"));
    if (!keypad->start(socketFolder))
        return nullptr;
    fixture->plugin(action, QJsonArray {});
    return fixture->openDevice() ? fixture.get() : nullptr;
}

} // namespace vt::test
