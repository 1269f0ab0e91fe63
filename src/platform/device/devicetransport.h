#pragma once

#include "platform/device/devicemessage.h"
#include "platform/device/messageassembler.h"

#include <QObject>
#include <QString>

// The seam between the device object and a physical or virtual keypad. A transport lives on the device's write
// thread and is used only there; it turns what it reads into whole protocol messages.
class DeviceTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Blocking; false with a reason when the device cannot be opened.
    virtual bool open(QString* error) = 0;
    virtual void close() = 0;
    // Hands one report to the device; false when the device is gone.
    virtual bool writeReport(const QByteArray& report) = 0;
    // False while the transport holds too much unwritten data; readyForWrite follows once it drained.
    virtual bool canWrite() const { return true; }
    // Waits at most timeoutMs for buffered reports to leave; false when some were left behind.
    virtual bool flush(int timeoutMs)
    {
        Q_UNUSED(timeoutMs)
        return true;
    }
    // Hands the reports written in this turn to the system now, without waiting, rather than when the event loop
    // next looks at the connection: a key's picture must not wait for another turn of the write thread.
    virtual void sendWritten() { }
    virtual QString description() const = 0;
    virtual QString serialNumber() const = 0;

Q_SIGNALS:
    void messageReceived(const DeviceMessage& message);
    void protocolError(const QString& text);
    void readyForWrite();
    void lost(const QString& reason);

protected:
    void deliverReport(const QByteArray& report);
    void deliverStreamBytes(const QByteArray& bytes);
    void reportLost(const QString& reason);

private:
    void deliverAssembled();

    MessageAssembler m_assembler;
    bool m_lostReported = false;
};
