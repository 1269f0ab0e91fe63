/*
 * Runs one WebSocket connection through handshake, requests, loss and retry. Incoming text goes
 * from onTextMessage() to the message queue, comes back parsed in handleParsedMessages(), and is
 * dispatched by opcode in handleMessage(). Hello is answered with Identify, and Identified ends
 * the handshake. Requests sent with an id stay in m_pendingRequests until they are forgotten, run
 * out of time or lose their connection. Every end of a connection, wanted or not, passes through
 * onDisconnected(), which clears the state, reports the reason and starts the wait for the next
 * attempt.
 */
#include "streaming/obs/obswebsocketclient.h"

#include "appcore/languageutilities.h"
#include "streaming/obs/obsjsonreader.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRandomGenerator64>
#include <QUrl>
#include <QWebSocket>
#include <QtDebug>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

const char* const NoSocketLog = "Websocket 没有初始化！";
const char* const NotConnectedLog = "Websocket 没有连接到服务器！";
// The close code obs-websocket gives a client whose authentication string is wrong.
constexpr int AuthenticationFailedCloseCode = 4009;

// Returns the digest as base64 text, not as raw bytes: 32 bytes become 44 characters.
// authenticationString() feeds that text, not the bytes, into its second hash.
QByteArray base64Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64();
}

// The obs-websocket 5 authentication string: the salted password digest, then its digest with the challenge.
QString authenticationString(const QString& password, const QString& salt, const QString& challenge)
{
    // The order of joining matters: password before salt here, and this secret before the
    // challenge below. Swapping either pair gives a different string, which the server refuses.
    const QByteArray secret = base64Sha256(password.toUtf8() + salt.toUtf8());
    return QString::fromLatin1(base64Sha256(secret + challenge.toUtf8()));
}

QString translated(const char* key, const char* text)
{
    return LanguageUtilities::instance()->getTranslation(QLatin1String(key), QString::fromUtf8(text));
}

} // namespace

OBSWebSocketClient::OBSWebSocketClient(QObject* parent)
    : QObject(parent)
    , m_socket(std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::Version13, nullptr))
{
    connect(m_socket.get(), &QWebSocket::stateChanged, this, &OBSWebSocketClient::onConnectStateChanged);
    connect(m_socket.get(), &QWebSocket::connected, this, &OBSWebSocketClient::onConnected);
    connect(m_socket.get(), &QWebSocket::disconnected, this, &OBSWebSocketClient::onDisconnected);
    // QWebSocket also has a getter named error(), so the signal has to be picked by its parameter
    // type.
    connect(m_socket.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        &OBSWebSocketClient::onError);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &OBSWebSocketClient::onTextMessage);
    connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this, &OBSWebSocketClient::onBinaryMessage);
    // Both limits are needed: a message may be split into many frames, each of them small enough
    // on its own.
    m_socket->setMaxAllowedIncomingFrameSize(MaximumMessageBytes);
    m_socket->setMaxAllowedIncomingMessageSize(MaximumMessageBytes);

    m_messages = new OBSMessageQueue(this);
    connect(m_messages, &OBSMessageQueue::parsed, this, &OBSWebSocketClient::handleParsedMessages);

    // Single shot, because armRequestTimer() works out a new interval for each run from the
    // deadlines still pending.
    m_requestTimer.setSingleShot(true);
    connect(&m_requestTimer, &QTimer::timeout, this, &OBSWebSocketClient::giveUpOverdueRequests);
    m_handshakeTimer.setSingleShot(true);
    connect(&m_handshakeTimer, &QTimer::timeout, this, &OBSWebSocketClient::onHandshakeTimeout);
}

OBSWebSocketClient::~OBSWebSocketClient()
{
    // abort() can run onDisconnected() before it returns, so the flag is set first and the socket
    // is released only afterwards, while its close code can still be read.
    m_destroying = true;
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
}

bool OBSWebSocketClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void OBSWebSocketClient::connectToOBSStudioWebSocketServer()
{
    if (!m_socket) {
        qCritical() << NoSocketLog;
        return;
    }
    // An attempt still looking up the host or connecting is refused like an open connection. The
    // reconnect timer checks only isConnected(), so it can arrive here during such an attempt and
    // is turned away.
    const QAbstractSocket::SocketState state = m_socket->state();
    if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState
        || state == QAbstractSocket::ConnectedState) {
        qCritical() << "已连接到 OBS Studio WebSocket 服务器，请勿重复连接！";
        return;
    }
    if (m_host.isEmpty()) {
        qCritical() << "OBS Studio WebSocket 服务器地址不能为空！";
        return;
    }
    // Zero is the initial value of m_port, so this also catches a port that was never set.
    if (m_port == 0) {
        qCritical() << "OBS Studio WebSocket 服务器端口不能小于零！";
        return;
    }
    // Built from its parts so that an IPv6 address gets its brackets.
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(m_host);
    url.setPort(m_port);
    m_socket->open(url);
}

void OBSWebSocketClient::disconnectFromOBSStudioWebSocketServer()
{
    if (!m_socket) {
        qCritical() << NoSocketLog;
        return;
    }
    // The cleanup is left to onDisconnected(), which the socket's disconnected signal calls.
    m_socket->abort();
}

QString OBSWebSocketClient::createMessageUUID()
{
    static const QLatin1String alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    static const int groups[] = {8, 4, 4, 4, 12};
    QString id;
    // 32 letters and digits plus 4 hyphens.
    id.reserve(36);
    for (int group : groups) {
        if (!id.isEmpty())
            id.append(QLatin1Char('-'));
        for (int i = 0; i < group; ++i) {
            // A 32-bit draw scaled into the alphabet: (r * 62) >> 32 is uniform over 0 to 61.
            const quint64 r = quint32(QRandomGenerator64::global()->generate());
            // The product needs 64 bits. A draw of 0 gives index 0, "A"; 2^31 gives 31, "f"; the
            // largest draw, 2^32 - 1, gives 61, "9", so the index never runs past the alphabet.
            id.append(alphabet.at(int((r * quint64(alphabet.size())) >> 32)));
        }
    }
    return id;
}

QString OBSWebSocketClient::sendRequest(
    OBSWebSocketOpCode op, const QString& requestType, const QJsonObject& requestData, const QString& requestId)
{
    if (!m_socket) {
        qCritical() << NoSocketLog;
        return QString();
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        qCritical() << NotConnectedLog;
        return QString();
    }
    // The opcode decides the shape of "d": a request nests its data under "requestData", a batch
    // uses the data itself with the id added, and other messages such as Identify send the data
    // unchanged, ignoring requestType and requestId.
    QJsonObject d;
    switch (op) {
    case OBSWebSocketOpCode::Request:
        d.insert(QStringLiteral("requestType"), requestType);
        d.insert(QStringLiteral("requestId"), requestId);
        d.insert(QStringLiteral("requestData"), requestData);
        break;
    case OBSWebSocketOpCode::RequestBatch:
        d = requestData;
        d.insert(QStringLiteral("requestId"), requestId);
        break;
    default:
        d = requestData;
        break;
    }
    const QJsonObject envelope {{QStringLiteral("op"), int(op)}, {QStringLiteral("d"), d}};
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact)));
    // Only single requests with an id are tracked. A batch, or a request with an empty id, gets no
    // time-out and never raises sigRequestUnanswered.
    if (op == OBSWebSocketOpCode::Request && !requestId.isEmpty())
        trackRequest(requestId, requestType);
    return requestId;
}

QString OBSWebSocketClient::sendRequest(
    const QString& requestType, const QJsonObject& requestData, const QString& requestId)
{
    return sendRequest(OBSWebSocketOpCode::Request, requestType, requestData, requestId);
}

void OBSWebSocketClient::onConnectStateChanged(QAbstractSocket::SocketState)
{
    // Failures are reported through the disconnection alone.
}

void OBSWebSocketClient::onConnected()
{
    // All state of the new connection is set before the signal goes out, so a slot that sends or
    // disconnects at once finds it ready. The timer covers the time until Identified arrives.
    m_identified = false;
    m_opened = true;
    m_closeReason.clear();
    m_handshakeTimer.start(m_handshakeTimeoutMs);
    Q_EMIT sigConnectStateChanged(true);
}

int OBSWebSocketClient::nextReconnectDelayMs() const
{
    // The first refusal keeps the plain interval and each further one doubles it. With the default
    // 5000 ms, refusals 1, 2 and 3 give 5000, 10000 and 20000, and the seventh would give 320000
    // but is cut to 300000. The loop stops at the limit, so a long run of refusals cannot overflow
    // the delay.
    qint64 delay = m_reconnectIntervalMs;
    for (int refusal = 1; refusal < m_refusedPasswords && delay < MaximumAuthenticationRetryMs; ++refusal)
        delay *= 2;
    // An interval set above the limit is kept as it is: the limit only restrains the doubling.
    return int(std::min<qint64>(delay, std::max(m_reconnectIntervalMs, MaximumAuthenticationRetryMs)));
}

void OBSWebSocketClient::onHandshakeTimeout()
{
    if (m_identified || !isConnected())
        return;
    // The reason must be stored before abort(), since onDisconnected() reads it and would
    // otherwise treat this as a loss without a cause.
    m_closeReason = translated("OBSNoHandshake",
        "OBS Studio did not accept the connection in time. Check that the address is the one of its WebSocket server.");
    qWarning().noquote() << QStringLiteral(
        "OBS Studio did not identify the client within %1 ms; the connection is closed")
                                .arg(m_handshakeTimeoutMs);
    m_socket->abort();
}

void OBSWebSocketClient::onDisconnected()
{
    m_handshakeTimer.stop();
    // What the closed connection sent is not acted on any more.
    m_messages->clear();
    // Requests are not given up yet; that waits until the connection and error signals below have
    // gone out.
    m_waiting.clear();
    m_identified = false;
    // The close code is the last connection's: an attempt that never opened has none of its own.
    const QWebSocketProtocol::CloseCode closeCode
        = std::exchange(m_opened, false) && m_socket ? m_socket->closeCode() : QWebSocketProtocol::CloseCodeNormal;
    Q_EMIT sigConnectStateChanged(false);
    // Compared as a number because 4009 is an obs-websocket code with no name in Qt's CloseCode.
    if (int(closeCode) == AuthenticationFailedCloseCode) {
        // Retrying at the usual pace would only knock on the door with the same wrong password for ever.
        ++m_refusedPasswords;
        m_closeReason = translated("OBSPasswordRefused",
            "OBS Studio refused the password. Enter the password of its WebSocket server to connect.");
        // The refusal is already counted here, so the logged wait is the one the timer below will
        // use: 5 s after the first refusal at the default interval.
        qWarning().noquote() << QStringLiteral("OBS Studio refused the password; a further attempt waits %1 s")
                                    .arg(nextReconnectDelayMs() / 1000.0);
    }
    if (closeCode == QWebSocketProtocol::CloseCodeTooMuchData) {
        m_closeReason = translated("OBSMessageTooLarge",
            "OBS Studio sent a message larger than the client accepts, so the connection was closed.");
        qWarning().noquote() << QStringLiteral(
            "OBS Studio sent a message of more than %1 bytes; the connection is closed")
                                    .arg(MaximumMessageBytes);
    }
    // Taken and emptied in one step, so the text cannot be reported again for a later loss.
    const QString reason = std::exchange(m_closeReason, QString());
    if (!reason.isEmpty()) {
        Q_EMIT sigError(reason);
    } else if (m_negotiatedRpcVersion < 0) {
        // The version is -1 until the first Identified and is not set back at a loss. Once a
        // handshake has succeeded, a loss without a stored reason therefore raises no sigError.
        Q_EMIT sigError(translated("FaildToConnectOBS", "无法连接到 OBS Studio，请输入正确的服务器信息"));
    }
    giveUpAllRequests();
    // Whether to reconnect is decided when the timer fires, so that switching reconnection on or off meanwhile counts.
    QTimer::singleShot(nextReconnectDelayMs(), this, [this] {
        // The owner may have connected by hand during the wait. If this attempt fails, its
        // disconnection leads back here with a new timer, which keeps the retries going.
        if (!m_destroying && m_reconnectEnabled && !isConnected())
            connectToOBSStudioWebSocketServer();
    });
}

void OBSWebSocketClient::onError(QAbstractSocket::SocketError)
{
    // A failed attempt ends in a disconnection, which reports it.
}

void OBSWebSocketClient::onTextMessage(const QString& message)
{
    if (!message.isEmpty())
        m_messages->append(message);
}

void OBSWebSocketClient::handleParsedMessages()
{
    // Entered both from the queue's parsed signal and from the zero timer below.
    m_handlingScheduled = false;
    // New messages join behind those left from the last slice, so the order of arrival is kept.
    m_waiting.append(m_messages->takeParsed());
    leaveOutExcessEvents();
    // The clock is checked between messages only: a single slow handler can overrun the slice, but
    // nothing further starts after it.
    QElapsedTimer slice;
    slice.start();
    // Taken out before it is handled: a handler may end the connection, which clears what is waiting.
    while (!m_waiting.isEmpty() && slice.elapsed() < HandlingSliceMs)
        handleMessage(m_waiting.takeFirst());
    if (!m_waiting.isEmpty() && !m_handlingScheduled) {
        // The rest after the event loop's turn: timers, input and painting go first.
        m_handlingScheduled = true;
        QTimer::singleShot(0, this, &OBSWebSocketClient::handleParsedMessages);
    }
    // Logged only once the backlog is empty, so a flood spread over many slices gives one warning
    // with the total.
    if (m_waiting.isEmpty() && m_leftOutEvents > 0) {
        qWarning().noquote() << QStringLiteral(
            "OBS Studio sent events faster than they can be followed: %1 were left out")
                                    .arg(std::exchange(m_leftOutEvents, 0));
    }
}

void OBSWebSocketClient::leaveOutExcessEvents()
{
    qsizetype events = 0;
    for (const OBSWebSocketMessage& message : qAsConst(m_waiting))
        events += message.op == OBSWebSocketOpCode::Event ? 1 : 0;
    // With 5003 events and 2 answers waiting, the excess is 3: the three events nearest the front
    // go and both answers stay.
    qsizetype excess = events - MaximumWaitingEvents;
    if (excess <= 0)
        return;
    m_leftOutEvents += excess;
    // The count is captured by reference, so it runs down across the whole pass and removal stops
    // at zero.
    m_waiting.removeIf([&excess](const OBSWebSocketMessage& message) {
        if (excess <= 0 || message.op != OBSWebSocketOpCode::Event)
            return false;
        --excess;
        return true;
    });
}

void OBSWebSocketClient::handleMessage(const OBSWebSocketMessage& message)
{
    switch (message.op) {
    case OBSWebSocketOpCode::Hello:
        handleHello(message.d);
        break;
    case OBSWebSocketOpCode::Identified:
        handleIdentified(message.d);
        break;
    case OBSWebSocketOpCode::Event:
        handleEvents(message.d);
        break;
    case OBSWebSocketOpCode::Request:
    case OBSWebSocketOpCode::RequestResponse:
        handleRequestResponse(message.d);
        break;
    default:
        break;
    }
}

void OBSWebSocketClient::onBinaryMessage(const QByteArray&)
{
    // The protocol is spoken in text frames only.
}

void OBSWebSocketClient::handleHello(const QJsonObject& d)
{
    if (!m_socket) {
        qCritical() << NoSocketLog;
        return;
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        qCritical() << NotConnectedLog;
        return;
    }
    // The client asks for exactly the version the server announces.
    QJsonObject identify {{QStringLiteral("rpcVersion"), OBSJsonReader::wholeNumber(d, QStringLiteral("rpcVersion"))}};
    // A server without a password gets no authentication string: nothing derived from the password leaves the client.
    const QJsonValue authentication = d.value(QStringLiteral("authentication"));
    // The salt and challenge come from this Hello, so the string has to be computed anew for each
    // connection.
    if (authentication.isObject()) {
        const QJsonObject challenge = authentication.toObject();
        identify.insert(QStringLiteral("authentication"),
            authenticationString(m_password, OBSJsonReader::text(challenge, QStringLiteral("salt")),
                OBSJsonReader::text(challenge, QStringLiteral("challenge"))));
    }
    // Sent without an id, so no request deadline applies to it; the handshake timer is what bounds
    // the wait for its answer.
    sendRequest(OBSWebSocketOpCode::Identify, QString(), identify, QString());
}

void OBSWebSocketClient::handleIdentified(const QJsonObject& d)
{
    m_identified = true;
    m_handshakeTimer.stop();
    // A success ends the doubling: the next loss waits the plain interval again.
    m_refusedPasswords = 0;
    m_negotiatedRpcVersion = OBSJsonReader::wholeNumber(d, QStringLiteral("negotiatedRpcVersion"));
    // Raised from the event loop rather than from here, so slots that send the first requests do
    // not run inside the handling of this message.
    QTimer::singleShot(0, this, &OBSWebSocketClient::sigHelloFinished);
}

void OBSWebSocketClient::trackRequest(const QString& requestId, const QString& requestType)
{
    // An id used again while still pending replaces the earlier entry, so only the later request
    // is followed.
    m_pendingRequests.insert(requestId, {requestType, QDeadlineTimer(m_requestTimeoutMs)});
    // A running timer already stands for an earlier request, and with an unchanged time-out a
    // newer one cannot be due before it.
    if (!m_requestTimer.isActive())
        armRequestTimer();
}

void OBSWebSocketClient::forgetRequest(const QString& requestId)
{
    // The timer is left running. If it fires for a request already forgotten,
    // giveUpOverdueRequests() finds nothing due and arms it for the rest, or stops it.
    if (!requestId.isEmpty())
        m_pendingRequests.remove(requestId);
}

void OBSWebSocketClient::armRequestTimer()
{
    if (m_pendingRequests.isEmpty()) {
        m_requestTimer.stop();
        return;
    }
    // The timer is set for the nearest deadline: with 15000 and 4000 ms remaining it runs 4000.
    // One already past counts as 0 and fires at the next turn of the event loop.
    qint64 soonestMs = std::numeric_limits<qint64>::max();
    for (const PendingRequest& pending : qAsConst(m_pendingRequests))
        soonestMs = std::min(soonestMs, pending.deadline.remainingTime());
    m_requestTimer.start(int(std::max<qint64>(0, soonestMs)));
}

void OBSWebSocketClient::giveUpOverdueRequests()
{
    // Overdue requests are first moved out of the hash and signalled only after the loop. A slot
    // may send a new request, and that insertion would invalidate the iterator.
    QList<QPair<QString, QString>> overdue;
    for (auto it = m_pendingRequests.begin(); it != m_pendingRequests.end();) {
        if (it->deadline.hasExpired()) {
            overdue.append({it.key(), it->requestType});
            it = m_pendingRequests.erase(it);
        } else {
            ++it;
        }
    }
    // Armed for the remaining requests before any slot runs, so trackRequest() finds the timer in
    // its proper state.
    armRequestTimer();
    for (const auto& [requestId, requestType] : qAsConst(overdue)) {
        qWarning().noquote() << QStringLiteral("OBS Studio did not answer the request %1 (%2) within %3 ms")
                                    .arg(requestType, requestId)
                                    .arg(m_requestTimeoutMs);
        Q_EMIT sigRequestUnanswered(requestId, requestType);
    }
}

void OBSWebSocketClient::giveUpAllRequests()
{
    // The hash is emptied before the signals go out: slots see a pending count of 0, and whatever
    // they add is not swept up by this loop.
    const QHash<QString, PendingRequest> pending = std::exchange(m_pendingRequests, {});
    m_requestTimer.stop();
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        Q_EMIT sigRequestUnanswered(it.key(), it->requestType);
}
