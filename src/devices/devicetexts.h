#pragma once

#include <QString>

// The words the device object gives its user, in the user's language. The device sits below the translations and
// names what happened by a reason (VTDevice::UploadDeviceLost, ...); the windows that show it ask here. A text that
// is no reason of the device's, such as the keypad's own words for a refused upload, comes back unchanged.
class DeviceTexts
{
public:
    // modelKey fills the notices that name the device.
    static QString userText(const QString& deviceText, const QString& modelKey = QString());
};
