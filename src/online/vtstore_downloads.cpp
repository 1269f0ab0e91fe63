/*
 * Fetches the items and the catalogue the store page asks for and reports the outcome through
 * reply(). An item is streamed by startDownload into a staging file; downloadEnded checks it and
 * passes it to installSound or installArchive, and each way ends in installSucceeded or
 * installFailed. A catalogue enters at sendCatalogue, is fetched first unless it is a local file,
 * and is parsed by readFetchedCatalogue on a worker thread, while the answer goes out on the
 * window's own thread. Both kinds of transfer share m_network, made by whichever needs it first.
 */
#include "appcore/filedownload.h"
#include "online/storearchiveinstall.h"
#include "online/vtstore.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent>

namespace {

// Where an item download is written while it runs: hidden beside its target, so that a failed or refused item
// leaves the installed one as it was.
QString stagingPathOf(const StoreDownloadData& download)
{
    // For "rain.mp3" this gives "/.download-rain.mp3" in the item's own folder, so installSound
    // can finish with a plain rename inside one folder.
    return download.downloadFolder + QStringLiteral("/.download-") + download.fileName;
}

// An empty error means success, even with no items: a catalogue object without an "items" array
// yields an empty list, not a failure.
struct CatalogueItems
{
    QJsonArray items;
    QString error;
};

// Off the interface's thread: a catalogue can be large. The file is the fetched copy, removed here, or the local
// catalogue the edition names, which is left alone.
CatalogueItems readCatalogue(const QString& path, bool fetched, const QUrl& address)
{
    CatalogueItems result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("the catalogue cannot be read: ") + file.errorString();
        return result;
    }
    // Checked before readAll so that an oversized file never enters memory; a local catalogue has
    // passed no transfer limit by then.
    if (file.size() > FileDownload::kDocumentLimitBytes) {
        result.error = FileDownload::tooLargeText(FileDownload::kDocumentLimitBytes);
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Closed before the removal, because Windows does not delete a file that is still open.
    file.close();
    if (fetched) {
        QFile::remove(path);
    }
    // True for text that does not parse and also for valid JSON whose top level is an array.
    if (!document.isObject()) {
        result.error = QStringLiteral("the server sent no catalogue (%1)").arg(parseError.errorString());
        return result;
    }
    // Item addresses may be relative to the catalogue's, so that a catalogue folder works on any port.
    for (const QJsonValue& value : document.object().value(QStringLiteral("items")).toArray()) {
        QJsonObject item = value.toObject();
        // In a catalogue at /store/list.json, "items/a.zip" becomes /store/items/a.zip on the same
        // host and port; an address that is already absolute stays as it is.
        item.insert(
            QStringLiteral("url"), address.resolved(QUrl(item.value(QStringLiteral("url")).toString())).toString());
        result.items.append(item);
    }
    return result;
}

} // namespace

// Expects a download that requestInstall has already vetted; nothing about its name, address or
// kind is checked again here.
void VTStore::startDownload(const StoreDownloadData& download)
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
    }
    m_pendingDownloads.append(download);
    // A first install may come before anything made the item's folder.
    QDir().mkpath(download.downloadFolder);
    const QString staging = stagingPathOf(download);
    auto* transfer
        = new FileDownload(m_network, QUrl(download.url), staging, m_downloadSizeLimit, m_stallTimeoutMs, this);
    // The lambda keeps its own copies of the download and the staging path, since the caller's
    // object is gone by the time the transfer ends.
    connect(transfer, &FileDownload::finished, this, [this, transfer, download, staging](const QString& error) {
        // Deferred, because the transfer is still emitting this signal and its digest is read
        // below.
        transfer->deleteLater();
        for (int index = 0; index < m_pendingDownloads.size(); ++index) {
            // Only one entry is taken out per finished transfer: if the same address runs twice,
            // the other stays pending until its own end.
            if (m_pendingDownloads.at(index).url == download.url) {
                m_pendingDownloads.removeAt(index);
                break;
            }
        }
        downloadEnded(download, staging, transfer->sha256(), error);
    });
    // Started only after the connection is made, so that even an immediate failure is heard.
    transfer->start();
}

void VTStore::downloadEnded(
    const StoreDownloadData& download, const QString& filePath, const QString& sha256, const QString& error)
{
    if (!error.isEmpty()) {
        installFailed(download, QStringLiteral("the download failed: ") + error);
        return;
    }
    // An exact comparison of text: the expected digest was trimmed and lower-cased by sha256Of,
    // and an empty one was refused before the download began.
    if (sha256 != download.sha256) {
        QFile::remove(filePath);
        installFailed(download, QStringLiteral("the download does not match its digest"));
        return;
    }
    if (download.kind == StoreDownloadData::Kind::Sound) {
        installSound(download, filePath);
    } else {
        installArchive(download, filePath);
    }
}

void VTStore::installSound(const StoreDownloadData& download, const QString& filePath)
{
    // Judged by content alone, not by the name: a zip archive called "rain.mp3" is recognised as
    // application/zip and refused below.
    const QString type = QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchContent).name();
    const QString target = download.downloadFolder + QLatin1Char('/') + download.fileName;
    if (!type.startsWith(QLatin1String("audio/"))) {
        QFile::remove(filePath);
        installFailed(download, QStringLiteral("a sound must be an audio file, not %1").arg(type));
        return;
    }
    // QFile::rename does not overwrite, so an earlier sound has to go first. If it cannot be
    // removed the rename is not tried, and either failure discards the staged file.
    if ((QFileInfo::exists(target) && !QFile::remove(target)) || !QFile::rename(filePath, target)) {
        QFile::remove(filePath);
        installFailed(download, QStringLiteral("the sound could not be put in place"));
        return;
    }
    VTStoreCacheHandler::updateStoreCacheData(download.category, download.title, download.fileName,
        QDir::toNativeSeparators(target), download.url, QStringLiteral("install"));
    installSucceeded(download);
}

void VTStore::installArchive(const StoreDownloadData& download, const QString& filePath)
{
    // Only the last suffix goes, as in itemNameOf: "clock.vtPlugin.zip" gives "clock.vtPlugin".
    const QString itemName = QFileInfo(download.fileName).completeBaseName();
    auto* install = new StoreArchiveInstall(filePath, download.sha256, itemName, this);
    connect(
        install, &StoreArchiveInstall::installed, this, [this, download](const QString& name, const QString& folder) {
            // Recorded first, then announced for loading, and the page is told last. The name and
            // folder are those the installer reports, not the ones requested.
            VTStoreCacheHandler::updateStoreCacheData(download.category, download.title, name,
                QDir::toNativeSeparators(folder + QLatin1Char('/') + name), download.url, QStringLiteral("install"));
            // The request's kind says what the folder is: a plugin is loaded only from the plugins folder.
            if (download.kind == StoreDownloadData::Kind::IconPack) {
                Q_EMIT sigLoadIconPack(name, folder);
            } else if (QDir(folder) == QDir(Utilities::getVantorPluginsPath())) {
                Q_EMIT sigLoadPlugin(name, folder);
            }
            installSucceeded(download);
        });
    connect(install, &StoreArchiveInstall::failed, this,
        [this, download](const QString&, const QString& reason) { installFailed(download, reason); });
    install->start();
}

// Also called by requestInstall for items refused before any transfer, so it must not assume that
// a file exists.
void VTStore::installFailed(const StoreDownloadData& download, const QString& reason)
{
    qWarning().noquote() << "The store item" << download.url << "was not installed:" << reason;
    reply(download.category, QStringLiteral("installFailed"), download.title,
        QJsonObject {{QStringLiteral("reason"), reason}});
}

void VTStore::installSucceeded(const StoreDownloadData& download)
{
    qInfo().noquote() << "Installed the store item" << download.url;
    reply(download.category, QStringLiteral("installed"), download.title);
}

void VTStore::sendCatalogue(const QString& module)
{
    // The page is a local file and may not read the content server itself; the application fetches the list for it.
    const QUrl address(catalogueUrl());
    // Passed on as not fetched, so that readCatalogue does not delete the user's own file.
    if (address.isLocalFile()) {
        // A catalogue folder on this machine, as the edition or a trial names it.
        readFetchedCatalogue(module, address, address.toLocalFile(), false);
        return;
    }
    if (!FileDownload::isWebAddress(address)) {
        catalogueFailed(module, address.toString(), QStringLiteral("the store has no catalogue address it may read"));
        return;
    }
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
    }
    if (!m_catalogueFolder) {
        m_catalogueFolder = std::make_unique<QTemporaryDir>();
    }
    // The counter gives each request its own file, catalogue-1.json and then catalogue-2.json, so
    // overlapping requests do not write over each other.
    const QString path = m_catalogueFolder->filePath(QStringLiteral("catalogue-%1.json").arg(++m_catalogueRequests));
    auto* transfer
        = new FileDownload(m_network, address, path, FileDownload::kDocumentLimitBytes, m_stallTimeoutMs, this);
    connect(transfer, &FileDownload::finished, this, [this, transfer, module, address, path](const QString& error) {
        transfer->deleteLater();
        if (!error.isEmpty()) {
            catalogueFailed(module, address.toString(), error);
            return;
        }
        readFetchedCatalogue(module, address, path, true);
    });
    transfer->start();
}

void VTStore::readFetchedCatalogue(const QString& module, const QUrl& address, const QString& path, bool fetched)
{
    auto* watcher = new QFutureWatcher<CatalogueItems>(this);
    connect(watcher, &QFutureWatcher<CatalogueItems>::finished, this, [this, watcher, module, address] {
        watcher->deleteLater();
        const CatalogueItems result = watcher->result();
        if (!result.error.isEmpty()) {
            catalogueFailed(module, address.toString(), result.error);
            return;
        }
        reply(module, QStringLiteral("catalogue"), QString(), {{QStringLiteral("items"), result.items}});
    });
    // Set after the connection, so that a quick finish is not missed. The worker gets copies of
    // its arguments and touches no member of the window.
    watcher->setFuture(QtConcurrent::run(readCatalogue, path, fetched, address));
}

void VTStore::catalogueFailed(const QString& module, const QString& address, const QString& reason)
{
    qWarning().noquote() << "The store catalogue" << address << "could not be read:" << reason;
    // The same event as a successful answer: the page tells them apart by "error" in place of
    // "items", and the actual cause is in "reason".
    reply(module, QStringLiteral("catalogue"), QString(),
        {{QStringLiteral("error"), QStringLiteral("no connection")}, {QStringLiteral("reason"), reason}});
}
