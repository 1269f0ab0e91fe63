#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWebSocket;

// Answers the plugins' requests for a screenshot and for the system volume. Each answer is raised with the asking
// socket as one compact JSON text, on a later turn of the event loop: {"event": "getScreenshot", "payload":
// {"image": data URI of a PNG}} (an empty image when no screen can be grabbed) and {"event":
// "getSystemAudioVolume", "payload": {"muted": bool, "volume": 0 to 100, -1 when unreadable}}.
class VTWebsocketServer : public QObject
{
    Q_OBJECT

public:
    static VTWebsocketServer* instance();
    static void release();

    void getScreenCapture(QWebSocket* socket);
    void getSystemAudioVolume(QWebSocket* socket);

Q_SIGNALS:
    void sigGetScreenCapture(QWebSocket* socket, const QString& reply);
    void sigGetSystemAudioVolume(QWebSocket* socket, const QString& reply);
    void sigGetUserToken(QPointer<QWebSocket> socket, const QString& token);

private:
    VTWebsocketServer() = default;
};
