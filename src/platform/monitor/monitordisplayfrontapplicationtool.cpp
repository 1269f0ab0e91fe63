/*
 * Follows the process in front and tells which registered scenes should become active and which
 * models should fall back to their default. The watcher reports a process id,
 * onActiveProcessChanged matches it against a copy of the registrations, and the result is
 * compared with the models found last time. Signals for scenes in front go out before those for
 * models left behind. m_mutex guards the registrations, while a separate lock guards the shared
 * instance pointer.
 */
#include "platform/monitor/monitordisplayfrontapplicationtool.h"

#include "platform/linux/activewindowwatcher_linux.h"
#include "platform/linux/processtable_linux.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {

QMutex s_instanceMutex;
MonitorDisplayFrontApplicationTool* s_instance = nullptr;

} // namespace

MonitorDisplayFrontApplicationTool::MonitorDisplayFrontApplicationTool(QObject* parent)
    : QObject(parent)
{ }

MonitorDisplayFrontApplicationTool::~MonitorDisplayFrontApplicationTool()
{
    // The watcher's thread raises signals at this object: it ends before the object does.
    delete m_watcher;
    QMutexLocker locker(&s_instanceMutex);
    // The constructor is public, so an object other than the shared one may be ending here; the
    // shared pointer must then stay.
    if (s_instance == this)
        s_instance = nullptr;
}

MonitorDisplayFrontApplicationTool* MonitorDisplayFrontApplicationTool::instance(QObject* parent)
{
    QMutexLocker locker(&s_instanceMutex);
    if (!s_instance)
        s_instance = new MonitorDisplayFrontApplicationTool(parent);
    return s_instance;
}

void MonitorDisplayFrontApplicationTool::release()
{
    MonitorDisplayFrontApplicationTool* monitor = nullptr;
    {
        QMutexLocker locker(&s_instanceMutex);
        monitor = s_instance;
        s_instance = nullptr;
    }
    // The destructor locks s_instanceMutex as well, so the delete has to wait until the block
    // above has released it.
    delete monitor;
}

bool MonitorDisplayFrontApplicationTool::isSameRegistration(const ProfileInformation& a, const ProfileInformation& b)
{
    return a.isSameProfile(b) && a.appIdentifier == b.appIdentifier;
}

void MonitorDisplayFrontApplicationTool::addMonitorApplication(const ProfileInformation& entry)
{
    QMutexLocker locker(&m_mutex);
    for (ProfileInformation& registered : m_applications) {
        if (isSameRegistration(registered, entry)) {
            // Replaced in place, so the entry keeps its position, which decides who wins when
            // several entries of one device match.
            registered = entry;
            return;
        }
    }
    m_applications.append(entry);
}

void MonitorDisplayFrontApplicationTool::removeMonitorApplication(const ProfileInformation& entry)
{
    QMutexLocker locker(&m_mutex);
    m_applications.removeIf(
        [&entry](const ProfileInformation& registered) { return isSameRegistration(registered, entry); });
}

QList<ProfileInformation> MonitorDisplayFrontApplicationTool::getMonitorApplications() const
{
    QMutexLocker locker(&m_mutex);
    // Returns a copy, so callers can go through the list without holding the lock.
    return m_applications;
}

void MonitorDisplayFrontApplicationTool::startThread()
{
    if (m_watcher)
        return;
    m_watcher = new ActiveWindowWatcher;
    // Queued, so the slot runs in this object's thread and not the watcher's; m_modelsInFront is
    // used only in that slot and needs no lock.
    connect(m_watcher, &ActiveWindowWatcher::activeProcessChanged, this,
        &MonitorDisplayFrontApplicationTool::onActiveProcessChanged, Qt::QueuedConnection);
    m_watcher->start();
}

void MonitorDisplayFrontApplicationTool::updateAppVisibleState(bool visible)
{
    m_appVisible = visible;
}

void MonitorDisplayFrontApplicationTool::onActiveProcessChanged(qint64 pid)
{
    // Returning before m_modelsInFront changes means that a visit to the application's own window
    // neither switches scenes nor counts as leaving.
    if (pid == QCoreApplication::applicationPid())
        return;
    // Without a valid process id an empty record is matched instead.
    const ProcessTable::Process front = pid > 0 ? ProcessTable::process(pid) : ProcessTable::Process();
    QList<ProfileInformation> inFront;
    QSet<QString> models;
    for (const ProfileInformation& entry : getMonitorApplications()) {
        // The first matching entry claims its deviceUUID, and later matches for the same device
        // are skipped.
        if (!models.contains(entry.deviceUUID) && ProcessTable::matches(front, entry.appIdentifier)) {
            models.insert(entry.deviceUUID);
            inFront.append(entry);
        }
    }
    // Must be computed before the old set is overwritten. If the last set was {A, B} and B and C
    // match now, left is {A}.
    const QSet<QString> left = m_modelsInFront - models;
    m_modelsInFront = models;
    for (const ProfileInformation& entry : inFront)
        Q_EMIT sigTargetApplicationDisplayFront(entry);
    // The new set is already stored, so a model left while the window is visible is not reported
    // later when it is hidden.
    if (m_appVisible)
        return;
    for (const QString& model : left)
        Q_EMIT sigSwitchToDefaultScene(model);
}
