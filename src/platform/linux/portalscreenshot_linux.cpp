/*
 * Takes one screenshot through the desktop portal and falls back to grabbing the X display. take()
 * creates an object that owns itself: send() subscribes to the outcome, starts the waiting timer
 * and then makes the call. The call's reply merely confirms or corrects the path being listened
 * on, while the picture's address comes with the later signal to onResponse(). Success,
 * cancellation, fallback and timeout each end in deleteLater(), so nobody else may hold or delete
 * the object.
 */
#include "platform/linux/portalscreenshot_linux.h"

#include "platform/linux/desktopbuscall_linux.h"
#include "platform/linux/screengrab_linux.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QPointer>
#include <QUrl>
#include <QUuid>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// The portal may first ask the user whether this program may take screenshots; a request unanswered after this
// long is given up.
constexpr int kLongestWaitMs = 120000;
constexpr int kCallTimeoutMs = 10000;
constexpr int kLongestPathText = 500;
// The portal's outcomes of a request.
constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1;

} // namespace

void PortalScreenshot::take()
{
    (new PortalScreenshot)->send();
}

// The Id128 form is 32 hexadecimal digits without braces or hyphens, which keeps the token valid
// as an element of a D-Bus object path.
PortalScreenshot::PortalScreenshot()
    : m_token(QStringLiteral("vantor") + QUuid::createUuid().toString(QUuid::Id128))
{
    m_patience.setSingleShot(true);
    m_patience.setInterval(kLongestWaitMs);
    connect(&m_patience, &QTimer::timeout, this, [this] {
        qCWarning(lcTouchBar) << "The desktop portal did not report the screenshot within" << kLongestWaitMs / 1000
                              << "seconds";
        // Giving up ends the request without a picture; the fallback grab is not used here.
        stopListening();
        deleteLater();
    });
}

void PortalScreenshot::send()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        grabInstead(QStringLiteral("there is no session bus"));
        return;
    }
    // The request's path follows from this connection's name and the token; listening on it before asking means
    // an answer that comes quickly is not missed.
    QString sender = bus.baseService().mid(1);
    // For the connection name ":1.42" the colon is cut off and the dot replaced, giving "1_42", so
    // the path ends in "request/1_42/" followed by the token.
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    listenOn(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, m_token));
    m_patience.start();

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kScreenshotInterface, QStringLiteral("Screenshot"));
    call << QString()
         << QVariantMap {{QStringLiteral("handle_token"), m_token}, {QStringLiteral("interactive"), false}};
    // The answer may come after the outcome, when this object is already gone.
    const QPointer<PortalScreenshot> self(this);
    DesktopBusCall::send(
        bus, call, kCallTimeoutMs,
        [self](const QDBusMessage& reply) {
            if (!self)
                return;
            // A portal older than the token names a path of its own.
            const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
            if (!handle.isEmpty() && handle != self->m_requestPath) {
                // The old subscription is removed first, because stopListening() works with the
                // path that listenOn() is about to overwrite. It also stops the timer, so the wait
                // starts over at its full length.
                self->stopListening();
                self->listenOn(handle);
                self->m_patience.start();
            }
        },
        [self](const QDBusError& error) {
            if (!self)
                return;
            self->stopListening();
            self->grabInstead(
                QStringLiteral("the desktop portal cannot take screenshots: ") + DesktopBusCall::describe(error));
        });
}

// Remembers the path so that stopListening() can name the same subscription. The slot's parameters
// have to match the signal's D-Bus signature, an unsigned number and a map of variants, or it is
// not called.
void PortalScreenshot::listenOn(const QString& requestPath)
{
    m_requestPath = requestPath;
    QDBusConnection::sessionBus().connect(kPortalService, m_requestPath, kRequestInterface, QStringLiteral("Response"),
        this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalScreenshot::stopListening()
{
    QDBusConnection::sessionBus().disconnect(kPortalService, m_requestPath, kRequestInterface,
        QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    m_patience.stop();
}

// Outcome 0 logs where the picture went and 1 respects the user's refusal by taking none. Any
// other number leads to the grab from the X display.
void PortalScreenshot::onResponse(uint response, const QVariantMap& results)
{
    stopListening();
    if (response == kResponseSuccess) {
        // A local file address is logged as a plain path, anything else in its display form, which
        // leaves out a password; both are cut to 500 characters.
        const QUrl picture(results.value(QStringLiteral("uri")).toString());
        qCInfo(lcTouchBar).noquote()
            << "Screenshot saved by the desktop portal as"
            << (picture.isLocalFile() ? picture.toLocalFile() : picture.toDisplayString()).left(kLongestPathText);
        deleteLater();
    } else if (response == kResponseCancelled) {
        qCInfo(lcTouchBar) << "The screenshot was cancelled at the desktop portal";
        deleteLater();
    } else {
        grabInstead(QStringLiteral("the desktop portal could not take it"));
    }
}

// The grab is a static call that does not depend on this object, so the object can go at once.
// Deletion is deferred because this may run inside one of its own slots.
void PortalScreenshot::grabInstead(const QString& reason)
{
    qCInfo(lcTouchBar).noquote() << "Taking the screenshot from the X display:" << reason;
    ScreenGrab::saveInBackground();
    deleteLater();
}
