#include "settings/vtgifdisplayupdatewindow.h"

#include "appcore/callrecorder.h"
#include "platform/device/vtdevice.h"

#include <QVariant>

VTGifDisplayUpdateWindow::VTGifDisplayUpdateWindow(QWidget* parent)
    : QWidget(parent)
{ }

void VTGifDisplayUpdateWindow::setCurrentDevice(VTDevice* device)
{
    m_device = device;
    CallRecorder::record(
        QStringLiteral("VTGifDisplayUpdateWindow::setCurrentDevice"), {QVariant::fromValue<QObject*>(device)});
}
