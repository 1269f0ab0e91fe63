/*
 * Collects the messages arriving on a WebSocket as JSON objects, in order, and lets a test wait
 * for one by its event name. The waits run the event loop, which is what delivers the messages, so
 * they block the test but not the socket.
 */
#include "support/storepageclient.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace vt::test {

StorePageClient::StorePageClient(const QString& origin, QObject* parent)
    : QObject(parent)
    , m_socket(origin)
{
    // Text that is not a JSON object is kept as an empty object, so it still counts in received().
    connect(&m_socket, &QWebSocket::textMessageReceived, this,
        [this](const QString& text) { m_received.append(QJsonDocument::fromJson(text.toUtf8()).object()); });
}

bool StorePageClient::connectTo(quint16 port)
{
    QSignalSpy connected(&m_socket, &QWebSocket::connected);
    QSignalSpy disconnected(&m_socket, &QWebSocket::disconnected);
    m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    // Ends early on a refusal as well. QWebSocket reports UnknownSocketError while no error has
    // occurred, so any other value means the attempt failed.
    for (int waited = 0; waited < 5000 && connected.isEmpty() && disconnected.isEmpty()
         && m_socket.error() == QAbstractSocket::UnknownSocketError;
         waited += 20) {
        QTest::qWait(20);
    }
    return !connected.isEmpty();
}

bool StorePageClient::registerWith(const QString& token, const QString& module)
{
    send(module, QStringLiteral("registerIndex"), QJsonObject {{QStringLiteral("token"), token}});
    return !take(QStringLiteral("hello")).isEmpty();
}

void StorePageClient::send(const QString& module, const QString& event, const QJsonObject& payload)
{
    sendText(QString::fromUtf8(QJsonDocument(
        QJsonObject {{QStringLiteral("vantorStoreModule"), module}, {QStringLiteral("vantorStoreEvent"), event},
            {QStringLiteral("payload"),
                payload}}).toJson(QJsonDocument::Compact)));
}

void StorePageClient::sendText(const QString& text)
{
    m_socket.sendTextMessage(text);
    m_socket.flush();
}

// Messages of other events stay queued, so they can be taken later in any order; a taken one is
// gone from received() too.
QJsonObject StorePageClient::take(const QString& event, int timeoutMs)
{
    for (int waited = 0;; waited += 10) {
        for (int index = 0; index < m_received.size(); ++index) {
            if (m_received.at(index).value(QStringLiteral("vantorStoreEvent")).toString() == event) {
                return m_received.takeAt(index);
            }
        }
        // Tested after the search, so a timeout of 0 still finds a message that has already
        // arrived.
        if (waited >= timeoutMs) {
            return QJsonObject();
        }
        QTest::qWait(10);
    }
}

} // namespace vt::test
