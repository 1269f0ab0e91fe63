// VTUser: the user's items from the service, their downloads and installation, and the notices about them.

#include "appcore/downloader.h"
#include "appcore/fileoperations.h"
#include "appcore/languageutilities.h"
#include "online/storearchiveinstall.h"
#include "online/vtuser.h"
#include "platform/pathcomponent.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "settings/notificationcachefile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace {

// The titles come back with their %1 still in place; callers fill it with arg(), so a translated
// title needs the placeholder as much as the fallback does.
QString translated(const char* key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(QLatin1String(key), fallback);
}

// The result serves twice: as the section for the download records and as the subfolder of the app
// data location that startDownload saves archives to.
QString kindFolder(bool plugin)
{
    return plugin ? QStringLiteral("plugins") : QStringLiteral("icons");
}

// Root under which an installed item's manifest is looked up, joined with the name from
// folderNameOf. startDownload builds the archive's folder separately, from the app data location
// and kindFolder.
QString installedFolder(bool plugin)
{
    return plugin ? Utilities::getVantorPluginsPath() : Utilities::getVantorIconsPath();
}

// The folder an archive unpacks to: the file name of its address without the last suffix.
QString folderNameOf(const QString& address)
{
    // An address ending in "/Clock.vtPlugin.zip?x=1" gives "Clock.vtPlugin": QUrl::fileName leaves
    // the query out and completeBaseName cuts at the last dot alone, so the ".vtPlugin" or
    // ".vtIconPack" ending that onInstalled tests survives.
    return QFileInfo(QUrl(address).fileName()).completeBaseName();
}

QPixmap noticeIcon(const QString& status)
{
    // The status doubles as the picture's name, so a new status value needs a picture of that name
    // in the resources; without one the pixmap is null.
    return QPixmap(QStringLiteral(":/images/%1.png").arg(status));
}

// Progress as the download rows take it: in KiB once the size no longer fits.
QPair<int, int> progressValues(qint64 received, qint64 total)
{
    // The total alone picks the unit, and both numbers use it, so their ratio holds. A total of
    // 3221225472 bytes exceeds 2147483647 and is passed on as 3145728.
    if (total <= std::numeric_limits<int>::max())
        return {int(received), int(total)};
    return {int(received / 1024), int(total / 1024)};
}

bool isPlainFolderName(const QString& name, const QString& address)
{
    // Callers append the name to the installed folder's path, so they must check it here first and
    // drop the item on false.
    if (PathComponent::isPlain(name))
        return true;
    qWarning() << "Account: the download address" << address << "names no plain folder; the item is skipped";
    return false;
}

} // namespace

// Looks the product up in the service's list, records it, then either tells the user it is already
// installed or passes it to startDownload. A product that is not in the list ends the request
// without a notice.
void VTUser::onRequestedItem(const QString& requestType, const QString& productID, const QJsonArray& items)
{
    const bool plugin = isPluginRequest(requestType);
    QJsonObject item;
    for (const QJsonValue& value : items) {
        // The first entry with the ID wins; later duplicates are not looked at.
        if (value.toObject().value(QStringLiteral("id")).toString() == productID) {
            item = value.toObject();
            break;
        }
    }
    if (item.isEmpty())
        return;
    const QString address = item.value(QStringLiteral("download")).toString();
    const QString version = item.value(QStringLiteral("version")).toString();
    const QString name = item.value(QStringLiteral("name")).toString();
    const QString folderName = folderNameOf(address);
    if (!isPlainFolderName(folderName, address))
        return;
    // Recorded ahead of the version check, so an item that turns out to be installed already is
    // recorded too.
    Utilities::updateHistoricalDownloadRecords(kindFolder(plugin), item);
    const QString installed = Utilities::getManifestJsonData(
        QDir::toNativeSeparators(installedFolder(plugin) + QLatin1Char('/') + folderName))
                                  .value(QStringLiteral("Version"))
                                  .toString();
    // haveNewVersion returns false for an empty text, so a missing installed version has to be
    // tested apart; otherwise it would count as up to date and the item would never be fetched.
    // With 1.2.0 installed and 1.10.0 offered, 10 beats 2 and the download starts.
    if (!installed.isEmpty() && !haveNewVersion(installed, version)) {
        const QString title = plugin ? translated("PluginHasBeenInstalled", QStringLiteral("\"%1\"插件已经安装。"))
                                     : translated("IconPackHasBeenInstalled", QStringLiteral("\"%1\"图标包已经安装。"));
        const QString message = plugin
            ? translated("YouCanFindThisPluginInTheActionList", QStringLiteral("您可以在操作列表中找到此插件。"))
            : translated("YouCanFindThisIconPackInTheIconLibrary", QStringLiteral("您可以在图标库中找到此图标包。"));
        // Shown for 1.5 seconds and not stored, unlike the notices that go through notify.
        Q_EMIT sigCreateTmpNotification(title.arg(name), message, noticeIcon(QStringLiteral("information")), 1500);
        return;
    }
    // isUpdate is false even when an older version is being replaced, so onInstalled announces the
    // item with a load signal and not an update signal.
    startDownload(requestType, productID, name, address, false, item.value(QStringLiteral("sha256")).toString());
}

void VTUser::tryToUpdatePlugins(const QJsonArray& items)
{
    tryToUpdate(items, Kind::Plugin);
}

void VTUser::tryToUpdateIconPacks(const QJsonArray& items)
{
    tryToUpdate(items, Kind::IconPack);
}

// Unlike onRequestedItem, this passes over items whose folder does not exist, so it never adds
// something the user has not installed. A skipped item does not stop the rest of the list.
void VTUser::tryToUpdate(const QJsonArray& items, Kind kind)
{
    const bool plugin = kind == Kind::Plugin;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        const QString id = item.value(QStringLiteral("id")).toString();
        // The ID is the key of the download table, and startDownload would turn an empty one away.
        if (id.isEmpty())
            continue;
        const QString address = item.value(QStringLiteral("download")).toString();
        const QString version = item.value(QStringLiteral("version")).toString();
        const QString folderName = folderNameOf(address);
        if (!isPlainFolderName(folderName, address))
            continue;
        const QString folder = QDir::toNativeSeparators(installedFolder(plugin) + QLatin1Char('/') + folderName);
        if (!QFileInfo(folder).isDir())
            continue;
        const QString installed = Utilities::getManifestJsonData(folder).value(QStringLiteral("Version")).toString();
        // An installed folder without a readable version is fetched again, since there is nothing
        // to compare with the offered one.
        if (!installed.isEmpty() && !haveNewVersion(installed, version))
            continue;
        // The request type merely carries the kind: startDownload turns it back into plugin or
        // icon pack through isPluginRequest.
        startDownload(plugin ? QStringLiteral("getPlugin") : QStringLiteral("getIconPack"), id,
            item.value(QStringLiteral("name")).toString(), address, true,
            item.value(QStringLiteral("sha256")).toString());
    }
}

// Registers the download under its product ID, announces it and then runs it. The outcome arrives
// through the downloader's signals in onDownloadCompleted or onDownloadFailed, and both take the
// entry out of the table again.
void VTUser::startDownload(const QString& requestType, const QString& productID, const QString& itemName,
    const QString& downloadAddress, bool isUpdate, const QString& sha256)
{
    // One download per product at a time: a second request is ignored until the first has
    // finished, failed or been cancelled.
    if (productID.isEmpty() || m_downloads.contains(productID))
        return;
    const QString fileName = QUrl(downloadAddress).fileName();
    // The name is appended to the archive folder below, so it is checked before a path is built
    // from it.
    if (!PathComponent::isPlain(fileName)) {
        qWarning() << "Account: the download address" << downloadAddress << "names no plain file; nothing is fetched";
        return;
    }
    const bool plugin = isPluginRequest(requestType);
    auto* downloader = new Downloader(this);
    // Without a network the request ends quietly: no row, no notice and no table entry, so the
    // product can be asked for again at once.
    if (!downloader->checkIsNetworkOnline()) {
        delete downloader;
        return;
    }
    // The handlers hold the product ID by value because they run after the arguments of this call
    // are gone.
    connect(downloader, &Downloader::sigUpdateDownloadProgressWithTotalSize, this,
        [this, productID](qint64 received, qint64 total) {
            const auto values = progressValues(received, total);
            Q_EMIT sigUpdateDownloadProgress(productID, values.first, values.second);
        });
    connect(downloader, &Downloader::sigDownloadCompleted, this,
        [this, productID](const QString& file) { onDownloadCompleted(productID, file); });
    connect(downloader, &Downloader::sigDownloadError, this,
        [this, productID](QNetworkReply::NetworkError, const QString& text) { onDownloadFailed(productID, text); });

    const QString folder = QDir::toNativeSeparators(
        Utilities::getAppDataLocation() + QLatin1Char('/') + kindFolder(plugin) + QLatin1Char('/'));
    const QString title = plugin ? translated("StartDownloadingPlugin", QStringLiteral("开始下载\"%1\"插件。"))
                                 : translated("StartDownloadingIconPack", QStringLiteral("开始下载\"%1\"图标包。"));
    notify(itemName, title.arg(itemName),
        translated("YouCanCheckTheDownloadProgressInTheNotification", QStringLiteral("您可以在通知中查看下载进度。")),
        QStringLiteral("information"), plugin ? Kind::Plugin : Kind::IconPack);
    QDir().mkpath(folder);
    const QString file = folder + fileName;
    // The row is announced before the transfer starts, so the first progress value finds a row
    // with this product ID.
    Q_EMIT sigCreateDownloadItem(productID, itemName, file);
    Download download;
    download.downloader = downloader;
    download.itemName = itemName;
    download.file = file;
    download.sha256 = sha256;
    download.kind = plugin ? Kind::Plugin : Kind::IconPack;
    download.isUpdate = isUpdate;
    // Must be taken before the transfer begins: removeOwnFile deletes the archive only if it was
    // modified at or after this moment.
    download.startedAt = QDateTime::currentDateTimeUtc();
    // The entry has to be in the table before readyToDownload runs, because finishDownload ignores
    // a result for a product it cannot find there.
    m_downloads.insert(productID, download);
    downloader->setProperty("downloadFile", file);

    // Handlers that run during readyToDownload may cancel the download, which deletes the
    // downloader at once, or destroy the client; these pointers are null then. Comparing with the
    // table entry afterwards also keeps a newer download of the same product from being reported
    // as failed.
    const QPointer<VTUser> self(this);
    const QPointer<Downloader> running(downloader);
    downloader->readyToDownload(downloadAddress, file, 4, true);
    // A download that ended neither completed nor failed (and was not cancelled) must not block the product.
    if (self && running && m_downloads.value(productID).downloader == running)
        onDownloadFailed(productID, QStringLiteral("the download ended before it was complete"));
}

// The entry is copied before the erase invalidates the iterator, and erased before the signal, so
// a slot that asks for the same product again finds it free. The downloader is released with
// deleteLater because this runs inside one of its own signals.
bool VTUser::finishDownload(const QString& productID, Download* download)
{
    const auto found = m_downloads.constFind(productID);
    if (found == m_downloads.constEnd())
        return false;
    *download = *found;
    m_downloads.erase(found);
    Q_EMIT sigDownloadFinished(productID);
    if (download->downloader)
        download->downloader->deleteLater();
    return true;
}

void VTUser::onDownloadCompleted(const QString& productID, const QString& filePath)
{
    Download download;
    // A cancelled download is no longer in the table, so a late completion installs nothing.
    if (!finishDownload(productID, &download))
        return;
    // Other files stay where they were saved: the row is already gone, and neither an installation
    // nor a notice follows.
    if (!filePath.endsWith(QLatin1String(".zip")))
        return;
    const QFileInfo file(filePath);
    // The base name without ".zip" becomes the item's folder name, and the digest noted at the
    // start of the download goes along for the check. The handlers below copy the download record,
    // since its table entry no longer exists.
    auto* install = new StoreArchiveInstall(filePath, download.sha256, file.completeBaseName(), this);
    // The running plugin lets go of its folder only once the new version is unpacked and checked.
    connect(install, &StoreArchiveInstall::replacing, this, [](const QString& name, const QString& folder) {
        // Icon packs pass through here without any action; only a plugin has to be taken out of
        // the plugin manager before its folder is replaced.
        if (name.endsWith(QLatin1String(".vtPlugin")))
            VTPluginManager::instance()->onUninstallPlugin(name, folder);
    });
    connect(install, &StoreArchiveInstall::installed, this,
        [this, download](const QString& name, const QString& folder) { onInstalled(download, name, folder); });
    connect(install, &StoreArchiveInstall::failed, this,
        [this, download](const QString&, const QString& reason) { onInstallFailed(download, reason); });
    // Started after the connections are made, so no result can be missed.
    install->start();
}

// Joins the path of a failed installation, so both kinds of failure give the same log entry and
// notice. A product that already left the table is ignored, which keeps a failure from being
// reported twice.
void VTUser::onDownloadFailed(const QString& productID, const QString& reason)
{
    Download download;
    if (finishDownload(productID, &download))
        onInstallFailed(download, QStringLiteral("the download failed: ") + reason);
}

// The kind is read from the folder's suffix and not from the request, so the signal fits what was
// unpacked. A name with neither suffix causes no signal and no notice.
void VTUser::onInstalled(const Download& download, const QString& name, const QString& folder)
{
    const bool iconPack = name.endsWith(QLatin1String(".vtIconPack"));
    if (!iconPack && !name.endsWith(QLatin1String(".vtPlugin")))
        return;
    const QString path = QDir::toNativeSeparators(folder);
    if (iconPack && download.isUpdate)
        Q_EMIT sigUpdateIconPack(name, path);
    else if (iconPack)
        Q_EMIT sigLoadIconPack(name, path);
    else if (download.isUpdate)
        Q_EMIT sigUpdatePlugin(name, path);
    else
        Q_EMIT sigLoadPlugin(name, path);
    const QString title = iconPack ? translated("TheIconPackHasBeenInstalled", QStringLiteral("已经安装\"%1\"图标包。"))
                                   : translated("ThePluginHasBeenInstalled", QStringLiteral("已经安装\"%1\"插件。"));
    const QString message = iconPack
        ? translated("YouCanFindThisIconPackInTheIconLibrary", QStringLiteral("您可以在图标库中找到此图标包。"))
        : translated("YouCanFindThisPluginInTheActionList", QStringLiteral("您可以在操作列表中找到此插件。"));
    notify(download.itemName, title.arg(download.itemName), message, QStringLiteral("success"),
        iconPack ? Kind::IconPack : Kind::Plugin);
}

// The technical reason goes to the log alone; the notice tells the user just that the installed
// version is kept and to try again.
void VTUser::onInstallFailed(const Download& download, const QString& reason)
{
    const bool plugin = download.kind == Kind::Plugin;
    qCritical().noquote() << QStringLiteral("Account: %1 \"%2\" was not installed (%3); an installed version stays "
                                            "as it was, and it can be asked for again")
                                 .arg(plugin ? QStringLiteral("the plugin") : QStringLiteral("the icon pack"),
                                     download.itemName, reason);
    const QString title = plugin
        ? translated("ThePluginCouldNotBeInstalled", QStringLiteral("未能安装\"%1\"插件。"))
        : translated("TheIconPackCouldNotBeInstalled", QStringLiteral("未能安装\"%1\"图标包。"));
    notify(download.itemName, title.arg(download.itemName),
        translated("TheInstalledVersionIsKeptPleaseTryAgain", QStringLiteral("已安装的版本保持不变，请稍后再试。")),
        QStringLiteral("error"), download.kind);
}

// Stores the notice for the list and also pops it up for 3 seconds. The callers here pass the item
// name as data.
void VTUser::notify(const QString& data, const QString& title, const QString& message, const QString& status, Kind kind)
{
    saveLocalNotification(data, message, status, QDateTime::currentMSecsSinceEpoch(), title,
        kind == Kind::Plugin ? QStringLiteral("plugin") : QStringLiteral("iconpack"));
    Q_EMIT sigCreateNotification(title, message, noticeIcon(status), 3000);
}

void VTUser::onCancelDownload(const QString& productID, const QString& downloadFile)
{
    // Taking the entry out first means that an error signalled while the transfer is being stopped
    // finds nothing in finishDownload and raises no failure notice. For an unknown product, take()
    // returns an empty record without a downloader.
    const Download download = m_downloads.take(productID);
    if (!download.downloader)
        return;
    // The transfer stops either way; a differing path only decides that the file is kept.
    if (downloadFile != download.file) {
        qWarning() << "Account: a cancel named" << downloadFile << "instead of the download's own file; it is kept";
        stopDownload(download, -1);
        return;
    }
    stopDownload(download, 100);
}

void VTUser::cancelAllDownloads()
{
    // The keys are copied because take() changes the table during the loop.
    const QList<QString> products = m_downloads.keys();
    for (const QString& productID : products)
        stopDownload(m_downloads.take(productID), 30);
}

// The caller must already have taken the entry out of the table. The downloader is deleted at
// once, and the file follows by timer. The client is the timer's context, so the removal is
// dropped if the client is destroyed first.
void VTUser::stopDownload(const Download& download, int removeFileAfterMs)
{
    if (!download.downloader)
        return;
    download.downloader->cancelDownload();
    delete download.downloader;
    if (removeFileAfterMs >= 0)
        QTimer::singleShot(removeFileAfterMs, this, [download] { removeOwnFile(download); });
}

void VTUser::removeOwnFile(const Download& download)
{
    // An archive of the same name left by an earlier, finished download is not this download's to delete.
    const QFileInfo file(download.file);
    // isFile() follows links, hence the separate link test. For a download started at 10:00:05, a
    // file last modified at 09:00:00 stays and one modified at 10:00:06 is removed.
    if (file.isFile() && !file.isSymLink() && file.lastModified().toUTC() >= download.startedAt)
        QFile::remove(download.file);
}

// Reads the whole cache, puts the new entry in front and writes everything back, so the newest
// notice comes first and other keys of the file are preserved.
void VTUser::saveLocalNotification(const QString& data, const QString& message, const QString& status, qint64 timestamp,
    const QString& title, const QString& type)
{
    const QJsonObject entry {{QStringLiteral("data"), data}, {QStringLiteral("message"), message},
        {QStringLiteral("status"), status}, {QStringLiteral("timestamp"), timestamp}, {QStringLiteral("title"), title},
        {QStringLiteral("type"), type}};
    const QString path = notificationCacheFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonObject cache;
    QFile stored(path);
    if (stored.exists() && stored.open(QIODevice::ReadOnly)) {
        const QByteArray content = stored.readAll();
        stored.close();
        // Content that is not a JSON object is set aside before the new cache takes its place; an
        // empty or blank file simply starts a new list.
        const QJsonDocument document = QJsonDocument::fromJson(content);
        if (document.isObject())
            cache = document.object();
        else if (!content.trimmed().isEmpty())
            FileOperations::keepFileAside(path, QStringLiteral("unreadable"));
    }
    QJsonArray notifications = cache.value(QStringLiteral("notifications")).toArray();
    notifications.prepend(entry);
    cache.insert(QStringLiteral("notifications"), notifications);
    // QSaveFile replaces the old cache only on commit(), so a write that fails halfway leaves the
    // earlier notices intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(cache).toJson(QJsonDocument::Indented)) < 0
        || !file.commit())
        qWarning() << "Account: the notice could not be written to" << path << ":" << file.errorString();
    Q_EMIT sigUpdateNotificationButtonState(true);
}
