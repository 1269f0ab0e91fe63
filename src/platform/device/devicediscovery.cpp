/*
 * Lists the keypads attached to this machine and defines how virtual ones are named, placed and
 * recognised. attachedDevices gathers HID devices and then virtual ones into one list without
 * duplicates. For the virtual side, virtualDevices reads a folder, parses the file names and keeps
 * the sockets that pass the lock test. No device list is cached, so each call looks at the system
 * afresh.
 */
#include "platform/device/devicediscovery.h"

#include "platform/device/hidtransport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The ids have a fixed width, so a serial number may itself contain hyphens:
// "vtkeypad-1234-00ab-A-1.sock" splits into 1234, 00ab and A-1.
const QRegularExpression& socketNamePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^vtkeypad-([0-9a-f]{4})-([0-9a-f]{4})-([A-Za-z0-9_.-]{1,32})\\.sock$"));
    return pattern;
}

bool isSocketFile(const QString& path)
{
    struct stat status
    { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// A running keypad holds a lock on "<socket>.lock"; a keypad that was killed left the file behind, unlocked.
// Without a lock file the socket is taken as live.
bool lockIsHeld(const QString& socketPath)
{
    const QByteArray lockPath = QFile::encodeName(DeviceDiscovery::presenceLockPath(socketPath));
    const int fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    // Any failure to open counts as live, so a keypad is left out only when its lock is shown to
    // be free.
    if (fd < 0)
        return true;
    // A shared lock lets several searches probe at once without taking each other for a keypad;
    // only an exclusive holder makes it fail. LOCK_NB returns EWOULDBLOCK instead of waiting. The
    // outcome is kept before close, which could change errno.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

QString DeviceDiscovery::virtualDevicesFolder()
{
    const QString named = qEnvironmentVariable("VANTOR_VIRTUAL_DEVICES");
    return named.isEmpty() ? defaultVirtualDevicesFolder() : named;
}

QString DeviceDiscovery::defaultVirtualDevicesFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("vantor-virtual-devices"));
    // The shared temporary folder: one folder per user, so no one else's keypads are taken for one's own.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("vantor-virtual-devices-%1").arg(::getuid()));
}

int DeviceDiscovery::maximumSocketPathBytes()
{
    // One byte is kept for the terminating null: where sun_path has 108 bytes, the limit is 107.
    return int(sizeof(sockaddr_un::sun_path)) - 1;
}

QString DeviceDiscovery::socketPathError(const QString& path)
{
    // The limit counts encoded bytes, not characters; in UTF-8 an "é" takes two.
    const qsizetype bytes = QFile::encodeName(path).size();
    if (bytes <= maximumSocketPathBytes())
        return {};
    return QStringLiteral("the socket path %1 is %2 bytes long, over this system's limit of %3 bytes for a local "
                          "socket; name a shorter folder in VANTOR_VIRTUAL_DEVICES")
        .arg(path)
        .arg(bytes)
        .arg(maximumSocketPathBytes());
}

QString DeviceDiscovery::presenceLockPath(const QString& socketPath)
{
    return socketPath + QStringLiteral(".lock");
}

bool DeviceDiscovery::isLiveVirtualSocket(const QString& path)
{
    return isSocketFile(path) && lockIsHeld(path);
}

QString DeviceDiscovery::virtualSocketName(int vendorId, int productId, const QString& serialNumber)
{
    // The masks keep each id to four digits: 171 gives "00ab" and -1 gives "ffff". A serial number
    // that isValidVirtualSerial rejects may give a name that parseVirtualSocketName does not read
    // back.
    return QStringLiteral("vtkeypad-%1-%2-%3.sock")
        .arg(vendorId & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(productId & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(serialNumber);
}

bool DeviceDiscovery::parseVirtualSocketName(
    const QString& fileName, int* vendorId, int* productId, QString* serialNumber)
{
    const QRegularExpressionMatch match = socketNamePattern().match(fileName);
    if (!match.hasMatch())
        return false;
    // Each output pointer may be null, and a mismatch has returned before any is written.
    if (vendorId)
        *vendorId = match.captured(1).toInt(nullptr, 16);
    if (productId)
        *productId = match.captured(2).toInt(nullptr, 16);
    if (serialNumber)
        *serialNumber = match.captured(3);
    return true;
}

bool DeviceDiscovery::isValidVirtualSerial(const QString& serialNumber)
{
    // Character set and length repeat those in socketNamePattern and must change with them, or a
    // serial number accepted here could name a socket that virtualDevices skips.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]{1,32}$"));
    return pattern.match(serialNumber).hasMatch() && serialNumber != QLatin1String(".")
        && serialNumber != QLatin1String("..");
}

QList<DeviceDiscovery::AttachedDevice> DeviceDiscovery::virtualDevices(const QString& folder)
{
    QList<AttachedDevice> devices;
    // QDir takes an empty path as the current folder, which would then be searched.
    if (folder.isEmpty())
        return devices;
    const QDir dir(folder);
    // QDir::System is what brings in sockets. Sorting by name keeps the order stable between
    // calls.
    const QStringList names = dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        AttachedDevice device;
        if (!parseVirtualSocketName(name, &device.vendorId, &device.productId, &device.serialNumber))
            continue;
        device.path = dir.absoluteFilePath(name);
        if (!isLiveVirtualSocket(device.path))
            continue;
        device.isVirtual = true;
        devices.append(device);
    }
    return devices;
}

QList<DeviceDiscovery::AttachedDevice> DeviceDiscovery::hidDevices()
{
    QList<AttachedDevice> devices;
    if (!HidTransport::ensureHidApi())
        return devices;
    // Two zeros ask hidapi for every vendor and product.
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* info = list; info; info = info->next) {
        AttachedDevice device;
        device.vendorId = info->vendor_id;
        device.productId = info->product_id;
        device.serialNumber = info->serial_number ? QString::fromWCharArray(info->serial_number) : QString();
        device.path = QString::fromLocal8Bit(info->path);
        devices.append(device);
    }
    hid_free_enumeration(list);
    return devices;
}

QList<DeviceDiscovery::AttachedDevice> DeviceDiscovery::attachedDevices(const SupportPredicate& isSupported)
{
    QList<AttachedDevice> result;
    auto add = [&result, &isSupported](const AttachedDevice& device) {
        if (isSupported && !isSupported(device.vendorId, device.productId))
            return;
        // Ids and serial number decide, not the path, so the first entry seen stays. HID devices
        // are added first and therefore win over a virtual keypad with the same identity.
        for (const AttachedDevice& known : std::as_const(result)) {
            if (known.vendorId == device.vendorId && known.productId == device.productId
                && known.serialNumber == device.serialNumber)
                return;
        }
        result.append(device);
    };
    const QList<AttachedDevice> hid = hidDevices();
    for (const AttachedDevice& device : hid)
        add(device);
    const QList<AttachedDevice> virtuals = virtualDevices(virtualDevicesFolder());
    for (const AttachedDevice& device : virtuals)
        add(device);
    return result;
}

bool DeviceDiscovery::findVirtualDevice(int vendorId, int productId, const QString& serialNumber, AttachedDevice* found)
{
    const QList<AttachedDevice> devices = virtualDevices(virtualDevicesFolder());
    for (const AttachedDevice& device : devices) {
        if (device.vendorId != vendorId || device.productId != productId)
            continue;
        if (!serialNumber.isEmpty() && device.serialNumber != serialNumber)
            continue;
        // found may be null when the caller only asks whether such a keypad exists.
        if (found)
            *found = device;
        return true;
    }
    return false;
}
