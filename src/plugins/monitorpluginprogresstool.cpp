/*
 * Runs passes on its own thread, each asking the plugin manager for its plugin code, then sleeping
 * until a wake-up or a quit. The timer fires in the thread that owns this object, not in run(), so
 * that thread needs an event loop. m_waitMutex guards the flags and the counter that both threads
 * touch.
 */
#include "plugins/monitorpluginprogresstool.h"

#include "plugins/vtpluginmanager.h"

#include <QMutexLocker>
#include <QTimerEvent>

MonitorPluginProgressTool* MonitorPluginProgressTool::instancePointer = nullptr;

MonitorPluginProgressTool::MonitorPluginProgressTool(QObject* parent)
    : QThread(parent)
{ }

MonitorPluginProgressTool* MonitorPluginProgressTool::instance(QObject* parent)
{
    if (!instancePointer)
        instancePointer = new MonitorPluginProgressTool(parent);
    return instancePointer;
}

void MonitorPluginProgressTool::release()
{
    MonitorPluginProgressTool* monitor = std::exchange(instancePointer, nullptr);
    if (!monitor)
        return;
    {
        // The lock ends with this block, before wait(): run() needs the same mutex to see m_quit,
        // so holding it would deadlock.
        QMutexLocker locker(&monitor->m_waitMutex);
        monitor->m_quit = true;
        monitor->m_wakeCondition.wakeAll();
    }
    if (monitor->m_timerId != -1) {
        monitor->killTimer(monitor->m_timerId);
        monitor->m_timerId = -1;
    }
    monitor->wait();
    delete monitor;
}

void MonitorPluginProgressTool::startThread()
{
    {
        QMutexLocker locker(&m_waitMutex);
        m_quit = false;
    }
    // A repeated call keeps the running timer, and start() does nothing while the thread runs.
    if (m_timerId == -1)
        m_timerId = startTimer(kWakeUpIntervalMs, Qt::PreciseTimer);
    start(QThread::InheritPriority);
}

int MonitorPluginProgressTool::passCount() const
{
    QMutexLocker locker(&const_cast<MonitorPluginProgressTool*>(this)->m_waitMutex);
    return m_passCount;
}

void MonitorPluginProgressTool::wakeUp()
{
    QMutexLocker locker(&m_waitMutex);
    // Remembered when the thread is busy, so a wake-up that comes during a pass is not lost.
    m_wakePending = true;
    m_wakeCondition.wakeAll();
}

void MonitorPluginProgressTool::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        wakeUp();
}

void MonitorPluginProgressTool::run()
{
    for (;;) {
        {
            QMutexLocker pass(&m_passMutex);
            if (!VTPluginManager::isInstancePointerRelease())
                VTPluginManager::instance()->getAllPluginCode();
        }
        QMutexLocker locker(&m_waitMutex);
        // The first pass comes at once, without waiting for the timer. Several wake-ups during one
        // pass merge into a single further pass.
        ++m_passCount;
        while (!m_quit && !m_wakePending)
            m_wakeCondition.wait(&m_waitMutex);
        if (m_quit)
            return;
        m_wakePending = false;
    }
}
