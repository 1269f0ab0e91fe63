#pragma once

#include "plugins/actionevent.h"
#include "plugins/plugincode.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>

#include <functional>

class LowDelayWebSocketServer;
class QWebSocket;

// The application's end of the plugin protocol: a WebSocket server on the loopback interface that plugins and
// property-inspector pages connect to. A peer registers under the identifier the application issued to it (a
// launched plugin only from its own process or a child of it); only then are its messages acted on, each turned into
// one of the signals below, a few per connection in each turn of the event loop. The senders write the application's
// events to the peers, one compact JSON object with sorted keys per text frame.
//
// Every sender takes serverMutex for its whole run (then the registry's lock inside); nothing that runs while it is
// held may call a sender.
class VTPluginServer : public QObject
{
    Q_OBJECT

public:
    static constexpr unsigned short kDefaultPort = 18618;
    // The largest picture a plugin may send for a key, as the text of its data URI.
    static constexpr qint64 kLargestPictureBytes = 8 * 1024 * 1024;
    // What one message may hold: before registration a registration and little more (any page may connect); after it
    // the largest picture with the message around it.
    static constexpr qint64 kUnregisteredMessageBytes = 4 * 1024;
    static constexpr qint64 kRegisteredMessageBytes = kLargestPictureBytes + 64 * 1024;
    // A connection that has not registered by then is closed.
    static constexpr int kRegistrationTimeoutMs = 5000;
    // Free texts from plugins are cut to these lengths, in characters: a title to what a key can show, a log text to
    // what a log line should hold.
    static constexpr int kMaximumTitleLength = 256;
    static constexpr int kMaximumLogTextLength = 4096;
    // The messages of one connection handled in a turn of the event loop before the next connection's turn.
    static constexpr int kMessagesPerTurn = 32;

    static VTPluginServer* instance();
    static void release();

    VTPluginServer(QObject* parent, unsigned short port);
    ~VTPluginServer() override;

    bool startListen(unsigned short port);
    // The port peers are to connect to; 0 while the server is not listening (after a failed attempt, until a retry
    // on another port succeeds, which sigServerListening announces).
    unsigned short getServerPort() const;
    bool isListening() const;
    void setIsSleeping(bool sleeping);
    bool getIsSleeping() const;
    void removeWebsocketDisconnection(QWebSocket* socket);
    // The registry entry of the peer whose message is being handled; empty outside the handling of a message.
    // The receivers of the request signals use it to act only on the sender's own keys.
    PluginCode currentSender() const;

    // ---- events for one placed action ----
    // `controller` is the kind of control the action sits on ("Keypad", "Knob", ...): peers made with the common SDK
    // make an action only from an event that names it, and each event names it as the action's manifest does (a knob
    // is "Encoder" to an action declared for "Encoder").
    void keyDown(const QString& actionUUID, const QString& context, const QString& device, const QString& controller,
        const QJsonObject& settings, int column, int row, int state, bool isInMultiAction);
    void keyUp(const QString& actionUUID, const QString& context, const QString& device, const QString& controller,
        const QJsonObject& settings, int column, int row, int state, bool isInMultiAction);
    void dialDown(const QString& actionUUID, const QString& context, const QString& device, const QString& controller,
        const QJsonObject& settings, int column, int row);
    void dialUp(const QString& actionUUID, const QString& context, const QString& device, const QString& controller,
        const QJsonObject& settings, int column, int row);
    void dialRotate(const QString& actionUUID, const QString& context, const QString& device, const QString& controller,
        const QJsonObject& settings, int column, int row, int ticks, bool pressed);
    void willAppear(const QString& actionUUID, const QString& context, const QString& modelKey,
        const QString& controller, const QJsonObject& settings, int column, int row, int state, bool isInMultiAction);
    void willDisappear(const QString& actionUUID, const QString& context, const QString& modelKey,
        const QString& controller, const QJsonObject& settings, int column, int row, int state, bool isInMultiAction);
    void titleParametersDidChange(const QString& actionUUID, const QString& context, const QString& modelKey,
        const QString& controller, const QJsonObject& settings, int column, int row, int state, const QString& title,
        const QString& fontFamily, int fontSize, bool italic, bool bold, bool underline, bool showTitle,
        const QString& titleAlignment, const QString& titleColor);
    void didReceiveSettings(const QString& targetIdentifier, const QString& actionUUID, const QString& context,
        const QString& modelKey, const QString& controller, const QJsonObject& settings, int column, int row, int state,
        bool isInMultiAction);
    void didReceiveGlobalSettings(const QString& identifier, const QJsonObject& settings);

    // ---- device, application, wake and relay events ----
    void sendGlobalEvent(const QString& event, const QString& device, const QString& deviceInfo);
    void deviceDidConnect(const QString& modelKey, const QString& displayName);
    void deviceDidConnect(int vendorId, int productId, const QString& serialNumber);
    void deviceDidConnect(const QString& identifier, const QString& modelKey, const QString& displayName);
    void deviceDidConnect(const QString& identifier, int vendorId, int productId, const QString& serialNumber);
    void deviceDidDisconnect(const QString& modelKey);
    void deviceDidDisconnect(int vendorId, int productId, const QString& serialNumber);
    void applicationDidLaunch(const QString& identifier, const QString& application);
    void applicationDidTerminate(const QString& identifier, const QString& application);
    void systemDidWakeUp(const QString& identifier);
    void propertyInspectorDidAppear(const QString& actionUUID, const QString& context, const QString& modelKey);
    void propertyInspectorDidDisappear(const QString& actionUUID, const QString& context, const QString& modelKey);
    void sendToPlugin(const QString& actionUUID, const QString& context, const QString& message);
    void sendToPropertyInspector(const QString& identifier, const QString& context, const QString& message);
    // Replies of the system layer to a peer's "getScreenshot" / "getSystemAudioVolume", sent unchanged to the socket
    // that asked, when it is still registered.
    void onGetScreenCapture(QWebSocket* socket, const QString& reply);
    void onGetSystemAudioVolume(QWebSocket* socket, const QString& reply);

Q_SIGNALS:
    void sigRegisterPlugin(const QString& identifier);
    void sigRegisterPropertyInspector(const QString& identifier);
    void sigPropertyInspectorDidDisappear(const QString& identifier);
    void sigSetTitle(const QString& context, const QString& title, int target, int state);
    void sigSetImage(const QString& context, const QString& image, int target, int state);
    void sigShowAlert(const QString& context);
    void sigShowOk(const QString& context);
    void sigGetSettings(const QString& context);
    void sigSetSettings(const QString& context, const QJsonObject& settings);
    void sigGetGlobalSettings(const QString& context);
    void sigSetGlobalSettings(const QString& context, const QJsonObject& settings);
    void sigSetState(const QString& context, int state);
    void sigSwitchToProfile(
        const QString& context, const QString& actionUUID, const QString& device, const QString& profile);
    void sigSendToPropertyInspector(const QString& context, const QString& message, const QString& actionUUID);
    void sigSendToPlugin(
        const QString& context, const QString& message, const QString& actionUUID, const QJsonObject& payload);
    void sigSendToDevice(const QString& context, const QString& actionUUID, const QJsonObject& payload);
    void sigPrintLog(const QString& message);
    void sigGetDetectedSensorsData(const QString& message);
    void sigServerListening(unsigned short port);

private Q_SLOTS:
    void handleNewConnection();
    void onSocketDisconnected();

private:
    void onMessageReceived(QWebSocket* socket, const QString& message);
    void scheduleServing();
    void serveQueues();
    // Handles up to `limit` of the socket's queued messages in order; false when none are left.
    bool serveQueue(QWebSocket* socket, int limit);
    void handleQueued(QWebSocket* socket, const QString& message);
    void handleMessage(QWebSocket* socket, const QString& message);
    // A registered peer's request, as the handlers of its event need it.
    struct Request
    {
        QWebSocket* socket = nullptr;
        // The message as it came, for the requests relayed unchanged.
        QString text;
        QString action;
        QString context;
        QString device;
        QJsonObject payload;
    };
    using RequestHandler = std::function<void(VTPluginServer& server, const Request& request)>;
    // The handler of each event a peer may ask for; the events listed as ignored are dropped, others logged.
    static const QHash<QString, RequestHandler>& requestHandlers();
    // Whether the connection comes from the process launched for the entry (or one of its children); entries of
    // pages the application shows have no process and are not asked.
    static bool comesFromLaunchedProcess(QWebSocket* socket, const PluginCode& pluginCode);
    void handleRegistration(QWebSocket* socket, const QString& identifier, bool isPropertyInspector);
    void handleDisconnection(QWebSocket* socket);
    void refuse(QWebSocket* socket, const QString& reason);
    bool isServed(const PluginCode& pluginCode) const;
    void send(QWebSocket* socket, const QJsonObject& message);
    // The running plugin that lists the action, and (when asked for) the action's catalogue entry.
    PluginCode ownerOfAction(const QString& actionUUID, QJsonObject* entry = nullptr);
    static QJsonObject actionMessage(const QString& event, const ActionEvent& action, const QJsonObject& payload);
    // Builds the payload of the action, as its plugin knows it, from its catalogue entry.
    using PayloadBuilder = std::function<QJsonObject(const ActionEvent& action, const QJsonObject& entry)>;
    // Sends the event to the plugin of the action, when it is connected.
    void sendActionEvent(const QString& event, const ActionEvent& action, const PayloadBuilder& payload);
    void sendInspectorEvent(
        const QString& event, const QString& actionUUID, const QString& context, const QString& modelKey);
    void sendApplicationEvent(const QString& event, const QString& identifier, const QString& application);
    void sendAddressed(const QString& identifier, const QJsonObject& message);
    void broadcastToPlugins(const QJsonObject& message);
    static QJsonObject deviceConnectMessage(
        const QJsonObject& deviceInfo, const QString& fallbackDevice, const QString& displayName);
    bool listenLoopback(unsigned short port, QString* error);
    void closeListeners();

    static VTPluginServer* instancePointer;

    unsigned short serverPort = kDefaultPort;
    LowDelayWebSocketServer* webSocketServer = nullptr;
    // The same port on the IPv6 loopback address, when the machine has one.
    LowDelayWebSocketServer* webSocketServerV6 = nullptr;
    bool isReleasing = false;
    bool isSleeping = false;
    QList<QWebSocket*> websocketDisconnections;
    QMutex serverMutex;
    // Sockets that registered, with the identifier each registered under.
    QHash<QWebSocket*, QString> registeredSockets;
    QWebSocket* handlingSocket = nullptr;
    QSet<QWebSocket*> closingSockets;
    // Messages received and not yet handled, per connection, and the connections with some, in the order they are
    // served: one connection's flood cannot hold back another's requests.
    QHash<QWebSocket*, QQueue<QString>> pendingMessages;
    QList<QWebSocket*> servingOrder;
    // Connections that went while messages of theirs were still queued: their loss is handled after those.
    QSet<QWebSocket*> disconnectedWithMessages;
    bool isServingScheduled = false;
};
