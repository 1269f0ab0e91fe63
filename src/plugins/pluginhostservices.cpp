#include "plugins/pluginhostservices.h"

namespace {

PluginHostServices* g_installed = nullptr;

} // namespace

bool PluginHostServices::applicationIsLaunched(const QString& application)
{
    Q_UNUSED(application)
    return false;
}

void PluginHostServices::addMonitorApplication(
    const QString& identifier, const QList<MonitoredApplication>& applications)
{
    Q_UNUSED(identifier)
    Q_UNUSED(applications)
}

void PluginHostServices::removeMonitorApplication(const QString& identifier)
{
    Q_UNUSED(identifier)
}

void PluginHostServices::getScreenCapture(QWebSocket* socket)
{
    Q_UNUSED(socket)
}

void PluginHostServices::getSystemAudioVolume(QWebSocket* socket)
{
    Q_UNUSED(socket)
}

PluginHostServices* PluginHostServices::instance()
{
    static PluginHostServices defaults;
    return g_installed ? g_installed : &defaults;
}

void PluginHostServices::setInstance(PluginHostServices* services)
{
    g_installed = services;
}
