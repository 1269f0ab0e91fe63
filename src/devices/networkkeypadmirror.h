#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

// The mirror of a view's key pictures on a network keypad: the greeting, the clear-all, one message per key picture
// and the refresh, each a compact JSON object and a line feed. Nothing is sent while no network keypad is attached.
class NetworkKeypadMirror
{
public:
    void attach(QTcpSocket* socket) { m_socket = socket; }
    void detach() { m_socket = nullptr; }
    QTcpSocket* socket() const { return m_socket.data(); }
    bool isAttached() const { return !m_socket.isNull(); }

    void greet();
    void clearAll();
    // An empty picture (a cleared key) stays empty; a picture goes as a data URI.
    void setImage(const QString& actionID, int location, const QByteArray& jpegBytes);
    void refresh();
    // One compact JSON message and its line feed.
    void send(const QByteArray& message);

private:
    QPointer<QTcpSocket> m_socket;
};
