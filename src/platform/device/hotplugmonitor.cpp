/*
 * Turns udev events and changes in the virtual keypad folder into arrival and removal signals.
 * start() sets up both sources, and either may fail without stopping the other. USB events come
 * one at a time through a socket notifier, whereas a folder change carries no detail and is worked
 * out by comparing a new scan with the last one. Known devices are remembered by path in one table
 * per source, and both sources end in report(), which applies the predicate.
 */
#include "platform/device/hotplugmonitor.h"

#include <QDebug>
#include <QDir>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <libudev.h>

namespace {

QString udevProperty(udev_device* device, const char* name)
{
    const char* value = udev_device_get_property_value(device, name);
    return value ? QString::fromUtf8(value) : QString();
}

// The kernel's PRODUCT is "vid/pid/bcd" in hex without leading zeros; it is present on removal too.
bool readIds(udev_device* device, int* vendorId, int* productId)
{
    bool vendorOk = false;
    bool productOk = false;
    const QString vendor = udevProperty(device, "ID_VENDOR_ID");
    const QString product = udevProperty(device, "ID_MODEL_ID");
    if (!vendor.isEmpty() && !product.isEmpty()) {
        *vendorId = vendor.toInt(&vendorOk, 16);
        *productId = product.toInt(&productOk, 16);
        // Properties that are present but not valid hex do not end the search; PRODUCT is tried
        // next.
        if (vendorOk && productOk)
            return true;
    }
    // For example "1a2/b3c/100" gives vendor 0x1a2 and product 0xb3c. A missing property splits
    // into a single empty part and fails the size check.
    const QStringList parts = udevProperty(device, "PRODUCT").split(QLatin1Char('/'));
    if (parts.size() < 2)
        return false;
    *vendorId = parts.at(0).toInt(&vendorOk, 16);
    *productId = parts.at(1).toInt(&productOk, 16);
    return vendorOk && productOk;
}

} // namespace

HotplugMonitor::HotplugMonitor(QObject* parent)
    : QObject(parent)
{ }

HotplugMonitor::~HotplugMonitor()
{
    stop();
}

bool HotplugMonitor::start()
{
    stop();
    const bool usb = startUdev();
    bool folder = false;
    // The flag tells a folder deliberately set to empty, which turns virtual keypads off, from one
    // that was not set, which takes the default.
    const QString virtualFolder = m_folderSet ? m_virtualFolder : DeviceDiscovery::virtualDevicesFolder();
    if (!virtualFolder.isEmpty()) {
        if (!QDir().mkpath(virtualFolder)) {
            qWarning().noquote() << "cannot create the virtual keypad folder" << virtualFolder;
        } else {
            m_virtualFolder = virtualFolder;
            m_watcher = new QFileSystemWatcher(this);
            folder = m_watcher->addPath(virtualFolder);
            connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &HotplugMonitor::rescanVirtualFolder);
            // Records what is already there without reporting it, as the baseline for the first
            // rescan. The watch is added before this scan, so a keypad appearing in between still
            // triggers a rescan.
            for (const DeviceDiscovery::AttachedDevice& device : DeviceDiscovery::virtualDevices(virtualFolder))
                m_virtualDevices.insert(device.path, device);
        }
    }
    return usb || folder;
}

void HotplugMonitor::stop()
{
    // The notifier goes first because it watches a descriptor that belongs to the monitor released
    // next.
    delete m_udevNotifier;
    m_udevNotifier = nullptr;
    if (m_udevMonitor) {
        udev_monitor_unref(m_udevMonitor);
        m_udevMonitor = nullptr;
    }
    if (m_udev) {
        udev_unref(m_udev);
        m_udev = nullptr;
    }
    delete m_watcher;
    m_watcher = nullptr;
    m_virtualDevices.clear();
    m_usbDevices.clear();
}

bool HotplugMonitor::startUdev()
{
    m_udev = udev_new();
    if (!m_udev) {
        qWarning() << "USB hot-plug is not watched: udev is not available";
        return false;
    }
    // The "udev" source delivers events after the udev rules have run, so the ID_ properties are
    // filled in, which they are not yet in the raw kernel events.
    m_udevMonitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The filter is installed before receiving is enabled, so no unfiltered events queue up.
    // Matching "usb_device" leaves out the interfaces, and a keypad with several of them still
    // gives one event.
    if (!m_udevMonitor || udev_monitor_filter_add_match_subsystem_devtype(m_udevMonitor, "usb", "usb_device") < 0
        || udev_monitor_enable_receiving(m_udevMonitor) < 0) {
        qWarning() << "USB hot-plug is not watched: the udev monitor cannot start";
        if (m_udevMonitor)
            udev_monitor_unref(m_udevMonitor);
        // Null again, so that isWatchingUsb() answers false and stop() does not release the
        // monitor a second time.
        m_udevMonitor = nullptr;
        udev_unref(m_udev);
        m_udev = nullptr;
        return false;
    }
    m_udevNotifier = new QSocketNotifier(udev_monitor_get_fd(m_udevMonitor), QSocketNotifier::Read, this);
    connect(m_udevNotifier, &QSocketNotifier::activated, this, &HotplugMonitor::onUdevEvent);
    return true;
}

void HotplugMonitor::onUdevEvent()
{
    // The returned device is a reference owned here; each path beyond the null check reaches the
    // unref at the end.
    udev_device* device = udev_monitor_receive_device(m_udevMonitor);
    if (!device)
        return;
    const QString action = QString::fromUtf8(udev_device_get_action(device));
    const QString path = QString::fromUtf8(udev_device_get_syspath(device));
    if (action == QLatin1String("add")) {
        DeviceDiscovery::AttachedDevice attached;
        if (readIds(device, &attached.vendorId, &attached.productId)) {
            attached.serialNumber = udevProperty(device, "ID_SERIAL_SHORT");
            attached.path = path;
            m_usbDevices.insert(path, attached);
            report(true, attached.vendorId, attached.productId, attached.serialNumber);
        }
    } else if (action == QLatin1String("remove")) {
        DeviceDiscovery::AttachedDevice attached = m_usbDevices.take(path);
        // An empty path means the table had no entry, as for a keypad plugged in before start().
        // The ids then come from the removal event itself, and the event is ignored when they
        // cannot be read.
        if (attached.path.isEmpty()) {
            if (readIds(device, &attached.vendorId, &attached.productId)) {
                attached.serialNumber = udevProperty(device, "ID_SERIAL_SHORT");
                attached.path = path;
            }
        }
        if (!attached.path.isEmpty())
            report(false, attached.vendorId, attached.productId, attached.serialNumber);
    }
    udev_device_unref(device);
}

void HotplugMonitor::rescanVirtualFolder()
{
    QHash<QString, DeviceDiscovery::AttachedDevice> now;
    for (const DeviceDiscovery::AttachedDevice& device : DeviceDiscovery::virtualDevices(m_virtualFolder))
        now.insert(device.path, device);
    // The new table is stored before any signal goes out, and the loops walk local copies, so a
    // slot cannot disturb them through the member.
    const QHash<QString, DeviceDiscovery::AttachedDevice> before = m_virtualDevices;
    m_virtualDevices = now;
    // Removals are reported before arrivals. With a and b known before and b and c found now, a is
    // reported as removed, then c as arrived, and b gives no signal.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!now.contains(it.key()))
            report(false, it->vendorId, it->productId, it->serialNumber);
    }
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!before.contains(it.key()))
            report(true, it->vendorId, it->productId, it->serialNumber);
    }
}

void HotplugMonitor::report(bool arrived, int vendorId, int productId, const QString& serialNumber)
{
    if (m_isSupported && !m_isSupported(vendorId, productId))
        return;
    if (arrived)
        Q_EMIT deviceArrived(vendorId, productId, serialNumber);
    else
        Q_EMIT deviceRemoved(vendorId, productId, serialNumber);
}
