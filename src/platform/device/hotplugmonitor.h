#pragma once

#include "platform/device/devicediscovery.h"

#include <QHash>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;
struct udev;
struct udev_monitor;

// Reports keypads arriving and leaving: USB devices through a libudev monitor, virtual keypads through a watch on
// their folder. Both report vendor id, product id and serial number, filtered by the predicate when one is given.
// Only changes after start() are reported; what is attached at start is the caller's to enumerate.
class HotplugMonitor : public QObject
{
    Q_OBJECT
public:
    explicit HotplugMonitor(QObject* parent = nullptr);
    ~HotplugMonitor() override;

    void setSupportPredicate(const DeviceDiscovery::SupportPredicate& isSupported) { m_isSupported = isSupported; }
    // Defaults to the folder named by VANTOR_VIRTUAL_DEVICES; empty means no virtual keypads.
    void setVirtualDevicesFolder(const QString& folder)
    {
        m_virtualFolder = folder;
        m_folderSet = true;
    }
    // True when at least one source is being watched.
    bool start();
    void stop();
    bool isWatchingUsb() const { return m_udevMonitor != nullptr; }

Q_SIGNALS:
    void deviceArrived(int vendorId, int productId, const QString& serialNumber);
    void deviceRemoved(int vendorId, int productId, const QString& serialNumber);

private:
    bool startUdev();
    void onUdevEvent();
    void rescanVirtualFolder();
    void report(bool arrived, int vendorId, int productId, const QString& serialNumber);

    DeviceDiscovery::SupportPredicate m_isSupported;
    QString m_virtualFolder;
    bool m_folderSet = false;
    udev* m_udev = nullptr;
    udev_monitor* m_udevMonitor = nullptr;
    QSocketNotifier* m_udevNotifier = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    // Socket path to device, for the keypads of the virtual folder known at the last scan.
    QHash<QString, DeviceDiscovery::AttachedDevice> m_virtualDevices;
    // udev device path to device, so a removal is reported with the serial number seen at arrival.
    QHash<QString, DeviceDiscovery::AttachedDevice> m_usbDevices;
};
