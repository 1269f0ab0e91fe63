#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpServer;
class QWebSocketServer;

// A WebSocket server whose connections write each small message at once. A QWebSocketServer's own listener leaves
// Nagle's algorithm on, so a message written while an earlier one waits for the peer's acknowledgement is held until
// the peer's delayed ACK, tens of milliseconds, whenever the peer did not answer the earlier one (a plugin's keyUp).
// Here the connections are accepted on a listener of our own, the delay is turned off on each, and each is then handed
// to the WebSocket server for its handshake; its signals and pending connections are used as usual.
class LowDelayWebSocketServer : public QObject
{
    Q_OBJECT

public:
    explicit LowDelayWebSocketServer(const QString& serverName, QObject* parent = nullptr);
    ~LowDelayWebSocketServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;
    // The server that does the handshakes: its newConnection, originAuthenticationRequired and pending connections.
    QWebSocketServer* webSockets() const { return m_webSockets; }

private:
    void takeConnections();

    QTcpServer* m_listener = nullptr;
    QWebSocketServer* m_webSockets = nullptr;
};
