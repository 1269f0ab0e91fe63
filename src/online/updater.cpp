/*
 * Checks the update feed, offers a newer version in a modal window, downloads its installer and
 * opens it once its signature verifies. checkForUpdates stores the feed in m_updateInformation,
 * from which the later steps read the version and addresses. startUpdate begins the download, the
 * downloader's signals drive the label and progress bar, and downloadCompleted fetches the
 * signature and calls openInstaller, whose worker thread reports to installerOpened. The
 * downloader is made by the first check, so a check must come before an update. Waits on the
 * network run event loops in which this window may be deleted.
 */
#include "online/updater.h"

#include "appcore/downloader.h"
#include "appcore/filedownload.h"
#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/pathcomponent.h"
#include "platform/system/desktopopener.h"
#include "plugins/pluginlaunchinfo.h"
#include "profiles/utilities.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QMetaEnum>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

namespace {

// One part of a dotted version: the first three are 32-bit numbers, the fourth a 64-bit one; anything that is not
// such a number, and a part that is missing, counts as 0.
qint64 versionPart(const QStringList& parts, int index)
{
    if (index >= parts.size())
        return 0;
    bool ok = false;
    // toInt fails above 2147483647, so 3000000000 counts as 0 in one of the first three places but
    // keeps its value in the fourth.
    const qint64 value = index < 3 ? parts.at(index).toInt(&ok, 10) : parts.at(index).toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// The opener, the verifier with the edition's signing key, and the size limit are settled here for
// the later steps. The limit is widened to 64 bits before it is multiplied: 2048 MiB is 2147483648
// bytes, one more than a 32-bit int can hold.
Updater::Updater(QWidget* parent)
    : QWidget(parent)
    , m_opener(DesktopOpener::system())
    , m_verifier(EditionCatalogue::instance()
                     .text(VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("updateSigningKey"))
                     .toUtf8())
    , m_installerSizeLimit(qint64(EditionCatalogue::instance().number(
                               VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("downloadSizeLimitMiB")))
          * 1024 * 1024)
{
    setAttribute(Qt::WA_ShowModal);
    // Qt::Window makes this a window of its own even when it has a parent; otherwise it would be
    // drawn inside the parent.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    setWindowTitle(translated(QStringLiteral("AppUpdates"), QStringLiteral("应用更新")));
    setMinimumSize(480, 320);

    m_messageLabel = new QLabel(translated(QStringLiteral("HaveNewVersion_"), QStringLiteral("检测到新版本：V")), this);
    m_messageLabel->setObjectName(QStringLiteral("message"));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->setMinimum(0);
    m_progressBar->hide();

    // The five buttons are all made now and start hidden; showOnly later picks the ones that suit
    // the current stage.
    m_okButton = makeButton(QStringLiteral("ok"), QStringLiteral("Ok"), QStringLiteral("确定"), 40);
    m_startButton = makeButton(QStringLiteral("start"), QStringLiteral("StartUpdate"), QStringLiteral("开始更新"), 80);
    m_notNowButton = makeButton(QStringLiteral("notNow"), QStringLiteral("NotUpdate"), QStringLiteral("暂不更新"), 80);
    m_redownloadButton
        = makeButton(QStringLiteral("redownload"), QStringLiteral("Redownload"), QStringLiteral("重新下载"), 80);
    m_cancelButton = makeButton(QStringLiteral("cancel"), QStringLiteral("Cancel"), QStringLiteral("取消"), 40);
    // Five buttons share three handlers: ok and notNow both close the window, and start and
    // redownload both begin the download.
    connect(m_okButton, &QPushButton::clicked, this, &Updater::doNotUpdate);
    connect(m_startButton, &QPushButton::clicked, this, &Updater::startUpdate);
    connect(m_notNowButton, &QPushButton::clicked, this, &Updater::doNotUpdate);
    connect(m_redownloadButton, &QPushButton::clicked, this, &Updater::startUpdate);
    connect(m_cancelButton, &QPushButton::clicked, this, &Updater::cancelUpdate);

    // Kept as a member because isShowUpdateWidget later adds the release notes view to it, below
    // the message.
    m_topLayout = new QVBoxLayout;
    m_topLayout->setContentsMargins(0, 0, 0, 0);
    m_topLayout->addWidget(m_messageLabel);
    m_topLayout->addSpacing(5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_okButton, m_startButton, m_notNowButton, m_redownloadButton, m_cancelButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_topLayout);
    layout->addSpacing(5);
    layout->addWidget(m_progressBar);
    layout->addSpacing(5);
    layout->addLayout(buttons);
    setStyleSheet(QStringLiteral("QWidget, QLabel { background-color: rgb(212, 208, 200); }"
                                 "QPushButton { background-color: rgb(212, 208, 200); border: 1px solid rgb(122, 122, "
                                 "122); border-top-left-radius: 5px; border-top-right-radius: 5px;"
                                 " border-bottom-left-radius: 0px; border-bottom-right-radius: 0px; }"
                                 "QPushButton:hover { background-color: rgb(225, 225, 225); }"));
}

Updater::~Updater()
{
    releaseWebView();
    if (m_downloader) {
        // A download of ours may be waiting further up the stack: let it end before the downloader goes.
        m_downloader->cancelSingleDownload();
        m_downloader->cancelDownload();
        m_downloader->deleteLater();
    }
}

QString Updater::translated(const QString& key, const QString& fallback) const
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

QPushButton* Updater::makeButton(const QString& objectName, const QString& key, const QString& fallback, int width)
{
    auto* button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setFixedSize(width, 24);
    setDisplayText(button, translated(key, fallback));
    button->hide();
    return button;
}

// Text wider than the button is cut with an ellipsis, and the tooltip holds it in full. The cut
// depends on the current width, which is why makeButton fixes the size before it sets the text.
void Updater::setDisplayText(QPushButton* button, const QString& displayText)
{
    button->setText(button->fontMetrics().elidedText(displayText, Qt::ElideRight, button->width()));
    button->setToolTip(displayText);
}

void Updater::setDisplayText(QLabel* label, const QString& displayText)
{
    label->setText(label->fontMetrics().elidedText(displayText, Qt::ElideRight, label->width()));
    label->setToolTip(displayText);
}

QString Updater::messageText() const
{
    return m_messageLabel->text();
}

// The first non-empty source wins: the override, then the environment variable, then the edition's
// configuration. A variable that is set but empty counts as not set.
QString Updater::updateInformationUrl() const
{
    if (!m_updateInformationUrlOverride.isEmpty())
        return m_updateInformationUrlOverride;
    const QString local = qEnvironmentVariable("VT_UPDATE_INFORMATION_URL");
    return local.isEmpty() ? VTCoreConfiguration::getUpdateInformationUrl_Mac() : local;
}

// A missing or malformed entry gives an empty object, so callers read empty strings from it and
// test for those.
QJsonObject Updater::currentVersion() const
{
    return m_updateInformation.value(QLatin1String("CurrentVersion")).toObject();
}

// Sets all five buttons on every call, so whatever the previous stage showed is hidden unless it
// is named again.
void Updater::showOnly(std::initializer_list<QPushButton*> shown)
{
    for (QPushButton* button : {m_okButton, m_startButton, m_notNowButton, m_redownloadButton, m_cancelButton})
        button->setVisible(std::find(shown.begin(), shown.end(), button) != shown.end());
}

// Also the place where the downloader is made. Its signals are connected in the same step, so they
// are connected once however often a check runs. It is made even when m_probe answers the
// question, since the rest of the check downloads through it.
bool Updater::checkIsNetworkOnline()
{
    if (!m_downloader) {
        // It has no parent: the destructor retires it with deleteLater, because one of its waits
        // may still be on the stack when the window goes.
        m_downloader = new Downloader;
        connect(m_downloader, &Downloader::sigDownloadCompleted, this, &Updater::downloadCompleted);
        connect(m_downloader, &Downloader::sigGetContentLength, this, &Updater::updateTotalLength);
        connect(m_downloader, &Downloader::sigUpdateDownloadProgress, this, &Updater::updateDownloadProgress);
        connect(m_downloader, &Downloader::sigDownloadError, this, &Updater::downloadError);
    }
    return m_probe ? m_probe() : m_downloader->checkIsNetworkOnline();
}

bool Updater::isDownloading() const
{
    return m_downloader && m_downloader->isDownloading();
}

// With `silent` the window appears only for a newer version; without it, a missing network, an
// unreadable feed and an up-to-date application are reported as well.
void Updater::checkForUpdates(bool silent)
{
    qInfo() << "checkForUpdates";
    // The waits below let other events run, so a second call can arrive in the middle of the
    // first. It is dropped, as it would replace m_updateInformation while the first still reads
    // it.
    if (m_checking || isDownloading())
        return;
    m_checking = true;
    // Every wait below runs a local event loop, in which the dialog may be deleted.
    QPointer<Updater> alive(this);
    const bool online = checkIsNetworkOnline();
    // Once the window is gone no member may be touched, not even m_checking, so each wait is
    // followed by this test and a plain return.
    if (!alive)
        return;
    if (!online) {
        if (!silent) {
            CustomMessageBox::showError(LanguageUtilities::instance(), nullptr,
                translated(QStringLiteral("Error"), QStringLiteral("错误")),
                translated(QStringLiteral("NoNetwork"), QStringLiteral("无法连接到网络！")), QMessageBox::Ok);
        }
        // The message box runs an event loop as well, so the window may have gone while it was
        // open.
        if (alive)
            m_checking = false;
        return;
    }
    m_updateInformationUrl = updateInformationUrl();
    const QByteArray information = m_downloader->downloadAppInformation(m_updateInformationUrl, true);
    if (!alive)
        return;
    m_updateInformation = QJsonDocument::fromJson(information).object();
    if (!m_updateInformation.value(QLatin1String("CurrentVersion")).isObject()) {
        // No feed came (a server error, a body past the limit, a stall) or it is no feed: the check failed, which is
        // not the same as being up to date.
        qWarning().noquote() << "Update: no update information could be read from" << m_updateInformationUrl;
        if (!silent) {
            // The text is set by the caller here: isShowUpdateWidget writes the label only when
            // there is a newer version.
            m_messageLabel->setText(
                translated(QStringLiteral("UpdateCheckFailed"), QStringLiteral("无法读取更新信息")));
            isShowUpdateWidget(false, QString(), QString());
            raise();
            show();
        }
        m_checking = false;
        return;
    }
    const QString version = currentVersion().value(QLatin1String("Version")).toString();
    const QString editionId = VTCoreConfiguration::getSoftwareUUID();
    if (needToUpdate(version)) {
        const QJsonObject notes = currentVersion().value(QLatin1String("ReleaseNotes")).toObject();
        // The notes address is looked up by the edition's language, and the English one stands in
        // when that language has none.
        QString notesUrl = notes.value(Utilities::getLanguageString(editionId)).toString();
        if (notesUrl.isEmpty())
            notesUrl = notes.value(QLatin1String("en")).toString();
        // The notes are a page of the update server: an address of another kind (a local file above all) is not
        // read, and the dialog offers the update without notes.
        if (!notesUrl.isEmpty() && !FileDownload::isWebAddress(QUrl(notesUrl.trimmed()))) {
            qWarning().noquote() << "Update: the release notes address" << notesUrl << "is not an http(s) address";
            notesUrl.clear();
        }
        const QString html
            = notesUrl.isEmpty() ? QString() : QString::fromUtf8(m_downloader->downloadAppInformation(notesUrl, true));
        if (!alive)
            return;
        isShowUpdateWidget(true, version, html);
        raise();
        show();
    } else if (!silent) {
        const QString mark = EditionCatalogue::instance().text(editionId, QStringLiteral("updaterVersionMark"));
        m_messageLabel->setText(
            translated(QStringLiteral("AlreadyIsLastVersion"),
                QStringLiteral("你当前使用的版本已经是最新版本了！\n%1 %2 是最新版本。"))
                .arg(VTCoreConfiguration::getSoftwareName(), mark + PluginLaunchInfo::getApplicationVersion()));
        isShowUpdateWidget(false, QString(), QString());
        raise();
        show();
    }
    m_checking = false;
}

bool Updater::needToUpdate(const QString& version)
{
    if (version.isEmpty())
        return false;
    const QStringList own = PluginLaunchInfo::getApplicationVersion().split(QLatin1Char('.'));
    const QStringList published = version.split(QLatin1Char('.'));
    for (int index = 0; index < 4; ++index) {
        const qint64 mine = versionPart(own, index);
        const qint64 theirs = versionPart(published, index);
        if (theirs != mine)
            return theirs > mine;
    }
    return false;
}

void Updater::isShowUpdateWidget(bool isNewer, const QString& version, const QString& releaseNotesHtml)
{
    // Removes the view of an earlier check first; otherwise a second one would be added to the
    // layout next to it.
    releaseWebView();
    m_progressBar->hide();
    if (!isNewer) {
        showOnly({m_okButton});
        return;
    }
    m_messageLabel->setText(translated(QStringLiteral("HaveNewVersion_"), QStringLiteral("检测到新版本：V")) + version);
    // The notes come from the network: shown as rich text, with no scripts and no way to load or open anything.
    m_releaseNotesView = new QTextBrowser(this);
    m_releaseNotesView->setObjectName(QStringLiteral("releaseNotes"));
    m_releaseNotesView->setOpenLinks(false);
    m_releaseNotesView->setOpenExternalLinks(false);
    m_releaseNotesView->setContextMenuPolicy(Qt::NoContextMenu);
    m_releaseNotesView->setStyleSheet(QStringLiteral("QTextBrowser { background-color: rgb(212, 208, 200); }"));
    m_releaseNotesView->setHtml(releaseNotesHtml);
    // The stretch of 1 gives the notes the height that the message above them does not need.
    m_topLayout->addWidget(m_releaseNotesView, 1);
    m_releaseNotesView->show();
    setDisplayText(m_startButton, translated(QStringLiteral("StartUpdate"), QStringLiteral("开始更新")));
    setDisplayText(m_notNowButton, translated(QStringLiteral("NotUpdate"), QStringLiteral("暂不更新")));
    showOnly({m_startButton, m_notNowButton});
}

// Deleting the view also takes it out of m_topLayout. The pointer is cleared, so the calls from
// closeEvent, the destructor and the next check can follow one another in whatever order.
void Updater::releaseWebView()
{
    if (!m_releaseNotesView)
        return;
    m_releaseNotesView->disconnect();
    m_releaseNotesView->close();
    delete m_releaseNotesView;
    m_releaseNotesView = nullptr;
}

// Takes the text after the last slash: "pkg/app-2.1.dmg" gives "app-2.1.dmg". Without a slash
// lastIndexOf returns -1, so the text is taken from 0, that is, whole; one that ends in a slash
// gives an empty name. An empty result tells startUpdate that there is no target to save to.
QString Updater::getFileName(const QString& fileURL)
{
    const QString name = fileURL.mid(fileURL.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty())
        return {};
    // The name comes from the feed and is joined to the update folder, so it has to pass as a
    // single plain name before it becomes part of a path.
    if (!PathComponent::isPlain(name)) {
        qWarning().noquote() << "Update: the installer's file name" << name << "is not a plain file name";
        return {};
    }
    const QString folder = QDir::toNativeSeparators(Utilities::getVantorUpdatePath() + QLatin1Char('/'));
    // mkdir makes only the last level, so the folder above it has to exist already.
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        qWarning().noquote() << "Update: the folder" << folder << "cannot be made";
    return folder + name;
}

void Updater::startUpdate()
{
    m_messageLabel->setText(translated(QStringLiteral("TryToConnectToServer"), QStringLiteral("尝试连接到服务器...")));
    m_progressBar->setValue(0);
    m_progressBar->show();
    showOnly({m_cancelButton});
    if (!m_downloader)
        return;
    // Two entries of the feed are used: fileURL only supplies the name to save under, while
    // downloadURL is what is fetched.
    const QString target = getFileName(currentVersion().value(QLatin1String("fileURL")).toString());
    if (target.isEmpty()) {
        qWarning() << "Update: the update information names no file for the installer";
        return;
    }
    // The version the download is checked against is the one the dialog offered, whatever the feed says later.
    m_offeredVersion = currentVersion().value(QLatin1String("Version")).toString();
    // Set before the download is started, so that it holds for this transfer.
    m_downloader->setSizeLimit(m_installerSizeLimit);
    m_downloader->readyToDownload(currentVersion().value(QLatin1String("downloadURL")).toString(), target, 8, true);
}

// A progress bar counts in int, so large sizes are scaled down. For 5000000000 bytes the division
// by 2147483647 gives 2, the step becomes 3 and the maximum 1666666666. Up to the int limit the
// step is 1 and the bar counts bytes.
void Updater::updateTotalLength(qint64 length)
{
    m_messageLabel->setText(
        translated(QStringLiteral("DwonloadingNewVersion"), QStringLiteral("正在下载新版本，请稍候...")));
    constexpr qint64 barLimit = std::numeric_limits<int>::max();
    m_progressStep = length > barLimit ? length / barLimit + 1 : 1;
    m_progressBar->setMaximum(static_cast<int>(length / m_progressStep));
}

// Divides by the step chosen in updateTotalLength, so value and maximum share one scale: with a
// step of 3, 3000000000 bytes are shown as 1000000000.
void Updater::updateDownloadProgress(qint64 value)
{
    m_progressBar->setValue(static_cast<int>(value / m_progressStep));
}

void Updater::downloadError(QNetworkReply::NetworkError error, const QString& errorString)
{
    qCritical() << "downloadError" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)
                << errorString;
    // An error that comes without a text is shown by its number, so the label says something
    // either way.
    m_messageLabel->setText(errorString.isEmpty() ? QStringLiteral("Download error: %1").arg(int(error))
                                                  : QStringLiteral("Download error: ") + errorString);
}

// Runs when the installer is on disk. It is not opened yet: the signature has to be fetched first,
// and that wait may see the window deleted.
void Updater::downloadCompleted(const QString& fileName)
{
    m_messageLabel->setText(
        translated(QStringLiteral("DownloadFinishedAndStartInstall"), QStringLiteral("新版本下载完成，开始安装...")));
    showOnly({m_cancelButton});
    // The signature lies beside the installer on the server.
    QUrl signatureUrl(currentVersion().value(QLatin1String("downloadURL")).toString().trimmed());
    // The suffix is added to the path and not to the whole address, so a query stays behind it:
    // "app.dmg?x=1" becomes "app.dmg.sig?x=1".
    signatureUrl.setPath(signatureUrl.path() + QStringLiteral(".sig"));
    QPointer<Updater> alive(this);
    const QByteArray signature = m_downloader->downloadAppInformation(signatureUrl.toString(), true);
    if (!alive)
        return;
    // The bytes received are handed on unjudged; whether they are a valid signature is for the
    // verifier to say.
    openInstaller(fileName.trimmed(), m_offeredVersion, signature);
}

// Verifies and opens on a thread of its own, so the window stays responsive while the installer is
// read. The worker captures copies and shared pointers but not `this`, so it can finish after the
// window has been deleted.
void Updater::openInstaller(const QString& fileName, const QString& version, const QByteArray& signature)
{
    struct Outcome
    {
        bool opened = false;
        QString reason;
    };
    // Shared by the worker, which fills it in, and the handler of `finished`, which reads it only
    // after the work is over; no lock is needed for that reason.
    auto outcome = std::make_shared<Outcome>();
    const std::shared_ptr<DesktopOpener> opener = m_opener;
    const InstallerVerifier verifier = m_verifier;
    QThread* thread = QThread::create([outcome, opener, verifier, fileName, version, signature] {
        const QUrl address = QUrl::fromLocalFile(QDir::cleanPath(fileName));
        // The order matters: the file reaches the desktop only after the verifier has accepted it
        // for this version and signature, and a refusal returns with the verifier's reason.
        if (!verifier.verify(fileName, version, signature, &outcome->reason)) {
            qCritical().noquote() << "operator()" << QStringLiteral("无法打开文件Url：") << address.toString() << ":"
                                  << outcome->reason;
            return;
        }
        if (!opener->openUrl(address)) {
            outcome->reason = QStringLiteral("the desktop cannot open %1").arg(QDir::toNativeSeparators(fileName));
            qCritical().noquote() << "operator()" << QStringLiteral("无法打开文件Url：") << address.toString();
            return;
        }
        outcome->opened = true;
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // With `this` as the context the handler runs in the window's thread, and it is dropped if the
    // window has been deleted by then.
    connect(thread, &QThread::finished, this, [this, outcome] { installerOpened(outcome->opened, outcome->reason); });
    thread->start();
}

void Updater::installerOpened(bool opened, const QString& reason)
{
    // Success is passed on as a signal alone; what the application does to make way for the
    // installer is up to the receiver.
    if (opened) {
        Q_EMIT sigStartInstallNewVersion();
        return;
    }
    // Nothing was installed: the application stays, and says why.
    m_messageLabel->setText(
        translated(QStringLiteral("InstallerNotOpened"), QStringLiteral("安装程序未打开：%1")).arg(reason));
    showOnly({m_okButton});
}

void Updater::cancelUpdate()
{
    const auto answer = CustomMessageBox::showCritical(LanguageUtilities::instance(), nullptr,
        translated(QStringLiteral("CancelDownload"), QStringLiteral("取消下载")),
        translated(QStringLiteral("SureCancelDownload"), QStringLiteral("确定要取消下载？")),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
    // The download goes on while the question is open, and the window may have been closed
    // meanwhile; then there is nothing left to cancel here.
    if (answer != QMessageBox::Ok || !isVisible())
        return;
    if (m_downloader) {
        m_downloader->cancelSingleDownload();
        m_downloader->cancelDownload();
    }
    close();
}

// Declining needs no clean-up of its own, since close() leads to closeEvent.
void Updater::doNotUpdate()
{
    close();
}

// The title bar's close button and the window's own buttons all end up here, so this is where the
// notes are released and a running transfer is stopped. After cancelUpdate the cancelling is done
// a second time.
void Updater::closeEvent(QCloseEvent* event)
{
    releaseWebView();
    if (m_downloader) {
        m_downloader->cancelSingleDownload();
        m_downloader->cancelDownload();
    }
    QWidget::closeEvent(event);
}
