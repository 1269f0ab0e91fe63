#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkRequest;
class QSaveFile;

// HTTP downloads that the caller waits for. Every wait runs in a local event loop, so the caller's window stays
// responsive, cancel calls from slots take effect at once, and the object may even be deleted from a slot while one of
// its calls waits: the call then returns without touching it.
//
// A download is streamed to a temporary file beside the target and only replaces the target once every byte has
// arrived, so a failed, stalled or cancelled download never leaves a partial file behind. Nothing a server sends is
// unbounded: a document is held to FileDownload::kDocumentLimitBytes, a file to the size limit, and a server that
// sends nothing for the request time-out fails the transfer with a message.
class Downloader : public QObject
{
    Q_OBJECT

public:
    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;

    // Host lookup of the probe host, setting "Network/probeHost" of "VantorConfig.plist".
    bool checkIsNetworkOnline();
    // The body of a GET, empty when the request failed or the body passed the document limit.
    QByteArray downloadAppInformation(const QString& url, bool followRedirects);
    // Returns once the download has completed, failed or been cancelled.
    void readyToDownload(const QString& url, const QString& filePath, int parts, bool followRedirects);

    void cancelSingleDownload();
    void cancelDownload();
    bool isDownloading() const { return m_phase != Phase::Idle; }

    static QString probeHost();

    // A server that sends nothing for this long fails the request, the size probe or the transfer it serves, instead
    // of holding the caller (or a partial file) for ever.
    void setRequestTimeoutMs(int timeoutMs) { m_requestTimeoutMs = timeoutMs; }
    // The most a file download may bring (the announced length and the bytes that arrive); the caller sets the
    // limit of what it fetches, such as the edition's limit for installers.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    qint64 sizeLimit() const { return m_sizeLimit; }

    // Large enough for any installer the program has shipped; a caller with a limit of its own sets it.
    static constexpr qint64 kDefaultSizeLimitBytes = qint64(1024) * 1024 * 1024;

signals:
    void sigGetContentLength(qint64 length);
    void sigUpdateDownloadProgress(qint64 received);
    void sigUpdateDownloadProgressWithTotalSize(qint64 received, qint64 total);
    void sigDownloadCompleted(const QString& filePath);
    void sigDownloadError(QNetworkReply::NetworkError error, const QString& errorString);

private:
    enum class Phase
    {
        Idle,
        Probing,
        Single,
        Parts
    };

    struct Transfer
    {
        QPointer<QNetworkReply> reply;
        qint64 offset = 0;
        qint64 expected = -1; // -1 while the server does not say
        qint64 received = 0;
        bool ranged = false;
        bool finished = false;
    };

    QNetworkRequest makeRequest(const QUrl& url, bool followRedirects) const;
    bool waitInLoop(QEventLoop& loop);
    void startTransfer(const QNetworkRequest& request, qint64 offset, qint64 length, bool ranged);
    void onTransferData(int index);
    void onTransferFinished(int index);
    void failTransfer(QNetworkReply::NetworkError error, const QString& text);
    void cancelRunning();
    void finishTransfers();
    bool allTransfersSettled() const;
    bool emitProgress();

    QNetworkAccessManager* m_manager = nullptr;
    QList<QEventLoop*> m_loops;
    QEventLoop* m_transferLoop = nullptr;
    Phase m_phase = Phase::Idle;
    bool m_cancelled = false;
    bool m_failed = false;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorText;
    QList<Transfer> m_transfers;
    std::unique_ptr<QSaveFile> m_file;
    qint64 m_totalSize = 0;
    qint64 m_received = 0;
    int m_requestTimeoutMs = 30000;
    qint64 m_sizeLimit = kDefaultSizeLimitBytes;
};
