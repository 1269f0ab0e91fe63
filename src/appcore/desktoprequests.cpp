/*
 * Hands web addresses, local files and small HTTP requests to other threads so that the caller
 * never waits for them. The opening methods turn their argument into a URL string, and
 * openOnShortLivedThread passes it to the current opener on a new thread. HTTP requests use the
 * same thread helper but build their own network manager and event loop inside it. The only state
 * shared between threads is the opener pointer, which is why it is atomic. Callers get no result
 * back.
 */
#include "appcore/desktoprequests.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <utility>

namespace {

// A request to a server that never answers must not keep its thread for ever.
constexpr int HttpTransferTimeoutMs = 30000;

bool openWithDesktop(const QString& url)
{
    // QDesktopServices needs a GUI application. With a plain QCoreApplication, or no application
    // object at all, the cast gives null and the request is refused.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qWarning() << "Utilities: no desktop session to open" << url;
        return false;
    }
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

std::atomic<DesktopRequests::UrlOpener> urlOpener {&openWithDesktop};

template<typename Work> void runOnShortLivedThread(Work work)
{
    QThread* thread = QThread::create(std::move(work));
    // Its deletion is queued to the main thread, which has an event loop even when the caller's thread has none.
    if (QCoreApplication::instance()) {
        thread->moveToThread(QCoreApplication::instance()->thread());
    }
    // Connected before start(): a very short job could otherwise finish before the connection
    // exists, and the thread object would never be deleted.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void openOnShortLivedThread(const QString& url)
{
    // Read on the caller's thread, so a later setUrlOpener does not change a request already made.
    // The lambda holds copies because it outlives this call.
    DesktopRequests::UrlOpener opener = urlOpener.load();
    runOnShortLivedThread([opener, url] {
        if (!opener(url)) {
            qWarning() << "Utilities: cannot open" << url;
        }
    });
}

} // namespace

void DesktopRequests::setUrlOpener(UrlOpener opener)
{
    // Null is never stored, so the thread can call the loaded pointer without a check.
    urlOpener.store(opener ? opener : &openWithDesktop);
}

void DesktopRequests::openWebUrl(const QString& address)
{
    QString url = address.trimmed();
    if (url.size() > DesktopRequests::MaximumWebAddressLength) {
        qWarning().noquote() << QStringLiteral(
            "Utilities: refused to open an address of %1 characters (at most %2): %3…")
                                    .arg(url.size())
                                    .arg(DesktopRequests::MaximumWebAddressLength)
                                    .arg(url.left(64));
        return;
    }
    // Only web addresses are opened here; anything else (a bare host, file:, a script scheme) is taken as a host.
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        url.prepend(QLatin1String("http://"));
    }
    openOnShortLivedThread(url);
}

void DesktopRequests::openFileUrl(const QString& path)
{
    openOnShortLivedThread(QUrl::fromLocalFile(path).toString());
}

void DesktopRequests::openFile(const QString& path, bool isCmd, const QList<QString>& arguments)
{
    Q_UNUSED(isCmd)
    Q_UNUSED(arguments)
    const QFileInfo info(path);
    // exists() follows a link to its target, so a link whose target is gone needs the isSymLink()
    // test to get through.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        return;
    }
    openFileUrl(path);
}

void DesktopRequests::sendHttpReqult(QString& address, int method)
{
    const QUrl url(address.trimmed());
    runOnShortLivedThread([url, method] {
        // Created inside the work because a network manager may only be used on the thread it
        // belongs to.
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setTransferTimeout(HttpTransferTimeoutMs);
        if (method == 1 || method == 3) {
            // The request has no body; naming its type keeps the network library from warning about it.
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        }
        QNetworkReply* reply = nullptr;
        switch (method) {
        case 1:
            reply = manager.post(request, QByteArray());
            break;
        case 3:
            reply = manager.put(request, QByteArray());
            break;
        case 4:
            reply = manager.deleteResource(request);
            break;
        default:
            reply = manager.get(request);
            break;
        }
        // A loop entered after the reply had finished would have no signal left to end it.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (reply->error() != QNetworkReply::NoError) {
            qWarning() << "Utilities: the request to" << url.toString() << "failed:" << reply->errorString();
        }
        delete reply;
    });
}
