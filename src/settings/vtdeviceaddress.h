#pragma once

#include <QJsonDocument>

// The network address a keypad model takes (hardware address, IPv4 address, mask, gateway), kept in
// "VantorDeviceAddress.json" in the configuration folder. Only the reader is here so far: the settings page that
// edits the file comes with the settings window.
class VTDeviceAddress
{
public:
    // The file's document ("MAC", "IP Address", "Mask", "Gateway"); an empty document when the file is missing or
    // cannot be read, a null one when it is not JSON.
    static QJsonDocument getDeviceAddress();
};
