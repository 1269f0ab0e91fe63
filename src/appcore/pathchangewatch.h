#pragma once

#include <QPointer>
#include <QStringList>

#include <atomic>

class QFileSystemWatcher;

// Says whether what its holder read from a few paths may have changed since, learnt from the file system's change
// notifications, so that asking costs no system call. The holder calls watch() before it reads the paths and may
// keep what it read for as long as isCurrent() holds; a change it makes itself it reports with invalidate(), since
// the notification of it arrives later, on the event loop.
//
// A path that does not exist is watched through the nearest folder above it that does, so that its creation is
// seen. Watches are made on the application's thread only: anywhere else watch() fails and the holder reads the
// disk every time.
class PathChangeWatch
{
public:
    PathChangeWatch() = default;
    ~PathChangeWatch();
    PathChangeWatch(const PathChangeWatch&) = delete;
    PathChangeWatch& operator=(const PathChangeWatch&) = delete;

    // Watches exactly these paths from now on and counts the holder's reading as current. False when a path
    // cannot be watched; the reading then never counts as current.
    bool watch(const QStringList& paths);
    bool isCurrent() const { return m_current.load(std::memory_order_acquire); }
    void invalidate() { m_current.store(false, std::memory_order_release); }

private:
    QFileSystemWatcher* watcher();

    QPointer<QFileSystemWatcher> m_watcher;
    std::atomic<bool> m_current {false};
};
