#include "mainwindow/pendingservices.h"

#include "appcore/languageutilities.h"
#include "platform/monitor/monitordisplayfrontapplicationtool.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/vtprofilemanager.h"

void PendingServices::createMonitorsAndServers(Vantor* window)
{
    Q_UNUSED(window)
    MonitorDisplayFrontApplicationTool::instance(nullptr);
    VTPluginServer::instance();
}

void PendingServices::importDefaultProfile() { }

void PendingServices::startPluginManager()
{
    VTPluginManager::instance(LanguageUtilities::instance());
}

void PendingServices::connectPluginServerLog(VTDebugger* debugger)
{
    Q_UNUSED(debugger)
}

void PendingServices::startMonitors(Vantor* window)
{
    Q_UNUSED(window)
}

void PendingServices::updateAppVisibleState(bool visible)
{
    Q_UNUSED(visible)
}

void PendingServices::setPluginServerSleeping(bool sleeping)
{
    Q_UNUSED(sleeping)
}

void PendingServices::sendSystemDidWakeUp() { }

void PendingServices::reloadJSPlugins() { }

void PendingServices::releasePluginManager() { }

void PendingServices::releaseMonitors()
{
    MonitorDisplayFrontApplicationTool::release();
}

void PendingServices::releaseServices()
{
    VTProfileManager::release();
}

void PendingServices::mergeStoreCacheData(const QString& cacheFilePath)
{
    Q_UNUSED(cacheFilePath)
}
