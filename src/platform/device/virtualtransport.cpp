/*
 * Carries reports over a local socket, using the socket's own buffer as the send queue. Writers
 * are expected to ask canWrite() first and to wait for readyForWrite(), which is emitted as the
 * buffer drains. All socket signals are connected only once the connection stands, so a failed
 * open() is told through its return value and error text alone.
 */
#include "platform/device/virtualtransport.h"

#include "platform/device/devicediscovery.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace {
// Enough for a few key images; beyond it the writer waits, so a slow keypad never makes the buffer grow unbounded.
constexpr qint64 WriteBufferLimit = 256 * 1024;
constexpr int ConnectTimeoutMs = 2000;
} // namespace

VirtualTransport::VirtualTransport(const QString& socketPath, const QString& serialNumber, QObject* parent)
    : DeviceTransport(parent)
    , m_socketPath(socketPath)
    , m_serialNumber(serialNumber)
{ }

VirtualTransport::~VirtualTransport()
{
    close();
}

bool VirtualTransport::open(QString* error)
{
    close();
    if (const QString tooLong = DeviceDiscovery::socketPathError(m_socketPath); !tooLong.isEmpty()) {
        if (error)
            *error = tooLong;
        return false;
    }
    m_socket = new QLocalSocket(this);
    m_socket->connectToServer(m_socketPath);
    // Blocks the calling thread until the socket is connected or the time is up.
    if (!m_socket->waitForConnected(ConnectTimeoutMs)) {
        if (error)
            *error = m_socket->errorString();
        delete m_socket;
        m_socket = nullptr;
        return false;
    }
    connect(m_socket, &QLocalSocket::readyRead, this, [this] { deliverStreamBytes(m_socket->readAll()); });
    connect(m_socket, &QLocalSocket::disconnected, this,
        [this] { reportLost(QStringLiteral("the virtual keypad closed its socket")); });
    connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError socketError) {
        if (socketError != QLocalSocket::OperationError)
            reportLost(m_socket->errorString());
    });
    connect(m_socket, &QLocalSocket::bytesWritten, this, [this] {
        if (canWrite())
            Q_EMIT readyForWrite();
    });
    return true;
}

void VirtualTransport::close()
{
    if (!m_socket)
        return;
    // Disconnected first, because abort() would otherwise emit disconnected() and a deliberate
    // close would be reported as a lost device.
    m_socket->disconnect(this);
    m_socket->abort();
    delete m_socket;
    m_socket = nullptr;
}

bool VirtualTransport::writeReport(const QByteArray& report)
{
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return false;
    // True means the whole report was accepted into the buffer, not that the keypad has received
    // it.
    return m_socket->write(report) == report.size();
}

bool VirtualTransport::canWrite() const
{
    // Looks only at what is already waiting, so the last report let through may take the buffer
    // past the limit.
    return m_socket && m_socket->bytesToWrite() < WriteBufferLimit;
}

bool VirtualTransport::flush(int timeoutMs)
{
    if (!m_socket)
        return false;
    // One deadline covers all rounds: of 300 ms, a first wait of 200 leaves 100 for the next.
    QDeadlineTimer deadline(timeoutMs);
    while (m_socket->bytesToWrite() > 0 && m_socket->state() == QLocalSocket::ConnectedState) {
        if (!m_socket->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            break;
    }
    return m_socket->bytesToWrite() == 0;
}

void VirtualTransport::sendWritten()
{
    // Pushes out what the socket takes right now without waiting, unlike flush() above.
    if (m_socket && m_socket->bytesToWrite() > 0)
        m_socket->flush();
}

QString VirtualTransport::description() const
{
    return QStringLiteral("virtual keypad at %1").arg(m_socketPath);
}
