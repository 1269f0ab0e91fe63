#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class QLoggingCategory;
class VTDevice;

// The effects of built-in actions that need nothing of the key they stand on: a key press and a multi-action item
// run them alike, each with the settings it reads.
namespace vt::actions {

using LogCategory = const QLoggingCategory& (*)();

// Only web addresses leave the application: anything else is refused with a warning. A line names the site opened
// or asked, without the user information, query or fragment the address may carry.
void openWebsite(const QString& address, bool inBrowser);
// "appArguments" split at spaces, empty parts left out.
QList<QString> openArguments(const QJsonObject& settings);
// What a text or password action types or pastes, into text: its "pastedText", or for a password kept in the keychain
// the one the keychain gave. False, with a line saying why, while the keychain has not answered for the action (a
// locked keychain waits for its unlock prompt) or holds none for it: then nothing is entered, not even the Return
// that would send a form without its password.
bool textToEnter(const QString& uuid, const QString& actionID, const QJsonObject& settings, QString& text);
// The text typed key by key, then Return when asked for.
void typeText(const QString& text, bool sendEnter);
// The text pasted through the clipboard, then Return when asked for. What the clipboard held comes back a second
// later, and a secret does not stay on it. Application thread only.
void pasteText(const QString& text, bool sendEnter, bool secret);
// "mouseEventIndex", "mouseButtonIndex", "mouseRadioButtonIndex", the coordinates and the wheel amount.
void simulateMouse(const QJsonObject& settings);
// Presses media key index 0 to 6; false for any other index.
bool pressMediaKey(int index);
// The brightness step of index 0 (brighter) or 1 (darker); false for any other index or without a device.
bool stepBrightness(VTDevice* device, int index);
// Whether the sound file exists and is a file; logs why not.
bool isPlayableSoundFile(const QString& path, LogCategory log);

// The media keys that change what the device shows: the playing state and the volume keys.
constexpr int kMediaPlayPauseIndex = 4;
inline bool isMediaVolumeIndex(int index)
{
    return index == 5 || index == 6;
}

} // namespace vt::actions
