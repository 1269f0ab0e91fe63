#include "settings/vtscreensaverupdatewindow.h"

#include "platform/device/vtdevice.h"

VTScreensaverUpdateWindow::VTScreensaverUpdateWindow(QWidget* parent)
    : QWidget(parent)
{ }

void VTScreensaverUpdateWindow::setCurrentDevice(VTDevice* device)
{
    m_device = device;
}
