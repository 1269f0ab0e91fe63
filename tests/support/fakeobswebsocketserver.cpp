/*
 * Speaks the server side of the protocol as JSON messages of an "op" number and a "d" object. A
 * new connection gets a Hello (op 0); each text that arrives is then kept and dispatched, op 1 to
 * onIdentify() and op 6 to onRequest(). m_clients holds one entry for each open socket, and its
 * identified flag decides whether requests are answered and events delivered. identify() drives a
 * real client through this handshake.
 */
#include "fakeobswebsocketserver.h"

#include "streaming/obs/obswebsocketclient.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

namespace vt::test {

namespace {

QString randomBase64()
{
    // The bytes start uninitialized and are filled as 32 / 4 = 8 words, so the size must stay a
    // multiple of 4. The Base64 text has 44 characters.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray sha256Base64(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64();
}

} // namespace

FakeOBSWebSocketServer::FakeOBSWebSocketServer(QObject* parent)
    : QObject(parent)
    , m_server(QStringLiteral("fake obs-websocket"), QWebSocketServer::NonSecureMode)
    , m_challenge(randomBase64())
    , m_salt(randomBase64())
{
    connect(&m_server, &QWebSocketServer::newConnection, this, &FakeOBSWebSocketServer::onNewConnection);
}

FakeOBSWebSocketServer::~FakeOBSWebSocketServer()
{
    // The signals are cut first: otherwise abort() could run the disconnected handler, which
    // removes from m_clients during this loop and schedules a second deletion of the socket.
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        delete it.key();
    }
}

bool FakeOBSWebSocketServer::start()
{
    // Port 0 lets the system choose a free port. The choice is kept in m_port because
    // acceptConnections() needs it after the server was closed.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_server.serverPort();
    return true;
}

// Belongs before the client connects: a Hello already sent carries the old values, while
// expectedAuthentication() computes with the current ones.
void FakeOBSWebSocketServer::setChallengeAndSalt(const QString& challenge, const QString& salt)
{
    m_challenge = challenge;
    m_salt = salt;
}

void FakeOBSWebSocketServer::answer(const QString& requestType, const QJsonObject& responseData)
{
    // answer() and fail() each remove the other's entry, so the last call for a request type
    // decides.
    m_failures.remove(requestType);
    m_answers.insert(requestType, responseData);
}

void FakeOBSWebSocketServer::fail(const QString& requestType, int code, const QString& comment)
{
    m_answers.remove(requestType);
    m_failures.insert(requestType,
        QJsonObject {
            {QStringLiteral("result"), false}, {QStringLiteral("code"), code}, {QStringLiteral("comment"), comment}});
}

void FakeOBSWebSocketServer::pushEvent(const QString& eventType, const QJsonObject& eventData)
{
    const QJsonObject d {{QStringLiteral("eventType"), eventType}, {QStringLiteral("eventIntent"), 1},
        {QStringLiteral("eventData"), eventData}};
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        if (it->identified)
            send(it.key(), 5, d);
    }
}

void FakeOBSWebSocketServer::sendText(const QString& text)
{
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
        it.key()->sendTextMessage(text);
}

void FakeOBSWebSocketServer::closeConnections(QWebSocketProtocol::CloseCode code)
{
    // The loop runs over a copy of the keys, because closing a socket can lead to the disconnected
    // handler removing it from m_clients.
    const QList<QWebSocket*> sockets = m_clients.keys();
    for (QWebSocket* socket : sockets)
        socket->close(code);
}

void FakeOBSWebSocketServer::refuseConnections()
{
    // Connections already open stay so; closeConnections() ends those.
    m_server.close();
}

bool FakeOBSWebSocketServer::acceptConnections()
{
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_port);
}

QList<QJsonObject> FakeOBSWebSocketServer::requests() const
{
    QList<QJsonObject> result;
    for (const QJsonObject& message : m_received) {
        if (message.value(QStringLiteral("op")).toInt(-1) == 6)
            result.append(message.value(QStringLiteral("d")).toObject());
    }
    return result;
}

QList<QJsonObject> FakeOBSWebSocketServer::identifies() const
{
    QList<QJsonObject> result;
    for (const QJsonObject& message : m_received) {
        if (message.value(QStringLiteral("op")).toInt(-1) == 1)
            result.append(message.value(QStringLiteral("d")).toObject());
    }
    return result;
}

bool FakeOBSWebSocketServer::identify(OBSWebSocketClient& client, const QString& password)
{
    client.setWebSocketServerHost(QStringLiteral("127.0.0.1"));
    client.setWebSocketServerPort(m_port);
    client.setWebSocketServerPassword(password);
    // Both spies exist before the client connects, so no early signal is missed.
    QSignalSpy finished(&client, &OBSWebSocketClient::sigHelloFinished);
    QSignalSpy states(&client, &OBSWebSocketClient::sigConnectStateChanged);
    client.connectToOBSStudioWebSocketServer();
    // Until identified, or refused (the connection is lost first).
    (void)QTest::qWaitFor([&] { return !finished.isEmpty() || states.contains(QList<QVariant> {false}); }, 10000);
    // A wait that runs out after 10 seconds gives false too, just like a lost connection.
    return !finished.isEmpty();
}

void FakeOBSWebSocketServer::onNewConnection()
{
    // Several connections may be pending by the time the slot runs, so it takes them until none is
    // left.
    while (QWebSocket* socket = m_server.nextPendingConnection()) {
        ++m_connectionCount;
        m_clients.insert(socket, Client());
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onTextMessage(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_clients.remove(socket);
            // The socket is still emitting its signal here, so it must not be deleted at once.
            socket->deleteLater();
        });
        QJsonObject hello {{QStringLiteral("obsWebSocketVersion"), QStringLiteral("5.1.0")}};
        if (m_helloRpcVersion)
            hello.insert(QStringLiteral("rpcVersion"), *m_helloRpcVersion);
        if (!m_password.isEmpty()) {
            hello.insert(QStringLiteral("authentication"),
                QJsonObject {{QStringLiteral("challenge"), m_challenge}, {QStringLiteral("salt"), m_salt}});
        }
        send(socket, 0, hello);
    }
}

void FakeOBSWebSocketServer::onTextMessage(QWebSocket* socket, const QString& text)
{
    // Text that is not a JSON object becomes an empty object. It is still kept and announced, but
    // its op reads as -1 and it gets no reply.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    // Kept before the signal, so a slot on messageReceived already finds the message in
    // received().
    m_received.append(message);
    Q_EMIT messageReceived(message);
    const QJsonObject d = message.value(QStringLiteral("d")).toObject();
    switch (message.value(QStringLiteral("op")).toInt(-1)) {
    case 1:
        onIdentify(socket, d);
        break;
    case 6:
        onRequest(socket, d);
        break;
    default:
        break;
    }
}

void FakeOBSWebSocketServer::onIdentify(QWebSocket* socket, const QJsonObject& d)
{
    // A missing authentication reads as an empty string, which can't equal a 44-character digest,
    // so it is rejected like a wrong one.
    if (!m_password.isEmpty() && d.value(QStringLiteral("authentication")).toString() != expectedAuthentication()) {
        reject(socket, AuthenticationFailedCode, QStringLiteral("Authentication failed."));
        return;
    }
    m_clients[socket].identified = true;
    QJsonObject identified;
    if (m_negotiatedRpcVersion)
        identified.insert(QStringLiteral("negotiatedRpcVersion"), *m_negotiatedRpcVersion);
    send(socket, 2, identified);
    // Emitted after the Identified message is sent, so events pushed from a slot follow it.
    Q_EMIT clientIdentified();
}

void FakeOBSWebSocketServer::onRequest(QWebSocket* socket, const QJsonObject& d)
{
    // value() gives an unidentified Client for an unknown socket without inserting an entry, as
    // operator[] would.
    if (!m_clients.value(socket).identified) {
        reject(socket, NotIdentifiedCode, QStringLiteral("You must finish identifying first."));
        return;
    }
    // Checked after the identification, so an unidentified client is rejected even while answering
    // is off.
    if (!m_answering)
        return;
    const QString requestType = d.value(QStringLiteral("requestType")).toString();
    // The requestId is echoed as it came, whatever its JSON type, so the client can match the
    // response to its request.
    QJsonObject response {{QStringLiteral("requestType"), requestType},
        {QStringLiteral("requestId"), d.value(QStringLiteral("requestId"))}};
    if (m_failures.contains(requestType)) {
        response.insert(QStringLiteral("requestStatus"), m_failures.value(requestType));
    } else {
        response.insert(QStringLiteral("requestStatus"),
            QJsonObject {{QStringLiteral("result"), true}, {QStringLiteral("code"), 100}});
        if (m_answers.contains(requestType))
            response.insert(QStringLiteral("responseData"), m_answers.value(requestType));
    }
    send(socket, 7, response);
}

void FakeOBSWebSocketServer::reject(QWebSocket* socket, int code, const QString& reason)
{
    // The signal comes before the close, so connectedCount() still includes this client in a slot.
    Q_EMIT clientRejected(code);
    socket->close(QWebSocketProtocol::CloseCode(code), reason);
}

void FakeOBSWebSocketServer::send(QWebSocket* socket, int op, const QJsonObject& d)
{
    const QJsonObject message {{QStringLiteral("op"), op}, {QStringLiteral("d"), d}};
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

QString FakeOBSWebSocketServer::expectedAuthentication() const
{
    // The inner digest enters the outer hash as Base64 text, not as raw bytes, and salt and
    // challenge are used as their text without decoding. Any other form gives a different string
    // and fails the client.
    const QByteArray secret = sha256Base64(m_password.toUtf8() + m_salt.toUtf8());
    return QString::fromLatin1(sha256Base64(secret + m_challenge.toUtf8()));
}

} // namespace vt::test
