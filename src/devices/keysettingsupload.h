#pragma once

#include <QObject>
#include <QString>

class DeviceViews;
class VTDevice;

// The key settings upload: the current scene's keys (one level of folders), their pictures and the network address,
// written into the one model that keeps them for use without the application; only while that model is the current
// device.
class KeySettingsUpload : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/device/vtdevice.h")
public:
    explicit KeySettingsUpload(const DeviceViews& views, QObject* parent = nullptr);

    void send();

Q_SIGNALS:
    void sigPrintLog(const QString& text);
    void sigShowUploadProgressDialog(VTDevice* device, int records);

private:
    const DeviceViews& m_views;
};
