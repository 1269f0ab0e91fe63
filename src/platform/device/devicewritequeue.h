#pragma once

#include "platform/device/imagestruct.h"

#include <QList>
#include <QMutex>
#include <QPair>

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
    // Cancels the uploads numbered first to last, running or waiting; others are not affected. Returns how many
    // were still waiting.
    int cancelUploads(quint64 first, quint64 last);
    bool isCancelled(quint64 batchId) const;

private:
    mutable QMutex m_mutex;
    QList<WriteJob> m_jobs;
    // Closed ranges of cancelled upload numbers; a dialog cancels only its own uploads, so they need not be a prefix.
    QList<QPair<quint64, quint64>> m_cancelled;
};
