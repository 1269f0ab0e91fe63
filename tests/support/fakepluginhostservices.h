/*
 * Installs itself as the shared PluginHostServices instance for as long as it lives, answers the
 * running check from a set the test fills, and records the other calls in public containers. Keep
 * one at a time, since the destructor clears the instance whichever object is installed.
 */
#pragma once

#include "plugins/pluginhostservices.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QWebSocket;

namespace vt::test {

// System services for the plugin host's tests: the applications named running, and a record of what was asked.
class FakePluginHostServices : public PluginHostServices
{
public:
    FakePluginHostServices() { PluginHostServices::setInstance(this); }
    ~FakePluginHostServices() override { PluginHostServices::setInstance(nullptr); }

    bool applicationIsLaunched(const QString& application) override { return running.contains(application); }
    void addMonitorApplication(const QString& identifier, const QList<MonitoredApplication>& applications) override
    {
        // A second call for the same identifier replaces the first list, and removal leaves the
        // entry here.
        monitored.insert(identifier, applications);
    }
    void removeMonitorApplication(const QString& identifier) override { unmonitored.append(identifier); }
    // Only the pointer is noted; nothing is sent to the socket.
    void getScreenCapture(QWebSocket* socket) override { screenCaptures.append(socket); }
    void getSystemAudioVolume(QWebSocket* socket) override { volumeRequests.append(socket); }

    QSet<QString> running;
    QHash<QString, QList<MonitoredApplication>> monitored;
    QStringList unmonitored;
    QList<QWebSocket*> screenCaptures;
    QList<QWebSocket*> volumeRequests;
};

} // namespace vt::test
