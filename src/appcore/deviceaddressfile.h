#pragma once

#include <QJsonDocument>
#include <QString>

// The network address a keypad model takes (hardware address, IPv4 address, mask, gateway), kept in
// "VantorDeviceAddress.json" in the configuration folder. The settings page edits it and the upload of a device's
// settings sends its compact JSON to the device as it stands; both reach the file through this class.
class DeviceAddressFile
{
public:
    DeviceAddressFile() = delete;

    static QString filePath();
    // The file's document ("MAC", "IP Address", "Mask", "Gateway"); an empty document when the file is missing or
    // cannot be read, a null one when it is not JSON.
    static QJsonDocument read();
    // Replaces the file whole with the compact JSON (keys sorted, no trailing newline); false, with a log line, when
    // it cannot be written, and the old file then stays.
    static bool save(const QJsonDocument& address);
};
