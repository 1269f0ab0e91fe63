#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWebSocket>

class Downloader;
class VTHttpRequest;

// True when the candidate version is newer than the installed one: both dotted, compared part by part as major,
// minor, patch (32-bit) and build (64-bit); a missing or unreadable part counts as 0, further parts are ignored,
// and an empty text on either side gives false.
bool haveNewVersion(const QString& installedVersion, const QString& candidateVersion);

// The client of the account service. It opens the sign-up, sign-in and account pages in the browser, keeps the
// token (in the keychain, through the account storage) and the account information, asks the service for the
// user's plugins and icon packs, installs them and brings installed ones up to date, and writes notices for the
// notification list.
//
// Downloaded archives must match the "sha256" digest the service lists for the item. They are unpacked into a
// temporary folder beside the installed items and replace the installed folder only once they are complete, so a
// failed download or update leaves the installed version in place and may be tried again.
class VTUser : public QObject
{
    Q_OBJECT

public:
    explicit VTUser(QObject* parent = nullptr);
    ~VTUser() override;

    void initUser();
    QPointer<VTHttpRequest> createHttpRequest();
    bool isLogin() const { return m_isLogin; }
    QJsonObject getInfo() const { return m_info; }
    QPointer<QWebSocket> getMarketplaceWebSocket() const { return m_marketplaceSocket; }

    void createUser();
    void login();
    void loginWidthToken(const QString& token);
    void viewUserInfo();
    void logout();
    void setToken(const QPointer<QWebSocket>& socket, const QString& token);
    void updateLoginState(bool isLogin, const QJsonObject& accountInfo);

    void onGetPlugin(const QString& token, const QString& productID);
    void onGetIconPack(const QString& token, const QString& productID);
    void tryToUpdatePlugins(const QJsonArray& items);
    void tryToUpdateIconPacks(const QJsonArray& items);
    // requestType: "getPlugin" or "downloadPlugin" for plugins, "getIconPack" or "downloadIconPack" for icon packs.
    // An archive without a digest is downloaded but not installed.
    void startDownload(const QString& requestType, const QString& productID, const QString& itemName,
        const QString& downloadAddress, bool isUpdate, const QString& sha256 = QString());
    void cancelAllDownloads();
    void saveLocalNotification(const QString& data, const QString& message, const QString& status, qint64 timestamp,
        const QString& title, const QString& type);

    // For the requests made from now on.
    void setTransferTimeoutMs(int timeoutMs) { m_transferTimeoutMs = timeoutMs; }

public Q_SLOTS:
    // Only a file this client's own download of that product made is deleted.
    void onCancelDownload(const QString& productID, const QString& downloadFile);

Q_SIGNALS:
    void sigUpdateLoginState(bool isLogin, const QJsonObject& accountInfo);
    // The service refused the token: the client forgot it in memory (the stored one is tried again at the next
    // start). The account button shows the signed-out look on it.
    void sigLocalSignOut();
    void sigLoadPlugin(const QString& pluginName, const QString& pluginPath);
    void sigUpdatePlugin(const QString& pluginName, const QString& pluginPath);
    void sigLoadIconPack(const QString& iconName, const QString& iconPath);
    void sigUpdateIconPack(const QString& iconName, const QString& iconPath);
    void sigUpdateNotificationButtonState(bool haveNotification);
    void sigCreateNotification(const QString& title, const QString& message, const QPixmap& icon, int displayTimeMs);
    void sigCreateTmpNotification(const QString& title, const QString& message, const QPixmap& icon, int displayTimeMs);
    void sigCreateDownloadItem(const QString& productID, const QString& itemName, const QString& downloadFile);
    void sigUpdateDownloadProgress(const QString& productID, int currentProgress, int maxValue);
    // Also when the download failed, so that its row goes.
    void sigDownloadFinished(const QString& productID);

private:
    enum class Kind
    {
        Plugin,
        IconPack
    };

    struct Download
    {
        QPointer<Downloader> downloader;
        QString itemName;
        QString file;
        QString sha256;
        Kind kind = Kind::Plugin;
        bool isUpdate = false;
        QDateTime startedAt;
    };

    static bool isPluginRequest(const QString& requestType);
    void sendRefreshBatch();
    QString decipheredToken() const;
    void onReply(const QString& key, const QString& interfaceAddress, const QString& requestType,
        const QString& productID, const QString& body);
    void onReplyError(const QString& key, const QString& interfaceAddress, QNetworkReply::NetworkError error,
        const QString& errorString);
    void dropRequest(const QString& key);
    void signOutLocally();
    void onRequestedItem(const QString& requestType, const QString& productID, const QJsonArray& items);
    void tryToUpdate(const QJsonArray& items, Kind kind);
    // Takes the product's download out of the table and reports it finished; false when it is not there.
    bool finishDownload(const QString& productID, Download* download);
    // A negative time keeps every file.
    void stopDownload(const Download& download, int removeFileAfterMs);
    void onDownloadCompleted(const QString& productID, const QString& filePath);
    void onDownloadFailed(const QString& productID, const QString& reason);
    void onInstalled(const Download& download, const QString& name, const QString& folder);
    void onInstallFailed(const Download& download, const QString& reason);
    static void removeOwnFile(const Download& download);
    void notify(const QString& data, const QString& title, const QString& message, const QString& status, Kind kind);

    bool m_isLogin = false;
    QString m_token;
    QJsonObject m_info;
    QPointer<QWebSocket> m_marketplaceSocket;
    QHash<QString, QPointer<VTHttpRequest>> m_requests;
    QHash<QString, Download> m_downloads;
    int m_transferTimeoutMs;
};
