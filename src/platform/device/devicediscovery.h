#pragma once

#include <QList>
#include <QString>

#include <functional>

// Finds attached keypads: HID devices through hidapi and virtual keypads, which announce themselves as socket
// files "vtkeypad-<vid>-<pid>-<serial>.sock" (ids in four lower-case hex digits) in the virtual keypads' folder.
// A socket file that no keypad listens on any more (one that was killed) is not an attached keypad.
class DeviceDiscovery
{
public:
    DeviceDiscovery() = delete;

    struct AttachedDevice
    {
        int vendorId = 0;
        int productId = 0;
        QString serialNumber;
        QString path; // socket file for a virtual keypad, hidraw path otherwise
        bool isVirtual = false;
    };

    // Decides whether a vendor and product id pair is one the caller supports; an empty predicate takes every pair.
    using SupportPredicate = std::function<bool(int vendorId, int productId)>;

    // The folder named by VANTOR_VIRTUAL_DEVICES, else the default one. The application, the virtual keypad and the
    // scripts all take it from here.
    static QString virtualDevicesFolder();
    // "$XDG_RUNTIME_DIR/vantor-virtual-devices", or "<temporary folder>/vantor-virtual-devices-<user id>" when
    // XDG_RUNTIME_DIR is unset.
    static QString defaultVirtualDevicesFolder();
    // The longest path, in bytes, a local socket may have on this system.
    static int maximumSocketPathBytes();
    // Empty when a socket may live at the path; otherwise why not, naming the limit.
    static QString socketPathError(const QString& path);
    // The file a running virtual keypad keeps locked beside its socket, so a socket left by a killed keypad is told
    // from a live one.
    static QString presenceLockPath(const QString& socketPath);
    // A socket file whose keypad still runs.
    static bool isLiveVirtualSocket(const QString& path);
    static QString virtualSocketName(int vendorId, int productId, const QString& serialNumber);
    static bool parseVirtualSocketName(const QString& fileName, int* vendorId, int* productId, QString* serialNumber);
    // A serial number becomes part of a socket file name, so it is restricted to a plain set of characters and to 32
    // of them (a socket path has room for maximumSocketPathBytes()).
    static bool isValidVirtualSerial(const QString& serialNumber);

    static QList<AttachedDevice> virtualDevices(const QString& folder);
    static QList<AttachedDevice> hidDevices();
    // One entry per device (several HID interfaces of one keypad count once), virtual keypads after HID devices.
    static QList<AttachedDevice> attachedDevices(const SupportPredicate& isSupported = {});
    // The first virtual keypad with the ids, and with the serial number unless it is empty.
    static bool findVirtualDevice(int vendorId, int productId, const QString& serialNumber, AttachedDevice* found);
};
