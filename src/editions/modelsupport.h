#pragma once

#include <QString>
#include <QStringList>

// Which models the application handles, read from the model catalogue; model keys are compared whole and
// case-sensitively.
class ModelSupport
{
public:
    ModelSupport() = delete;

    // All of these read editions/modelcatalogue.h's table; model keys are compared whole and case-sensitively.
    // The hot-plug filter: every USB pair of a model the application handles, and the light-control device's pair.
    static bool isSoftwareSupportDevice(int vendorId, int productId);
    static bool isSoftwareSupportDevice(const QString& modelKey);
    static bool isLampControlDevice(int vendorId, int productId);
    static QStringList getSupportAdjustBrightnessDevices();
    static bool isSupportDisplayLogoAfterUpload(const QString& modelKey);
};
