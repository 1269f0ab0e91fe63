/*
 * Accepts network keypads over TCP and turns their lines of JSON into signals. listenOn() settles
 * the address, through a host lookup if needed, and falls back to loopback when it cannot be used.
 * Each accepted socket gets a record in m_clients with its unread bytes and whether it has
 * greeted; onReadyRead() cuts the bytes into lines and handleLine() checks each and emits its
 * signal. A keypad must send "hello" before other events count. Being in m_clients is what makes a
 * socket live: code that ends a connection itself removes the record first, so that
 * onDisconnected() then does nothing.
 */
#include "platform/tcp/vttcpserver.h"

#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A host name as DNS allows it. A first label of digits alone is taken for a mistyped address ("127.0.0.l"), which a
// lookup would only send to the name servers.
bool isHostName(const QString& text)
{
    // One label has 1 to 63 characters: a first, up to 61 in the middle and a last, with no hyphen
    // at either end.
    static const QString label = QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?");
    static const QRegularExpression name(QStringLiteral("^(?=.{1,253}$)%1(\\.%1)*\\.?$").arg(label));
    // Refuses "127.0.0.l" and also "1.example.com", but lets "4pc.local" through, since its first
    // label is not digits alone.
    static const QRegularExpression numericFirstLabel(QStringLiteral("^[0-9]+(\\.|$)"));
    return name.match(text).hasMatch() && !numericFirstLabel.match(text).hasMatch();
}

// Of the addresses of a name, the first IPv4 one: what "localhost" and most names mean to a user.
QHostAddress preferredAddress(const QList<QHostAddress>& addresses)
{
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    }
    return addresses.isEmpty() ? QHostAddress() : addresses.first();
}

} // namespace

VTTcpServer::VTTcpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &VTTcpServer::onNewConnection);
    m_summaryTimer.setSingleShot(true);
    connect(&m_summaryTimer, &QTimer::timeout, this, &VTTcpServer::logLeftOutWarnings);
}

VTTcpServer::~VTTcpServer()
{
    // No lookup is pending while the id is negative.
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

bool VTTcpServer::listen(const QHostAddress& address, quint16 port)
{
    QString error;
    if (!tryListen(address, port, &error)) {
        const QString text = QStringLiteral("Network keypads: %1").arg(error);
        qWarning().noquote() << text;
        Q_EMIT sigPrintLog(text);
        return false;
    }
    return true;
}

// Logs success but leaves a failure to the caller through error, which must not be null.
// QTcpServer refuses to listen twice, so an earlier listener has to be closed first.
bool VTTcpServer::tryListen(const QHostAddress& address, quint16 port, QString* error)
{
    if (!m_server->listen(address, port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(address.toString())
                     .arg(port)
                     .arg(m_server->errorString());
        return false;
    }
    qInfo().noquote() << "Network keypads: listening on" << m_server->serverAddress().toString()
                      << m_server->serverPort();
    return true;
}

// Takes an empty text as loopback, then tries an IP address, then a host name. The result arrives
// through listeningChanged: before this returns for an address, later for a name that has to be
// looked up.
void VTTcpServer::listenOn(const QString& host, quint16 port)
{
    const QString text = host.trimmed();
    if (text.isEmpty()) {
        listenOrFallBack(QHostAddress(QHostAddress::LocalHost), port);
        return;
    }
    // A null address would listen on every interface; only a text that really is an address is taken as one.
    const QHostAddress address(text);
    if (!address.isNull()) {
        listenOrFallBack(address, port);
        return;
    }
    if (!isHostName(text)) {
        fallBackToLoopback(
            port, QStringLiteral("the address \"%1\" is neither an IP address nor a host name").arg(text));
        return;
    }
    // A newer name replaces the one still being looked up, so that just one answer is awaited.
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = QHostInfo::lookupHost(
        text, this, [this, text, port](const QHostInfo& info) { onHostLookedUp(info, text, port); });
}

void VTTcpServer::onHostLookedUp(const QHostInfo& info, const QString& host, quint16 port)
{
    // An answer to a lookup that has been replaced or cancelled carries another id and must not
    // start a listener.
    if (info.lookupId() != m_lookupId)
        return;
    m_lookupId = -1;
    const QHostAddress address = preferredAddress(info.addresses());
    if (info.error() != QHostInfo::NoError || address.isNull()) {
        fallBackToLoopback(
            port, QStringLiteral("the host name \"%1\" does not resolve (%2)").arg(host, info.errorString()));
        return;
    }
    listenOrFallBack(address, port);
}

void VTTcpServer::listenOrFallBack(const QHostAddress& address, quint16 port)
{
    // Loopback has nothing to fall back to: a second try would use the same address and port.
    // listen() therefore reports the failure itself.
    if (address == QHostAddress(QHostAddress::LocalHost)) {
        Q_EMIT listeningChanged(listen(address, port));
        return;
    }
    QString error;
    if (tryListen(address, port, &error)) {
        Q_EMIT listeningChanged(true);
        return;
    }
    fallBackToLoopback(port, error);
}

// Reports the reason even when loopback works, since the keypads on the network still cannot reach
// the program.
void VTTcpServer::fallBackToLoopback(quint16 port, const QString& reason)
{
    QString error;
    const bool listening = tryListen(QHostAddress(QHostAddress::LocalHost), port, &error);
    const QString text = listening ? QStringLiteral("Network keypads: %1; listening on loopback only").arg(reason)
                                   : QStringLiteral("Network keypads: %1; loopback instead: %2").arg(reason, error);
    qWarning().noquote() << text;
    Q_EMIT sigPrintLog(text);
    Q_EMIT listeningChanged(listening);
}

// Cancels a pending lookup too, or its answer would open the listener again after closing. Keypads
// already connected stay connected.
void VTTcpServer::close()
{
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    m_server->close();
}

bool VTTcpServer::isListening() const
{
    return m_server->isListening();
}

quint16 VTTcpServer::serverPort() const
{
    return m_server->serverPort();
}

QHostAddress VTTcpServer::serverAddress() const
{
    return m_server->serverAddress();
}

void VTTcpServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // The search for a place to free runs just when the table is full. If every client has
        // greeted, none gives way and the newcomer is refused.
        if (m_clients.size() >= MaxConnections && !dropOldestSilentConnection()) {
            warn(QStringLiteral("Network keypad %1:%2: refused, %3 connections are open already")
                     .arg(socket->peerAddress().toString())
                     .arg(socket->peerPort())
                     .arg(m_clients.size()));
            // This socket has no record and no handlers yet, so closing it raises nothing in this
            // class.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The application answers a keypad's presses with small writes (pictures, brightness) that must not wait for
        // the keypad's delayed acknowledgement.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The growing arrival number gives the order of age that dropOldestSilentConnection()
        // needs.
        m_clients.insert(socket, Client {++m_arrivals});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        // A peer that connects and says nothing holds a place; it has a while to say who it is.
        QTimer::singleShot(m_greetingTimeoutMs, socket, [this, socket] {
            const auto it = m_clients.constFind(socket);
            if (it == m_clients.cend() || it->greeted)
                return;
            drop(socket, QStringLiteral("the connection: no greeting within %1 ms").arg(m_greetingTimeoutMs));
            // Removed before abort(), which can emit disconnected at once; onDisconnected() then
            // finds no record and does not handle the socket a second time.
            m_clients.remove(socket);
            socket->abort();
            socket->deleteLater();
        });
    }
}

bool VTTcpServer::dropOldestSilentConnection()
{
    QTcpSocket* oldest = nullptr;
    quint64 oldestArrival = 0;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        // Clients that have greeted are passed over. With arrivals 3 (greeted), 5 and 8 (both
        // silent), number 5 is chosen.
        if (!it->greeted && (!oldest || it->arrival < oldestArrival)) {
            oldest = it.key();
            oldestArrival = it->arrival;
        }
    }
    if (!oldest)
        return false;
    drop(oldest,
        QStringLiteral("the connection: it had not greeted and %1 connections were open, so a new one takes its place")
            .arg(m_clients.size()));
    m_clients.remove(oldest);
    oldest->abort();
    oldest->deleteLater();
    return true;
}

void VTTcpServer::onDisconnected(QTcpSocket* socket)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    // Read before the erase, which destroys the record. The record goes before the signal, so a
    // slot that closes the socket does not get back in here.
    const bool greeted = it->greeted;
    m_clients.erase(it);
    // Only a device the application heard of is reported gone; the socket stays valid until the next event turn.
    if (greeted)
        Q_EMIT sigClientDisconnected(socket);
    socket->deleteLater();
}

// Bytes are gathered until a newline completes a line. After "ab\ncd" has arrived, "ab" is handled
// and "cd" waits in pending for the rest.
void VTTcpServer::onReadyRead(QTcpSocket* socket)
{
    while (true) {
        // Looked up anew on each round, because handling a line may have removed the client.
        const auto it = m_clients.find(socket);
        if (it == m_clients.end() || socket->bytesAvailable() <= 0)
            return;
        Client& client = *it;
        // Each read is bounded, so a fast sender cannot grow the buffer without limit: at most
        // MaxLineBytes are left over from the round before, and MaxLineBytes + 1 are added.
        client.pending += socket->read(MaxLineBytes + 1);
        int newline;
        while ((newline = client.pending.indexOf('\n')) >= 0) {
            QByteArray line = client.pending.left(newline);
            client.pending.remove(0, newline + 1);
            // This is the tail of a line given up as too long. Its newline ends the skipping, and
            // the next line counts again.
            if (client.discarding) {
                client.discarding = false;
                continue;
            }
            handleLine(socket, client, line);
            // A slot may have closed the socket and with it this client.
            if (!m_clients.contains(socket))
                return;
        }
        // What is left here has no newline yet. The first time it is too long it is reported;
        // further pieces of the same line are cleared silently until its newline comes.
        if (client.pending.size() > MaxLineBytes) {
            if (!client.discarding)
                drop(socket, QStringLiteral("a line longer than %1 bytes").arg(MaxLineBytes));
            client.pending.clear();
            client.discarding = true;
        }
    }
}

// Just logs what was dropped, be it a line or a connection. Closing the socket is up to the
// caller.
void VTTcpServer::drop(QTcpSocket* socket, const QString& reason)
{
    warn(QStringLiteral("Network keypad %1:%2: dropped %3")
             .arg(socket->peerAddress().toString())
             .arg(socket->peerPort())
             .arg(reason));
}

// Passes the text through the limiter, so that a misbehaving keypad cannot flood the log.
// Summaries that are due are written first. A message held back starts the timer, unless it
// already runs, so that its summary appears even if no further warning comes.
void VTTcpServer::warn(const QString& text)
{
    QStringList summaries;
    const bool admitted = m_warnings.admit(RepeatedMessageLimiter::kindOf(text), &summaries);
    for (const QString& summary : std::as_const(summaries))
        qWarning().noquote() << "Network keypads:" << summary;
    if (admitted)
        qWarning().noquote() << text;
    else if (!m_summaryTimer.isActive())
        m_summaryTimer.start(int(m_warnings.intervalMs()));
}

void VTTcpServer::logLeftOutWarnings()
{
    const QStringList summaries = m_warnings.takeDueSummaries();
    for (const QString& summary : summaries)
        qWarning().noquote() << "Network keypads:" << summary;
    // Runs again while messages are still held back, and otherwise stops until warn() starts it.
    if (m_warnings.hasLeftOutMessages())
        m_summaryTimer.start(int(m_warnings.intervalMs()));
}

void VTTcpServer::handleLine(QTcpSocket* socket, Client& client, const QByteArray& rawLine)
{
    // Also removes the "\r" of senders that end lines with "\r\n"; blank lines are skipped without
    // a warning.
    const QByteArray line = rawLine.trimmed();
    if (line.isEmpty())
        return;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        drop(socket, QStringLiteral("a line that is not a JSON object"));
        return;
    }
    const QJsonObject message = document.object();
    const QString event = message.value(QLatin1String("event")).toString();
    // A location that is missing, not a number or not whole becomes -1 and is refused below. A
    // greeting needs none, so it is handled before that check.
    const int location = message.value(QLatin1String("location")).toInt(-1);

    if (event == QLatin1String("hello")) {
        if (client.greeted) {
            drop(socket, QStringLiteral("a second greeting"));
            return;
        }
        const QString vendorId = message.value(QLatin1String("vid")).toString();
        const QString productId = message.value(QLatin1String("pid")).toString();
        const QString deviceId = message.value(QLatin1String("deviceId")).toString();
        if (vendorId.isEmpty() || productId.isEmpty() || deviceId.isEmpty()) {
            drop(socket, QStringLiteral("a greeting without vid, pid and deviceId"));
            return;
        }
        // Set before the signal: if a slot closes the socket, onDisconnected() already sees a
        // greeted client and reports it gone. The record may not outlive the signal, so it is not
        // touched afterwards.
        client.greeted = true;
        Q_EMIT sigClientConnected(socket, vendorId, productId, deviceId);
        return;
    }
    if (!client.greeted) {
        drop(socket, QStringLiteral("\"%1\" before the greeting").arg(event));
        return;
    }
    if (location < 0) {
        drop(socket, QStringLiteral("\"%1\" without a location").arg(event));
        return;
    }
    if (event == QLatin1String("keyDown")) {
        // A missing state counts as 1 for a press and 0 for a release, so a plain keypad can leave
        // it out.
        Q_EMIT sigClientKeyDown(socket, location, message.value(QLatin1String("state")).toInt(1));
    } else if (event == QLatin1String("keyUp")) {
        Q_EMIT sigClientKeyUp(socket, location, message.value(QLatin1String("state")).toInt(0));
    } else if (event == QLatin1String("dialPress")) {
        Q_EMIT sigClientDialPressed(socket, location, message.value(QLatin1String("value")).toInt(0));
    } else if (event == QLatin1String("dialRotate")) {
        Q_EMIT sigClientDialRotate(socket, location, message.value(QLatin1String("direction")).toInt(0),
            message.value(QLatin1String("pressed")).toBool(false));
    } else {
        // Reached just with a valid location; an unknown event without one is reported for the
        // missing location instead. The connection stays open.
        drop(socket, QStringLiteral("an unknown event \"%1\"").arg(event));
    }
}
