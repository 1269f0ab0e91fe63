/*
 * Takes jobs from the shared queue, turns each into messages, cuts those into reports and hands
 * them to the transport. pump drives this in bounded turns: it asks prepareNextMessage for a
 * message when none is in progress and calls messageSent once the last report of one is written.
 * Between turns the event loop delivers incoming messages to onMessage, which matches upload
 * results with finished uploads in sending order. A lost device or a completed close ends the
 * pumping for good.
 */
#include "platform/device/devicewriter.h"

#include "platform/device/deviceprotocol.h"
#include "platform/device/devicetransport.h"

#include <QThread>

namespace {
// Reports written per turn of the write thread's event loop, so reads, cancels and closes are seen between them.
constexpr int ReportsPerTurn = 64;
constexpr int FlushTimeoutMs = 500;

// Records of these types end an upload and carry no content of their own, so they stay out of its
// byte and record totals.
bool isEndCommand(const ImageStruct& record)
{
    return record.type == ImageStructType::FinishCommand || record.type == ImageStructType::UploadFinishedCommand;
}
} // namespace

DeviceWriter::DeviceWriter(DeviceTransport* transport, std::shared_ptr<DeviceWriteQueue> queue, QObject* parent)
    : QObject(parent)
    , m_transport(transport)
    , m_queue(std::move(queue))
{
    m_acknowledgeTimer.setSingleShot(true);
    m_readyTimer.setSingleShot(true);
    m_closeTimer.setSingleShot(true);
    connect(&m_acknowledgeTimer, &QTimer::timeout, this, &DeviceWriter::onAcknowledgeTimeout);
    connect(&m_readyTimer, &QTimer::timeout, this, &DeviceWriter::markStarted);
    m_reportSummaryTimer.setSingleShot(true);
    connect(&m_reportSummaryTimer, &QTimer::timeout, this, &DeviceWriter::logLeftOutReports);
    // Closing goes ahead even if commands are still unsent. Should the close already be complete,
    // finishClosing ignores the call.
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        Q_EMIT logLine(QStringLiteral("the device did not take the last commands in time; closing anyway"), true);
        finishClosing();
    });
}

void DeviceWriter::start()
{
    connect(m_transport, &DeviceTransport::messageReceived, this, &DeviceWriter::onMessage);
    connect(m_transport, &DeviceTransport::protocolError, this,
        [this](const QString& text) { warnAboutReport(QStringLiteral("device report ") + text); });
    connect(m_transport, &DeviceTransport::readyForWrite, this, &DeviceWriter::schedulePump);
    connect(m_transport, &DeviceTransport::lost, this, &DeviceWriter::handleLost);
    // A device that never answers the information request is still usable; it is ready after a short wait.
    m_readyTimer.start(ReadyTimeoutMs);
    schedulePump();
}

void DeviceWriter::schedulePump()
{
    // exchange returns the old value, so several calls before the next turn post only one pump.
    // The queued call runs on this object's thread, whichever thread asked.
    if (!m_pumpScheduled.exchange(true))
        QMetaObject::invokeMethod(this, &DeviceWriter::pump, Qt::QueuedConnection);
}

void DeviceWriter::requestClose()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A repeated request must not restart the close timer, or closing could be put off
            // again and again.
            if (m_closing)
                return;
            m_closing = true;
            if (m_haveJob && m_job.uploadKind != 0)
                abortCurrentUpload(QStringLiteral("the device is closing"));
            // Started before pump, because with nothing left to send pump closes at once and stops
            // this timer again.
            m_closeTimer.start(CloseTimeoutMs);
            pump();
        },
        Qt::QueuedConnection);
}

void DeviceWriter::pump()
{
    // Cleared before the work starts, so a request made during this turn posts another turn
    // instead of being swallowed.
    m_pumpScheduled = false;
    if (m_lost || m_closed)
        return;
    for (int written = 0; written < ReportsPerTurn; ++written) {
        if (!m_transport->canWrite()) {
            m_transport->sendWritten();
            return; // readyForWrite schedules the next turn
        }
        if (!m_haveMessage && !prepareNextMessage()) {
            m_transport->sendWritten();
            reportUploadProgress();
            // A requested close completes only here, once the message in progress and all queued
            // jobs have gone out.
            if (m_closing)
                finishClosing();
            return;
        }
        // Checked before every report, so a cancel takes effect even in the middle of a record.
        // The abort may leave an UploadCancel as the current message; it also clears m_haveJob, so
        // the next pass writes that message without entering this branch.
        if (m_haveJob && m_job.uploadKind != 0 && m_queue->isCancelled(m_job.batchId)) {
            abortCurrentUpload(QStringLiteral("cancelled"));
            continue;
        }
        if (!m_transport->writeReport(DeviceProtocol::encodeReport(m_message, m_chunk))) {
            handleLost(QStringLiteral("writing to the device failed"));
            return;
        }
        m_jobReportsSent = true;
        if (++m_chunk >= m_chunkCount) {
            m_haveMessage = false;
            messageSent();
        } else if (m_recordOfMessage >= 0) {
            // Chunks count message bytes while progress counts the record's data bytes, hence the
            // cap. With 2500 data bytes, two chunks give 2 x 1006 = 2012; a third would give 3018
            // and is held at 2500.
            m_uploadInRecord = qMin<qint64>(m_job.records.at(m_recordOfMessage).data.size(),
                static_cast<qint64>(m_chunk) * DeviceProtocol::ChunkCapacity);
        }
    }
    m_transport->sendWritten();
    reportUploadProgress();
    schedulePump();
}

// Returns true with m_message ready to send, or false once the queue is empty. Each pass either
// asks the current job for its next message or takes a new job; a job that is used up, cancelled
// or too large sends the loop round again.
bool DeviceWriter::prepareNextMessage()
{
    while (true) {
        if (m_haveJob) {
            if (buildMessage(m_messageIndex)) {
                ++m_messageIndex;
                m_chunk = 0;
                m_chunkCount = DeviceProtocol::chunkCount(m_message);
                m_haveMessage = true;
                return true;
            }
            m_haveJob = false;
            continue;
        }
        if (!m_queue->takeNext(&m_job))
            return false;
        m_haveJob = true;
        m_messageIndex = 0;
        m_jobReportsSent = false;
        if (m_job.uploadKind == 0)
            continue;

        // cancelUploads removes only jobs still in the queue. One cancelled just after takeNext,
        // or pushed after its number was cancelled, is caught here before uploadStarted is
        // emitted.
        if (m_queue->isCancelled(m_job.batchId)) {
            m_haveJob = false;
            continue;
        }
        m_uploadTotal = 0;
        int records = 0;
        for (const ImageStruct& record : std::as_const(m_job.records)) {
            if (!isEndCommand(record)) {
                m_uploadTotal += record.data.size();
                ++records;
            }
        }
        // A limit of 0 lets every picture upload through. With a limit of 1000, an upload of 1000
        // bytes passes and one of 1001 is refused before anything is sent.
        if (m_job.uploadKind == DeviceProtocol::PictureUpload && m_maxUploadBytes > 0
            && m_uploadTotal > static_cast<qint64>(m_maxUploadBytes)) {
            Q_EMIT logLine(QStringLiteral("upload of %1 bytes is over the device's limit of %2 bytes")
                               .arg(m_uploadTotal)
                               .arg(m_maxUploadBytes),
                true);
            Q_EMIT uploadTooLarge(m_job.uploadKind, m_uploadTotal);
            m_haveJob = false;
            continue;
        }
        m_uploadDone = 0;
        m_uploadInRecord = 0;
        m_recordsSent = 0;
        // Real progress is never negative, so the first value is reported even when it is 0.
        m_progressReported = -1;
        Q_EMIT uploadStarted(m_job.uploadKind, m_uploadTotal, records);
    }
}

// In an upload, index 0 is the begin message and the records follow from index 1. Three records
// without an end command give indexes 0 to 4, the last being the added end; if the third is itself
// an end command, index 3 is the last. False tells prepareNextMessage that the job is used up.
bool DeviceWriter::buildMessage(int index)
{
    // Stays -1 for the begin message and an added end, which have no record to take progress from.
    m_recordOfMessage = -1;
    const int count = static_cast<int>(m_job.records.size());
    if (m_job.uploadKind == 0) {
        if (index != 0 || count == 0)
            return false;
        m_message = DeviceProtocol::messageForRecord(m_job.records.constFirst(), false);
        return true;
    }
    if (index == 0) {
        int records = 0;
        for (const ImageStruct& record : std::as_const(m_job.records))
            records += isEndCommand(record) ? 0 : 1;
        m_message = DeviceProtocol::uploadBeginMessage(static_cast<DeviceProtocol::UploadKind>(m_job.uploadKind),
            static_cast<quint32>(m_uploadTotal), static_cast<quint32>(records));
        return true;
    }
    const int recordIndex = index - 1;
    if (recordIndex < count) {
        const ImageStruct& record = m_job.records.at(recordIndex);
        m_message = DeviceProtocol::messageForRecord(record, true);
        m_recordOfMessage = recordIndex;
        return true;
    }
    // An upload handed over without its end command still ends, once.
    if (recordIndex == count && (count == 0 || !isEndCommand(m_job.records.constLast()))) {
        m_message = DeviceProtocol::messageForRecord(ImageStruct {ImageStructType::UploadFinishedCommand}, true);
        return true;
    }
    return false;
}

void DeviceWriter::messageSent()
{
    // The UploadCancel left by an abort arrives here without a job and must not count as a sent
    // record.
    if (m_job.uploadKind == 0 || !m_haveJob)
        return;
    if (m_message.command == DeviceProtocol::UploadEnd) {
        // An upload result carries no upload number, so this list must keep the order in which the
        // ends were sent.
        m_pendingAcknowledges.append({m_job.batchId, m_job.uploadKind});
        // A running timer belongs to the oldest unanswered upload and is left alone.
        if (!m_acknowledgeTimer.isActive())
            m_acknowledgeTimer.start(m_acknowledgeTimeoutMs);
        return;
    }
    if (m_recordOfMessage >= 0) {
        ++m_recordsSent;
        m_uploadDone += m_job.records.at(m_recordOfMessage).data.size();
        m_uploadInRecord = 0;
        reportUploadProgress();
    }
}

void DeviceWriter::reportUploadProgress()
{
    if (!m_haveJob || m_job.uploadKind == 0)
        return;
    // Settings progress counts records, picture progress counts bytes: 3000 bytes in finished
    // records plus 2012 of the current one report 5012.
    const qint64 value
        = m_job.uploadKind == DeviceProtocol::SettingsUpload ? m_recordsSent : m_uploadDone + m_uploadInRecord;
    if (value == m_progressReported)
        return;
    m_progressReported = value;
    Q_EMIT uploadProgress(m_job.uploadKind, value);
}

void DeviceWriter::abortCurrentUpload(const QString& why)
{
    Q_EMIT logLine(QStringLiteral("upload stopped: %1").arg(why), false);
    // If no report of this job was written, the device knows nothing of the upload and needs no
    // cancel.
    const bool tellDevice = m_jobReportsSent;
    m_haveJob = false;
    m_job = WriteJob();
    m_haveMessage = false;
    if (tellDevice) {
        // The device drops what it received of the upload; an unfinished message is dropped by the next chunk 0.
        m_message = DeviceMessage();
        m_message.command = DeviceProtocol::UploadCancel;
        m_chunk = 0;
        m_chunkCount = 1;
        m_haveMessage = true;
    }
}

void DeviceWriter::onMessage(const DeviceMessage& message)
{
    switch (message.command) {
    case DeviceProtocol::Info: {
        DeviceProtocol::DeviceInformation information;
        if (!DeviceProtocol::decodeInfo(message.payload, &information)) {
            warnAboutReport(QStringLiteral("device information report could not be read; dropped"));
            return;
        }
        // Applies to uploads that prepareNextMessage takes from now on; one already started is not
        // measured again.
        m_maxUploadBytes = information.maxUploadBytes;
        Q_EMIT informationReceived(information.brightnessPercent, information.mode, information.firmwareVersion,
            information.serialNumber, information.maxUploadBytes);
        // Comes after informationReceived, so directly connected listeners have the device's
        // details before started reaches them.
        markStarted();
        return;
    }
    case DeviceProtocol::KeyEvent:
        if (message.payload.size() != 1) {
            warnAboutReport(QStringLiteral("key report with %1 state bytes; dropped").arg(message.payload.size()));
            return;
        }
        Q_EMIT keyEvent(message.argument, static_cast<quint8>(message.payload.at(0)));
        return;
    case DeviceProtocol::RefreshRequest:
        Q_EMIT refreshRequested();
        return;
    case DeviceProtocol::UploadResult: {
        if (m_pendingAcknowledges.isEmpty()) {
            warnAboutReport(QStringLiteral("upload result without a finished upload; dropped"));
            return;
        }
        // Taken off even when the upload was cancelled, since its result would otherwise be
        // matched with the next upload waiting.
        const PendingAcknowledge pending = m_pendingAcknowledges.takeFirst();
        m_acknowledgeTimer.stop();
        if (!m_pendingAcknowledges.isEmpty())
            m_acknowledgeTimer.start(m_acknowledgeTimeoutMs);
        if (m_queue->isCancelled(pending.batchId))
            return;
        Q_EMIT uploadFinished(pending.kind, message.argument, QString::fromUtf8(message.payload));
        return;
    }
    default:
        warnAboutReport(
            QStringLiteral("unknown device report %1; dropped").arg(DeviceProtocol::commandName(message.command)));
        return;
    }
}

void DeviceWriter::warnAboutReport(const QString& text)
{
    QStringList summaries;
    // Summaries handed back are logged before the new text. When the text itself is held back, the
    // timer makes sure its summary appears even if no further warning arrives.
    const bool admitted = m_reportWarnings.admit(RepeatedMessageLimiter::kindOf(text), &summaries);
    for (const QString& summary : std::as_const(summaries))
        Q_EMIT logLine(QStringLiteral("device report warnings: ") + summary, true);
    if (admitted)
        Q_EMIT logLine(text, true);
    else if (!m_reportSummaryTimer.isActive())
        m_reportSummaryTimer.start(int(m_reportWarnings.intervalMs()));
}

void DeviceWriter::logLeftOutReports()
{
    const QStringList summaries = m_reportWarnings.takeDueSummaries();
    for (const QString& summary : summaries)
        Q_EMIT logLine(QStringLiteral("device report warnings: ") + summary, true);
    // Runs again only while something is still held back, so the timer falls silent by itself.
    if (m_reportWarnings.hasLeftOutMessages())
        m_reportSummaryTimer.start(int(m_reportWarnings.intervalMs()));
}

// The wait covers the oldest unanswered upload only; the next one in line then gets a full wait of
// its own.
void DeviceWriter::onAcknowledgeTimeout()
{
    if (m_pendingAcknowledges.isEmpty())
        return;
    const PendingAcknowledge pending = m_pendingAcknowledges.takeFirst();
    if (!m_pendingAcknowledges.isEmpty())
        m_acknowledgeTimer.start(m_acknowledgeTimeoutMs);
    if (m_queue->isCancelled(pending.batchId))
        return;
    Q_EMIT uploadUnanswered(pending.kind);
}

void DeviceWriter::markStarted()
{
    m_readyTimer.stop();
    // Both the ready timer and every information message lead here, but started is emitted only
    // for the first.
    if (m_started)
        return;
    m_started = true;
    Q_EMIT started();
}

void DeviceWriter::handleLost(const QString& reason)
{
    if (m_lost || m_closed)
        return;
    // Never reset, so later turns of pump return at once and jobs still queued are not taken.
    m_lost = true;
    m_acknowledgeTimer.stop();
    m_readyTimer.stop();
    m_closeTimer.stop();
    m_haveJob = false;
    m_haveMessage = false;
    Q_EMIT lost(reason);
}

void DeviceWriter::finishClosing()
{
    if (m_closed)
        return;
    // Set before the transport is closed, so a loss reported while closing is ignored by
    // handleLost.
    m_closed = true;
    m_closeTimer.stop();
    m_acknowledgeTimer.stop();
    m_readyTimer.stop();
    m_reportSummaryTimer.stop();
    const QStringList summaries = m_reportWarnings.flush();
    for (const QString& summary : summaries)
        Q_EMIT logLine(QStringLiteral("device report warnings: ") + summary, true);
    // Must come before close, to give the last buffered commands up to FlushTimeoutMs to leave.
    m_transport->flush(FlushTimeoutMs);
    m_transport->close();
    Q_EMIT closed();
    // Ends the event loop of the write thread, so nothing further is pumped or received after
    // closed.
    QThread::currentThread()->quit();
}
