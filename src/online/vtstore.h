#pragma once

// The store window: the store page in a web view, the bridge the page talks to and the handling of its requests.
// Downloads the page starts are accepted only for addresses the user has just confirmed, checked against the
// catalogue's digest and unpacked into place before anything is recorded or loaded. The operations the main window
// drives are virtual so that tests can watch it call them.

#include "online/storedownloaddata.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

class QNetworkAccessManager;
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
    QList<StoreDownloadData> pendingDownloads() const { return m_pendingDownloads; }

    // The download hooks' decisions, apart from the web engine: the folder and file name a download of `url` is
    // saved as (false: no pending request asked for it, so it is to be cancelled), and the completed download.
    bool acceptDownload(const QString& url, QString* folder, QString* fileName) const;
    void downloadCompleted(const QString& url);

    // The page's catalogue address: the environment's VT_STORE_CATALOGUE_URL, else the edition's.
    static QString catalogueUrl();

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
    void onPageEvent(const QString& module, const QString& event, const QString& url, const QString& title,
        const QJsonObject& payload);
    bool askUser(const QString& logText, const QString& key, const QString& fallback, const QString& title);
    void reply(const QString& module, const QString& event, const QString& title, QJsonObject payload = {});
    void requestInstall(const QString& module, const QString& url, const QString& title, const QString& sha256,
        const QString& folder, bool isPlugin);
    void requestUninstallPlugin(const QString& module, const QString& url, const QString& title);
    void requestUninstallIconPack(const QString& module, const QString& url, const QString& title);
    void requestDeleteAudio(const QString& module, const QString& url, const QString& title);
    void downloadFinished(const StoreDownloadData& download, const QString& filePath);
    void sendCatalogue(const QString& module);

    StoreBridge* m_bridge = nullptr;
    QVBoxLayout* m_layout = nullptr;
    WebView* m_webView = nullptr;
    // What the window shows instead of the page when the web engine cannot be loaded.
    QWidget* m_unavailableNotice = nullptr;
    QString m_entryParameter;
    bool m_reload = false;
    QList<StoreDownloadData> m_pendingDownloads;
    QNetworkAccessManager* m_network = nullptr;
};
