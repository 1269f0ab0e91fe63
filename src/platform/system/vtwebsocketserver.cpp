/*
 * Answers two kinds of request by signal, from one shared object. A request remembers its socket
 * and queues the work with a zero timer, so the caller gets control back before the answer is
 * raised. The work then collects the data, wraps it with replyText() and emits it if the socket
 * still exists.
 */
#include "platform/system/vtwebsocketserver.h"

#include "platform/system/volumecontroller.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWebSocket>

namespace {

VTWebsocketServer* s_instance = nullptr;

QString replyText(const QString& event, const QJsonObject& payload)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject {{QStringLiteral("event"), event}, {QStringLiteral("payload"), payload}})
            .toJson(QJsonDocument::Compact));
}

} // namespace

VTWebsocketServer* VTWebsocketServer::instance()
{
    if (!s_instance)
        s_instance = new VTWebsocketServer;
    return s_instance;
}

// Clearing the pointer lets a later instance() make a new object. Requests still queued die with
// the old one, as it is the context of their timers.
void VTWebsocketServer::release()
{
    delete s_instance;
    s_instance = nullptr;
}

void VTWebsocketServer::getScreenCapture(QWebSocket* socket)
{
    // The socket may be deleted before the timer fires; the guarded pointer then reads null and no
    // answer is raised.
    QPointer<QWebSocket> asking(socket);
    QTimer::singleShot(0, this, [this, asking] {
        QString image;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QPixmap grab = screen->grabWindow(0);
            // On failure the image stays empty but the reply is still sent, so the asker is not
            // left waiting.
            if (!grab.isNull()) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                grab.save(&buffer, "PNG");
                image = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
            }
        }
        if (asking)
            Q_EMIT sigGetScreenCapture(
                asking, replyText(QStringLiteral("getScreenshot"), QJsonObject {{QStringLiteral("image"), image}}));
    });
}

void VTWebsocketServer::getSystemAudioVolume(QWebSocket* socket)
{
    QPointer<QWebSocket> asking(socket);
    QTimer::singleShot(0, this, [this, asking] {
        const VolumeController volume;
        const QJsonObject payload {{QStringLiteral("volume"), volume.getLoudspeakerVolume()},
            {QStringLiteral("muted"), volume.isLoudspeakerMute()}};
        if (asking)
            Q_EMIT sigGetSystemAudioVolume(asking, replyText(QStringLiteral("getSystemAudioVolume"), payload));
    });
}
