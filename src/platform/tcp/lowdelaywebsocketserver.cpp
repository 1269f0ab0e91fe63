#include "platform/tcp/lowdelaywebsocketserver.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocketServer>

LowDelayWebSocketServer::LowDelayWebSocketServer(const QString& serverName, QObject* parent)
    : QObject(parent)
    , m_listener(new QTcpServer(this))
    , m_webSockets(new QWebSocketServer(serverName, QWebSocketServer::NonSecureMode, this))
{
    connect(m_listener, &QTcpServer::newConnection, this, &LowDelayWebSocketServer::takeConnections);
}

LowDelayWebSocketServer::~LowDelayWebSocketServer()
{
    close();
}

bool LowDelayWebSocketServer::listen(const QHostAddress& address, quint16 port)
{
    return m_listener->listen(address, port);
}

void LowDelayWebSocketServer::close()
{
    m_listener->close();
    m_webSockets->close();
}

bool LowDelayWebSocketServer::isListening() const
{
    return m_listener->isListening();
}

quint16 LowDelayWebSocketServer::serverPort() const
{
    return m_listener->serverPort();
}

QString LowDelayWebSocketServer::errorString() const
{
    return m_listener->errorString();
}

void LowDelayWebSocketServer::takeConnections()
{
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The WebSocket server's own: a socket whose handshake never came is deleted with it, and one that became a
        // WebSocket moves on with it. The listener, which goes first, must not delete either.
        socket->setParent(m_webSockets);
        m_webSockets->handleConnection(socket);
    }
}
