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
//
// Any process of the user may connect, so a socket is bounded until it registers: it may send a registration and
// little more, for a few seconds, and only a few such sockets are kept. Messages are small enough to read at once.
class StoreBridge : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 56018;
    // Before registration a message holds the token and little else; after it a request names one catalogue item
    // (its address, title and digest), well within 64 KiB. Larger ones are refused on the frame's length, before
    // their text is taken in.
    static constexpr qint64 kUnregisteredMessageBytes = 4 * 1024;
    static constexpr qint64 kRegisteredMessageBytes = 64 * 1024;
    // The page registers as soon as its socket opens; one that has not by then is not the page.
    static constexpr int kRegistrationTimeoutMs = 5000;
    // The page and the one it is replacing during a reload, with room to spare. At the limit the oldest socket
    // that has not registered makes room; when all have registered, the new one is closed.
    static constexpr int kMaximumConnections = 8;

    explicit StoreBridge(QObject* parent = nullptr);
    ~StoreBridge() override;

    // Listens once on 127.0.0.1; a failure draws another random port and tries again 500 ms later, until one listen
    // succeeds (`listening`) or the bridge is destroyed.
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
    // The bridge has started listening on `port`; a page can be told it now.
    void listening(quint16 port);
    // Every event of a registered page other than "registerIndex"; url is trimmed.
    void pageEvent(const QString& module, const QString& event, const QString& url, const QString& title,
        const QJsonObject& payload);

private:
    void handleNewConnection();
    void onSocketDisconnected(QWebSocket* socket);
    void onMessageReceived(QWebSocket* socket, const QString& text);
    // Closes the socket that has been open longest without registering; false when every socket has registered.
    bool closeOldestUnregistered();
    void refuse(QWebSocket* socket, const QString& reason);

    LowDelayWebSocketServer* m_server = nullptr;
    quint16 m_port = kDefaultPort;
    QString m_token;
    bool m_destroying = false;
    QList<QPointer<QWebSocket>> m_registered;
    // Sockets not registered yet, oldest first.
    QList<QPointer<QWebSocket>> m_unregistered;
    QPointer<QWebSocket> m_current;
    GreetingBuilder m_greeting;
};
