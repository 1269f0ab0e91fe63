/*
 * Compares a snapshot of the process table with each watched application's last known state and
 * signals the differences. startThread creates a timer that lives in its own thread and calls scan
 * at each timeout. Callers change m_watched under m_mutex from their own threads, and scan stores
 * the new state back into the same records. The shared object is created by instance and destroyed
 * by release, both under s_instanceMutex.
 */
#include "platform/monitor/monitorapplicationstool.h"

#include "platform/linux/processtable_linux.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

namespace {

QMutex s_instanceMutex;
MonitorApplicationsTool* s_instance = nullptr;

// A difference found under the lock, copied so that it can be signalled after the lock is gone.
struct Change
{
    QString identifier;
    QString application;
    bool launched;
};

} // namespace

MonitorApplicationsTool* MonitorApplicationsTool::instance(QObject* parent)
{
    // The parent counts only for the call that creates the object; later calls ignore theirs.
    QMutexLocker locker(&s_instanceMutex);
    if (!s_instance)
        s_instance = new MonitorApplicationsTool(parent);
    return s_instance;
}

void MonitorApplicationsTool::release()
{
    MonitorApplicationsTool* monitor = nullptr;
    {
        QMutexLocker locker(&s_instanceMutex);
        monitor = s_instance;
        s_instance = nullptr;
    }
    // Deleted after the lock is dropped, because the destructor takes s_instanceMutex again and
    // would deadlock.
    delete monitor;
}

MonitorApplicationsTool::MonitorApplicationsTool(QObject* parent)
    : QObject(parent)
{ }

MonitorApplicationsTool::~MonitorApplicationsTool()
{
    {
        QMutexLocker locker(&s_instanceMutex);
        if (s_instance == this)
            s_instance = nullptr;
    }
    if (m_thread) {
        // The timer runs in the scan thread and is stopped and deleted there: a timer cannot be stopped from
        // another thread.
        if (m_thread->isRunning()) {
            // The blocking call returns once a scan in progress has ended and the timer is gone,
            // so no scan can touch this object afterwards. Destruction must therefore come from
            // another thread: blocking on its own thread would hang.
            QTimer* timer = m_timer;
            QMetaObject::invokeMethod(
                timer, [timer] { delete timer; }, Qt::BlockingQueuedConnection);
        } else {
            delete m_timer;
        }
        m_timer = nullptr;
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

void MonitorApplicationsTool::startThread()
{
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("MonitorApplicationsTool"));
    m_timer = new QTimer;
    m_timer->setInterval(m_scanInterval);
    m_timer->moveToThread(m_thread);
    // The timer emits in the thread it was moved to, so the direct connection runs scan there
    // although this object lives elsewhere.
    connect(
        m_timer, &QTimer::timeout, m_timer, [this] { scan(); }, Qt::DirectConnection);
    // A timer must be started from its own thread, hence the start on the thread's signal. The
    // first scan comes one full interval later, 2000 ms by default.
    connect(m_thread, &QThread::started, m_timer, qOverload<>(&QTimer::start));
    m_thread->start();
}

void MonitorApplicationsTool::setScanInterval(int milliseconds)
{
    // Before startThread the value is only remembered; afterwards the change is also passed to the
    // timer in its own thread.
    m_scanInterval = milliseconds;
    if (m_timer)
        QMetaObject::invokeMethod(m_timer, [timer = m_timer, milliseconds] { timer->setInterval(milliseconds); });
}

void MonitorApplicationsTool::addMonitorApplication(
    const QString& identifier, const QList<ApplicationToMonitor>& applications)
{
    QMutexLocker locker(&m_mutex);
    if (applications.isEmpty())
        m_watched.remove(identifier);
    else
        m_watched.insert(identifier, applications);
}

void MonitorApplicationsTool::removeMonitorApplication(const QString& identifier)
{
    QMutexLocker locker(&m_mutex);
    m_watched.remove(identifier);
}

QList<ApplicationToMonitor> MonitorApplicationsTool::monitoredApplications(const QString& identifier) const
{
    QMutexLocker locker(&m_mutex);
    return m_watched.value(identifier);
}

void MonitorApplicationsTool::scan()
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_watched.isEmpty())
            return;
    }
    // Taken without the lock, so a slow read of the process table does not hold up callers that
    // change watches.
    const QList<ProcessTable::Process> processes = ProcessTable::snapshot();
    QList<Change> changes;
    {
        QMutexLocker locker(&m_mutex);
        for (auto it = m_watched.begin(); it != m_watched.end(); ++it) {
            for (ApplicationToMonitor& watched : it.value()) {
                const bool running = ProcessTable::isRunning(processes, watched.application);
                // Storing the new state makes each change reported once: with launched false and
                // the process running, this scan reports true, and the next finds both equal and
                // stays quiet.
                if (running != watched.launched) {
                    watched.launched = running;
                    changes.append({it.key(), watched.application, running});
                }
            }
        }
    }
    // Raised outside the lock: a direct receiver may register or remove watches.
    for (const Change& change : changes)
        Q_EMIT applicationLaunchedStateChanged(change.identifier, change.application, change.launched);
}
