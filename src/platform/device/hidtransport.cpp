/*
 * Talks to a USB keypad through hidapi: picks one interface from the enumeration, opens it by path
 * and starts a thread that reads reports. Writes run directly on the calling thread, while the
 * reader posts whatever it gets to this object's event loop, so reports and losses are handled on
 * the thread the object lives in. close() ties the two together: the reader uses the same device
 * handle, so it has to be stopped and joined before the handle is closed.
 */
#include "platform/device/hidtransport.h"

#include "platform/device/deviceprotocol.h"

#include <hidapi/hidapi.h>

#include <mutex>

namespace {
// The longest a single read blocks, and so roughly how long close() can wait for the reader to
// notice the stop flag.
constexpr int ReadTimeoutMs = 100;

QString fromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}
} // namespace

HidTransport::HidTransport(
    int vendorId, int productId, const QString& serialNumber, int usagePage, int usage, QObject* parent)
    : DeviceTransport(parent)
    , m_vendorId(vendorId)
    , m_productId(productId)
    , m_serialNumber(serialNumber)
    , m_usagePage(usagePage)
    , m_usage(usage)
{ }

HidTransport::~HidTransport()
{
    close();
}

bool HidTransport::ensureHidApi()
{
    static std::once_flag once;
    static bool ready = false;
    // Concurrent first callers wait here for the one hid_init(); its result is remembered, so a
    // failure is not tried again.
    std::call_once(once, [] { ready = hid_init() == 0; });
    return ready;
}

bool HidTransport::open(QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!ensureHidApi())
        return fail(QStringLiteral("hidapi could not start"));
    // The ids are narrowed to unsigned short below; unchecked, 0x10001 would wrap to 1 and match a
    // different device.
    if (m_vendorId < 0 || m_vendorId > 0xFFFF || m_productId < 0 || m_productId > 0xFFFF)
        return fail(QStringLiteral("vendor or product id out of range"));

    // Pick the interface: the serial number when one is given, the usage page and usage when they are not -1.
    hid_device_info* list
        = hid_enumerate(static_cast<unsigned short>(m_vendorId), static_cast<unsigned short>(m_productId));
    for (hid_device_info* info = list; info; info = info->next) {
        const QString serial = fromWide(info->serial_number);
        if (!m_serialNumber.isEmpty() && serial != m_serialNumber)
            continue;
        if (m_usagePage != -1 && info->usage_page != m_usagePage)
            continue;
        if (m_usage != -1 && info->usage != m_usage)
            continue;
        m_path = QString::fromLocal8Bit(info->path);
        // From here on serialNumber() names the device that was found, even when the caller gave
        // no serial number.
        m_serialNumber = serial;
        break;
    }
    hid_free_enumeration(list);
    if (m_path.isEmpty())
        return fail(QStringLiteral("no HID device %1:%2 with that serial number and usage")
                        .arg(m_vendorId, 4, 16, QLatin1Char('0'))
                        .arg(m_productId, 4, 16, QLatin1Char('0')));

    m_device = hid_open_path(m_path.toLocal8Bit().constData());
    if (!m_device)
        return fail(QStringLiteral("cannot open %1 (permissions?)").arg(m_path));
    // Cleared before the thread starts, as the flag left set by an earlier close() would end the
    // loop at once.
    m_stopReading = false;
    m_reader = std::thread([this] { readLoop(); });
    return true;
}

void HidTransport::close()
{
    m_stopReading = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_device) {
        hid_close(m_device);
        m_device = nullptr;
    }
}

bool HidTransport::writeReport(const QByteArray& report)
{
    if (!m_device)
        return false;
    // Our reports are unnumbered: hidapi wants report id 0 in front of them.
    QByteArray buffer(1, '\0');
    buffer.append(report);
    const int written = hid_write(
        m_device, reinterpret_cast<const unsigned char*>(buffer.constData()), static_cast<size_t>(buffer.size()));
    if (written < 0) {
        // The text is fetched now because the queued call runs later, when the handle may already
        // be closed.
        const QString reason = fromWide(hid_error(m_device));
        QMetaObject::invokeMethod(
            this, [this, reason] { reportLost(reason); }, Qt::QueuedConnection);
        return false;
    }
    return true;
}

QString HidTransport::description() const
{
    return QStringLiteral("HID device %1").arg(m_path);
}

void HidTransport::readLoop()
{
    QByteArray buffer(DeviceProtocol::ReportSize, '\0');
    while (!m_stopReading) {
        const int count = hid_read_timeout(m_device, reinterpret_cast<unsigned char*>(buffer.data()),
            static_cast<size_t>(buffer.size()), ReadTimeoutMs);
        if (count < 0) {
            const QString reason = fromWide(hid_error(m_device));
            QMetaObject::invokeMethod(
                this, [this, reason] { reportLost(reason); }, Qt::QueuedConnection);
            return;
        }
        // A timeout without data only leads back to the check of the stop flag.
        if (count == 0)
            continue;
        // The queued call keeps its own bytes: should the copy still share memory with the buffer,
        // the next buffer.data() detaches it.
        const QByteArray report = buffer.left(count);
        QMetaObject::invokeMethod(
            this, [this, report] { deliverReport(report); }, Qt::QueuedConnection);
    }
}
