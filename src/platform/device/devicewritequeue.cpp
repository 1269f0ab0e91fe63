#include "platform/device/devicewritequeue.h"

#include <QMutexLocker>

void DeviceWriteQueue::push(const WriteJob& job)
{
    QMutexLocker locker(&m_mutex);
    m_jobs.append(job);
}

void DeviceWriteQueue::push(const QList<WriteJob>& jobs)
{
    QMutexLocker locker(&m_mutex);
    m_jobs.append(jobs);
}

bool DeviceWriteQueue::takeNext(WriteJob* job)
{
    QMutexLocker locker(&m_mutex);
    if (m_jobs.isEmpty())
        return false;
    *job = m_jobs.takeFirst();
    return true;
}

int DeviceWriteQueue::size() const
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_jobs.size());
}

void DeviceWriteQueue::clear()
{
    QMutexLocker locker(&m_mutex);
    m_jobs.clear();
}

int DeviceWriteQueue::dropKeyData()
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_jobs.removeIf([](const WriteJob& job) {
        if (job.uploadKind != 0 || job.records.size() != 1)
            return false;
        switch (job.records.constFirst().type) {
        case ImageStructType::KeyImage:
        case ImageStructType::SecondaryScreenImage:
        case ImageStructType::ClearCommand:
        case ImageStructType::ClearAllCommand:
        case ImageStructType::FinishCommand:
            return true;
        default:
            return false;
        }
    }));
}

void DeviceWriteQueue::keepOnlyClosingCommands()
{
    QMutexLocker locker(&m_mutex);
    m_jobs.removeIf([](const WriteJob& job) {
        if (job.uploadKind != 0 || job.records.size() != 1)
            return true;
        const int type = job.records.constFirst().type;
        return type != ImageStructType::DisconnectCommand && type != ImageStructType::ScreenOffCommand;
    });
}

int DeviceWriteQueue::cancelUploads()
{
    QMutexLocker locker(&m_mutex);
    m_cancelBelow = m_lastBatchId.load() + 1;
    return static_cast<int>(m_jobs.removeIf([](const WriteJob& job) { return job.uploadKind != 0; }));
}
