#pragma once

#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class QTimer;

// One GET streamed into a file, for callers that must not wait in a loop of their own. Nothing of the body is held
// in memory beyond a small read buffer; a body beyond the size limit, a server that sends nothing for the stall
// time-out and any error end the download with a message. The object may be deleted (later) from its finished slot. The
// bytes go to a temporary file beside the target, which replaces the target only once the whole body is in, so a failed
// download leaves nothing behind under any name.
class FileDownload : public QObject
{
    Q_OBJECT

public:
    // What a server may keep silent before a transfer is given up, when the caller names nothing else.
    static constexpr int kDefaultStallTimeoutMs = 30000;
    // Enough for every document the program reads from a server (update feed, release notes, store catalogue,
    // signatures) with room to spare; anything larger is no document of ours.
    static constexpr qint64 kDocumentLimitBytes = 8 * 1024 * 1024;

    FileDownload(QNetworkAccessManager* manager, const QUrl& url, const QString& filePath, qint64 sizeLimitBytes,
        int stallTimeoutMs = kDefaultStallTimeoutMs, QObject* parent = nullptr);
    ~FileDownload() override;

    // Reports through finished, never from inside this call.
    void start();
    // Ends the download without a report; the target stays as it was.
    void cancel();

    QUrl url() const { return m_url; }
    QString filePath() const { return m_filePath; }
    // Lower-case hex SHA-256 of the bytes received, taken as they arrive so that no second pass reads the file.
    QString sha256() const;

    // The messages every download of the program gives for a transfer it stopped.
    static QString stalledText(int stallTimeoutMs);
    static QString tooLargeText(qint64 sizeLimitBytes);
    static bool isWebAddress(const QUrl& url);

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    // error is empty when the file is complete at filePath.
    void finished(const QString& error);

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString& error);
    void report(const QString& error);

    QNetworkAccessManager* m_manager = nullptr;
    QUrl m_url;
    QString m_filePath;
    qint64 m_sizeLimit = 0;
    int m_stallTimeoutMs = kDefaultStallTimeoutMs;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QCryptographicHash m_digest {QCryptographicHash::Sha256};
    qint64 m_received = 0;
    qint64 m_total = -1;
    bool m_done = false;
};
