/*
 * Answers HTTP requests from a table of handlers keyed by path; serve, redirect, fail, stallAfter
 * and serveMade each register a handler there. A connection's bytes gather in m_buffers until a
 * request is whole; onReadyRead then records it, emits requestReceived and lets respond run the
 * handler and write the answer. Made bodies are tracked in m_madeRemaining and sent in pieces as
 * the socket reports written bytes. It all runs on event loop signals, so a test must keep the
 * loop turning, and start must succeed before url gives a usable address.
 */
#include "support/loopbackhttpserver.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace vt::test {

namespace {

using Header = QPair<QByteArray, QByteArray>;

// A made body goes out in pieces of this size, while the socket holds less than two of them unsent.
constexpr qint64 kMadePieceBytes = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Parses "bytes=a-b", "bytes=a-" and "bytes=-n" against a body of the given size; false when unsatisfiable.
bool parseRange(const QByteArray& header, qint64 size, qint64* first, qint64* last)
{
    // A comma means several ranges, which would need a multipart answer; such a header is refused
    // like a malformed one.
    const QByteArray rangeHeader = header.trimmed();
    if (!rangeHeader.startsWith("bytes=") || rangeHeader.contains(','))
        return false;
    const QByteArray range = rangeHeader.mid(6);
    const int dash = range.indexOf('-');
    if (dash < 0)
        return false;
    const QByteArray from = range.left(dash).trimmed();
    const QByteArray to = range.mid(dash + 1).trimmed();
    bool ok = true;
    // No first number means the last n bytes: for a size of 1000, "bytes=-200" gives 800 to 999. A
    // suffix longer than the body is cut to the whole body, and "bytes=-" fails because the empty
    // number does not parse.
    if (from.isEmpty()) {
        const qint64 suffix = to.toLongLong(&ok);
        if (!ok || suffix <= 0)
            return false;
        *first = qMax<qint64>(0, size - suffix);
        *last = size - 1;
    } else {
        *first = from.toLongLong(&ok);
        if (!ok)
            return false;
        *last = to.isEmpty() ? size - 1 : qMin(size - 1, to.toLongLong(&ok));
        if (!ok)
            return false;
    }
    // Both ends are inclusive. For a size of 1000, "bytes=900-2000" was cut to 900 to 999 and
    // passes, while "bytes=1000-" fails. With an empty body the last index is -1, so no range
    // passes.
    return *first >= 0 && *first <= *last && *first < size;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

bool LoopbackHttpServer::start()
{
    // Port 0 lets the system pick a free port, so port() and url() are meaningful only after this
    // call has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

LoopbackHttpServer::Response LoopbackHttpServer::bodyResponse(
    const Request& request, const QByteArray& body, bool acceptRanges, const QByteArray& contentType)
{
    Response response;
    response.headers.append(Header("Content-Type", contentType));
    if (acceptRanges)
        response.headers.append(Header("Accept-Ranges", "bytes"));
    const QByteArray range = request.headers.value("range");
    // A resource without range support ignores the header and sends the whole body with 200, as
    // HTTP allows. The lookup name is in lower case because onReadyRead stores names that way.
    if (!acceptRanges || range.isEmpty()) {
        response.body = body;
        return response;
    }
    qint64 first = 0;
    qint64 last = 0;
    if (!parseRange(range, body.size(), &first, &last)) {
        response.status = 416;
        response.headers.append(Header("Content-Range", "bytes */" + QByteArray::number(body.size())));
        return response;
    }
    response.status = 206;
    response.headers.append(Header("Content-Range",
        "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(body.size())));
    // The last index is inclusive, hence the + 1: "bytes=2-5" takes 4 bytes.
    response.body = body.mid(first, last - first + 1);
    return response;
}

void LoopbackHttpServer::serve(
    const QString& path, const QByteArray& body, bool acceptRanges, const QByteArray& contentType)
{
    handle(path, [body, acceptRanges, contentType](const Request& request) {
        return bodyResponse(request, body, acceptRanges, contentType);
    });
}

void LoopbackHttpServer::redirect(const QString& path, const QString& target, int status)
{
    handle(path, [this, target, status](const Request&) {
        Response response;
        response.status = status;
        // Resolved when the request arrives and not at registration, so a redirect to a local path
        // can be set up before start() has fixed the port.
        const QUrl location = target.startsWith(QLatin1Char('/')) ? url(target) : QUrl(target);
        response.headers.append(Header("Location", location.toEncoded()));
        return response;
    });
}

void LoopbackHttpServer::fail(const QString& path, int status, const QByteArray& body)
{
    handle(path, [status, body](const Request&) {
        Response response;
        response.status = status;
        response.body = body;
        return response;
    });
}

void LoopbackHttpServer::stallAfter(
    const QString& path, const QByteArray& body, qint64 bytesBeforeStall, bool acceptRanges)
{
    handle(path, [body, bytesBeforeStall, acceptRanges](const Request& request) {
        Response response = bodyResponse(request, body, acceptRanges);
        // HEAD keeps the normal answer and closes. With a Range, the byte limit counts from the
        // start of the selected part, as the body has already been cut to it.
        if (request.method == "GET") {
            response.sendBodyBytes = bytesBeforeStall;
            response.stall = true;
        }
        return response;
    });
}

void LoopbackHttpServer::serveMade(const QString& path, qint64 bytes)
{
    handle(path, [bytes](const Request&) {
        Response response;
        response.madeBodyBytes = bytes;
        response.headers.append(Header("Content-Type", "application/octet-stream"));
        return response;
    });
}

void LoopbackHttpServer::handle(const QString& path, Handler handler)
{
    // Registering a path again replaces its handler, so a test can change an answer between
    // requests.
    m_handlers.insert(path, std::move(handler));
}

int LoopbackHttpServer::count(const QByteArray& method, const QString& path) const
{
    int result = 0;
    for (const Request& request : m_requests)
        result += request.method == method && request.path == path ? 1 : 0;
    return result;
}

void LoopbackHttpServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Keeps a made body flowing: each time the socket has passed bytes on, there may be room
        // for the next piece. For other answers the call finds no entry and returns.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { sendMadeBody(socket); });
        // The tables are keyed by the socket's address, which a later socket may get again, so the
        // entries must go before the socket does.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_madeRemaining.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    // A request can arrive in several reads, so bytes are kept per socket and the headers parsed
    // anew on each read until the request is complete.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Splitting at the line feed leaves a carriage return on each line but the last, which the
    // trimming below removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing Content-Length reads as 0, so a request without a body is complete at the blank
    // line. The 4 below is the length of that separator.
    const qint64 bodyLength = request.headers.value("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + bodyLength)
        return; // the rest of the body is still on its way
    request.body = buffer.mid(headerEnd + 4, bodyLength);
    // Emptied while the reference is still good: respond can close the socket, and the
    // disconnected handler then removes this entry.
    buffer.clear();
    request.url = url(QString::fromLatin1(target));
    request.path = request.url.path();
    // Recorded before the signal and the answer, so count() already includes the request in a
    // slot, and also counts unknown paths and silent answers.
    m_requests.append(request);
    Q_EMIT requestReceived(request);
    respond(socket, request);
}

void LoopbackHttpServer::respond(QTcpSocket* socket, const Request& request)
{
    const auto handler = m_handlers.constFind(request.path);
    Response response;
    if (handler == m_handlers.constEnd()) {
        response.status = 404;
        response.body = "not found";
    } else {
        response = (*handler)(request);
    }
    if (response.silent)
        return;
    // kEndless is -1, so this test is true for a sized and an endless made body alike.
    const bool made = response.madeBodyBytes != 0;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
        + "\r\nConnection: close\r\n";
    // The length announced is that of the full body even when less will be sent, so the client can
    // tell that bytes are missing. An endless body has no length to announce.
    if (response.madeBodyBytes != kEndless)
        head += "Content-Length: " + QByteArray::number(made ? response.madeBodyBytes : response.body.size()) + "\r\n";
    for (const auto& header : std::as_const(response.headers))
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    socket->write(head);
    // HEAD gets the same headers as GET, Content-Length included, but no body.
    if (request.method == "HEAD") {
        socket->disconnectFromHost();
        return;
    }
    if (made) {
        m_madeRemaining.insert(socket, response.madeBodyBytes);
        sendMadeBody(socket);
        return;
    }
    // A negative limit means the whole body, and a larger limit is cut to its size. With 100 bytes
    // and a limit of 30, the head says 100 and 30 are sent.
    const qint64 bodyBytes = response.sendBodyBytes < 0 ? response.body.size()
                                                        : qMin<qint64>(response.sendBodyBytes, response.body.size());
    socket->write(response.body.left(bodyBytes));
    // A stall applies only while bytes are held back; once the whole body is written the
    // connection closes as usual.
    if (response.stall && bodyBytes < response.body.size()) {
        socket->flush();
        return;
    }
    // Pending bytes are still written before the socket closes, so what was queued above is not
    // lost.
    socket->disconnectFromHost();
}

void LoopbackHttpServer::sendMadeBody(QTcpSocket* socket)
{
    auto remaining = m_madeRemaining.find(socket);
    if (remaining == m_madeRemaining.end())
        return;
    static const QByteArray piece(kMadePieceBytes, 'x');
    // Stops once 128 KiB are waiting, which also ends the loop for an endless body and keeps less
    // than 192 KiB queued. A body of 150000 bytes goes out as 65536, 65536 and 18928.
    while (socket->bytesToWrite() < 2 * kMadePieceBytes && *remaining != 0) {
        const qint64 size = *remaining == kEndless ? kMadePieceBytes : qMin(*remaining, kMadePieceBytes);
        socket->write(piece.constData(), size);
        if (*remaining != kEndless)
            *remaining -= size;
    }
    if (*remaining == 0) {
        // The entry goes before the disconnect: the disconnected handler removes the same key, and
        // later bytesWritten signals then find nothing to do.
        m_madeRemaining.erase(remaining);
        socket->disconnectFromHost();
    }
}

} // namespace vt::test
