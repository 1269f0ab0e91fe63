#pragma once

#include "platform/device/devicetransport.h"

#include <atomic>
#include <thread>

struct hid_device_;

// A keypad on USB through hidapi (hidraw). Reads run on a thread of their own, since hidapi only offers blocking
// reads; what they bring is handed to the transport's thread.
class HidTransport final : public DeviceTransport
{
    Q_OBJECT
public:
    HidTransport(
        int vendorId, int productId, const QString& serialNumber, int usagePage, int usage, QObject* parent = nullptr);
    ~HidTransport() override;

    bool open(QString* error) override;
    void close() override;
    bool writeReport(const QByteArray& report) override;
    QString description() const override;
    QString serialNumber() const override { return m_serialNumber; }

    // hid_init once per process; false when hidapi cannot start.
    static bool ensureHidApi();

private:
    void readLoop();

    int m_vendorId;
    int m_productId;
    QString m_serialNumber;
    int m_usagePage;
    int m_usage;
    QString m_path;
    hid_device_* m_device = nullptr;
    std::thread m_reader;
    std::atomic<bool> m_stopReading {false};
};
