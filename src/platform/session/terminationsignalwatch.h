#pragma once

#include <QObject>

class QSocketNotifier;

// The end of the user's session as a process sees it on Linux: SIGTERM (sent by the session manager, systemd or
// `kill`), SIGHUP (the terminal went away) and SIGINT (Ctrl+C in the terminal that started it). The signal handler
// only writes a byte into a pipe; the notice is raised on the thread that made the watch, in the event loop, where
// the application can quit in order. One watch per process.
class TerminationSignalWatch : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignalWatch(QObject* parent = nullptr);
    ~TerminationSignalWatch() override;

    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};
