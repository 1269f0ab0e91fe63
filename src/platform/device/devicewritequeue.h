#pragma once

#include "platform/device/imagestruct.h"

#include <QList>
#include <QMutex>

#include <atomic>

// One unit of work for the write thread: a single record, or a whole upload that starts, progresses and ends as
// one (uploadKind is then a DeviceProtocol::UploadKind).
struct WriteJob
{
    QList<ImageStruct> records;
    int uploadKind = 0;
    quint64 batchId = 0;
};

// The queue between the callers' thread and the write thread. Every operation is short and takes the one lock.
class DeviceWriteQueue
{
public:
    void push(const WriteJob& job);
    void push(const QList<WriteJob>& jobs);
    bool takeNext(WriteJob* job);
    int size() const;
    void clear();
    // Pending key pictures, clears and finish commands; controls and uploads stay.
    int dropKeyData();
    // Keeps only the commands a closing device still sends.
    void keepOnlyClosingCommands();
    // Cancels every upload queued so far, running or waiting; later uploads are not affected.
    int cancelUploads();
    bool isCancelled(quint64 batchId) const { return batchId != 0 && batchId < m_cancelBelow.load(); }
    quint64 newBatchId() { return ++m_lastBatchId; }

private:
    mutable QMutex m_mutex;
    QList<WriteJob> m_jobs;
    std::atomic<quint64> m_lastBatchId {0};
    std::atomic<quint64> m_cancelBelow {0};
};
