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
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {

QString fileNameOf(const QString& url)
{
    return url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
}

// The file name without its last suffix: the name of the item's folder, or of its file for audio.
QString itemNameOf(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString sha256Of(const QJsonObject& payload)
{
    return payload.value(QStringLiteral("sha256")).toString().trimmed().toLower();
}

} // namespace

bool VTStore::askUser(const QString& logText, const QString& key, const QString& fallback, const QString& title)
{
    qInfo().noquote() << logText;
    LanguageUtilities* language = LanguageUtilities::instance();
    const QString text = language->getTranslation(key, fallback).arg(title);
    return CustomMessageBox::showQuestion(language, nullptr,
               language->getTranslation(QStringLiteral("Store"), QString::fromUtf8("\xE5\x95\x86\xE5\xBA\x97")), text,
               QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

void VTStore::reply(const QString& module, const QString& event, const QString& title, QJsonObject payload)
{
    payload.insert(QStringLiteral("title"), title);
    sendMessage(QJsonObject {{QStringLiteral("vantorStoreModule"), module}, {QStringLiteral("vantorStoreEvent"), event},
        {QStringLiteral("payload"), payload}});
}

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
        requestInstall(module, url, title, sha256Of(payload), Utilities::getVantorPluginsPath(), true);
    } else if (event == QLatin1String("requestUninstallPlugin")) {
        const bool confirmed = askUser(QString::fromUtf8("请求卸载插件"), QStringLiteral("SureUninstallPlugin"),
            QString::fromUtf8("确定要卸载插件“%1”吗？"), title);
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
        requestInstall(module, url, title, sha256Of(payload), Utilities::getVantorIconsPath(), false);
    } else if (event == QLatin1String("requestUninstallIconPack")) {
        if (!askUser(QString::fromUtf8("请求卸载图标库"), QStringLiteral("SureUninstallIconLibrary"),
                QString::fromUtf8("确定要卸载图标库“%1”吗？"), title)) {
            reply(module, QStringLiteral("cancelUninstallIconPack"), title);
            return;
        }
        requestUninstallIconPack(module, url, title);
    } else if (event == QLatin1String("requestDownloadAudio")) {
        if (!askUser(QString::fromUtf8("请求下载音频文件"), QStringLiteral("SureDownFile"),
                QString::fromUtf8("确定要下载“%1”吗？"), title)) {
            reply(module, QStringLiteral("cancelDownloadAudio"), title);
            return;
        }
        requestInstall(module, url, title, sha256Of(payload), Utilities::getVantorAudioPath(), false);
    } else if (event == QLatin1String("requestDeleteAudio")) {
        if (!askUser(QString::fromUtf8("请求删除音频文件"), QStringLiteral("SureDeleteFile"),
                QString::fromUtf8("确定要删除“%1”吗？"), title)) {
            reply(module, QStringLiteral("cancelDeleteAudio"), title);
            return;
        }
        requestDeleteAudio(module, url, title);
    }
}

void VTStore::requestInstall(const QString& module, const QString& url, const QString& title, const QString& sha256,
    const QString& folder, bool isPlugin)
{
    const StoreDownloadData download {module, url, fileNameOf(url), folder, title, sha256};
    const QString confirmation = isPlugin           ? QStringLiteral("confirmInstallPlugin")
        : folder == Utilities::getVantorAudioPath() ? QStringLiteral("confirmDownloadAudio")
                                                    : QStringLiteral("confirmInstallIconPack");
    const QString name = itemNameOf(download.fileName);
    if (!PathComponent::isPlain(download.fileName) || !PathComponent::isPlain(name)) {
        // "..zip" or a name with separators names nothing in the folder: no download is expected for it.
        qWarning() << "The store asked for an item without a plain name:" << url;
        reply(module, confirmation, title,
            isPlugin ? QJsonObject {{QStringLiteral("needToDownload"), false}} : QJsonObject());
        return;
    }
    const QString existing = folder + QLatin1Char('/') + download.fileName;
    if (QFileInfo(existing).isFile()) {
        QFile::remove(existing);
    }
    if (isPlugin && (VTStoreCacheHandler::isPluginInstall(title, name) || VTStoreCacheHandler::isPluginExist(name))) {
        VTStoreCacheHandler::updateStoreCacheData(module, title, name, QString(), url, QStringLiteral("install"));
        Q_EMIT sigShowRedownloadedPlugin(name, folder);
        reply(module, confirmation, title, QJsonObject {{QStringLiteral("needToDownload"), false}});
        return;
    }
    m_pendingDownloads.append(download);
    reply(
        module, confirmation, title, isPlugin ? QJsonObject {{QStringLiteral("needToDownload"), true}} : QJsonObject());
    // A page loaded from a local file cannot start a download of a remote address in this web engine: the view
    // starts it for the page, through the same download hook.
    if (m_webView) {
        m_webView->download(QUrl(url), download.fileName);
    }
}

void VTStore::requestUninstallPlugin(const QString& module, const QString& url, const QString& title)
{
    Q_UNUSED(module)
    const QString name = itemNameOf(fileNameOf(url));
    if (PathComponent::isPlain(name) && VTStoreCacheHandler::isPluginInstall(title, name)) {
        Q_EMIT sigUninstallPlugin(name, Utilities::getVantorPluginsPath());
        return;
    }
    reply(QStringLiteral("plugins"), QStringLiteral("uninstall"), title);
}

void VTStore::requestUninstallIconPack(const QString& module, const QString& url, const QString& title)
{
    const QString name = itemNameOf(fileNameOf(url));
    if (PathComponent::isPlain(name)) {
        VTStoreCacheHandler::updateStoreCacheData(module, title, name, QString(), url, QStringLiteral("uninstall"));
        Q_EMIT sigUninstallIconPack(name, Utilities::getVantorIconsPath());
    }
    reply(module, QStringLiteral("confirmUninstallIconPack"), title);
}

void VTStore::requestDeleteAudio(const QString& module, const QString& url, const QString& title)
{
    // Sounds are kept under their download's file name, so that is the name they are deleted by.
    const QString fileName = fileNameOf(url);
    if (PathComponent::isPlain(fileName) && PathComponent::isPlain(itemNameOf(fileName))) {
        const QString path = Utilities::getVantorAudioPath() + QLatin1Char('/') + fileName;
        if (QFileInfo(path).isFile() && !QFile::remove(path)) {
            qWarning() << "The sound" << path << "could not be deleted";
        }
        VTStoreCacheHandler::updateStoreCacheData(module, title, fileName, QString(), url, QStringLiteral("uninstall"));
    }
    reply(module, QStringLiteral("confirmDeleteAudio"), title);
}

void VTStore::downloadFinished(const StoreDownloadData& download, const QString& filePath)
{
    const QFileInfo file(filePath);
    if (!file.fileName().endsWith(QLatin1String(".zip"))) {
        if (!download.sha256.isEmpty() && StoreArchiveInstall::sha256OfFile(filePath) != download.sha256) {
            qWarning() << "The store download" << filePath << "does not match its digest and was deleted";
            QFile::remove(filePath);
            reply(download.category, QStringLiteral("installFailed"), download.title,
                QJsonObject {{QStringLiteral("reason"), QStringLiteral("the download does not match its digest")}});
            return;
        }
        VTStoreCacheHandler::updateStoreCacheData(download.category, download.title, file.fileName(),
            QDir::toNativeSeparators(filePath), download.url, QStringLiteral("install"));
        return;
    }
    auto* install = new StoreArchiveInstall(filePath, download.sha256, file.completeBaseName(), this);
    connect(
        install, &StoreArchiveInstall::installed, this, [this, download](const QString& name, const QString& folder) {
            VTStoreCacheHandler::updateStoreCacheData(download.category, download.title, name,
                QDir::toNativeSeparators(folder + QLatin1Char('/') + name), download.url, QStringLiteral("install"));
            if (name.endsWith(QLatin1String(".vtIconPack"))) {
                Q_EMIT sigLoadIconPack(name, folder);
            } else if (name.endsWith(QLatin1String(".vtPlugin"))) {
                Q_EMIT sigLoadPlugin(name, folder);
            }
        });
    connect(install, &StoreArchiveInstall::failed, this, [this, download](const QString&, const QString& reason) {
        reply(download.category, QStringLiteral("installFailed"), download.title,
            QJsonObject {{QStringLiteral("reason"), reason}});
    });
    install->start();
}

void VTStore::sendCatalogue(const QString& module)
{
    // The page is a local file and may not read the content server itself; the application fetches the list for it.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
    }
    const QUrl address(catalogueUrl());
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file")) {
        qWarning() << "The store has no catalogue address it may read:" << address.toString();
        reply(module, QStringLiteral("catalogue"), QString(),
            {{QStringLiteral("error"), QStringLiteral("no connection")}});
        return;
    }
    QNetworkReply* answer = m_network->get(QNetworkRequest(address));
    connect(answer, &QNetworkReply::finished, this, [this, answer, module, address] {
        answer->deleteLater();
        const QJsonDocument document = QJsonDocument::fromJson(answer->readAll());
        if (answer->error() != QNetworkReply::NoError || !document.isObject()) {
            qWarning() << "The store catalogue" << address.toString() << "could not be read:" << answer->errorString();
            reply(module, QStringLiteral("catalogue"), QString(),
                {{QStringLiteral("error"), QStringLiteral("no connection")}});
            return;
        }
        // Item addresses may be relative to the catalogue's, so that a catalogue folder works on any port.
        QJsonArray items;
        for (const QJsonValue& value : document.object().value(QStringLiteral("items")).toArray()) {
            QJsonObject item = value.toObject();
            item.insert(
                QStringLiteral("url"), address.resolved(QUrl(item.value(QStringLiteral("url")).toString())).toString());
            items.append(item);
        }
        reply(module, QStringLiteral("catalogue"), QString(), {{QStringLiteral("items"), items}});
    });
}
