#include "settings/deviceuploadwindows.h"

#include "platform/device/vtdevice.h"
#include "settings/vtgifdisplayupdatewindow.h"
#include "settings/vtscreensaverupdatewindow.h"

namespace {

// The window of a kind, made on the first request; the window's own change signal reaches a handler without effect,
// the upload itself goes straight to the device.
template<typename Window, typename Changed> void showWindow(QPointer<Window>& window, VTDevice* device, Changed changed)
{
    if (!window) {
        window = new Window(nullptr);
        QObject::connect(window, changed, window, [] {});
    }
    window->setCurrentDevice(device);
    window->show();
}

// later: the device went while the event loop runs; at once: the windows may outlive the event loop that would run
// a deferred delete.
template<typename Window> void closeWindow(QPointer<Window>& window, bool later)
{
    if (!window)
        return;
    window->close();
    if (later)
        window->deleteLater();
    else
        delete window;
}

} // namespace

DeviceUploadWindows::DeviceUploadWindows(QObject* parent)
    : QObject(parent)
{ }

DeviceUploadWindows::~DeviceUploadWindows()
{
    for (Windows& windows : m_windows) {
        closeWindow(windows.screensaver, false);
        closeWindow(windows.gifDisplay, false);
    }
}

void DeviceUploadWindows::showScreensaverUpdateWindow(VTDevice* device)
{
    if (device)
        showWindow(windowsOf(device).screensaver, device, &VTScreensaverUpdateWindow::sigUpdateScreensaver);
}

void DeviceUploadWindows::showGifDisplayUpdateWindow(VTDevice* device)
{
    if (device)
        showWindow(windowsOf(device).gifDisplay, device, &VTGifDisplayUpdateWindow::sigUpdateGifDisplay);
}

DeviceUploadWindows::Windows& DeviceUploadWindows::windowsOf(VTDevice* device)
{
    if (!m_windows.contains(device))
        connect(device, &QObject::destroyed, this, [this, device] { deviceDestroyed(device); });
    return m_windows[device];
}

void DeviceUploadWindows::deviceDestroyed(VTDevice* device)
{
    Windows windows = m_windows.take(device);
    closeWindow(windows.screensaver, true);
    closeWindow(windows.gifDisplay, true);
}
