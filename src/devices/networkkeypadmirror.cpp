/*
 * Sends display commands to a network keypad as compact JSON objects, one per line. Each public
 * method builds its message and passes it to send(), which silently drops it unless the socket is
 * connected, so callers need not check the connection.
 */
#include "devices/networkkeypadmirror.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray eventMessage(const char* event)
{
    return QJsonDocument(QJsonObject {{QStringLiteral("event"), QLatin1String(event)}}).toJson(QJsonDocument::Compact);
}

} // namespace

void NetworkKeypadMirror::greet()
{
    send(eventMessage("passHello"));
}

void NetworkKeypadMirror::clearAll()
{
    send(eventMessage("clearAllDisplay"));
}

void NetworkKeypadMirror::setImage(const QString& actionID, int location, const QByteArray& jpegBytes)
{
    // Saves encoding a picture that send() would drop anyway.
    if (!m_socket)
        return;
    // Empty bytes give an empty image text, not a data prefix with nothing behind it.
    const QString image = jpegBytes.isEmpty()
        ? QString()
        : QStringLiteral("data:image/jpg;base64,") + QString::fromLatin1(jpegBytes.toBase64());
    const QJsonObject payload {
        {QStringLiteral("actionLocation"), location},
        {QStringLiteral("image"), image},
    };
    const QJsonObject message {
        {QStringLiteral("context"), actionID},
        {QStringLiteral("event"), QStringLiteral("setImage")},
        {QStringLiteral("payload"), payload},
    };
    send(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void NetworkKeypadMirror::refresh()
{
    send(eventMessage("refreshDisplay"));
}

void NetworkKeypadMirror::send(const QByteArray& message)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The newline ends the message; compact JSON contains no raw line break, so it cannot appear
    // inside one.
    m_socket->write(message + '\n');
    m_socket->flush();
}
