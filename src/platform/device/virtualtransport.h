#pragma once

#include "platform/device/devicetransport.h"

class QLocalSocket;

// A virtual keypad reached through its local socket; the reports are the same as over HID, back to back.
class VirtualTransport final : public DeviceTransport
{
    Q_OBJECT
public:
    VirtualTransport(const QString& socketPath, const QString& serialNumber, QObject* parent = nullptr);
    ~VirtualTransport() override;

    bool open(QString* error) override;
    void close() override;
    bool writeReport(const QByteArray& report) override;
    bool canWrite() const override;
    bool flush(int timeoutMs) override;
    void sendWritten() override;
    QString description() const override;
    QString serialNumber() const override { return m_serialNumber; }

private:
    QString m_socketPath;
    QString m_serialNumber;
    QLocalSocket* m_socket = nullptr;
};
