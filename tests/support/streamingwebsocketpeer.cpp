/*
 * Sends one long WebSocket text message, split into frames, as either the server or the client of
 * a connection. Both roles meet in adopt(), which wires the socket; onReadyRead() completes the
 * handshake and then starts sendFrames(). From there the socket's bytesWritten signal asks for
 * more frames, so a message of any length goes out without being held in memory whole.
 */
#include "streamingwebsocketpeer.h"

#include <QCryptographicHash>
#include <QHostAddress>

namespace vt::test {

namespace {

// A fixed key is enough, as the client checks only the status line of the server's answer.
const QByteArray kClientKey = "dGhlIHNhbXBsZSBub25jZQ==";
// The constant that RFC 6455 has the server append to the client's key.
const QByteArray kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// Frames kept waiting in the socket before the next is made.
constexpr qint64 kFramesAhead = 2;

QByteArray acceptKey(const QByteArray& key)
{
    return QCryptographicHash::hash(QByteArray(key + kAcceptGuid), QCryptographicHash::Sha1).toBase64();
}

// Only the first frame carries the text opcode and only the last the final bit, so a message in a
// single frame starts with 0x81 and a middle frame with 0x00.
QByteArray frameHeader(bool first, bool last, qint64 length, bool masked)
{
    QByteArray header;
    header.append(char((last ? 0x80 : 0x00) | (first ? 0x1 : 0x0)));
    const char mask = masked ? char(0x80) : char(0);
    // A length of 125 fits in the second byte; 300 is sent as 126, 0x01, 0x2C; 70000 as 127 and
    // eight bytes, highest first.
    if (length < 126) {
        header.append(char(mask | char(length)));
    } else if (length <= 0xFFFF) {
        header.append(char(mask | 126));
        header.append(char(length >> 8)).append(char(length & 0xFF));
    } else {
        header.append(char(mask | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            header.append(char((length >> shift) & 0xFF));
    }
    // A mask of zeros leaves the payload as it is.
    if (masked)
        header.append(QByteArray(4, '\0'));
    return header;
}

} // namespace

StreamingWebSocketPeer::StreamingWebSocketPeer(
    const QByteArray& prefix, qint64 bytes, qint64 frameBytes, QObject* parent)
    : QObject(parent)
    , m_prefix(prefix)
    , m_total(bytes)
    , m_frameBytes(frameBytes)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // One connection is served at a time; another that arrives meanwhile is dropped.
            if (m_socket)
                socket->abort();
            else
                adopt(socket);
        }
    });
}

bool StreamingWebSocketPeer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void StreamingWebSocketPeer::connectTo(quint16 port)
{
    // The role decides whether onReadyRead() answers the handshake or checks it, and whether
    // frames are masked, as the protocol demands of a client.
    m_isClient = true;
    auto* socket = new QTcpSocket(this);
    adopt(socket);
    connect(socket, &QTcpSocket::connected, this, [socket, port] {
        socket->write(QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
            + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + kClientKey
            + "\r\nSec-WebSocket-Version: 13\r\n\r\n"));
    });
    socket->connectToHost(QHostAddress::LocalHost, port);
}

void StreamingWebSocketPeer::adopt(QTcpSocket* socket)
{
    m_socket = socket;
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &StreamingWebSocketPeer::onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &StreamingWebSocketPeer::sendFrames);
    connect(socket, &QTcpSocket::disconnected, this, &StreamingWebSocketPeer::disconnected);
}

void StreamingWebSocketPeer::onReadyRead()
{
    if (m_open) {
        // The other end says nothing but its close frame, which ends the connection here too.
        if (m_socket->readAll().contains('\x88'))
            m_socket->abort();
        return;
    }
    // The handshake can arrive in pieces, so it is gathered until its closing blank line.
    m_handshake += m_socket->read(64 * 1024);
    const qsizetype end = m_handshake.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    if (!m_isClient) {
        QByteArray key;
        for (const QByteArray& line : m_handshake.left(end).split('\n')) {
            // The name is compared in lower case, but the value is cut from the original line, as
            // base64 is case-sensitive.
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(int(qstrlen("sec-websocket-key:"))).trimmed();
        }
        m_socket->write(QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Accept: "
            + acceptKey(key) + "\r\n\r\n"));
    } else if (!m_handshake.startsWith("HTTP/1.1 101")) {
        m_socket->abort();
        return;
    }
    // Must come before the call: until it is set, sendFrames() returns at once, also when the
    // handshake's own bytes are reported as written.
    m_open = true;
    sendFrames();
}

void StreamingWebSocketPeer::sendFrames()
{
    if (!m_open || !isConnected())
        return;
    // With unmasked frames of 1000 bytes and nothing waiting, two are written (2008 bytes with
    // headers) and the loop pauses until some have left.
    while (m_sent < m_total && m_socket->bytesToWrite() < kFramesAhead * m_frameBytes) {
        const qint64 length = qMin(m_frameBytes, m_total - m_sent);
        QByteArray frame = frameHeader(m_sent == 0, m_sent + length == m_total, length, m_isClient);
        // The prefix counts towards the total and may span frames: with 1200 bytes of it and
        // frames of 1000, the first frame is all prefix and the second has 200 bytes of it, then
        // filler.
        const qint64 prefix = m_sent < m_prefix.size() ? qMin<qint64>(length, m_prefix.size() - m_sent) : 0;
        frame.append(m_prefix.mid(int(m_sent), int(prefix)));
        frame.append(QByteArray(int(length - prefix), 'a'));
        m_socket->write(frame);
        m_sent += length;
    }
}

} // namespace vt::test
