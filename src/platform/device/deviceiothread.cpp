/*
 * Runs one device's transport and writer on a thread of their own, and lets other threads reach
 * the writer through m_mutex. startAndOpen waits on m_opened until run has stored the open result
 * and, on success, set up the writer.
 */
#include "platform/device/deviceiothread.h"

#include "platform/device/devicetransport.h"
#include "platform/device/devicewriter.h"

#include <QMutexLocker>

DeviceIoThread::DeviceIoThread(
    TransportFactory factory, WriterSetup setup, std::shared_ptr<DeviceWriteQueue> queue, QObject* parent)
    : QThread(parent)
    , m_factory(std::move(factory))
    , m_setup(std::move(setup))
    , m_queue(std::move(queue))
{ }

DeviceIoThread::~DeviceIoThread()
{
    // A close under way may still be sending its last commands; the writer ends it within its close timeout.
    requestClose();
    wait();
}

bool DeviceIoThread::startAndOpen(QString* error, QString* serialNumber)
{
    start();
    // Released once per run, so a second call while the thread is running would wait for good.
    m_opened.acquire();
    QMutexLocker locker(&m_mutex);
    if (error)
        *error = m_openError;
    if (serialNumber)
        *serialNumber = m_serialNumber;
    return m_openResult;
}

void DeviceIoThread::schedulePump()
{
    QMutexLocker locker(&m_mutex);
    if (m_writer)
        m_writer->schedulePump();
}

void DeviceIoThread::requestClose()
{
    QMutexLocker locker(&m_mutex);
    if (m_writer)
        m_writer->requestClose();
    else
        quit();
}

void DeviceIoThread::run()
{
    std::unique_ptr<DeviceTransport> transport = m_factory();
    QString error;
    const bool opened = transport && transport->open(&error);
    {
        QMutexLocker locker(&m_mutex);
        m_openResult = opened;
        m_openError = transport ? error : QStringLiteral("no transport for this device");
        m_serialNumber = opened ? transport->serialNumber() : QString();
    }
    if (!opened) {
        m_opened.release();
        return;
    }

    // Declared after transport, so it is destroyed before the transport it uses.
    DeviceWriter writer(transport.get(), m_queue);
    m_setup(&writer);
    {
        QMutexLocker locker(&m_mutex);
        m_writer = &writer;
    }
    m_opened.release();
    writer.start();
    exec();
    {
        // The writer lives on this stack. Clearing the pointer under the lock keeps schedulePump
        // and requestClose from reaching it once it is destroyed.
        QMutexLocker locker(&m_mutex);
        m_writer = nullptr;
    }
    transport->close();
}
