#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QWebSocket>

namespace vt::test {

// A WebSocket client standing in for the store page: it connects to the store bridge on loopback and keeps every
// message it is sent.
class StorePageClient : public QObject
{
    Q_OBJECT

public:
    explicit StorePageClient(const QString& origin = QString(), QObject* parent = nullptr);

    // False when the handshake did not complete.
    bool connectTo(quint16 port);
    // Sends "registerIndex" with that token and waits for the greeting; false when none came.
    bool registerWith(const QString& token, const QString& module = QString());
    void send(const QString& module, const QString& event, const QJsonObject& payload = {});
    void sendText(const QString& text);

    QList<QJsonObject> received() const { return m_received; }
    // Waits until a message of that event has come and returns the first not taken yet; an empty object on timeout.
    QJsonObject take(const QString& event, int timeoutMs = 5000);
    QWebSocket& socket() { return m_socket; }

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_received;
};

} // namespace vt::test
