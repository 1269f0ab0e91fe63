#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// A thread that wakes once a minute and walks a snapshot of the running-plugin registry. Lost plugins are already
// restarted through their connections, so a pass changes nothing and raises nothing; the signal is kept for a check
// that finds a plugin in need of a restart.
class MonitorPluginProgressTool : public QThread
{
    Q_OBJECT

public:
    static constexpr int kWakeUpIntervalMs = 60000;

    static MonitorPluginProgressTool* instance(QObject* parent = nullptr);
    // Stops the thread (waiting for a pass under way to end) and deletes the instance.
    static void release();

    void startThread();
    // Passes made so far.
    int passCount() const;
    // Wakes the thread for a pass now, as the minute's timer does.
    void wakeUp();

Q_SIGNALS:
    void sigPluginProgressNeedToRestart(const QString& identifier);

protected:
    void timerEvent(QTimerEvent* event) override;
    void run() override;

private:
    explicit MonitorPluginProgressTool(QObject* parent);

    static MonitorPluginProgressTool* instancePointer;

    bool m_quit = false;
    int m_timerId = -1;
    QMutex m_passMutex;
    QMutex m_waitMutex;
    QWaitCondition m_wakeCondition;
    bool m_wakePending = false;
    int m_passCount = 0;
};
