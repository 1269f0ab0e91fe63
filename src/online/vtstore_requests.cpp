/*
 * Turns the events the store page sends into actions, asking the user before anything is
 * installed, downloaded or removed. onPageEvent picks the branch by event name and answers through
 * reply(), echoing the module that asked. The three kinds of install share requestInstall, which
 * settles the folder, name and permission before startDownload takes over. Removing plugins and
 * icon packs is left to receivers of the window's signals, while sounds are deleted here. Item
 * names are cut from the page's address, so they must pass PathComponent::isPlain before they
 * become part of a path.
 */
#include "appcore/filedownload.h"
#include "appcore/languageutilities.h"
#include "online/storearchiveinstall.h"
#include "online/storebridge.h"
#include "online/vtstore.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/pathcomponent.h"
#include "plugins/webview.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

// Without a slash lastIndexOf gives -1, so the whole text is returned; an address ending in a
// slash gives an empty name.
QString fileNameOf(const QString& url)
{
    return url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
}

// The file name without its last suffix: the name of the item's folder, or of its file for audio.
QString itemNameOf(const QString& fileName)
{
    // "clock.vtPlugin.zip" becomes "clock.vtPlugin" and "rain.mp3" becomes "rain". "..zip" becomes
    // ".", the folder itself, which is why callers check this result as well as the file name.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// A missing or non-text digest comes out empty, which refusalOf turns down. Lower case matters
// because downloadEnded compares the digests exactly.
QString sha256Of(const QJsonObject& payload)
{
    return payload.value(QStringLiteral("sha256")).toString().trimmed().toLower();
}

// Sounds the store may bring: the formats the sound players read.
const QStringList kSoundSuffixes {QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("ogg"),
    QStringLiteral("flac"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("opus")};

// Why the store does not fetch this item, or nothing when it may.
QString refusalOf(const StoreDownloadData& download)
{
    // The checks run in the order address, digest, kind of file, and the page hears only the first
    // reason that applies.
    if (!FileDownload::isWebAddress(QUrl(download.url))) {
        return QStringLiteral("the store fetches only http and https addresses");
    }
    if (download.sha256.isEmpty()) {
        return QStringLiteral("the catalogue lists no digest for it");
    }
    // The kind of file is read from the address's path: a query after it (a signed address) says nothing of it.
    const QString pathName = QUrl(download.url).fileName();
    // Archive endings are matched with their exact case: "clock.vtPlugin.zip" passes, "clock.zip"
    // does not. Sound suffixes are lower-cased first, so "Rain.MP3" passes; the content of a sound
    // is examined again in installSound.
    switch (download.kind) {
    case StoreDownloadData::Kind::Plugin:
        return pathName.endsWith(QLatin1String(".vtPlugin.zip"))
            ? QString()
            : QStringLiteral("a plugin must be a .vtPlugin archive");
    case StoreDownloadData::Kind::IconPack:
        return pathName.endsWith(QLatin1String(".vtIconPack.zip"))
            ? QString()
            : QStringLiteral("an icon pack must be a .vtIconPack archive");
    case StoreDownloadData::Kind::Sound:
        return kSoundSuffixes.contains(QFileInfo(pathName).suffix().toLower())
            ? QString()
            : QStringLiteral("a sound must be an audio file");
    }
    return QString();
}

} // namespace

// Waits for the user's answer. Only Ok counts as consent, so any other result is a refusal.
bool VTStore::askUser(const QString& logText, const QString& key, const QString& fallback, const QString& title)
{
    qInfo().noquote() << logText;
    LanguageUtilities* language = LanguageUtilities::instance();
    // The title replaces %1 after the lookup, so one translation serves every item.
    const QString text = language->getTranslation(key, fallback).arg(title);
    // Over the store window, so that the question is neither lost behind it nor far from the button that asked.
    return CustomMessageBox::showQuestion(language, window(),
               language->getTranslation(QStringLiteral("Store"), QString::fromUtf8("\xE5\x95\x86\xE5\xBA\x97")), text,
               QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

// The payload is taken by value because the title is added to it; a "title" the caller had put
// there is overwritten.
void VTStore::reply(const QString& module, const QString& event, const QString& title, QJsonObject payload)
{
    payload.insert(QStringLiteral("title"), title);
    sendMessage(QJsonObject {{QStringLiteral("vantorStoreModule"), module}, {QStringLiteral("vantorStoreEvent"), event},
        {QStringLiteral("payload"), payload}});
}

// Names are compared exactly and an unknown event is ignored without a reply. Where the user
// declines, the page gets the matching cancel event and nothing else happens.
void VTStore::onPageEvent(
    const QString& module, const QString& event, const QString& url, const QString& title, const QJsonObject& payload)
{
    if (event == QLatin1String("requestCatalogue")) {
        sendCatalogue(module);
    } else if (event == QLatin1String("showVantor")) {
        Q_EMIT sigShowVantor();
    } else if (event == QLatin1String("openLibrary")) {
        Utilities::openFileUrl(Utilities::getVantorAudioPath());
    } else if (event == QLatin1String("openUrl")) {
        // The page may send the user to a web page, never make the system open a file or another program.
        const QString scheme = QUrl(url).scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            Utilities::openWebUrl(url);
        } else {
            qWarning() << "The store page asked to open an address that is not a web page:" << url;
        }
    } else if (event == QLatin1String("requestInstallPlugin")) {
        if (!askUser(QString::fromUtf8("请求安装插件"), QStringLiteral("SureInstallPlugin"),
                QString::fromUtf8("确定要安装插件“%1”吗？"), title)) {
            reply(module, QStringLiteral("cancelInstallPlugin"), title);
            return;
        }
        // The confirmation is not sent here: requestInstall sends it, as only it knows whether a
        // download is needed.
        requestInstall(module, url, title, sha256Of(payload), StoreDownloadData::Kind::Plugin);
    } else if (event == QLatin1String("requestUninstallPlugin")) {
        const bool confirmed = askUser(QString::fromUtf8("请求卸载插件"), QStringLiteral("SureUninstallPlugin"),
            QString::fromUtf8("确定要卸载插件“%1”吗？"), title);
        // Unlike the other removals, this one answers before acting, so the page sees
        // confirmUninstallPlugin ahead of the "uninstall" event that requestUninstallPlugin may
        // send.
        reply(module, confirmed ? QStringLiteral("confirmUninstallPlugin") : QStringLiteral("cancelUninstallPlugin"),
            title);
        if (confirmed) {
            requestUninstallPlugin(module, url, title);
        }
    } else if (event == QLatin1String("requestInstallIconPack")) {
        if (!askUser(QString::fromUtf8("请求安装图标库"), QStringLiteral("SureInstallIconLibrary"),
                QString::fromUtf8("确定要安装图标库“%1”吗？"), title)) {
            reply(module, QStringLiteral("cancelInstallIconPack"), title);
            return;
        }
        requestInstall(module, url, title, sha256Of(payload), StoreDownloadData::Kind::IconPack);
    } else if (event == QLatin1String("requestUninstallIconPack")) {
        if (!askUser(QString::fromUtf8("请求卸载图标库"), QStringLiteral("SureUninstallIconLibrary"),
                QString::fromUtf8("确定要卸载图标库“%1”吗？"), title)) {
            reply(module, QStringLiteral("cancelUninstallIconPack"), title);
            return;
        }
        // The confirmation comes from requestUninstallIconPack, once its work is done.
        requestUninstallIconPack(module, url, title);
    } else if (event == QLatin1String("requestDownloadAudio")) {
        if (!askUser(QString::fromUtf8("请求下载音频文件"), QStringLiteral("SureDownFile"),
                QString::fromUtf8("确定要下载“%1”吗？"), title)) {
            reply(module, QStringLiteral("cancelDownloadAudio"), title);
            return;
        }
        requestInstall(module, url, title, sha256Of(payload), StoreDownloadData::Kind::Sound);
    } else if (event == QLatin1String("requestDeleteAudio")) {
        if (!askUser(QString::fromUtf8("请求删除音频文件"), QStringLiteral("SureDeleteFile"),
                QString::fromUtf8("确定要删除“%1”吗？"), title)) {
            reply(module, QStringLiteral("cancelDeleteAudio"), title);
            return;
        }
        requestDeleteAudio(module, url, title);
    }
}

// Each way through sends the confirmation exactly once, and before any installed or installFailed
// event for the same item. A plugin's confirmation also carries needToDownload; the other kinds
// get no such field.
void VTStore::requestInstall(const QString& module, const QString& url, const QString& title, const QString& sha256,
    StoreDownloadData::Kind kind)
{
    const bool isPlugin = kind == StoreDownloadData::Kind::Plugin;
    const QString folder = isPlugin                 ? Utilities::getVantorPluginsPath()
        : kind == StoreDownloadData::Kind::IconPack ? Utilities::getVantorIconsPath()
                                                    : Utilities::getVantorAudioPath();
    // The module that asked is stored with the item, so that later replies for the download go
    // back to it.
    const StoreDownloadData download {module, url, fileNameOf(url), folder, title, sha256, kind};
    const QString confirmation = isPlugin        ? QStringLiteral("confirmInstallPlugin")
        : kind == StoreDownloadData::Kind::Sound ? QStringLiteral("confirmDownloadAudio")
                                                 : QStringLiteral("confirmInstallIconPack");
    const QString name = itemNameOf(download.fileName);
    // Both forms are checked because both are used in paths or records: the full name for the
    // downloaded file, the shortened one for the installed item.
    if (!PathComponent::isPlain(download.fileName) || !PathComponent::isPlain(name)) {
        // "..zip" or a name with separators names nothing in the folder: no download is expected for it.
        qWarning() << "The store asked for an item without a plain name:" << url;
        reply(module, confirmation, title,
            isPlugin ? QJsonObject {{QStringLiteral("needToDownload"), false}} : QJsonObject());
        installFailed(download, QStringLiteral("the item has no plain file name"));
        return;
    }
    // A plugin already recorded or present is not fetched again: it is marked as installed, shown
    // again, and confirmed with needToDownload false. This comes before refusalOf, so such a
    // plugin needs neither a digest nor a web address, and no installed event follows.
    if (isPlugin && (VTStoreCacheHandler::isPluginInstall(title, name) || VTStoreCacheHandler::isPluginExist(name))) {
        VTStoreCacheHandler::updateStoreCacheData(module, title, name, QString(), url, QStringLiteral("install"));
        Q_EMIT sigShowRedownloadedPlugin(name, folder);
        reply(module, confirmation, title, QJsonObject {{QStringLiteral("needToDownload"), false}});
        return;
    }
    // What an item may be is decided before anything is fetched: its address, its digest and its kind of file.
    const QString refusal = refusalOf(download);
    if (!refusal.isEmpty()) {
        // The page gets its confirmation even for a refused item, and the installFailed that
        // follows closes the request.
        reply(module, confirmation, title,
            isPlugin ? QJsonObject {{QStringLiteral("needToDownload"), true}} : QJsonObject());
        installFailed(download, refusal);
        return;
    }
    const QString existing = folder + QLatin1Char('/') + download.fileName;
    // For a plugin or icon pack this is a leftover archive, not the installed item. A sound's file
    // is the installed item itself, so it stays until installSound has a checked replacement.
    if (QFileInfo(existing).isFile() && kind != StoreDownloadData::Kind::Sound) {
        QFile::remove(existing);
    }
    // Sent before the transfer starts, so that the outcome cannot overtake the confirmation.
    reply(
        module, confirmation, title, isPlugin ? QJsonObject {{QStringLiteral("needToDownload"), true}} : QJsonObject());
    startDownload(download);
}

void VTStore::requestUninstallPlugin(const QString& module, const QString& url, const QString& title)
{
    Q_UNUSED(module)
    const QString name = itemNameOf(fileNameOf(url));
    // With a plugin recorded as installed, the removal is handed on by signal and nothing is
    // answered here. Otherwise there is nothing to remove and the page is told "uninstall" at
    // once.
    if (PathComponent::isPlain(name) && VTStoreCacheHandler::isPluginInstall(title, name)) {
        Q_EMIT sigUninstallPlugin(name, Utilities::getVantorPluginsPath());
        return;
    }
    // Addressed to the fixed module "plugins", not to the one that asked.
    reply(QStringLiteral("plugins"), QStringLiteral("uninstall"), title);
}

void VTStore::requestUninstallIconPack(const QString& module, const QString& url, const QString& title)
{
    const QString name = itemNameOf(fileNameOf(url));
    if (PathComponent::isPlain(name)) {
        // The record changes before the signal goes out, so a receiver that looks it up already
        // finds the pack uninstalled.
        VTStoreCacheHandler::updateStoreCacheData(module, title, name, QString(), url, QStringLiteral("uninstall"));
        Q_EMIT sigUninstallIconPack(name, Utilities::getVantorIconsPath());
    }
    // Sent whether or not the name was plain; with a name that is not, nothing was recorded or
    // signalled.
    reply(module, QStringLiteral("confirmUninstallIconPack"), title);
}

void VTStore::requestDeleteAudio(const QString& module, const QString& url, const QString& title)
{
    // Sounds are kept under their download's file name, so that is the name they are deleted by.
    const QString fileName = fileNameOf(url);
    // The same two checks as in requestInstall, so a name that could not be installed cannot be
    // used to delete either.
    if (PathComponent::isPlain(fileName) && PathComponent::isPlain(itemNameOf(fileName))) {
        const QString path = Utilities::getVantorAudioPath() + QLatin1Char('/') + fileName;
        // A sound that is already gone is no error: its record is still updated below.
        if (QFileInfo(path).isFile() && !QFile::remove(path)) {
            qWarning() << "The sound" << path << "could not be deleted";
        }
        // Uses the name with its suffix, such as "rain.mp3", because installSound records sounds
        // that way.
        VTStoreCacheHandler::updateStoreCacheData(module, title, fileName, QString(), url, QStringLiteral("uninstall"));
    }
    reply(module, QStringLiteral("confirmDeleteAudio"), title);
}
