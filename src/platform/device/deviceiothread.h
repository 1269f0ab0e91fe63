#pragma once

#include "platform/device/devicewritequeue.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>

class DeviceTransport;
class DeviceWriter;

// The device's write thread: opens the transport on itself, runs the writer's event loop, and tears both down on
// the same thread when the loop ends.
class DeviceIoThread final : public QThread
{
    Q_OBJECT
public:
    using TransportFactory = std::function<std::unique_ptr<DeviceTransport>()>;
    // Runs on the write thread once the writer exists; connects the writer to whoever listens.
    using WriterSetup = std::function<void(DeviceWriter*)>;

    DeviceIoThread(TransportFactory factory, WriterSetup setup, std::shared_ptr<DeviceWriteQueue> queue,
        QObject* parent = nullptr);
    ~DeviceIoThread() override;

    // Starts the thread and blocks until the transport opened or failed to.
    bool startAndOpen(QString* error, QString* serialNumber);
    void schedulePump();
    void requestClose();

protected:
    void run() override;

private:
    TransportFactory m_factory;
    WriterSetup m_setup;
    std::shared_ptr<DeviceWriteQueue> m_queue;
    QSemaphore m_opened;
    QMutex m_mutex;
    DeviceWriter* m_writer = nullptr;
    bool m_openResult = false;
    QString m_openError;
    QString m_serialNumber;
};
