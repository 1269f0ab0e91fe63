#pragma once

#include <QString>

// The main scene each model starts with, kept in the settings store.
class DeviceMainScene
{
public:
    DeviceMainScene() = delete;

    // The model's current main scene, under "<model key>DeviceConfig/vtProfileName" and ".../vtProfilePath". False,
    // and both left empty, for a model the application does not handle; saving for such a model stores nothing.
    static bool getDeviceConfig(const QString& modelKey, QString& profileName, QString& profilePath);
    static bool saveDeviceConfig(const QString& modelKey, const QString& profileName, const QString& profilePath);
};
