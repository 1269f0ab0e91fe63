// The mirror of a view's key pictures on a network keypad: the greeting, the clear-all, one message per key
// picture and the refresh, each a compact JSON object and a line feed.

#include "devices/vtdevicedisplaywidget.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray eventMessage(const char* event)
{
    return QJsonDocument(QJsonObject {{QStringLiteral("event"), QLatin1String(event)}}).toJson(QJsonDocument::Compact);
}

} // namespace

void VTDeviceDisplayWidget::onTcpClientConnected(
    QTcpSocket* socket, const QString& vendorId, const QString& productId, const QString& deviceId)
{
    m_tcpClient = socket;
    m_tcpVendorId = vendorId;
    m_tcpProductId = productId;
    m_tcpDeviceId = deviceId;
    qInfo().noquote() << "network keypad" << deviceId << "takes over the view of" << m_modelKey;
    sendDataToTcpClient(eventMessage("passHello"));
    refreshDisplay();
}

void VTDeviceDisplayWidget::onTcpClientDisconnected()
{
    m_tcpClient = nullptr;
}

void VTDeviceDisplayWidget::sendDataToTcpClient(const QByteArray& message)
{
    if (!m_tcpClient || m_tcpClient->state() != QAbstractSocket::ConnectedState)
        return;
    m_tcpClient->write(message + '\n');
    m_tcpClient->flush();
}

void VTDeviceDisplayWidget::clearAllDisplay()
{
    sendDataToTcpClient(eventMessage("clearAllDisplay"));
}

void VTDeviceDisplayWidget::onSetImage(
    const QString& actionID, int location, int column, int row, const QByteArray& jpegBytes)
{
    Q_UNUSED(column)
    Q_UNUSED(row)
    if (!m_tcpClient)
        return;
    // An empty picture (a cleared key) stays empty; a picture goes as a data URI.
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
    sendDataToTcpClient(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void VTDeviceDisplayWidget::onRefrushDisplay()
{
    sendDataToTcpClient(eventMessage("refreshDisplay"));
}
