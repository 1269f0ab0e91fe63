#include "platform/device/devicediscovery.h"

#include "platform/device/hidtransport.h"

#include <QDir>
#include <QRegularExpression>

#include <hidapi/hidapi.h>
#include <sys/stat.h>

namespace {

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

} // namespace

QString DeviceDiscovery::virtualDevicesFolder()
{
    return qEnvironmentVariable("VANTOR_VIRTUAL_DEVICES");
}

QString DeviceDiscovery::virtualSocketName(int vendorId, int productId, const QString& serialNumber)
{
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
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]{1,32}$"));
    return pattern.match(serialNumber).hasMatch() && serialNumber != QLatin1String(".")
        && serialNumber != QLatin1String("..");
}

QList<DeviceDiscovery::AttachedDevice> DeviceDiscovery::virtualDevices(const QString& folder)
{
    QList<AttachedDevice> devices;
    if (folder.isEmpty())
        return devices;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        AttachedDevice device;
        if (!parseVirtualSocketName(name, &device.vendorId, &device.productId, &device.serialNumber))
            continue;
        device.path = dir.absoluteFilePath(name);
        if (!isSocketFile(device.path))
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
        if (found)
            *found = device;
        return true;
    }
    return false;
}
