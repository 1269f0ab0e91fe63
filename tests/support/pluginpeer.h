#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QWebSocket>

namespace vt::test {

// A plugin or property inspector on a real WebSocket to the application's plugin server (VTPluginServer::instance()),
// keeping every message the server sends it.
class PluginPeer : public QObject
{
    Q_OBJECT

public:
    explicit PluginPeer(QObject* parent = nullptr);
    ~PluginPeer() override;

    // Records the running-plugin entry a launch of that installed folder makes (code file inside it) and returns
    // its identifier, the one the plugin is to register under.
    static QString launchEntry(const QString& pluginFolder, const QString& codeFile = QStringLiteral("plugin.js"));

    // Connects (with that Origin header, none when empty); false when the server refuses or does not answer.
    bool open(const QString& origin = QString());
    // Sends the registration and waits until the server raised its signal for it; false when it did not.
    bool registerAs(const QString& identifier, bool propertyInspector = false);
    // A launched plugin entry for the folder, connected and registered.
    bool attach(const QString& pluginFolder);

    void send(const QJsonObject& message);
    void sendText(const QString& text);

    // Waits for the next message of that event not yet taken, and takes it; empty on timeout.
    QJsonObject waitFor(const QString& event, int timeoutMs = 5000);
    // Every message the server had sent this peer once it handled what the peer sent before (the peer asks for a
    // marker and waits for it), taken out of the queue.
    QList<QJsonObject> settle();
    QList<QJsonObject> takeAll(const QString& event);

    QWebSocket socket;
    QString identifier;
    QList<QJsonObject> received;
    QStringList texts;

private:
    bool m_hasSentSinceSettled = false;
};

} // namespace vt::test
