#pragma once

#include "platform/device/vtdevice.h"

#include <QPointer>
#include <QWidget>

// Stand-in until the settings windows are built: the screensaver upload window keeps the device it is handed and
// uploads nothing.
class VTScreensaverUpdateWindow : public QWidget
{
    Q_OBJECT
public:
    explicit VTScreensaverUpdateWindow(QWidget* parent = nullptr);

    void setCurrentDevice(VTDevice* device);
    VTDevice* getCurrentDevice() const { return m_device; }

Q_SIGNALS:
    void sigUpdateScreensaver();

private:
    QPointer<VTDevice> m_device;
};
