#include "platform/monitor/monitordisplayfrontapplicationtool.h"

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
    QMutexLocker locker(&s_instanceMutex);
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
    return m_applications;
}
