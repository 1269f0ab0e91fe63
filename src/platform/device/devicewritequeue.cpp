/*
 * Holds the waiting jobs in arrival order behind one mutex, together with the ranges of upload
 * numbers that were cancelled. Jobs join at the back and leave from the front, while the bulk
 * removals filter the list in place. A cancelled range outlives the jobs it removed, so an upload
 * already taken out can still be recognised as cancelled.
 */
#include "platform/device/devicewritequeue.h"

#include <QMutexLocker>

void DeviceWriteQueue::push(const WriteJob& job)
{
    QMutexLocker locker(&m_mutex);
    m_jobs.append(job);
}

void DeviceWriteQueue::push(const QList<WriteJob>& jobs)
{
    // One lock covers the whole list, so a job from another thread cannot land in the middle of
    // it.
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
        // Requiring exactly one record also makes constFirst valid below.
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

int DeviceWriteQueue::cancelUploads(quint64 first, quint64 last)
{
    QMutexLocker locker(&m_mutex);
    // Number 0 never counts as cancelled, so 0 to 5 becomes 1 to 5, and 0 to 0 becomes an empty
    // range that cancels nothing.
    first = qMax<quint64>(first, 1);
    if (first > last)
        return 0;
    m_cancelled.append({first, last});
    return static_cast<int>(m_jobs.removeIf([first, last](const WriteJob& job) {
        return job.uploadKind != 0 && job.batchId >= first && job.batchId <= last;
    }));
}

bool DeviceWriteQueue::isCancelled(quint64 batchId) const
{
    if (batchId == 0)
        return false;
    QMutexLocker locker(&m_mutex);
    for (const auto& range : m_cancelled) {
        if (batchId >= range.first && batchId <= range.second)
            return true;
    }
    return false;
}
