#pragma once

#include "actions/actionhost.h"
#include "actions/actionregistry.h"

class TouchBarControl;

// What a key's built-in action does, as a table from the action's kind to its handler: the key asks the table and
// does not branch on identifiers itself.
namespace vt::actions {

// Runs the built-in action of the host's identifier for one press; false when the identifier is no built-in action
// of a key, for the host to hand the press to the action's plugin.
bool dispatchKeyPress(ActionHost& host, Press press);

// Runs what a key's built-in action does when the key is let go (the held hotkeys and the multi-action's stop);
// false when the release is the plugin's.
bool dispatchKeyRelease(ActionHost& host);

using TouchBarFunction = void (TouchBarControl::*)();
// The system function of a touch-bar kind; nullptr for any other kind.
TouchBarFunction touchBarFunction(ActionKind kind);
// Runs the touch-bar function of the kind; false for any other kind.
bool runTouchBarFunction(ActionKind kind);

} // namespace vt::actions
