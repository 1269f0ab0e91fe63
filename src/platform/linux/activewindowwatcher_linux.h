#pragma once

#include <QObject>

#include <atomic>
#include <thread>

struct xcb_connection_t;

// Follows the window manager's active-window property on the X display and reports the process that owns the
// active window (its _NET_WM_PID; 0 when there is no active window or it names no process). The watcher waits for
// the property's change notices on its own thread; it never polls.
class ActiveWindowWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ActiveWindowWatcher(QObject* parent = nullptr);
    ~ActiveWindowWatcher() override;

    // False, with one log line per process, when there is no X display to watch.
    bool start();
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

Q_SIGNALS:
    // Raised on the watcher's thread whenever the active window's process changes.
    void activeProcessChanged(qint64 pid);

private:
    void run();
    qint64 readActiveProcess();

    xcb_connection_t* m_connection = nullptr;
    unsigned int m_root = 0;
    unsigned int m_activeWindowAtom = 0;
    unsigned int m_pidAtom = 0;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stopping {false};
};
