/*
 * Keeps the main window's service calls in one place; only createMonitorsAndServers and
 * importDefaultProfile reach a service, and the others ignore their arguments and return.
 */
#include "mainwindow/pendingservices.h"

#include "plugins/vtpluginserver.h"
#include "profiles/vtprofilemanager.h"

void PendingServices::createMonitorsAndServers(Vantor* window)
{
    // The window is unused and the returned server is dropped: the call is made only for the
    // effect of obtaining the instance.
    Q_UNUSED(window)
    VTPluginServer::instance();
}

void PendingServices::importDefaultProfile()
{
    VTProfileManager::instance()->importDefaultProfile();
}

void PendingServices::connectPluginServerLog(VTDebugger* debugger)
{
    Q_UNUSED(debugger)
}

void PendingServices::startPluginProcessMonitor(Vantor* window)
{
    Q_UNUSED(window)
}

void PendingServices::applicationDidTerminate(const QString& identifier, const QString& application)
{
    Q_UNUSED(identifier)
    Q_UNUSED(application)
}

void PendingServices::setPluginServerSleeping(bool sleeping)
{
    Q_UNUSED(sleeping)
}

void PendingServices::sendSystemDidWakeUp() { }

void PendingServices::releasePluginProcessMonitor() { }

void PendingServices::releaseServices() { }

void PendingServices::mergeStoreCacheData(const QString& cacheFilePath)
{
    Q_UNUSED(cacheFilePath)
}
