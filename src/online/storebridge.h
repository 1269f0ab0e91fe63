#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class LowDelayWebSocketServer;
class QWebSocket;

// The loopback WebSocket server the store page talks to. It serves only the page the application loaded: the page is
// handed a token made anew for every start (`connectSocket(port, token)`) and must send it with "registerIndex";
// sockets that have not done so get nothing, and a handshake from a web page (an http or https Origin) is refused.
// Every message is one JSON object {"vantorStoreModule", "vantorStoreEvent", "payload"} in one text frame.
class StoreBridge : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 56018;

    explicit StoreBridge(QObject* parent = nullptr);
    ~StoreBridge() override;

    // Listens once on 127.0.0.1; a failure draws another random port and tries again 500 ms later, until one listen
    // succeeds or the bridge is destroyed.
    bool startListen(quint16 port);
    quint16 serverPort() const { return m_port; }
    bool isListening() const;
    QString token() const { return m_token; }

    // To the current registered page; dropped when there is none.
    void sendMessage(const QJsonObject& message);

    // The greeting "registerIndex" is answered with; the store fills it in.
    using GreetingBuilder = std::function<QJsonObject()>;
    void setGreetingBuilder(GreetingBuilder builder) { m_greeting = std::move(builder); }

Q_SIGNALS:
    // Every event of a registered page other than "registerIndex"; url is trimmed.
    void pageEvent(const QString& module, const QString& event, const QString& url, const QString& title,
        const QJsonObject& payload);

private:
    void handleNewConnection();
    void onSocketDisconnected(QWebSocket* socket);
    void onMessageReceived(QWebSocket* socket, const QString& text);

    LowDelayWebSocketServer* m_server = nullptr;
    quint16 m_port = kDefaultPort;
    QString m_token;
    bool m_destroying = false;
    QList<QPointer<QWebSocket>> m_registered;
    QPointer<QWebSocket> m_current;
    GreetingBuilder m_greeting;
};
