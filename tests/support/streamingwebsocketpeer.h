#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace vt::test {

// A WebSocket end written by hand over a raw TCP socket, for a peer that sends more than the test process should hold:
// after the opening handshake it sends one text message of the given size as a run of frames, each made only when
// the socket has drained, so neither the message nor its frames pile up on the test's side. As a server it streams to
// the client that connects; as a client it streams to the server it connects to, its frames masked as a client's must
// be. It runs on the test's thread: making a frame is a copy of its bytes, no more.
class StreamingWebSocketPeer : public QObject
{
    Q_OBJECT

public:
    // The message: the prefix, then filler up to `bytes` in all, in frames of `frameBytes`.
    StreamingWebSocketPeer(const QByteArray& prefix, qint64 bytes, qint64 frameBytes, QObject* parent = nullptr);

    // Listens on 127.0.0.1, port 0.
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    void connectTo(quint16 port);

    // Bytes of the message sent so far.
    qint64 sentBytes() const { return m_sent; }
    bool isConnected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

Q_SIGNALS:
    void disconnected();

private:
    void adopt(QTcpSocket* socket);
    void onReadyRead();
    void sendFrames();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    bool m_isClient = false;
    bool m_open = false;
    QByteArray m_handshake;
    QByteArray m_prefix;
    qint64 m_total = 0;
    qint64 m_frameBytes = 0;
    qint64 m_sent = 0;
};

} // namespace vt::test
