#pragma once

#include "platform/crypto/installerverifier.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class DesktopOpener;
class Downloader;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QVBoxLayout;

// The update dialog of the settings window. A check reads the edition's update information ("CurrentVersion" with
// "Version", "ReleaseNotes" per language, "fileURL" and "downloadURL"); for a newer version it shows the release notes
// and offers the download. The installer is downloaded into the update folder in ranged parts, checked against its
// detached signature ("<downloadURL>.sig", over the release statement that binds the offered version to the
// installer's digest, see InstallerVerifier) with the edition's public key, and only then handed to the desktop;
// sigStartInstallNewVersion, on which the application quits, follows only when the installer was opened.
class Updater : public QWidget
{
    Q_OBJECT

public:
    using ReachabilityProbe = std::function<bool()>;

    explicit Updater(QWidget* parent = nullptr);
    ~Updater() override;

    // silent: a check in the background that shows the dialog only when a newer version is there.
    void checkForUpdates(bool silent);
    // Whether the published version text is newer than the application's version.
    static bool needToUpdate(const QString& version);
    void isShowUpdateWidget(bool isNewer, const QString& version, const QString& releaseNotesHtml);
    bool checkIsNetworkOnline();
    bool isDownloading() const;
    // The path the installer is stored under: the update folder and the last component of fileURL; empty when that
    // component is no plain file name.
    QString getFileName(const QString& fileURL);
    void releaseWebView();
    void setDisplayText(QPushButton* button, const QString& text);
    void setDisplayText(QLabel* label, const QString& text);

    // Seams. The probe replaces the downloader's host lookup; the address replaces the edition's update information
    // address (also given by the environment variable VT_UPDATE_INFORMATION_URL, for trials against a local feed).
    void setReachabilityProbe(ReachabilityProbe probe) { m_probe = std::move(probe); }
    void setUpdateInformationUrl(const QString& url) { m_updateInformationUrlOverride = url; }
    void setDesktopOpener(std::shared_ptr<DesktopOpener> opener) { m_opener = std::move(opener); }
    void setInstallerVerifier(const InstallerVerifier& verifier) { m_verifier = verifier; }
    // The most an installer download may bring: the edition's "downloadSizeLimitMiB" unless set here.
    void setInstallerSizeLimit(qint64 bytes) { m_installerSizeLimit = bytes; }

    // For tests.
    QString messageText() const;
    QTextBrowser* releaseNotesView() const { return m_releaseNotesView; }
    QProgressBar* progressBar() const { return m_progressBar; }
    Downloader* downloader() const { return m_downloader; }

Q_SIGNALS:
    void sigStartInstallNewVersion();

public Q_SLOTS:
    void startUpdate();
    void cancelUpdate();
    void doNotUpdate();
    void downloadCompleted(const QString& fileName);
    void updateTotalLength(qint64 length);
    void updateDownloadProgress(qint64 value);
    void downloadError(QNetworkReply::NetworkError error, const QString& errorString);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* makeButton(const QString& objectName, const QString& key, const QString& fallback, int width);
    QString translated(const QString& key, const QString& fallback) const;
    QString updateInformationUrl() const;
    QJsonObject currentVersion() const;
    void showOnly(std::initializer_list<QPushButton*> buttons);
    void openInstaller(const QString& fileName, const QString& version, const QByteArray& signature);
    void installerOpened(bool opened, const QString& reason);

    bool m_checking = false;
    QLabel* m_messageLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_notNowButton = nullptr;
    QPushButton* m_redownloadButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_okButton = nullptr;
    Downloader* m_downloader = nullptr;
    QString m_updateInformationUrl;
    QJsonObject m_updateInformation;
    QString m_offeredVersion;
    QTextBrowser* m_releaseNotesView = nullptr;
    QVBoxLayout* m_topLayout = nullptr;
    // The progress bar counts in 32 bits: sizes beyond that are shown in coarser steps.
    qint64 m_progressStep = 1;

    ReachabilityProbe m_probe;
    QString m_updateInformationUrlOverride;
    std::shared_ptr<DesktopOpener> m_opener;
    InstallerVerifier m_verifier;
    qint64 m_installerSizeLimit = 0;
};
