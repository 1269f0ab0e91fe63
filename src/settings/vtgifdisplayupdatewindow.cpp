#include "settings/vtgifdisplayupdatewindow.h"

#include "platform/device/vtdevice.h"

VTGifDisplayUpdateWindow::VTGifDisplayUpdateWindow(QWidget* parent)
    : QWidget(parent)
{ }

void VTGifDisplayUpdateWindow::setCurrentDevice(VTDevice* device)
{
    m_device = device;
}
