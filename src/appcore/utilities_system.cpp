/*
 * Opens addresses and files, sends HTTP requests, makes random strings and port numbers, and
 * decodes images held in data URIs. Opening and sending run on short-lived threads, so the caller
 * goes on at once and failures reach the log instead of the caller. The function that opens a URL
 * is a replaceable pointer shared between threads, which is why it is atomic.
 */
#include "appcore/utilities.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <utility>

namespace {

// A request to a server that never answers must not keep its thread for ever.
constexpr int HttpTransferTimeoutMs = 30000;

bool openWithDesktop(const QString& url)
{
    // QDesktopServices needs a GUI application; the cast gives null for a console application and
    // for no application at all.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qWarning() << "Utilities: no desktop session to open" << url;
        return false;
    }
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

std::atomic<Utilities::UrlOpener> urlOpener {&openWithDesktop};

template<typename Work> void runOnShortLivedThread(Work work)
{
    QThread* thread = QThread::create(std::move(work));
    // Its deletion is queued to the main thread, which has an event loop even when the caller's thread has none.
    if (QCoreApplication::instance()) {
        thread->moveToThread(QCoreApplication::instance()->thread());
    }
    // Connected before start(), so that work which ends at once is still followed by the deletion.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void openOnShortLivedThread(const QString& url)
{
    // Read here and not on the new thread, so a later setUrlOpener() does not affect a request
    // already made.
    Utilities::UrlOpener opener = urlOpener.load();
    runOnShortLivedThread([opener, url] {
        if (!opener(url)) {
            qWarning() << "Utilities: cannot open" << url;
        }
    });
}

// Digits are part of the result whatever the flags say, giving 10, 36 or 62 characters.
// getRandomString() relies on this, as it needs at least one character to pick from.
QString alphabetFor(bool upperCase, bool lowerCase)
{
    static const QString digits = QStringLiteral("0123456789");
    static const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QString alphabet;
    if (upperCase) {
        alphabet += upper;
    }
    if (lowerCase) {
        alphabet += lower;
    }
    return alphabet + digits;
}

bool isImageMediaType(const QString& mediaType)
{
    static const QStringList types = {QStringLiteral("image/png"), QStringLiteral("image/jpg"),
        QStringLiteral("image/jpeg"), QStringLiteral("image/bmp"), QStringLiteral("image/svg+xml"),
        QStringLiteral("image/webp"), QStringLiteral("image/gif"), QStringLiteral("image/x-icon")};
    return types.contains(mediaType.trimmed().toLower());
}

} // namespace

void Utilities::setUrlOpener(UrlOpener opener)
{
    // Null restores the desktop opener, so the stored pointer can be called without a check.
    urlOpener.store(opener ? opener : &openWithDesktop);
}

void Utilities::openWebUrl(const QString& address)
{
    QString url = address.trimmed();
    // Only web addresses are opened here; anything else (a bare host, file:, a script scheme) is taken as a host.
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        url.prepend(QLatin1String("http://"));
    }
    openOnShortLivedThread(url);
}

void Utilities::openFileUrl(const QString& path)
{
    openOnShortLivedThread(QUrl::fromLocalFile(path).toString());
}

void Utilities::openFile(const QString& path, bool isCmd, const QList<QString>& arguments)
{
    Q_UNUSED(isCmd)
    Q_UNUSED(arguments)
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; the isSymLink() test lets such a
    // link through.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        return;
    }
    openFileUrl(path);
}

void Utilities::sendHttpReqult(QString& address, int method)
{
    // Turned into a QUrl before the thread starts, because the caller's string may change or go
    // before the work runs.
    const QUrl url(address.trimmed());
    runOnShortLivedThread([url, method] {
        // Made inside the work, since a network manager has to be used on the thread it belongs
        // to.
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
        // For a reply that has already finished, the signal would be past and the loop would wait
        // for ever. A transfer timeout also finishes the reply, which is what ends the loop when a
        // server stalls.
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

QString Utilities::getRandomString(unsigned int length, bool upperCase, bool lowerCase)
{
    const QString alphabet = alphabetFor(upperCase, lowerCase);
    QString text;
    text.reserve(static_cast<int>(length));
    QRandomGenerator* generator = QRandomGenerator::global();
    for (unsigned int i = 0; i < length; ++i) {
        // bounded() excludes its limit, so the index runs from 0 to the alphabet's size minus 1.
        text += alphabet.at(static_cast<int>(generator->bounded(static_cast<quint32>(alphabet.size()))));
    }
    return text;
}

int Utilities::getsARandomServerPort()
{
    int port = 0;
    do {
        // Four digits give 0 to 9999. "0123" becomes 123 and is drawn again, so the result lies
        // between 1024 and 9999.
        port = getRandomString(4, false, false).toInt();
    } while (port < 1024);
    return port;
}

QByteArray Utilities::getImageFromDataURIScheme(const QString& dataUri)
{
    const QString text = dataUri.trimmed();
    if (!text.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        return {};
    }
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        return {};
    }
    // For "data:image/png;base64,AAAA" the comma is at 21, so the 16 characters from position 5
    // split into "image/png" and "base64". Later commas belong to the payload.
    const QStringList parameters = text.mid(5, comma - 5).split(QLatin1Char(';'));
    if (!isImageMediaType(parameters.first())) {
        return {};
    }
    bool base64 = false;
    for (int i = 1; i < parameters.size(); ++i) {
        base64 = base64 || parameters.at(i).trimmed().compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0;
    }
    const QByteArray payload = text.mid(comma + 1).toUtf8();
    // Without the base64 mark the payload is percent-encoded text, as an SVG picture may be.
    return base64 ? QByteArray::fromBase64(payload) : QByteArray::fromPercentEncoding(payload);
}
