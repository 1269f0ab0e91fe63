#pragma once

#include <QList>
#include <QString>

class QWebSocket;

// What the plugin host needs from the system layer: whether an application runs, the watch over the applications a
// plugin monitors, and the screenshot and audio-volume requests plugins may send. The default services hand these to
// the system layer (UtilitiesMac, MonitorApplicationsTool, VTWebsocketServer); a test installs its own with
// setInstance.
class PluginHostServices
{
public:
    struct MonitoredApplication
    {
        QString application;
        bool isLaunched = false;

        bool operator==(const MonitoredApplication& other) const
        {
            return application == other.application && isLaunched == other.isLaunched;
        }
    };

    virtual ~PluginHostServices() = default;

    virtual bool applicationIsLaunched(const QString& application);
    virtual void addMonitorApplication(const QString& identifier, const QList<MonitoredApplication>& applications);
    virtual void removeMonitorApplication(const QString& identifier);
    // The reply reaches VTPluginServer::onGetScreenCapture / onGetSystemAudioVolume with the same socket.
    virtual void getScreenCapture(QWebSocket* socket);
    virtual void getSystemAudioVolume(QWebSocket* socket);

    static PluginHostServices* instance();
    // Not owned; nullptr puts the default services back.
    static void setInstance(PluginHostServices* services);
};
