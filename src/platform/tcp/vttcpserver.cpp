#include "platform/tcp/vttcpserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTcpServer>
#include <QTcpSocket>

VTTcpServer::VTTcpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &VTTcpServer::onNewConnection);
}

VTTcpServer::~VTTcpServer() = default;

bool VTTcpServer::listen(const QHostAddress& address, quint16 port)
{
    if (!m_server->listen(address, port)) {
        const QString text = QStringLiteral("Network keypads: cannot listen on %1:%2: %3")
                                 .arg(address.toString())
                                 .arg(port)
                                 .arg(m_server->errorString());
        qWarning().noquote() << text;
        Q_EMIT sigPrintLog(text);
        return false;
    }
    qInfo().noquote() << "Network keypads: listening on" << m_server->serverAddress().toString()
                      << m_server->serverPort();
    return true;
}

void VTTcpServer::close()
{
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
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_clients.insert(socket, Client {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
    }
}

void VTTcpServer::onDisconnected(QTcpSocket* socket)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    const bool greeted = it->greeted;
    m_clients.erase(it);
    // Only a device the application heard of is reported gone; the socket stays valid until the next event turn.
    if (greeted)
        Q_EMIT sigClientDisconnected(socket);
    socket->deleteLater();
}

void VTTcpServer::onReadyRead(QTcpSocket* socket)
{
    while (true) {
        const auto it = m_clients.find(socket);
        if (it == m_clients.end() || socket->bytesAvailable() <= 0)
            return;
        Client& client = *it;
        client.pending += socket->read(MaxLineBytes + 1);
        int newline;
        while ((newline = client.pending.indexOf('\n')) >= 0) {
            QByteArray line = client.pending.left(newline);
            client.pending.remove(0, newline + 1);
            if (client.discarding) {
                client.discarding = false;
                continue;
            }
            handleLine(socket, client, line);
            // A slot may have closed the socket and with it this client.
            if (!m_clients.contains(socket))
                return;
        }
        if (client.pending.size() > MaxLineBytes) {
            if (!client.discarding)
                drop(socket, QStringLiteral("a line longer than %1 bytes").arg(MaxLineBytes));
            client.pending.clear();
            client.discarding = true;
        }
    }
}

void VTTcpServer::drop(QTcpSocket* socket, const QString& reason)
{
    const QString text = QStringLiteral("Network keypad %1:%2: dropped %3")
                             .arg(socket->peerAddress().toString())
                             .arg(socket->peerPort())
                             .arg(reason);
    qWarning().noquote() << text;
}

void VTTcpServer::handleLine(QTcpSocket* socket, Client& client, const QByteArray& rawLine)
{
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
        Q_EMIT sigClientKeyDown(socket, location, message.value(QLatin1String("state")).toInt(1));
    } else if (event == QLatin1String("keyUp")) {
        Q_EMIT sigClientKeyUp(socket, location, message.value(QLatin1String("state")).toInt(0));
    } else if (event == QLatin1String("dialPress")) {
        Q_EMIT sigClientDialPressed(socket, location, message.value(QLatin1String("value")).toInt(0));
    } else if (event == QLatin1String("dialRotate")) {
        Q_EMIT sigClientDialRotate(socket, location, message.value(QLatin1String("direction")).toInt(0),
            message.value(QLatin1String("pressed")).toBool(false));
    } else {
        drop(socket, QStringLiteral("an unknown event \"%1\"").arg(event));
    }
}
