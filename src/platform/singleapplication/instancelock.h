#pragma once

#include <QString>

// An exclusive lock on a file, held for as long as this object lives. The operating system drops it the moment its
// holder ends, however it ends, so a crashed instance never leaves a lock that looks taken; the file itself stays
// and is reused. Not inherited by child processes.
class InstanceLock
{
public:
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; true when this object holds it (also when it already did).
    bool tryLock();
    bool isLocked() const { return m_fd >= 0; }
    // After a failed tryLock(): whether another process holds the lock (rather than the file being unusable).
    bool isHeldElsewhere() const { return m_heldElsewhere; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_heldElsewhere = false;
};
