#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class VTDevice;
class VTGifDisplayUpdateWindow;
class VTScreensaverUpdateWindow;

// The screensaver and animation upload windows of the device views: at most one of each per device, made on the
// first request, kept between requests, given the device and shown on every request, closed and deleted with their
// device. The device views ask for them by signal and the main window connects those signals here, so that the
// views need not know the settings' windows.
class DeviceUploadWindows : public QObject
{
    Q_OBJECT
public:
    explicit DeviceUploadWindows(QObject* parent = nullptr);
    ~DeviceUploadWindows() override;

public Q_SLOTS:
    void showScreensaverUpdateWindow(VTDevice* device);
    void showGifDisplayUpdateWindow(VTDevice* device);

private:
    struct Windows
    {
        QPointer<VTScreensaverUpdateWindow> screensaver;
        QPointer<VTGifDisplayUpdateWindow> gifDisplay;
    };

    // The device's windows, followed until the device goes.
    Windows& windowsOf(VTDevice* device);
    void deviceDestroyed(VTDevice* device);

    QHash<VTDevice*, Windows> m_windows;
};
