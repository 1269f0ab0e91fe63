/*
 * Runs the WebSocket server on the loopback addresses through which plugins and property
 * inspectors talk to the application. Incoming messages are queued per socket and served in turns;
 * a connection must register an identifier the application issued before its requests are turned
 * into signals or service calls. In the other direction, events are built as JSON and written to
 * the socket that VTPluginManager holds for the receiver. serverMutex covers finding a receiver
 * and writing to it, and handleDisconnection takes it too. A lost socket stays listed in
 * websocketDisconnections so that nothing is written to it meanwhile.
 */
#include "plugins/vtpluginserver.h"

#include "actions/actionregistry.h"
#include "platform/socketowner.h"
#include "platform/tcp/lowdelaywebsocketserver.h"
#include "plugins/pluginhostservices.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QProcess>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

namespace {

const QString kServerName = QStringLiteral("VTPluginServer");

// Events a peer may send that the application has no use for.
const QStringList& ignoredEvents()
{
    // handleMessage passes over these names silently, which keeps its log line for unknown events
    // to names that are in none of its lists.
    static const QStringList events {QStringLiteral("keyDown"), QStringLiteral("keyUp"), QStringLiteral("willAppear"),
        QStringLiteral("willDisappear"), QStringLiteral("deviceDidConnect"), QStringLiteral("deviceDidDisconnect"),
        QStringLiteral("applicationDidLaunch"), QStringLiteral("applicationDidTerminate"),
        QStringLiteral("systemDidWakeUp"), QStringLiteral("titleParametersDidChange"),
        QStringLiteral("didReceiveSettings"), QStringLiteral("didReceiveGlobalSettings"),
        QStringLiteral("propertyInspectorDidAppear"), QStringLiteral("propertyInspectorDidDisappear"),
        QStringLiteral("dialDown"), QStringLiteral("dialUp"), QStringLiteral("dialRotate"), QStringLiteral("touchTap")};
    return events;
}

// What plugins made with the common SDK ask of a dial's display (its feedback layout and values, the texts of its
// triggers). The keypads show a knob's picture only, so there is nothing to do and nothing to answer: the protocol has
// no reply for them, and the plugin goes on as with a device that shows none of it.
const QStringList& dialDisplayRequests()
{
    static const QStringList events {
        QStringLiteral("setFeedback"), QStringLiteral("setFeedbackLayout"), QStringLiteral("setTriggerDescription")};
    return events;
}

// The action as its plugin knows it: the controller under the name its manifest gives it.
ActionEvent asDeclared(ActionEvent action, const QJsonObject& entry)
{
    // The action came in by value, so the caller's event keeps the application's own controller
    // name.
    action.controller
        = vt::actions::declaredName(entry.value(QLatin1String("Controllers")).toArray(), action.controller);
    return action;
}

// The "device" member for a model key: the id of its device information object, else the key itself.
QString deviceField(const QString& modelKey)
{
    const QString id = Utilities::getDeviceInfo(modelKey).value(QLatin1String("id")).toString();
    return id.isEmpty() ? modelKey : id;
}

QJsonObject coordinates(int column, int row)
{
    return QJsonObject {{QStringLiteral("column"), column}, {QStringLiteral("row"), row}};
}

// The payload of the appear, disappear and settings events.
QJsonObject appearancePayload(const ActionEvent& action)
{
    return QJsonObject {{QStringLiteral("controller"), action.controller},
        {QStringLiteral("coordinates"), coordinates(action.column, action.row)},
        {QStringLiteral("isInMultiAction"), action.isInMultiAction}, {QStringLiteral("settings"), action.settings},
        {QStringLiteral("state"), action.state}};
}

// The appearance payload and the state the plugin is to follow: 1 asks a plugin whose action cannot run inside
// multi-actions (its catalogue entry says so) to follow the state the user chose.
QJsonObject keyPayload(const ActionEvent& action, const QJsonObject& entry)
{
    // The value is 1 only for an entry that has the member as the boolean false. True, a missing
    // member or a value of another type, such as the text "false", all give 0.
    const QJsonValue supported = entry.value(QLatin1String("SupportedInMultiActions"));
    const bool followsUser
        = entry.contains(QLatin1String("SupportedInMultiActions")) && !(supported.isBool() ? supported.toBool() : true);
    QJsonObject payload = appearancePayload(action);
    payload.insert(QStringLiteral("userDesiredState"), followsUser ? 1 : 0);
    return payload;
}

// A free text from a plugin, cut to the length given (never inside a surrogate pair), with a log line when cut.
QString bounded(const QString& text, int maximum, const char* what)
{
    if (text.size() <= maximum)
        return text;
    // If the last character to keep is the first half of a pair, it is dropped as well: a text of
    // 12 units with a maximum of 10 and such a half at index 9 is cut to 9.
    const int kept = text.at(maximum - 1).isHighSurrogate() ? maximum - 1 : maximum;
    qWarning().noquote() << QStringLiteral("A plugin %1 of %2 characters was cut to %3")
                                .arg(QLatin1String(what))
                                .arg(text.size())
                                .arg(kept);
    return text.left(kept);
}

// Leaves out the state and the multi-action mark, so the dial events can be built from an
// ActionEvent in which these were never set.
QJsonObject dialPayload(const ActionEvent& action)
{
    return QJsonObject {{QStringLiteral("controller"), action.controller},
        {QStringLiteral("coordinates"), coordinates(action.column, action.row)},
        {QStringLiteral("settings"), action.settings}};
}

// The catalogue entry is not needed here; the parameter is there so that the function fits
// PayloadBuilder and can be passed to sendActionEvent directly.
QJsonObject dialButtonPayload(const ActionEvent& action, const QJsonObject&)
{
    return dialPayload(action);
}

QJsonObject appearanceOnly(const ActionEvent& action, const QJsonObject&)
{
    return appearancePayload(action);
}

QString fontStyle(bool italic, bool bold)
{
    // Both flags have to be tested first, or a bold italic title would be reported as "Italic".
    if (italic && bold)
        return QStringLiteral("Bold Italic");
    if (italic)
        return QStringLiteral("Italic");
    if (bold)
        return QStringLiteral("Bold");
    return QStringLiteral("Regular");
}

// Web pages from a server must not reach the plugin protocol; plugins send no Origin, and pages loaded from plugin
// folders send "file://" or "null".
bool isWebPageOrigin(const QString& origin)
{
    const QString scheme = QUrl(origin).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

VTPluginServer* VTPluginServer::instancePointer = nullptr;

// The first call creates the server, and its constructor already tries to listen.
// sigServerListening can therefore be emitted before a caller has the pointer to connect to, which
// is why callers must ask getServerPort() first.
VTPluginServer* VTPluginServer::instance()
{
    if (!instancePointer)
        instancePointer = new VTPluginServer(nullptr, kDefaultPort);
    return instancePointer;
}

// The pointer is cleared before the deletion, so a later instance() call creates a new server and
// never returns the deleted one.
void VTPluginServer::release()
{
    delete std::exchange(instancePointer, nullptr);
}

VTPluginServer::VTPluginServer(QObject* parent, unsigned short port)
    : QObject(parent)
    , serverPort(port)
{
    startListen(port);
}

VTPluginServer::~VTPluginServer()
{
    // Set first so that startListen() opens nothing once the destruction has begun.
    isReleasing = true;
    closeListeners();
    if (instancePointer == this)
        instancePointer = nullptr;
}

// Closes and drops both listeners. The loop goes over the addresses of the two members so that it
// can set the members themselves to null, which makes a second call harmless.
void VTPluginServer::closeListeners()
{
    for (LowDelayWebSocketServer** listener : {&webSocketServer, &webSocketServerV6}) {
        if (!*listener)
            continue;
        // Disconnecting comes before the closing, so a listener that is going away no longer
        // reaches this object's handlers. The deletion itself waits for the event loop.
        QObject::disconnect((*listener)->webSockets(), nullptr, nullptr, nullptr);
        (*listener)->close();
        (*listener)->deleteLater();
        *listener = nullptr;
    }
}

// Opens one port on both loopback addresses, or leaves none open and fills in the error. Plugins
// may connect through either address, so both must have the same port number.
bool VTPluginServer::listenLoopback(unsigned short port, QString* error)
{
    const auto makeListener = [this]() {
        auto* listener = new LowDelayWebSocketServer(kServerName);
        // The connection has to be direct: the server reads the decision as soon as the signal
        // returns, and a queued handler would set it too late.
        connect(
            listener->webSockets(), &QWebSocketServer::originAuthenticationRequired, this,
            [](QWebSocketCorsAuthenticator* authenticator) {
                if (isWebPageOrigin(authenticator->origin())) {
                    qWarning() << "Refused a plugin connection from the web page" << authenticator->origin();
                    authenticator->setAllowed(false);
                }
            },
            Qt::DirectConnection);
        connect(listener->webSockets(), &QWebSocketServer::newConnection, this, &VTPluginServer::handleNewConnection);
        return listener;
    };
    webSocketServer = makeListener();
    // Listening on the loopback address keeps other machines from connecting.
    if (!webSocketServer->listen(QHostAddress::LocalHost, port)) {
        *error = webSocketServer->errorString();
        closeListeners();
        return false;
    }
    // The port is read back from the listener, so the IPv6 one follows the port really in use,
    // also when 0 was asked for and the system chose.
    const unsigned short bound = webSocketServer->serverPort();
    webSocketServerV6 = makeListener();
    if (!webSocketServerV6->listen(QHostAddress::LocalHostIPv6, bound)) {
        // A machine without IPv6 loopback is served on 127.0.0.1 alone; a port taken there is a failed attempt.
        QTcpServer probe;
        // The probe asks for any free IPv6 port. If it gets one, IPv6 works and the wanted port
        // must be the trouble, so the whole attempt fails; if not, the IPv4 listener is kept
        // alone.
        if (probe.listen(QHostAddress::LocalHostIPv6, 0)) {
            *error = webSocketServerV6->errorString();
            closeListeners();
            return false;
        }
        QObject::disconnect(webSocketServerV6->webSockets(), nullptr, nullptr, nullptr);
        webSocketServerV6->deleteLater();
        webSocketServerV6 = nullptr;
    }
    // Reached only once the listening has succeeded, with or without IPv6.
    serverPort = bound;
    return true;
}

// Returns true when the server listens after the call, without a second signal if it did before.
// On failure it picks another port and tries again later by itself, so callers wait for
// sigServerListening rather than repeat the call.
bool VTPluginServer::startListen(unsigned short port)
{
    if (isReleasing)
        return false;
    if (isListening())
        return true;
    QString error;
    if (listenLoopback(port, &error)) {
        // listenLoopback has stored the port by now, so a handler that asks getServerPort() gets
        // the real one. The starts that VTPluginManager queued run from this signal.
        Q_EMIT sigServerListening(serverPort);
        return true;
    }
    qCritical() << "Faild to listen plugin websocket server with port" << port << "because of" << error;
    unsigned short next = port;
    // The draw is repeated until it differs from the port that just failed.
    while (next == port)
        next = static_cast<unsigned short>(Utilities::getsARandomServerPort());
    // For the moment this is only the next candidate; getServerPort() still answers 0 because
    // nothing listens yet.
    serverPort = next;
    // The half second keeps a series of failures from occupying the event loop. The timer is bound
    // to this object and dies with it.
    QTimer::singleShot(500, this, [this] { startListen(serverPort); });
    return false;
}

// 0 means "not listening yet" and is what VTPluginManager tests before it tells a plugin where to
// connect.
unsigned short VTPluginServer::getServerPort() const
{
    return isListening() ? serverPort : 0;
}

bool VTPluginServer::isListening() const
{
    // The IPv4 listener alone decides, since the IPv6 one may be missing on a working server.
    return webSocketServer && webSocketServer->isListening();
}

// While this is set, a lost connection leaves its registry entry in place, and requests for a
// screenshot or the audio volume are dropped without an answer.
void VTPluginServer::setIsSleeping(bool sleeping)
{
    isSleeping = sleeping;
}

bool VTPluginServer::getIsSleeping() const
{
    return isSleeping;
}

void VTPluginServer::removeWebsocketDisconnection(QWebSocket* socket)
{
    websocketDisconnections.removeAll(socket);
}

// Answers for the message being handled right now, so it is useful to a slot called directly from
// one of the request signals. Outside such a call there is no handling socket and the result is an
// empty entry.
PluginCode VTPluginServer::currentSender() const
{
    if (!handlingSocket || VTPluginManager::isInstancePointerRelease())
        return {};
    return VTPluginManager::instance()->getPluginCode(handlingSocket);
}

void VTPluginServer::handleNewConnection()
{
    // Both listeners use this slot, so the sender tells which of them has the connections.
    auto* listener = qobject_cast<QWebSocketServer*>(sender());
    if (!listener)
        return;
    // One signal may stand for several waiting connections; taking just one could leave the others
    // unserved.
    while (listener->hasPendingConnections()) {
        QWebSocket* socket = listener->nextPendingConnection();
        // The registry keeps the socket beyond the listener's life; the server disposes of it.
        socket->setParent(nullptr);
        // The list holds bare pointers, and a new socket can get the address of a deleted one. A
        // leftover entry would make isServed treat the new connection as lost.
        websocketDisconnections.removeAll(socket);
        // Until it registers, a connection may be any page or process: it may send little, and not for long.
        socket->setMaxAllowedIncomingFrameSize(kUnregisteredMessageBytes);
        socket->setMaxAllowedIncomingMessageSize(kUnregisteredMessageBytes);
        // The socket is the timer's context, so the check is dropped if the socket is deleted
        // first. A registered connection passes it untouched.
        QTimer::singleShot(kRegistrationTimeoutMs, socket, [this, socket] {
            if (!registeredSockets.contains(socket) && socket->state() == QAbstractSocket::ConnectedState)
                refuse(socket, QStringLiteral("no registration within %1 ms").arg(kRegistrationTimeoutMs));
        });
        // With the parent removed, this connection is what disposes of the remaining sockets when
        // the server is destroyed.
        connect(this, &QObject::destroyed, socket, &QObject::deleteLater);
        connect(socket, &QWebSocket::disconnected, this, &VTPluginServer::onSocketDisconnected);
        // The socket is told to the handler rather than looked up with sender(), which walks every connection made
        // to the server (every key's among them) for each message.
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& message) { onMessageReceived(socket, message); });
        // The pointer serves only as a key here, because the object is already being destroyed.
        // Clearing the queues keeps serveQueues from handing a dead socket to a handler.
        connect(socket, &QObject::destroyed, this, [this, socket] {
            pendingMessages.remove(socket);
            servingOrder.removeAll(socket);
            disconnectedWithMessages.remove(socket);
        });
        // A connection that ends without the closing handshake counts as abnormal (1006).
        connect(socket, &QWebSocket::aboutToClose, this, [this, socket] { closingSockets.insert(socket); });
    }
}

void VTPluginServer::onMessageReceived(QWebSocket* socket, const QString& message)
{
    // Queued and served in turns (see serveQueues): the socket reads a plugin's whole burst at once.
    pendingMessages[socket].enqueue(message);
    // A socket stands in the order once however many messages it has; a second place would give it
    // two turns in one round.
    if (!servingOrder.contains(socket))
        servingOrder.append(socket);
    scheduleServing();
}

// The flag folds any number of calls into one timer, so a burst of messages causes one round and
// not one per message.
void VTPluginServer::scheduleServing()
{
    if (isServingScheduled)
        return;
    isServingScheduled = true;
    QTimer::singleShot(0, this, &VTPluginServer::serveQueues);
}

void VTPluginServer::serveQueues()
{
    // Cleared before the work, so that messages arriving while this round runs can ask for the
    // next one.
    isServingScheduled = false;
    // One turn: every connection with queued messages, a few messages each. What is left waits until the event loop
    // has handled what else came meanwhile (key presses, other connections' messages).
    const QList<QWebSocket*> turn = std::exchange(servingOrder, {});
    for (QWebSocket* socket : turn) {
        // A socket with messages left goes to the end of the next round. If kMessagesPerTurn were
        // 4, ten messages would be handled as 4, 4 and 2 with the other connections served in
        // between.
        if (serveQueue(socket, kMessagesPerTurn)) {
            if (!servingOrder.contains(socket))
                servingOrder.append(socket);
        } else if (disconnectedWithMessages.remove(socket)) {
            // The socket closed while it still had messages. Its queue is empty now, so the
            // disconnection that onSocketDisconnected put off can be handled.
            handleDisconnection(socket);
        }
    }
    if (!servingOrder.isEmpty())
        scheduleServing();
}

// Handles up to the limit and returns true if messages are left. False also covers a queue that
// disappeared on the way, for instance because its socket was destroyed.
bool VTPluginServer::serveQueue(QWebSocket* socket, int limit)
{
    for (int handled = 0; handled < limit; ++handled) {
        // Looked up afresh each time: handling a message may change the queues.
        auto queue = pendingMessages.find(socket);
        if (queue == pendingMessages.end())
            return false;
        if (queue->isEmpty()) {
            pendingMessages.erase(queue);
            return false;
        }
        // The message leaves the queue before it is handled, so one whose handling fails is not
        // tried again.
        const QString message = queue->dequeue();
        handleQueued(socket, message);
    }
    // When the limit takes the very last message, the empty queue stays in the hash. That is why
    // onSocketDisconnected tests for an empty queue and not just for a missing one.
    const auto queue = pendingMessages.constFind(socket);
    return queue != pendingMessages.cend() && !queue->isEmpty();
}

void VTPluginServer::handleQueued(QWebSocket* socket, const QString& message)
{
    // Makes currentSender() work during the call. The earlier value comes back on every way out,
    // exceptions included, and so also after nested handling.
    QScopedValueRollback<QWebSocket*> handling(handlingSocket, socket);
    try {
        handleMessage(socket, message);
    } catch (...) {
        // A message whose handling fails is dropped; what it already did stays done.
    }
}

// Only starts the closing: the peer gets the policy code with the reason, and the clean-up follows
// through the disconnected signal as for any other loss.
void VTPluginServer::refuse(QWebSocket* socket, const QString& reason)
{
    qWarning().noquote() << "Closed a plugin connection:" << reason;
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
}

// Tells whether the other end of the connection belongs to the started process or one below it. A
// plugin that runs as a page has no process and passes without this check.
bool VTPluginServer::comesFromLaunchedProcess(QWebSocket* socket, const PluginCode& pluginCode)
{
    if (!pluginCode.process)
        return true;
    // Any process of the user can read the identifier from the plugin's command line; only the plugin (or a child
    // it started) holds the other end of its connection.
    const qint64 launched = pluginCode.process->processId();
    const SocketOwner::Connection connection {
        socket->localAddress(), socket->localPort(), socket->peerAddress(), socket->peerPort()};
    return launched > 0 && SocketOwner::peerWithin(connection, launched) != 0;
}

// Text that is no JSON object gives an empty object and so an empty event name. Before
// registration that closes the connection; afterwards it is merely logged as unknown.
void VTPluginServer::handleMessage(QWebSocket* socket, const QString& message)
{
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    const QString event = object.value(QLatin1String("event")).toString();
    // Registration is tested first because it is the one kind of message an unregistered
    // connection may send.
    if (event == QLatin1String("registerPlugin") || event == QLatin1String("registerPropertyInspector")) {
        handleRegistration(socket, object.value(QLatin1String("uuid")).toString(),
            event == QLatin1String("registerPropertyInspector"));
        return;
    }
    if (!registeredSockets.contains(socket)) {
        refuse(socket, QStringLiteral("a message before registration"));
        return;
    }
    // Missing members become empty texts or an empty object, so handlers need not test for them.
    // The original text goes along for the requests that are relayed whole.
    const Request request {socket, message, object.value(QLatin1String("action")).toString(),
        object.value(QLatin1String("context")).toString(), object.value(QLatin1String("device")).toString(),
        object.value(QLatin1String("payload")).toObject()};
    const auto handler = requestHandlers().constFind(event);
    if (handler != requestHandlers().cend())
        (*handler)(*this, request);
    else if (dialDisplayRequests().contains(event))
        qDebug().noquote() << QStringLiteral("A plugin's %1 for %2 has nothing to show on this program's knobs")
                                  .arg(event, request.context);
    else if (!ignoredEvents().contains(event))
        qDebug() << "A plugin sent an event the application does not know:" << event;
}

// Maps event names to handlers, built at the first call and kept for the life of the program. The
// handlers capture the small helpers by value because they outlive this call's local variables.
const QHash<QString, VTPluginServer::RequestHandler>& VTPluginServer::requestHandlers()
{
    const auto text = [](const Request& request, const char* name) {
        return request.payload.value(QLatin1String(name)).toString();
    };
    // The fallback also applies to a value of another type or a number that is not whole: a state
    // of "1" or 1.5 counts as not given.
    const auto number = [](const Request& request, const char* name, int fallback) {
        return request.payload.value(QLatin1String(name)).toInt(fallback);
    };
    const RequestHandler printLog = [text](VTPluginServer& server, const Request& request) {
        Q_EMIT server.sigPrintLog(bounded(text(request, "message"), kMaximumLogTextLength, "log text"));
    };
    static const QHash<QString, RequestHandler> handlers {
        {QStringLiteral("setTitle"),
            [text, number](VTPluginServer& server, const Request& request) {
                // A missing state is passed on as -1, which keeps it apart from a request for
                // state 0.
                Q_EMIT server.sigSetTitle(request.context,
                    bounded(text(request, "title"), kMaximumTitleLength, "title"), number(request, "target", 0),
                    number(request, "state", -1));
            }},
        {QStringLiteral("setImage"),
            [text, number](VTPluginServer& server, const Request& request) {
                // The image text is not cut here, since a shortened image would be useless; the
                // size limit for messages of registered connections bounds it.
                Q_EMIT server.sigSetImage(request.context, text(request, "image"), number(request, "target", 0),
                    number(request, "state", -1));
            }},
        {QStringLiteral("showAlert"),
            [](VTPluginServer& server, const Request& request) { Q_EMIT server.sigShowAlert(request.context); }},
        {QStringLiteral("showOk"),
            [](VTPluginServer& server, const Request& request) { Q_EMIT server.sigShowOk(request.context); }},
        {QStringLiteral("getSettings"),
            [](VTPluginServer& server, const Request& request) { Q_EMIT server.sigGetSettings(request.context); }},
        {QStringLiteral("setSettings"),
            [](VTPluginServer& server, const Request& request) {
                // The whole payload is the settings object, with no further member around it.
                Q_EMIT server.sigSetSettings(request.context, request.payload);
            }},
        {QStringLiteral("getGlobalSettings"),
            [](VTPluginServer& server, const Request& request) {
                Q_EMIT server.sigGetGlobalSettings(request.context);
            }},
        {QStringLiteral("setGlobalSettings"),
            [](VTPluginServer& server, const Request& request) {
                Q_EMIT server.sigSetGlobalSettings(request.context, request.payload);
            }},
        {QStringLiteral("setState"),
            [number](VTPluginServer& server, const Request& request) {
                // Unlike the title and image requests, a missing state means 0 here.
                Q_EMIT server.sigSetState(request.context, number(request, "state", 0));
            }},
        {QStringLiteral("switchToProfile"),
            [text](VTPluginServer& server, const Request& request) {
                Q_EMIT server.sigSwitchToProfile(request.context, request.action, request.device,
                    bounded(text(request, "profile"), kMaximumTitleLength, "scene name"));
            }},
        {QStringLiteral("sendToPropertyInspector"),
            [](VTPluginServer& server, const Request& request) {
                // The complete message text is passed on rather than the payload, because the
                // receiver gets the message as the plugin wrote it, apart from its context.
                Q_EMIT server.sigSendToPropertyInspector(request.context, request.text, request.action);
            }},
        {QStringLiteral("sendToPlugin"),
            [](VTPluginServer& server, const Request& request) {
                Q_EMIT server.sigSendToPlugin(request.context, request.text, request.action, request.payload);
            }},
        {QStringLiteral("sendToDevice"),
            [](VTPluginServer& server, const Request& request) {
                Q_EMIT server.sigSendToDevice(request.context, request.action, request.payload);
            }},
        {QStringLiteral("openUrl"),
            [text](VTPluginServer&, const Request& request) { Utilities::openWebUrl(text(request, "url")); }},
        {QStringLiteral("logMessage"), printLog},
        {QStringLiteral("setText"), printLog},
        {QStringLiteral("getScreenshot"),
            [](VTPluginServer& server, const Request& request) {
                if (!server.isSleeping)
                    PluginHostServices::instance()->getScreenCapture(request.socket);
            }},
        {QStringLiteral("getSystemAudioVolume"),
            [](VTPluginServer& server, const Request& request) {
                if (!server.isSleeping)
                    PluginHostServices::instance()->getSystemAudioVolume(request.socket);
            }},
        {QStringLiteral("getDetectedSensorsData"),
            [](VTPluginServer& server, const Request& request) {
                Q_EMIT server.sigGetDetectedSensorsData(request.text);
            }},
    };
    return handlers;
}

// Checks a registration, ties the socket to its entry, then tells the peer and the application.
// Nothing is stored before all checks have passed, so a refused connection leaves the registry as
// it was.
void VTPluginServer::handleRegistration(QWebSocket* socket, const QString& identifier, bool isPropertyInspector)
{
    if (VTPluginManager::isInstancePointerRelease())
        return;
    VTPluginManager* manager = VTPluginManager::instance();
    const PluginCode existing = manager->getPluginCode(identifier);
    // The first check that fails gives the reason. Registering again on the same socket under the
    // same identifier passes, and an old socket already known as lost does not block a new one. A
    // plugin needs an existing entry, an inspector an issued identifier.
    QString refusal;
    if (identifier.isEmpty())
        refusal = QStringLiteral("a registration without identifier");
    else if (registeredSockets.contains(socket) && registeredSockets.value(socket) != identifier)
        refusal = QStringLiteral("the connection is registered under another identifier");
    else if (isPropertyInspector ? !manager->isIssuedPropertyInspectorUUID(identifier)
                                 : existing.uuid != identifier || existing.isPropertyInspector)
        refusal = QStringLiteral("the application did not issue the identifier %1").arg(identifier);
    else if (existing.webSocket && existing.webSocket != socket
        && !websocketDisconnections.contains(existing.webSocket))
        refusal = QStringLiteral("the identifier %1 is registered on another connection").arg(identifier);
    else if (!isPropertyInspector && !comesFromLaunchedProcess(socket, existing))
        refusal = QStringLiteral("the registration of %1 %2 comes from a process the application did not start")
                      .arg(identifier, existing.folderName);
    if (!refusal.isEmpty()) {
        refuse(socket, refusal);
        return;
    }

    // The socket has to be in the entry before anything is sent below, because sendAddressed finds
    // its receiver through the registry.
    manager->setPluginWebSocket(identifier, socket);
    registeredSockets.insert(socket, identifier);
    // The tight limits for unknown peers are lifted only here, after the checks.
    socket->setMaxAllowedIncomingFrameSize(kRegisteredMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kRegisteredMessageBytes);
    // Read again because setPluginWebSocket has changed the entry since the first look; the older
    // copy would bring back the previous socket when written at the end.
    PluginCode pluginCode = manager->getPluginCode(identifier);
    // Set when the page was reloaded after a wake-up. The event could not be sent then, as the
    // page had no connection.
    if (pluginCode.isWakeUpPending)
        systemDidWakeUp(identifier);

    if (isPropertyInspector) {
        // The identifier is filled in here so that the entry written at the end is complete even
        // if the registry had none for this inspector.
        pluginCode.uuid = identifier;
        pluginCode.isPropertyInspector = true;
        qInfo() << "onMessageReceived"
                << QStringLiteral("Property inspector %1 %2 is now connected").arg(identifier, pluginCode.folderName);
        Q_EMIT sigRegisterPropertyInspector(identifier);
    } else {
        pluginCode.isPropertyInspector = false;
        qInfo() << "onMessageReceived"
                << QStringLiteral("Plugin %1 %2 is now connected").arg(identifier, pluginCode.folderName);
        QList<PluginHostServices::MonitoredApplication> applications;
        if (!pluginCode.folderName.isEmpty()) {
            // A member missing at any step gives an empty array. The loop then does nothing, and
            // the monitoring is still registered with an empty list.
            const QJsonArray monitored = manager->getThirdPartyPluginData(pluginCode.folderName)
                                             .value(QLatin1String("ApplicationsToMonitor"))
                                             .toObject()
                                             .value(QLatin1String("mac"))
                                             .toArray();
            for (const QJsonValue& value : monitored) {
                const QString application = value.toString();
                if (application.isEmpty())
                    continue;
                const bool launched = PluginHostServices::instance()->applicationIsLaunched(application);
                // An application that already runs is announced at once, since no launch will
                // follow. Its state goes into the list together with its name.
                if (launched)
                    applicationDidLaunch(identifier, application);
                applications.append({application, launched});
            }
        }
        PluginHostServices::instance()->addMonitorApplication(identifier, applications);
        Q_EMIT sigRegisterPlugin(identifier);
    }
    // The changed copy is written back last. It was read after the socket was stored, so it
    // carries the new connection.
    manager->setPluginCode(identifier, pluginCode);
}

void VTPluginServer::onSocketDisconnected()
{
    auto* socket = qobject_cast<QWebSocket*>(sender());
    if (!socket)
        return;
    // What the peer sent before it went is handled first, in order and in its turns; then the loss of the connection.
    const auto queue = pendingMessages.constFind(socket);
    if (queue != pendingMessages.cend() && !queue->isEmpty()) {
        // serveQueues handles the disconnection once the queue is empty. Doing it now would take
        // away the entry that the remaining messages still need.
        disconnectedWithMessages.insert(socket);
        return;
    }
    handleDisconnection(socket);
}

// Takes a lost socket out of use and decides what becomes of its registry entry. It may run at
// once, after the last queued message, or again from its own timer while the lock is taken.
void VTPluginServer::handleDisconnection(QWebSocket* socket)
{
    // A connection can drop while a sender holds the lock (a write on a broken socket); handle it once that is over.
    if (!serverMutex.tryLock()) {
        // Waiting for the lock here could block for good, because the sender holding it may be
        // further up in the same call chain. The timer lets that sender finish first.
        QTimer::singleShot(0, this, [this, socket] { handleDisconnection(socket); });
        return;
    }
    const auto unlock = qScopeGuard([this] { serverMutex.unlock(); });
    // The socket is in closingSockets only if aboutToClose was seen, and remove() answers that
    // while clearing the mark. Without it the code is 1006 and the loss is logged as critical.
    const QWebSocketProtocol::CloseCode closeCode
        = closingSockets.remove(socket) ? socket->closeCode() : QWebSocketProtocol::CloseCodeAbnormalDisconnection;
    if (closeCode != QWebSocketProtocol::CloseCodeNormal)
        qCritical() << "onSocketDisconnected" << socket << int(closeCode) << socket->closeReason();
    registeredSockets.remove(socket);
    // Listed before the registry is touched: while the entry still holds the socket, isServed
    // already answers no and nothing is written to it.
    websocketDisconnections.append(socket);
    if (VTPluginManager::isInstancePointerRelease()) {
        socket->deleteLater();
        return;
    }
    VTPluginManager* manager = VTPluginManager::instance();
    // Looked up by socket, not by identifier, so an entry that has moved on to a newer connection
    // is not taken for this one.
    const PluginCode pluginCode = manager->getPluginCode(socket);
    if (pluginCode.uuid.isEmpty() && !pluginCode.isRegistered) {
        // No entry holds the socket (it never registered, or its entry went already): nothing else refers to it.
        websocketDisconnections.removeAll(socket);
        socket->deleteLater();
        return;
    }
    if (pluginCode.isPropertyInspector) {
        qInfo() << "onSocketDisconnected"
                << QStringLiteral("Property inspector %1 %2 is now disconnected")
                       .arg(pluginCode.uuid, pluginCode.folderName);
        const QString identifier = pluginCode.uuid;
        // The signal waits for the event loop because the lock is still held here, and a slot that
        // sends something would need it. The identifier is copied since the entry may be gone by
        // then.
        QTimer::singleShot(0, this, [this, identifier] { Q_EMIT sigPropertyInspectorDidDisappear(identifier); });
    } else {
        qInfo() << "onSocketDisconnected"
                << QStringLiteral("Plugin %1 %2 is now disconnected").arg(pluginCode.uuid, pluginCode.folderName);
    }
    // During sleep the entry is kept and only loses its socket, so the same identifier can
    // register again afterwards. Otherwise the entry is removed along with the connection.
    if (isSleeping) {
        manager->updatePluginCodeSocket(socket, nullptr);
        websocketDisconnections.removeAll(socket);
        socket->deleteLater();
    } else {
        manager->removePluginCode(socket);
    }
}

// ---- sending ----

bool VTPluginServer::isServed(const PluginCode& pluginCode) const
{
    // A socket can still be in its entry after its connection was lost, so a non-null pointer
    // alone does not mean that it can be written to.
    return pluginCode.webSocket && !websocketDisconnections.contains(pluginCode.webSocket);
}

// Takes no lock itself: the callers hold serverMutex and have checked the receiver with isServed.
void VTPluginServer::send(QWebSocket* socket, const QJsonObject& message)
{
    // QJsonObject keeps its members in key order, so the compact text lists them sorted at every level.
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    // Handed to the system now rather than when the event loop next looks at the socket: a key's event must not
    // wait for the work that follows it in the same turn (the key's pressed look).
    socket->flush();
}

// Finds the plugin that offers an action, going from the action to its plugin's folder and from
// there to the running entry. The catalogue entry is handed back if asked for, and an unknown
// action gives an empty PluginCode.
PluginCode VTPluginServer::ownerOfAction(const QString& actionUUID, QJsonObject* entry)
{
    VTPluginManager* manager = VTPluginManager::instance();
    QString folder;
    const QJsonObject found = manager->findActionDataAndPluginPath(actionUUID, &folder);
    if (entry)
        *entry = found;
    if (folder.isEmpty())
        return {};
    // The identifier is left empty so that the folder is what the entry is looked up by.
    return manager->getPluginCode(QString(), folder);
}

// The common frame of action events. The device is translated from the model key to its id here,
// so callers pass the key as they have it.
QJsonObject VTPluginServer::actionMessage(const QString& event, const ActionEvent& action, const QJsonObject& payload)
{
    return QJsonObject {{QStringLiteral("action"), action.actionUUID}, {QStringLiteral("context"), action.context},
        {QStringLiteral("device"), deviceField(action.device)}, {QStringLiteral("event"), event},
        {QStringLiteral("payload"), payload}};
}

// The way every action event takes to its plugin. The payload comes as a function because it may
// need the catalogue entry, and it is built only if the plugin can receive it.
void VTPluginServer::sendActionEvent(const QString& event, const ActionEvent& action, const PayloadBuilder& payload)
{
    // Held from the lookup to the write, so handleDisconnection can't dispose of the socket in
    // between.
    QMutexLocker locker(&serverMutex);
    if (VTPluginManager::isInstancePointerRelease())
        return;
    // One search of the catalogues finds the plugin and the action's entry the payload may need.
    QJsonObject entry;
    const PluginCode pluginCode = ownerOfAction(action.actionUUID, &entry);
    if (!isServed(pluginCode))
        return;
    const ActionEvent declared = asDeclared(action, entry);
    // Both the frame and the payload use the declared action; with the original one they would
    // name the controller differently from the manifest.
    send(pluginCode.webSocket, actionMessage(event, declared, payload(declared, entry)));
}

// Sends to one receiver known by its identifier, plugin or property inspector. An empty, unknown
// or disconnected identifier means that nothing is sent, without an error to the caller.
void VTPluginServer::sendAddressed(const QString& identifier, const QJsonObject& message)
{
    QMutexLocker locker(&serverMutex);
    if (VTPluginManager::isInstancePointerRelease() || identifier.isEmpty())
        return;
    const PluginCode pluginCode = VTPluginManager::instance()->getPluginCode(identifier);
    if (isServed(pluginCode))
        send(pluginCode.webSocket, message);
}

void VTPluginServer::broadcastToPlugins(const QJsonObject& message)
{
    QMutexLocker locker(&serverMutex);
    if (VTPluginManager::isInstancePointerRelease())
        return;
    // The walk goes over a copy of the registry, so an entry that changes while a message is being
    // written does not disturb it.
    const QHash<QString, PluginCode> snapshot = VTPluginManager::instance()->getAllPluginCode();
    for (const PluginCode& pluginCode : snapshot) {
        if (!pluginCode.isPropertyInspector && isServed(pluginCode))
            send(pluginCode.webSocket, message);
    }
}

void VTPluginServer::keyDown(const QString& actionUUID, const QString& context, const QString& device,
    const QString& controller, const QJsonObject& settings, int column, int row, int state, bool isInMultiAction)
{
    // The values are given by position, so their order must match the members of ActionEvent. Two
    // members of the same type would be swapped without a compiler error.
    const ActionEvent action {actionUUID, context, device, controller, settings, column, row, state, isInMultiAction};
    sendActionEvent(QStringLiteral("keyDown"), action, keyPayload);
}

void VTPluginServer::keyUp(const QString& actionUUID, const QString& context, const QString& device,
    const QString& controller, const QJsonObject& settings, int column, int row, int state, bool isInMultiAction)
{
    const ActionEvent action {actionUUID, context, device, controller, settings, column, row, state, isInMultiAction};
    sendActionEvent(QStringLiteral("keyUp"), action, keyPayload);
}

void VTPluginServer::dialDown(const QString& actionUUID, const QString& context, const QString& device,
    const QString& controller, const QJsonObject& settings, int column, int row)
{
    // The state and the multi-action mark are left at their defaults; the dial payload does not
    // include them.
    const ActionEvent action {actionUUID, context, device, controller, settings, column, row};
    sendActionEvent(QStringLiteral("dialDown"), action, dialButtonPayload);
}

void VTPluginServer::dialUp(const QString& actionUUID, const QString& context, const QString& device,
    const QString& controller, const QJsonObject& settings, int column, int row)
{
    const ActionEvent action {actionUUID, context, device, controller, settings, column, row};
    sendActionEvent(QStringLiteral("dialUp"), action, dialButtonPayload);
}

void VTPluginServer::dialRotate(const QString& actionUUID, const QString& context, const QString& device,
    const QString& controller, const QJsonObject& settings, int column, int row, int ticks, bool pressed)
{
    const ActionEvent action {actionUUID, context, device, controller, settings, column, row};
    // The lambda may capture by reference because sendActionEvent calls it before returning and
    // does not keep it.
    sendActionEvent(QStringLiteral("dialRotate"), action, [&](const ActionEvent& declared, const QJsonObject&) {
        QJsonObject payload = dialPayload(declared);
        payload.insert(QStringLiteral("pressed"), pressed);
        payload.insert(QStringLiteral("ticks"), ticks);
        return payload;
    });
}

void VTPluginServer::willAppear(const QString& actionUUID, const QString& context, const QString& modelKey,
    const QString& controller, const QJsonObject& settings, int column, int row, int state, bool isInMultiAction)
{
    const ActionEvent action {actionUUID, context, modelKey, controller, settings, column, row, state, isInMultiAction};
    // Uses the plain appearance payload: userDesiredState belongs to the key events and is not
    // sent when an action appears or disappears.
    sendActionEvent(QStringLiteral("willAppear"), action, appearanceOnly);
}

void VTPluginServer::willDisappear(const QString& actionUUID, const QString& context, const QString& modelKey,
    const QString& controller, const QJsonObject& settings, int column, int row, int state, bool isInMultiAction)
{
    const ActionEvent action {actionUUID, context, modelKey, controller, settings, column, row, state, isInMultiAction};
    sendActionEvent(QStringLiteral("willDisappear"), action, appearanceOnly);
}

void VTPluginServer::titleParametersDidChange(const QString& actionUUID, const QString& context,
    const QString& modelKey, const QString& controller, const QJsonObject& settings, int column, int row, int state,
    const QString& title, const QString& fontFamily, int fontSize, bool italic, bool bold, bool underline,
    bool showTitle, const QString& titleAlignment, const QString& titleColor)
{
    const ActionEvent action {actionUUID, context, modelKey, controller, settings, column, row, state};
    // Built before the lock is taken, as it needs nothing from the registry. Italic and bold are
    // folded into one style text, while underline stays a member of its own.
    const QJsonObject titleParameters {{QStringLiteral("fontFamily"), fontFamily},
        {QStringLiteral("fontSize"), fontSize}, {QStringLiteral("fontStyle"), fontStyle(italic, bold)},
        {QStringLiteral("fontUnderline"), underline}, {QStringLiteral("showTitle"), showTitle},
        {QStringLiteral("titleAlignment"), titleAlignment}, {QStringLiteral("titleColor"), titleColor}};
    sendActionEvent(
        QStringLiteral("titleParametersDidChange"), action, [&](const ActionEvent& declared, const QJsonObject&) {
            // Only the controller comes from the declared action, because it is the one value that
            // asDeclared changes; the rest are the method's own arguments.
            return QJsonObject {{QStringLiteral("controller"), declared.controller},
                {QStringLiteral("coordinates"), coordinates(column, row)}, {QStringLiteral("settings"), settings},
                {QStringLiteral("state"), state}, {QStringLiteral("title"), title},
                {QStringLiteral("titleParameters"), titleParameters}};
        });
}

void VTPluginServer::didReceiveSettings(const QString& targetIdentifier, const QString& actionUUID,
    const QString& context, const QString& modelKey, const QString& controller, const QJsonObject& settings, int column,
    int row, int state, bool isInMultiAction)
{
    const ActionEvent action {actionUUID, context, modelKey, controller, settings, column, row, state, isInMultiAction};
    // No target means the plugin that owns the action. Otherwise the same message goes to the
    // given identifier, such as a property inspector that asked for the settings.
    if (targetIdentifier.isEmpty()) {
        sendActionEvent(QStringLiteral("didReceiveSettings"), action, appearanceOnly);
        return;
    }
    // A property inspector of the common SDK reads the controller as the plugin's manifest names it, too.
    const ActionEvent declared
        = asDeclared(action, VTPluginManager::instance()->findActionDataFromPluginByUUID(actionUUID));
    sendAddressed(
        targetIdentifier, actionMessage(QStringLiteral("didReceiveSettings"), declared, appearancePayload(declared)));
}

// Has no action, context or device, since these settings belong to the plugin as a whole. They are
// wrapped in a "settings" member, unlike in setGlobalSettings, where the payload itself is the
// settings.
void VTPluginServer::didReceiveGlobalSettings(const QString& identifier, const QJsonObject& settings)
{
    sendAddressed(identifier,
        QJsonObject {{QStringLiteral("event"), QStringLiteral("didReceiveGlobalSettings")},
            {QStringLiteral("payload"), QJsonObject {{QStringLiteral("settings"), settings}}}});
}

// ---- device, application, wake and relay events ----

QJsonObject VTPluginServer::deviceConnectMessage(
    const QJsonObject& deviceInfo, const QString& fallbackDevice, const QString& displayName)
{
    QJsonObject info = deviceInfo;
    // take() removes the id from the copy, so it appears as "device" and is not repeated inside
    // "deviceInfo".
    const QString id = info.take(QLatin1String("id")).toString();
    QJsonObject message {{QStringLiteral("event"), QStringLiteral("deviceDidConnect")}};
    // The type of "deviceInfo" depends on this: a device with an id is described by an object, one
    // without by its display name as plain text, with the fallback as "device".
    if (id.isEmpty()) {
        message.insert(QStringLiteral("device"), fallbackDevice);
        message.insert(QStringLiteral("deviceInfo"), displayName);
    } else {
        message.insert(QStringLiteral("device"), id);
        message.insert(QStringLiteral("deviceInfo"), info);
    }
    return message;
}

// Sends to every connected peer, property inspectors included, unlike broadcastToPlugins. It knows
// three events and ignores any other name.
void VTPluginServer::sendGlobalEvent(const QString& event, const QString& device, const QString& deviceInfo)
{
    QJsonObject message {{QStringLiteral("event"), event}};
    if (event == QLatin1String("deviceDidConnect")) {
        message.insert(QStringLiteral("device"), device);
        message.insert(QStringLiteral("deviceInfo"), deviceInfo);
    } else if (event == QLatin1String("deviceDidDisconnect")) {
        message.insert(QStringLiteral("device"), device);
    } else if (event != QLatin1String("systemDidWakeUp")) {
        return;
    }
    QMutexLocker locker(&serverMutex);
    if (VTPluginManager::isInstancePointerRelease())
        return;
    const QHash<QString, PluginCode> snapshot = VTPluginManager::instance()->getAllPluginCode();
    for (const PluginCode& pluginCode : snapshot) {
        if (isServed(pluginCode))
            send(pluginCode.webSocket, message);
    }
}

// Tells all connected plugins. A model without an id is named by its model key, which is what
// deviceDidDisconnect uses for it too.
void VTPluginServer::deviceDidConnect(const QString& modelKey, const QString& displayName)
{
    broadcastToPlugins(deviceConnectMessage(Utilities::getDeviceInfo(modelKey), modelKey, displayName));
}

void VTPluginServer::deviceDidConnect(int vendorId, int productId, const QString& serialNumber)
{
    const QJsonObject info = Utilities::getDeviceInfo(vendorId, productId, serialNumber);
    const QString name = info.value(QLatin1String("name")).toString();
    // There is no model key for a device given by its numbers, so without an id its name serves
    // both as "device" and as the description.
    broadcastToPlugins(deviceConnectMessage(info, name, name));
}

// The same message for a single receiver, such as a plugin that has just registered and missed the
// broadcast.
void VTPluginServer::deviceDidConnect(const QString& identifier, const QString& modelKey, const QString& displayName)
{
    sendAddressed(identifier, deviceConnectMessage(Utilities::getDeviceInfo(modelKey), modelKey, displayName));
}

void VTPluginServer::deviceDidConnect(
    const QString& identifier, int vendorId, int productId, const QString& serialNumber)
{
    const QJsonObject info = Utilities::getDeviceInfo(vendorId, productId, serialNumber);
    const QString name = info.value(QLatin1String("name")).toString();
    sendAddressed(identifier, deviceConnectMessage(info, name, name));
}

void VTPluginServer::deviceDidDisconnect(const QString& modelKey)
{
    // deviceField gives the id or else the model key, the same choice as at connection, so a
    // plugin can match the two events.
    broadcastToPlugins(QJsonObject {{QStringLiteral("device"), deviceField(modelKey)},
        {QStringLiteral("event"), QStringLiteral("deviceDidDisconnect")}});
}

void VTPluginServer::deviceDidDisconnect(int vendorId, int productId, const QString& serialNumber)
{
    const QJsonObject info = Utilities::getDeviceInfo(vendorId, productId, serialNumber);
    QString device = info.value(QLatin1String("id")).toString();
    // Falls back to the name just as the matching connect event does; another fallback would leave
    // the plugin with a device that never goes away.
    if (device.isEmpty())
        device = info.value(QLatin1String("name")).toString();
    broadcastToPlugins(QJsonObject {
        {QStringLiteral("device"), device}, {QStringLiteral("event"), QStringLiteral("deviceDidDisconnect")}});
}

// Shared by the launch and terminate events. It addresses one plugin, because each names the
// applications it wants watched in its own manifest.
void VTPluginServer::sendApplicationEvent(const QString& event, const QString& identifier, const QString& application)
{
    if (application.isEmpty())
        return;
    sendAddressed(identifier,
        QJsonObject {{QStringLiteral("event"), event},
            {QStringLiteral("payload"), QJsonObject {{QStringLiteral("application"), application}}}});
}

void VTPluginServer::applicationDidLaunch(const QString& identifier, const QString& application)
{
    sendApplicationEvent(QStringLiteral("applicationDidLaunch"), identifier, application);
}

void VTPluginServer::applicationDidTerminate(const QString& identifier, const QString& application)
{
    sendApplicationEvent(QStringLiteral("applicationDidTerminate"), identifier, application);
}

// Carries no payload. handleRegistration calls it for a reloaded page, which works only because
// the new socket is already in the entry by then.
void VTPluginServer::systemDidWakeUp(const QString& identifier)
{
    sendAddressed(identifier, QJsonObject {{QStringLiteral("event"), QStringLiteral("systemDidWakeUp")}});
}

// Tells the plugin, not the inspector, that an inspector for one of its actions opened or closed.
// The message has no payload, and without an action or context nothing is sent.
void VTPluginServer::sendInspectorEvent(
    const QString& event, const QString& actionUUID, const QString& context, const QString& modelKey)
{
    if (actionUUID.isEmpty() || context.isEmpty())
        return;
    QMutexLocker locker(&serverMutex);
    if (VTPluginManager::isInstancePointerRelease())
        return;
    const PluginCode pluginCode = ownerOfAction(actionUUID);
    if (isServed(pluginCode))
        send(pluginCode.webSocket,
            QJsonObject {{QStringLiteral("action"), actionUUID}, {QStringLiteral("context"), context},
                {QStringLiteral("device"), deviceField(modelKey)}, {QStringLiteral("event"), event}});
}

void VTPluginServer::propertyInspectorDidAppear(
    const QString& actionUUID, const QString& context, const QString& modelKey)
{
    sendInspectorEvent(QStringLiteral("propertyInspectorDidAppear"), actionUUID, context, modelKey);
}

void VTPluginServer::propertyInspectorDidDisappear(
    const QString& actionUUID, const QString& context, const QString& modelKey)
{
    sendInspectorEvent(QStringLiteral("propertyInspectorDidDisappear"), actionUUID, context, modelKey);
}

void VTPluginServer::sendToPlugin(const QString& actionUUID, const QString& context, const QString& message)
{
    if (actionUUID.isEmpty() || context.isEmpty() || message.isEmpty())
        return;
    QMutexLocker locker(&serverMutex);
    if (VTPluginManager::isInstancePointerRelease())
        return;
    const PluginCode pluginCode = ownerOfAction(actionUUID);
    if (!isServed(pluginCode))
        return;
    QJsonObject relayed = QJsonDocument::fromJson(message.toUtf8()).object();
    // insert() replaces a context that the message already has, so the plugin sees the one the
    // application passes. Text that is no JSON object arrives as an object with the context alone.
    relayed.insert(QStringLiteral("context"), context);
    send(pluginCode.webSocket, relayed);
}

// Takes the inspector's identifier instead of searching by action. The lock is left to
// sendAddressed; taking it here as well would block.
void VTPluginServer::sendToPropertyInspector(const QString& identifier, const QString& context, const QString& message)
{
    if (identifier.isEmpty() || context.isEmpty() || message.isEmpty())
        return;
    QJsonObject relayed = QJsonDocument::fromJson(message.toUtf8()).object();
    relayed.insert(QStringLiteral("context"), context);
    sendAddressed(identifier, relayed);
}

void VTPluginServer::onGetScreenCapture(QWebSocket* socket, const QString& reply)
{
    // The reply may come long after the request, when the socket is already deleted. The pointer
    // is therefore only compared with the registered ones until the checks have passed.
    if (VTPluginManager::isInstancePointerRelease() || !socket || !registeredSockets.contains(socket))
        return;
    // The registry must still hold this very socket, and it must not be listed as lost. Otherwise
    // the reply is dropped.
    if (VTPluginManager::instance()->getPluginCode(socket).webSocket == socket
        && !websocketDisconnections.contains(socket))
        socket->sendTextMessage(reply);
}

void VTPluginServer::onGetSystemAudioVolume(QWebSocket* socket, const QString& reply)
{
    // The reply is finished text in both cases, so the volume takes the same checks and the same
    // way out as the screenshot.
    onGetScreenCapture(socket, reply);
}
