/*
 * Runs the local WebSocket server through which the store page and the application exchange JSON
 * messages. A socket starts in m_unregistered with tight limits and moves to m_registered once it
 * sends the right token; the page that registered last is m_current and gets the replies. Events
 * of registered pages leave as pageEvent, while sendMessage carries messages the other way.
 * Closing, refusing and disconnecting keep these lists in step, since their combined length is
 * what the connection limit counts.
 */
#include "online/storebridge.h"

#include "platform/tcp/lowdelaywebsocketserver.h"
#include "profiles/utilities.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

namespace {

const QString kServerName = QStringLiteral("VantorStoreWebSocketServer");
constexpr int kRetryMilliseconds = 500;

// Sixteen bytes from the system's random source, written as 32 hex digits; the text form can
// travel in a script call and in JSON without escaping.
QString newToken()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

// The store page is a local file: its Origin is "file://" or "null". A page from a server must not drive the store.
bool isWebPageOrigin(const QString& origin)
{
    // An Origin of "null" parses to an address without a scheme and so is not taken for a web
    // page.
    const QString scheme = QUrl(origin).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

StoreBridge::StoreBridge(QObject* parent)
    : QObject(parent)
    , m_token(newToken())
{
    m_server = new LowDelayWebSocketServer(kServerName, this);
    // The connection must be direct: the server reads the authenticator's answer as soon as the
    // signal returns, and a queued refusal would come too late.
    connect(
        m_server->webSockets(), &QWebSocketServer::originAuthenticationRequired, this,
        [](QWebSocketCorsAuthenticator* authenticator) {
            if (isWebPageOrigin(authenticator->origin())) {
                qWarning() << "Refused a store bridge connection from the web page" << authenticator->origin();
                authenticator->setAllowed(false);
            }
        },
        Qt::DirectConnection);
    connect(m_server->webSockets(), &QWebSocketServer::newConnection, this, &StoreBridge::handleNewConnection);
}

StoreBridge::~StoreBridge()
{
    m_destroying = true;
}

bool StoreBridge::isListening() const
{
    return m_server->isListening();
}

bool StoreBridge::startListen(quint16 port)
{
    if (m_destroying) {
        return false;
    }
    m_port = port;
    if (m_server->listen(QHostAddress::LocalHost, port)) {
        qInfo() << "Store websocket server listen successful with port:" << port;
        Q_EMIT listening(port);
        return true;
    }
    qCritical() << "Faild to listen store websocket server with port" << port << "because of"
                << m_server->errorString();
    // The draw is repeated until it differs from the port that has just failed. m_port takes the
    // new number at once, so until `listening` is raised serverPort() names a port that is yet to
    // be tried.
    quint16 next = port;
    while (next == port) {
        next = static_cast<quint16>(Utilities::getsARandomServerPort());
    }
    m_port = next;
    QTimer::singleShot(kRetryMilliseconds, this, [this] { startListen(m_port); });
    // False means only that this attempt failed; the timer is already set for the next one.
    return false;
}

void StoreBridge::handleNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QWebSocket* socket = m_server->webSockets()->nextPendingConnection()) {
        socket->setParent(this);
        // Connected before the limit is checked, so that a socket refused just below is still
        // deleted when it disconnects.
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { onSocketDisconnected(socket); });
        // With 6 registered and 2 unregistered sockets the limit of 8 is reached: the older
        // unregistered one is refused, 7 remain, and the new one makes 8 again. With 8 registered
        // nothing can give way and the new one is refused.
        const int open = int(m_registered.size() + m_unregistered.size());
        if (open >= kMaximumConnections && !closeOldestUnregistered()) {
            refuse(socket, QStringLiteral("%1 registered pages are open already").arg(open));
            continue;
        }
        socket->setMaxAllowedIncomingFrameSize(kUnregisteredMessageBytes);
        socket->setMaxAllowedIncomingMessageSize(kUnregisteredMessageBytes);
        m_unregistered.append(socket);
        // The socket is the timer's context, so the timer ends with it and the captured pointer
        // cannot outlive it. A socket that has registered by then is no longer in the list and is
        // left alone.
        QTimer::singleShot(kRegistrationTimeoutMs, socket, [this, socket] {
            if (m_unregistered.contains(socket)) {
                refuse(socket, QStringLiteral("no registration within %1 ms").arg(kRegistrationTimeoutMs));
            }
        });
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onMessageReceived(socket, text); });
    }
}

bool StoreBridge::closeOldestUnregistered()
{
    // A QPointer turns null when its socket is deleted; such entries go first, so that first() is
    // a live socket.
    m_unregistered.removeAll(nullptr);
    if (m_unregistered.isEmpty()) {
        return false;
    }
    refuse(m_unregistered.first(),
        QStringLiteral("it had not registered and %1 sockets were open, so a new one takes its place")
            .arg(m_registered.size() + m_unregistered.size()));
    return true;
}

void StoreBridge::refuse(QWebSocket* socket, const QString& reason)
{
    qWarning().noquote() << "Closed a store bridge socket:" << reason;
    // It no longer counts against the limit, though its closing handshake may take a while.
    m_unregistered.removeAll(socket);
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
}

void StoreBridge::onSocketDisconnected(QWebSocket* socket)
{
    m_registered.removeAll(socket);
    m_unregistered.removeAll(socket);
    if (m_current == socket) {
        // The page that registered before it, if still open, takes the replies again.
        m_current = m_registered.isEmpty() ? nullptr : m_registered.last();
    }
    socket->deleteLater();
}

void StoreBridge::sendMessage(const QJsonObject& message)
{
    // m_current is a QPointer, so a page whose socket has been deleted reads as null here.
    if (!m_current) {
        return;
    }
    m_current->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void StoreBridge::onMessageReceived(QWebSocket* socket, const QString& text)
{
    // Text that is not a JSON object yields an empty one; its event is then empty and its payload
    // too, without a separate error path.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString module = message.value(QStringLiteral("vantorStoreModule")).toString();
    const QString event = message.value(QStringLiteral("vantorStoreEvent")).toString();
    const QJsonObject payload = message.value(QStringLiteral("payload")).toObject();
    if (event == QLatin1String("registerIndex")) {
        if (payload.value(QStringLiteral("token")).toString() != m_token) {
            qWarning() << "Ignored a store bridge registration without the page's token";
            return;
        }
        // A page may register again: it becomes the current one without a second entry in the
        // list.
        if (!m_registered.contains(socket)) {
            m_registered.append(socket);
            m_unregistered.removeAll(socket);
            socket->setMaxAllowedIncomingFrameSize(kRegisteredMessageBytes);
            socket->setMaxAllowedIncomingMessageSize(kRegisteredMessageBytes);
        }
        // Set before the greeting, because sendMessage writes to m_current; the hello thus goes to
        // the page that has just registered.
        m_current = socket;
        sendMessage(QJsonObject {{QStringLiteral("vantorStoreModule"), module},
            {QStringLiteral("vantorStoreEvent"), QStringLiteral("hello")},
            {QStringLiteral("payload"), m_greeting ? m_greeting() : QJsonObject()}});
        return;
    }
    if (!m_registered.contains(socket)) {
        return;
    }
    Q_EMIT pageEvent(module, event, payload.value(QStringLiteral("url")).toString().trimmed(),
        payload.value(QStringLiteral("title")).toString(), payload);
}
