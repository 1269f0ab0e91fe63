#pragma once

#include "platform/device/vtdevice.h"

#include <QPointer>
#include <QWidget>

// Stand-in until the settings windows are built: the animation upload window keeps the device it is handed and
// uploads nothing.
class VTGifDisplayUpdateWindow : public QWidget
{
    Q_OBJECT
public:
    explicit VTGifDisplayUpdateWindow(QWidget* parent = nullptr);

    void setCurrentDevice(VTDevice* device);
    VTDevice* getCurrentDevice() const { return m_device; }

Q_SIGNALS:
    void sigUpdateGifDisplay();

private:
    QPointer<VTDevice> m_device;
};
