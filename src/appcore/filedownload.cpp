/*
 * Fetches one http or https address into a file without blocking the caller. start opens the
 * temporary file and sends the request, onReadyRead moves each chunk into the file, the digest and
 * the byte count, and onFinished judges the outcome and commits the file. Once the request is
 * sent, failures go through fail, which tears down before it reports. m_done marks a download that
 * has ended or been cancelled, and both reply slots return at once when it is set.
 */
#include "appcore/filedownload.h"

#include "platform/files/atomicfile.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace {

// Enough to keep the socket busy; the rest waits in the kernel until the file has taken this much.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

} // namespace

FileDownload::FileDownload(QNetworkAccessManager* manager, const QUrl& url, const QString& filePath,
    qint64 sizeLimitBytes, int stallTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_url(url)
    , m_filePath(filePath)
    , m_sizeLimit(sizeLimitBytes)
    , m_stallTimeoutMs(stallTimeoutMs)
{ }

FileDownload::~FileDownload()
{
    cancel();
}

QString FileDownload::stalledText(int stallTimeoutMs)
{
    // Rounds up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and a time-out of 1 ms
    // reads as 1 s instead of 0.
    return QStringLiteral("the server sent nothing for %1 s").arg((stallTimeoutMs + 999) / 1000);
}

QString FileDownload::tooLargeText(qint64 sizeLimitBytes)
{
    return QStringLiteral("the download is larger than the limit of %1 MiB")
        .arg(QString::number(double(sizeLimitBytes) / (1024 * 1024), 'g', 4));
}

bool FileDownload::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString FileDownload::sha256() const
{
    return QString::fromLatin1(m_digest.result().toHex());
}

void FileDownload::start()
{
    if (!isWebAddress(m_url)) {
        // Queued for the event loop, so the caller returns from start before finished arrives.
        // With this as the context, the call is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this] { report(QStringLiteral("only http and https addresses are downloaded")); });
        return;
    }
    m_file = std::make_unique<QSaveFile>(m_filePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString error
            = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(m_filePath), m_file->errorString());
        m_file.reset();
        QTimer::singleShot(0, this, [this, error] { report(error); });
        return;
    }
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The time-out restarts with traffic, so it limits silence and not the whole duration; when it
    // expires Qt aborts the reply and onFinished sees OperationCanceledError.
    request.setTransferTimeout(m_stallTimeoutMs);
    m_reply = m_manager->get(request);
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &FileDownload::onFinished);
}

void FileDownload::cancel()
{
    m_done = true;
    if (m_reply) {
        // Cut off first, so the abort does not come back as a failure.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_file.reset(); // the temporary file goes; the target stays as it was
}

void FileDownload::onReadyRead()
{
    if (m_done || !m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300)
        return; // the error body is not the file; finished reports the status
    // Nothing is stored yet, so an announced length over the limit ends the download before a byte
    // is written. A server that announces none leaves m_total at -1.
    if (m_received == 0) {
        bool known = false;
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        m_total = known ? announced : -1;
        if (m_total > m_sizeLimit) {
            fail(tooLargeText(m_sizeLimit));
            return;
        }
    }
    const QByteArray data = m_reply->readAll();
    // Counts the real bytes too, since the length may be unannounced or wrong. With a limit of 100
    // and 60 received, a chunk of 40 passes and 41 fails.
    if (m_received + data.size() > m_sizeLimit) {
        fail(tooLargeText(m_sizeLimit));
        return;
    }
    if (m_file->write(data) != data.size()) {
        fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(m_filePath), m_file->errorString()));
        return;
    }
    // Updated after a full write, so digest and count cover just what the file took.
    m_digest.addData(data);
    m_received += data.size();
    Q_EMIT progress(m_received, m_total);
}

void FileDownload::onFinished()
{
    if (m_done || !m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() == QNetworkReply::OperationCanceledError) {
        // Nothing of ours aborts a reply still connected to us: this is the transfer time-out.
        fail(stalledText(m_stallTimeoutMs));
        return;
    }
    // A status is the clearer report of a server that answered; the network error covers the rest.
    if (status != 0 && (status < 200 || status >= 300)) {
        fail(QStringLiteral("the server answered HTTP %1").arg(status));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    // Takes what is still in the read buffer. This can fail, and a progress slot can cancel, hence
    // the second look at m_done.
    onReadyRead();
    if (m_done)
        return;
    // A body can end short of its announced length; 900 of 1000 bytes must not be committed.
    if (m_total >= 0 && m_received != m_total) {
        fail(QStringLiteral("the download ended after %1 of %2 bytes").arg(m_received).arg(m_total));
        return;
    }
    QString error;
    if (!AtomicFile::commit(*m_file, &error)) {
        fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(m_filePath), error));
        return;
    }
    m_file.reset();
    // The reply is still emitting its signal here, so its deletion is left to the event loop.
    m_reply->deleteLater();
    m_reply = nullptr;
    report(QString());
}

void FileDownload::fail(const QString& error)
{
    cancel();
    report(error);
}

void FileDownload::report(const QString& error)
{
    m_done = true;
    Q_EMIT finished(error);
}
