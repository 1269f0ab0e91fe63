#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace vt::test {

// A small HTTP/1.1 server on 127.0.0.1, port 0, for tests that must not leave the machine. Paths are served from a
// table: a body (with HEAD, GET and byte ranges "bytes=a-b", "bytes=a-", "bytes=-n"), a redirect, an error status,
// or a handler that builds any answer. Answers can stall after some body bytes (the connection stays open) or drop
// the connection there, for cancel and failure tests. A hostile server is played by the same table: a body that never
// ends, a huge body made as the client reads it (neither is ever held whole), a stall after some bytes. Every answer
// closes its connection.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QString path; // without the query
        QUrl url;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // After this many body bytes: stall keeps the connection open and silent, otherwise it is closed. -1: all.
        qint64 sendBodyBytes = -1;
        bool stall = false;
        // Nothing at all is sent, not even the status line; the connection stays open.
        bool silent = false;
        // A body made as the client reads it, in place of `body`: this many bytes, announced in Content-Length, or
        // with kEndless one without a length that only the client can stop.
        qint64 madeBodyBytes = 0;
    };

    static constexpr qint64 kEndless = -1;

    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);

    bool start();
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString& path) const;

    // A resource; with acceptRanges it answers HEAD with "Accept-Ranges: bytes" and honours Range.
    void serve(const QString& path, const QByteArray& body, bool acceptRanges = true,
        const QByteArray& contentType = "application/octet-stream");
    void redirect(const QString& path, const QString& target, int status = 302);
    void fail(const QString& path, int status, const QByteArray& body = {});
    void handle(const QString& path, Handler handler);
    // A resource whose every GET sends its headers and the first bytes, then goes silent.
    void stallAfter(const QString& path, const QByteArray& body, qint64 bytesBeforeStall, bool acceptRanges = true);
    // A resource of that many made bytes (kEndless: a body that never ends), for HEAD and GET alike.
    void serveMade(const QString& path, qint64 bytes);

    QList<Request> requests() const { return m_requests; }
    int count(const QByteArray& method, const QString& path) const;

    // The standard answer for a stored body: 200, 206 for a satisfiable Range, 416 otherwise.
    static Response bodyResponse(const Request& request, const QByteArray& body, bool acceptRanges,
        const QByteArray& contentType = "application/octet-stream");

signals:
    void requestReceived(const vt::test::LoopbackHttpServer::Request& request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);
    void sendMadeBody(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Handler> m_handlers;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
    // Made bytes still to send per socket, kEndless for a body without end.
    QHash<QTcpSocket*, qint64> m_madeRemaining;
};

} // namespace vt::test

Q_DECLARE_METATYPE(vt::test::LoopbackHttpServer::Request)
