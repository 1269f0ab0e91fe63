#pragma once

#include "platform/device/devicemessage.h"
#include "platform/device/devicewritequeue.h"
#include "platform/repeatedmessagelimiter.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class DeviceTransport;

// The write thread's worker: takes jobs from the queue in order, cuts them into reports for the transport, follows
// uploads (progress, acknowledgement, cancel) and reads what the device reports. Lives and runs on the write
// thread; the device object talks to it only through the queue, schedulePump() and requestClose().
class DeviceWriter : public QObject
{
    Q_OBJECT
public:
    DeviceWriter(DeviceTransport* transport, std::shared_ptr<DeviceWriteQueue> queue, QObject* parent = nullptr);

    void start();
    // Both may be called from any thread.
    void schedulePump();
    void requestClose();

    static constexpr int ReadyTimeoutMs = 300;
    static constexpr int AcknowledgeTimeoutMs = 10000;
    // How long an ended upload waits for the device's answer before it counts as failed; call before start().
    void setAcknowledgeTimeout(int milliseconds) { m_acknowledgeTimeoutMs = milliseconds; }
    static constexpr int CloseTimeoutMs = 1000;

Q_SIGNALS:
    void started();
    void informationReceived(int brightnessPercent, int mode, const QString& firmwareVersion,
        const QString& serialNumber, quint32 maxUploadBytes);
    void keyEvent(int code, int state);
    void refreshRequested();
    void uploadStarted(int kind, qint64 totalBytes, int recordCount);
    void uploadProgress(int kind, qint64 value);
    void uploadFinished(int kind, int status, const QString& text);
    // The keypad gave no answer to a finished upload within the answer time.
    void uploadUnanswered(int kind);
    void uploadTooLarge(int kind, qint64 totalBytes);
    void logLine(const QString& text, bool warning);
    void lost(const QString& reason);
    void closed();

private:
    void pump();
    bool prepareNextMessage();
    bool buildMessage(int index);
    void messageSent();
    void abortCurrentUpload(const QString& why);
    void reportUploadProgress();
    void onMessage(const DeviceMessage& message);
    void onAcknowledgeTimeout();
    void markStarted();
    void handleLost(const QString& reason);
    void finishClosing();
    // A warning about what the device sent; a device that sends garbage gets a few lines and then a summary per
    // interval, so it cannot flood the log or hold up the reports behind it.
    void warnAboutReport(const QString& text);
    void logLeftOutReports();

    DeviceTransport* m_transport;
    std::shared_ptr<DeviceWriteQueue> m_queue;
    std::atomic<bool> m_pumpScheduled {false};

    bool m_haveJob = false;
    WriteJob m_job;
    int m_messageIndex = 0;
    bool m_jobReportsSent = false;

    bool m_haveMessage = false;
    DeviceMessage m_message;
    int m_chunk = 0;
    int m_chunkCount = 0;
    int m_recordOfMessage = -1;

    qint64 m_uploadTotal = 0;
    qint64 m_uploadDone = 0;
    qint64 m_uploadInRecord = 0;
    qint64 m_progressReported = -1;
    int m_recordsSent = 0;

    struct PendingAcknowledge
    {
        quint64 batchId;
        int kind;
    };
    QList<PendingAcknowledge> m_pendingAcknowledges;
    QTimer m_acknowledgeTimer;
    int m_acknowledgeTimeoutMs = AcknowledgeTimeoutMs;

    quint32 m_maxUploadBytes = 0;
    QTimer m_readyTimer;
    QTimer m_closeTimer;
    bool m_started = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_lost = false;

    RepeatedMessageLimiter m_reportWarnings;
    QTimer m_reportSummaryTimer;
};
