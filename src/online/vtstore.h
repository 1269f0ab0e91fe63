#pragma once

// The store window: the store page in a web view, the bridge the page talks to and the handling of its requests.
// The store downloads the items the user has just confirmed itself, each streamed to a file under a size limit and
// given up when the server stalls; a download is checked against the catalogue's digest and against what its
// category allows, and unpacked into place before anything is recorded or loaded. The page is told how every
// download ended. The operations the main window drives are virtual so that tests can watch it call them.

#include "online/storedownloaddata.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class FileDownload;
class QNetworkAccessManager;
class QTemporaryDir;
class QUrl;
class QVBoxLayout;
class StoreBridge;
class WebView;

class VTStore : public QWidget
{
    Q_OBJECT

public:
    explicit VTStore(QWidget* parent = nullptr);
    ~VTStore() override;

    virtual void loadStore(const QString& parameter);
    virtual void reloadStore();
    virtual void sendMessage(const QJsonObject& message);
    virtual void releaseWebView();

    quint16 getServerPort() const;
    StoreBridge* bridge() const { return m_bridge; }
    // The store page's view; nullptr when none is loaded or the web engine is missing.
    WebView* webView() const { return m_webView; }
    // The item downloads still running.
    QList<StoreDownloadData> pendingDownloads() const { return m_pendingDownloads; }

    // The page's catalogue address: the environment's VT_STORE_CATALOGUE_URL, else the edition's.
    static QString catalogueUrl();

    // A server that sends nothing for this long fails the catalogue or the download it serves.
    void setStallTimeoutMs(int timeoutMs) { m_stallTimeoutMs = timeoutMs; }
    // The most an item download may bring; the edition's limit unless a test sets another.
    void setDownloadSizeLimit(qint64 bytes) { m_downloadSizeLimit = bytes; }

Q_SIGNALS:
    void sigPrintLog(const QString& text);
    void sigShowVantor();
    void sigLoadPlugin(const QString& first, const QString& second);
    void sigUninstallPlugin(const QString& first, const QString& second);
    void sigLoadIconPack(const QString& first, const QString& second);
    void sigUninstallIconPack(const QString& first, const QString& second);
    void sigShowRedownloadedPlugin(const QString& first, const QString& second);
    void sigHideRedownloadedPlugin(const QString& first, const QString& second);

private:
    QJsonObject greeting() const;
    // Names the bridge to the loaded page once both the page and the bridge are ready, whichever comes last: when the
    // bridge's first port was taken, it listens on another only after the page may have loaded.
    void connectPageToBridge();
    void onPageEvent(const QString& module, const QString& event, const QString& url, const QString& title,
        const QJsonObject& payload);
    bool askUser(const QString& logText, const QString& key, const QString& fallback, const QString& title);
    void reply(const QString& module, const QString& event, const QString& title, QJsonObject payload = {});
    void requestInstall(const QString& module, const QString& url, const QString& title, const QString& sha256,
        StoreDownloadData::Kind kind);
    void requestUninstallPlugin(const QString& module, const QString& url, const QString& title);
    void requestUninstallIconPack(const QString& module, const QString& url, const QString& title);
    void requestDeleteAudio(const QString& module, const QString& url, const QString& title);
    void startDownload(const StoreDownloadData& download);
    void downloadEnded(
        const StoreDownloadData& download, const QString& filePath, const QString& sha256, const QString& error);
    void installSound(const StoreDownloadData& download, const QString& filePath);
    void installArchive(const StoreDownloadData& download, const QString& filePath);
    void installFailed(const StoreDownloadData& download, const QString& reason);
    void installSucceeded(const StoreDownloadData& download);
    void sendCatalogue(const QString& module);
    void readFetchedCatalogue(const QString& module, const QUrl& address, const QString& path, bool fetched);
    void catalogueFailed(const QString& module, const QString& address, const QString& reason);

    StoreBridge* m_bridge = nullptr;
    QVBoxLayout* m_layout = nullptr;
    WebView* m_webView = nullptr;
    // What the window shows instead of the page when the web engine cannot be loaded.
    QWidget* m_unavailableNotice = nullptr;
    QString m_entryParameter;
    bool m_reload = false;
    bool m_pageLoaded = false;
    QList<StoreDownloadData> m_pendingDownloads;
    QNetworkAccessManager* m_network = nullptr;
    int m_stallTimeoutMs;
    qint64 m_downloadSizeLimit;
    // The fetched catalogues until they are read; gone with the window.
    std::unique_ptr<QTemporaryDir> m_catalogueFolder;
    int m_catalogueRequests = 0;
};
