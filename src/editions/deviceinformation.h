#pragma once

#include <QJsonObject>
#include <QString>

// The device information objects plugins are told about, one per model or per USB device.
class DeviceInformation
{
public:
    DeviceInformation() = delete;

    // Device information objects, made once per run and cached under a lock (the multi-action worker calls them
    // from its thread); callers get copies. The vendor/product form is cached per serial number as well, so a second
    // device of the same pair never gets the first one's serial number and "id".
    static QJsonObject getDeviceInfo(const QString& modelKey);
    static QJsonObject getDeviceInfo(int vendorId, int productId, const QString& serialNumber);
};
