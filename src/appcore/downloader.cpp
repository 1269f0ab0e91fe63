/*
 * Runs HTTP work that the caller waits for, each wait spinning a local event loop listed in
 * m_loops so that the destructor can end it. For a file, a HEAD probe learns the size and range
 * support; then one plain GET or several range GETs write into a single temporary file, each at
 * its own offset. onTransferData and onTransferFinished feed and settle the transfers, while
 * failTransfer and cancelRunning end the whole download early. The replies are detached before the
 * file is committed or dropped. Slots may delete the object, so code that runs after a signal or a
 * wait must check before touching members.
 */
#include "appcore/downloader.h"

#include "appcore/apppaths.h"
#include "appcore/filedownload.h"
#include "platform/files/atomicfile.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSettings>

namespace {

const QString defaultProbeHost = QStringLiteral("www.example.com");

bool isSuccessStatus(const QNetworkReply* reply)
{
    // A reply that never got an HTTP answer has no status attribute; toInt() then gives 0, which
    // is no success.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

int httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A reply's own error, in the words the user is shown. Nothing of ours aborts a reply that is still connected to
// us, so an abort is the request's transfer time-out.
QString replyErrorText(const QNetworkReply* reply, int timeoutMs)
{
    return reply->error() == QNetworkReply::OperationCanceledError ? FileDownload::stalledText(timeoutMs)
                                                                   : reply->errorString();
}

// What the socket may hold before the reply stops reading from it: the body never piles up in memory.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

} // namespace

Downloader::Downloader(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager)
{ }

Downloader::~Downloader()
{
    // A call of ours may be waiting further up the stack, and a reply may be in the middle of emitting into one of
    // our slots: quit the waits, cut the replies off from us and let the manager and its replies go later.
    for (QEventLoop* loop : std::as_const(m_loops))
        loop->quit();
    for (const Transfer& transfer : std::as_const(m_transfers)) {
        if (transfer.reply)
            transfer.reply->disconnect(this);
    }
    // Replies are children of the manager, so this also reaches a waiting document request, which
    // m_transfers does not hold.
    const auto replies = m_manager->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
    }
    m_manager->deleteLater();
}

QString Downloader::probeHost()
{
    QSettings settings(AppPaths::getVantorConfigFilePath(), QSettings::IniFormat);
    // The default applies only when the key is absent. A key that is present but empty gives an
    // empty host, which checkIsNetworkOnline reports as offline.
    return settings.value(QStringLiteral("Network/probeHost"), defaultProbeHost).toString().trimmed();
}

QNetworkRequest Downloader::makeRequest(const QUrl& url, bool followRedirects) const
{
    QNetworkRequest request(url);
    // The followed policy allows http to https but not https to http. Under the manual policy a
    // redirect is delivered as it is, so the size probe of a download fails with its 3xx status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

// Returns false when this object was deleted during the wait; the caller must then return at once
// without touching any member. Waits can nest, for instance when a slot of a running download
// calls checkIsNetworkOnline, which is why the loops are kept in a list.
bool Downloader::waitInLoop(QEventLoop& loop)
{
    QPointer<Downloader> alive(this);
    m_loops.append(&loop);
    loop.exec();
    // The guard lives on the stack, so it can still be read when m_loops is already gone.
    if (!alive)
        return false;
    m_loops.removeOne(&loop);
    return true;
}

bool Downloader::checkIsNetworkOnline()
{
    const QString host = probeHost();
    if (host.isEmpty()) {
        qCritical() << "Network check: no probe host is configured (Network/probeHost)";
        return false;
    }
    QEventLoop loop;
    bool done = false;
    bool online = false;
    QString reason;
    // The lambda writes to locals of this call. Passing this as the context object keeps it from
    // running once the object has been deleted.
    QHostInfo::lookupHost(host, this, [&](const QHostInfo& info) {
        done = true;
        online = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
        reason = info.errorString();
        loop.quit();
    });
    // An answer that is already there skips the wait, because a quit() sent before exec() has no
    // effect.
    if (!done && !waitInLoop(loop))
        return false;
    // Being offline is no fault of the program's: the caller says what it leaves undone because of it.
    if (!online)
        qDebug() << "Network check: lookup of" << host << "failed:" << reason;
    return online;
}

QByteArray Downloader::downloadAppInformation(const QString& url, bool followRedirects)
{
    const QUrl address(url.trimmed());
    if (!address.isValid() || address.scheme().isEmpty()) {
        qWarning() << "Cannot request" << url << ": not a valid address";
        return {};
    }
    QNetworkRequest request = makeRequest(address, followRedirects);
    request.setTransferTimeout(m_requestTimeoutMs);
    QNetworkReply* reply = m_manager->get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    // The loop is the context object, so the connection ends with it and the captured locals are
    // never used after this call.
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > FileDownload::kDocumentLimitBytes) {
            tooLarge = true;
            body.clear();
            // Disconnected first because abort() emits finished at once; the loop is then ended
            // explicitly below.
            reply->disconnect(&loop);
            reply->abort();
            loop.quit();
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the object is gone, the reply is left alone: it belongs to the manager, which the
    // destructor has already scheduled for deletion.
    if (!reply->isFinished() && !waitInLoop(loop))
        return {};
    reply->deleteLater();
    if (tooLarge) {
        qWarning().noquote() << "Request of" << url
                             << "failed:" << FileDownload::tooLargeText(FileDownload::kDocumentLimitBytes);
        return {};
    }
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "Request of" << url << "failed:" << replyErrorText(reply, m_requestTimeoutMs);
        return {};
    }
    // Takes the bytes that readyRead has not delivered, so the limit has to be tested once more.
    body += reply->readAll();
    if (body.size() > FileDownload::kDocumentLimitBytes) {
        qWarning().noquote() << "Request of" << url
                             << "failed:" << FileDownload::tooLargeText(FileDownload::kDocumentLimitBytes);
        return {};
    }
    return body;
}

void Downloader::readyToDownload(const QString& url, const QString& filePath, int parts, bool followRedirects)
{
    // Only logged: an error signal here would look to the listeners like the failure of the
    // download that is running.
    if (m_phase != Phase::Idle) {
        qWarning() << "Download of" << url << "refused: another download is running";
        return;
    }
    const QUrl address(url.trimmed());
    if (!address.isValid() || address.scheme().isEmpty() || filePath.isEmpty()) {
        qWarning() << "Download of" << url << "to" << filePath << "refused: invalid address or file";
        Q_EMIT sigDownloadError(
            QNetworkReply::ProtocolUnknownError, QStringLiteral("Invalid download address or file"));
        return;
    }
    QPointer<Downloader> alive(this);
    // Set before the first wait, so that cancel calls and nested calls from slots already see a
    // running download.
    m_phase = Phase::Probing;
    m_cancelled = false;
    m_failed = false;
    m_error = QNetworkReply::NoError;
    m_errorText.clear();
    m_transfers.clear();
    m_received = 0;
    m_totalSize = 0;

    // Size probe.
    QNetworkRequest probe = makeRequest(address, followRedirects);
    probe.setTransferTimeout(m_requestTimeoutMs);
    QNetworkReply* head = m_manager->head(probe);
    // Listed like a transfer so that cancelRunning can find and abort the probe.
    m_transfers.append(Transfer {head});
    {
        QEventLoop loop;
        // The receiver is the loop, not this object: cancelRunning disconnects this object from
        // the reply, and the abort must still end this wait through finished.
        connect(head, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!head->isFinished() && !waitInLoop(loop))
            return;
    }
    // Deletion is only queued, so the reply can still be read below; everything needed from it is
    // taken before the next signal is emitted.
    head->deleteLater();
    m_transfers.clear();
    if (m_cancelled) {
        m_phase = Phase::Idle;
        return;
    }
    if (head->error() != QNetworkReply::NoError || !isSuccessStatus(head)) {
        m_phase = Phase::Idle;
        // A status such as 302 under the manual policy is no network error, so it is given a
        // protocol error of its own.
        const auto error = head->error() != QNetworkReply::NoError ? head->error() : QNetworkReply::ProtocolFailure;
        const QString text = head->error() != QNetworkReply::NoError
            ? replyErrorText(head, m_requestTimeoutMs)
            : QStringLiteral("Unexpected HTTP status %1").arg(httpStatus(head));
        qCritical() << "Download of" << url << "failed at the size probe:" << text;
        Q_EMIT sigDownloadError(error, text);
        return;
    }
    bool lengthKnown = false;
    const qint64 length = head->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
    const bool acceptsRanges = head->rawHeader("Accept-Ranges").trimmed().compare("bytes", Qt::CaseInsensitive) == 0;
    // The probe has followed any redirects already; the body comes from where it ended.
    const QUrl source = head->url();
    // Zero stands for an unknown size; it rules out parts and is what the listeners are told.
    m_totalSize = lengthKnown && length > 0 ? length : 0;
    if (m_totalSize > m_sizeLimit) {
        m_phase = Phase::Idle;
        const QString text = FileDownload::tooLargeText(m_sizeLimit);
        qCritical().noquote() << "Download of" << url << "refused:" << text;
        Q_EMIT sigDownloadError(QNetworkReply::ContentAccessDenied, text);
        return;
    }
    Q_EMIT sigGetContentLength(m_totalSize);
    // The slot may have cancelled the download or deleted this object. No file is open yet, so
    // resetting the phase is enough.
    if (!alive || m_cancelled) {
        if (alive)
            m_phase = Phase::Idle;
        return;
    }

    m_file = std::make_unique<QSaveFile>(filePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString text
            = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(filePath), m_file->errorString());
        m_file.reset();
        m_phase = Phase::Idle;
        qCritical().noquote() << text;
        Q_EMIT sigDownloadError(QNetworkReply::UnknownContentError, text);
        return;
    }

    QEventLoop loop;
    // Points to a local loop, so it must be cleared before this call returns with the object
    // alive.
    m_transferLoop = &loop;
    const QNetworkRequest request = makeRequest(source, followRedirects);
    // Parts need a server that serves byte ranges and a known size to divide; otherwise one plain
    // request fetches the whole file.
    if (parts > 1 && acceptsRanges && m_totalSize > 0) {
        m_phase = Phase::Parts;
        // Never more parts than bytes, so that no part is empty.
        const qint64 count = qMin<qint64>(parts, m_totalSize);
        const qint64 partSize = m_totalSize / count;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 offset = i * partSize;
            // The last part takes the remainder: 10 bytes in 3 parts give offsets 0, 3 and 6 with
            // sizes 3, 3 and 4.
            const qint64 size = i == count - 1 ? m_totalSize - offset : partSize;
            startTransfer(request, offset, size, true);
        }
    } else {
        m_phase = Phase::Single;
        startTransfer(request, 0, -1, false);
    }

    if (!allTransfersSettled() && !waitInLoop(loop))
        return;
    m_transferLoop = nullptr;

    // Detaches the replies before the file is committed or released, so that no late data is
    // written to it.
    finishTransfers();
    const bool cancelled = m_cancelled;
    const bool failed = m_failed;
    if (cancelled || failed) {
        m_file.reset(); // drops the temporary file; the target stays as it was
        // Idle before the signal, so that a slot can start the next download straight away. A
        // cancelled download emits neither error nor completion.
        m_phase = Phase::Idle;
        if (failed && !cancelled) {
            qCritical() << "Download of" << url << "failed:" << m_errorText;
            Q_EMIT sigDownloadError(m_error, m_errorText);
        }
        return;
    }
    QString commitError;
    const bool committed = AtomicFile::commit(*m_file, &commitError);
    m_file.reset();
    m_phase = Phase::Idle;
    if (!committed) {
        const QString text = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(filePath), commitError);
        qCritical().noquote() << text;
        Q_EMIT sigDownloadError(QNetworkReply::UnknownContentError, text);
        return;
    }
    Q_EMIT sigDownloadCompleted(filePath);
}

void Downloader::startTransfer(const QNetworkRequest& baseRequest, qint64 offset, qint64 length, bool ranged)
{
    QNetworkRequest request = baseRequest;
    request.setTransferTimeout(m_requestTimeoutMs);
    // The end of a byte range is inclusive, hence the minus one: offset 3 with length 3 asks for
    // "bytes=3-5".
    if (ranged)
        request.setRawHeader(
            "Range", QByteArray("bytes=") + QByteArray::number(offset) + '-' + QByteArray::number(offset + length - 1));
    QNetworkReply* reply = m_manager->get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    // The slots capture the index, not a pointer, because appending further transfers may move the
    // elements of the list.
    const int index = int(m_transfers.size());
    Transfer transfer;
    transfer.reply = reply;
    transfer.offset = offset;
    transfer.expected = length;
    transfer.ranged = ranged;
    m_transfers.append(transfer);
    connect(reply, &QNetworkReply::readyRead, this, [this, index] { onTransferData(index); });
    connect(reply, &QNetworkReply::finished, this, [this, index] { onTransferFinished(index); });
}

void Downloader::onTransferData(int index)
{
    if (m_cancelled || m_failed || index >= m_transfers.size())
        return;
    Transfer& transfer = m_transfers[index];
    QNetworkReply* reply = transfer.reply;
    if (!reply)
        return;
    // The checks on the answer run until the first bytes are counted, before anything is written.
    if (transfer.received == 0) {
        const int status = httpStatus(reply);
        if (status >= 400)
            return; // the reply finishes with its HTTP error, which is the better report

        // A server that ignores the range answers 200 with the file from its first byte; writing
        // that at the part's offset would corrupt the result.
        if (transfer.ranged ? status != 206 : (status < 200 || status >= 300)) {
            failTransfer(QNetworkReply::ProtocolFailure,
                transfer.ranged ? QStringLiteral("The server did not answer the byte range (HTTP %1)").arg(status)
                                : QStringLiteral("Unexpected HTTP status %1").arg(status));
            return;
        }
        // The length in the GET's own answer replaces the one from the probe, and the limit is
        // tested again because it may be larger.
        if (!transfer.ranged) {
            bool known = false;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && length >= 0) {
                transfer.expected = length;
                m_totalSize = length;
            }
            if (m_totalSize > m_sizeLimit) {
                failTransfer(QNetworkReply::ContentAccessDenied, FileDownload::tooLargeText(m_sizeLimit));
                return;
            }
        }
    }
    const QByteArray data = reply->readAll();
    if (data.isEmpty())
        return;
    // m_received counts all parts together, so this also stops a server that announced no length.
    if (m_received + data.size() > m_sizeLimit) {
        failTransfer(QNetworkReply::ContentAccessDenied, FileDownload::tooLargeText(m_sizeLimit));
        return;
    }
    if (transfer.expected >= 0 && transfer.received + data.size() > transfer.expected) {
        failTransfer(QNetworkReply::ProtocolFailure, QStringLiteral("The server sent more bytes than announced"));
        return;
    }
    // Parts arrive interleaved in one file, so each write seeks first: a part at offset 3 that
    // already has 2 bytes continues at 5.
    if (!m_file->seek(transfer.offset + transfer.received) || m_file->write(data) != data.size()) {
        failTransfer(QNetworkReply::UnknownContentError,
            QStringLiteral("Cannot write %1: %2")
                .arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString()));
        return;
    }
    transfer.received += data.size();
    m_received += data.size();
    // Must stay the last step, since a slot may delete this object during the signal.
    emitProgress();
}

bool Downloader::emitProgress()
{
    QPointer<Downloader> alive(this);
    Q_EMIT sigUpdateDownloadProgress(m_received);
    // A slot of the first signal may have deleted this object, and the second signal would then
    // read freed members.
    if (!alive)
        return false;
    Q_EMIT sigUpdateDownloadProgressWithTotalSize(m_received, m_totalSize);
    return alive;
}

void Downloader::onTransferFinished(int index)
{
    if (index >= m_transfers.size() || m_transfers[index].finished)
        return;
    QPointer<Downloader> alive(this);
    m_transfers[index].finished = true;
    QNetworkReply* reply = m_transfers[index].reply;
    if (m_cancelled || m_failed) {
        // The cancel or the transfer that failed first has settled the outcome.
    } else if (reply && reply->error() != QNetworkReply::NoError) {
        failTransfer(reply->error(), replyErrorText(reply, m_requestTimeoutMs));
    } else {
        // Drain what readyRead has not delivered yet; a body without data still passes the status check here.
        if (reply && (reply->bytesAvailable() > 0 || m_transfers[index].received == 0))
            onTransferData(index);
        if (!alive)
            return;
        const Transfer& transfer = m_transfers[index];
        // Catches a body that ended early, such as 60 of 100 bytes. With an unknown length (-1)
        // there is nothing to compare.
        if (!m_failed && !m_cancelled && transfer.expected >= 0 && transfer.received != transfer.expected)
            failTransfer(QNetworkReply::ProtocolFailure,
                QStringLiteral("A part of the download ended after %1 of %2 bytes")
                    .arg(transfer.received)
                    .arg(transfer.expected));
    }
    if (m_transferLoop && allTransfersSettled())
        m_transferLoop->quit();
}

bool Downloader::allTransfersSettled() const
{
    // One failure or a cancel settles the download even while other parts are running;
    // finishTransfers stops those.
    if (m_failed || m_cancelled)
        return true;
    for (const Transfer& transfer : m_transfers) {
        if (!transfer.finished)
            return false;
    }
    return true;
}

void Downloader::failTransfer(QNetworkReply::NetworkError error, const QString& text)
{
    // The first outcome wins, so errors that follow from it cannot replace the message the user
    // gets.
    if (m_failed || m_cancelled)
        return;
    m_failed = true;
    m_error = error;
    m_errorText = text;
    if (m_transferLoop)
        m_transferLoop->quit();
}

void Downloader::finishTransfers()
{
    // Whatever is still running has lost its purpose; abort() makes it finish at once, into the guards above.
    const QList<Transfer> transfers = m_transfers;
    for (const Transfer& transfer : transfers) {
        if (transfer.reply) {
            // Cut off before abort(), which emits finished at once and would otherwise call
            // onTransferFinished.
            transfer.reply->disconnect(this);
            if (!transfer.reply->isFinished())
                transfer.reply->abort();
            transfer.reply->deleteLater();
        }
    }
    m_transfers.clear();
}

void Downloader::cancelRunning()
{
    // Set before any abort, so that whatever runs as a result already sees the cancel.
    m_cancelled = true;
    for (const Transfer& transfer : std::as_const(m_transfers)) {
        if (transfer.reply && !transfer.reply->isFinished()) {
            transfer.reply->disconnect(this);
            transfer.reply->abort();
        }
    }
    // The disconnected replies no longer report to onTransferFinished, so the wait has to be ended
    // here. During the probe this pointer is null and the abort ends the wait.
    if (m_transferLoop)
        m_transferLoop->quit();
}

void Downloader::cancelSingleDownload()
{
    // The probe can be cancelled by either method because the mode is not decided yet. Once parts
    // are running, this call does nothing.
    if (m_phase == Phase::Probing || m_phase == Phase::Single)
        cancelRunning();
}

void Downloader::cancelDownload()
{
    // The counterpart for parts: it has no effect while a single transfer is running.
    if (m_phase == Phase::Probing || m_phase == Phase::Parts)
        cancelRunning();
}
