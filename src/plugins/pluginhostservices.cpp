/*
 * Passes each request straight to the system layer and keeps no state beyond the installed
 * replacement. Callers go through instance(), so the virtual methods of a replacement take effect
 * without changes to them.
 */
#include "plugins/pluginhostservices.h"

#include "platform/monitor/monitorapplicationstool.h"
#include "platform/monitor/utilitiesmac.h"
#include "platform/system/vtwebsocketserver.h"

namespace {

// Null selects the default services. The pointer is not owned, so a replacement must outlive its
// use or be taken out first.
PluginHostServices* g_installed = nullptr;

} // namespace

bool PluginHostServices::applicationIsLaunched(const QString& application)
{
    return UtilitiesMac::applicationIsLaunched(application);
}

void PluginHostServices::addMonitorApplication(
    const QString& identifier, const QList<MonitoredApplication>& applications)
{
    // Copies each item into the monitor's own type, keeping the order and the launched state.
    QList<ApplicationToMonitor> watched;
    for (const MonitoredApplication& application : applications)
        watched.append({application.application, application.isLaunched});
    MonitorApplicationsTool::instance(nullptr)->addMonitorApplication(identifier, watched);
}

void PluginHostServices::removeMonitorApplication(const QString& identifier)
{
    MonitorApplicationsTool::instance(nullptr)->removeMonitorApplication(identifier);
}

void PluginHostServices::getScreenCapture(QWebSocket* socket)
{
    VTWebsocketServer::instance()->getScreenCapture(socket);
}

void PluginHostServices::getSystemAudioVolume(QWebSocket* socket)
{
    VTWebsocketServer::instance()->getSystemAudioVolume(socket);
}

PluginHostServices* PluginHostServices::instance()
{
    // Built on first use and kept, so the defaults remain available after a replacement is
    // removed.
    static PluginHostServices defaults;
    return g_installed ? g_installed : &defaults;
}

void PluginHostServices::setInstance(PluginHostServices* services)
{
    g_installed = services;
}
