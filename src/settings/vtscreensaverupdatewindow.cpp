#include "settings/vtscreensaverupdatewindow.h"

#include "appcore/callrecorder.h"
#include "platform/device/vtdevice.h"

#include <QVariant>

VTScreensaverUpdateWindow::VTScreensaverUpdateWindow(QWidget* parent)
    : QWidget(parent)
{ }

void VTScreensaverUpdateWindow::setCurrentDevice(VTDevice* device)
{
    m_device = device;
    CallRecorder::record(
        QStringLiteral("VTScreensaverUpdateWindow::setCurrentDevice"), {QVariant::fromValue<QObject*>(device)});
}
