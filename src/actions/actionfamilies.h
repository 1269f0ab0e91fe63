#pragma once

#include <QString>

class TouchBarControl;

// The groups of built-in action UUIDs that key and knob dispatch treat alike; compared whole and case-sensitively.
namespace vt::actions {

// "com.corvel.vantor." followed by the suffix.
QString builtIn(const char* suffix);
bool isBuiltIn(const QString& uuid, const char* suffix);

// Chords in software, with repeat or toggle.
bool isHotkeyFamily(const QString& uuid);
// Chords pressed by the device's own keyboard.
bool isHardwareHotkeyFamily(const QString& uuid);
bool isTextFamily(const QString& uuid);
// The text actions whose text is a secret.
bool isPasswordAction(const QString& uuid);
bool isObsFamily(const QString& uuid);

using TouchBarFunction = void (TouchBarControl::*)();
// The system function of a "touchbar." action; nullptr for any other UUID.
TouchBarFunction touchBarFunction(const QString& uuid);

} // namespace vt::actions
