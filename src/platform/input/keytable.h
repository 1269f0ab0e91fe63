#pragma once

#include <QList>

// One key of the application's key numbering. Codes are macOS virtual key codes (the numbering stored in hotkey
// records and reported by the key capture), plus the Windows virtual-key numbers 173 to 179 for the media keys;
// the two ranges do not overlap.
struct KeyTableRow
{
    unsigned short code;
    // Name in the inspector's key menu; nullptr for keys the menu does not offer.
    const char* menuName;
    const char* displayName;
    int qtKey;
    // X keysym that the keyboard simulation presses; 0 for keys the desktop has no symbol for.
    unsigned int keysym;
    // Usage on the HID keyboard page that the device's own keyboard sends; 0 for keys it cannot send.
    unsigned char hidUsage;
    // HID modifier bit, non-zero exactly for the modifier keys.
    unsigned char hidModifierBit;
};

// Every key the application knows, one row per code.
const QList<KeyTableRow>& keyTable();
