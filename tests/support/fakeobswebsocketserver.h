#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QWebSocketProtocol>
#include <QWebSocketServer>

#include <optional>

class OBSWebSocketClient;
class QWebSocket;

namespace vt::test {

// An obs-websocket 5 server on 127.0.0.1, port 0, that behaves as OBS Studio's does towards a client: it greets each
// connection with a Hello (with an authentication challenge when it has a password), checks the Identify (a wrong
// or missing authentication string closes the connection with 4009, a request before identification with 4007),
// answers requests from a script (success with or without data, failure without data, or silence), pushes events
// and any raw text, closes connections and refuses new ones. Every message it receives is kept for assertions.
class FakeOBSWebSocketServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int AuthenticationFailedCode = 4009;
    static constexpr int NotIdentifiedCode = 4007;

    explicit FakeOBSWebSocketServer(QObject* parent = nullptr);
    ~FakeOBSWebSocketServer() override;

    bool start();
    quint16 port() const { return m_port; }

    // An empty password: the Hello carries no authentication and every Identify is accepted.
    void setPassword(const QString& password) { m_password = password; }
    void setChallengeAndSalt(const QString& challenge, const QString& salt);
    // Without a value the Hello, or the Identified, leaves the member out.
    void setHelloRpcVersion(std::optional<int> version) { m_helloRpcVersion = version; }
    void setNegotiatedRpcVersion(std::optional<int> version) { m_negotiatedRpcVersion = version; }

    // Requests of that type succeed with this "responseData".
    void answer(const QString& requestType, const QJsonObject& responseData);
    // Requests of that type fail, with no "responseData".
    void fail(const QString& requestType, int code, const QString& comment);
    // False: requests are kept but never answered. Unscripted requests otherwise succeed without data.
    void setAnswering(bool answering) { m_answering = answering; }

    // To every identified client.
    void pushEvent(const QString& eventType, const QJsonObject& eventData = QJsonObject());
    // To every connected client, identified or not.
    void sendText(const QString& text);
    void closeConnections(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);
    // Stops listening, so that connection attempts are refused; acceptConnections listens on the same port again.
    void refuseConnections();
    bool acceptConnections();

    QList<QJsonObject> received() const { return m_received; }
    // The "d" of every request (op 6), in order of arrival.
    QList<QJsonObject> requests() const;
    // The "d" of every Identify (op 1).
    QList<QJsonObject> identifies() const;
    void clearReceived() { m_received.clear(); }
    int connectionCount() const { return m_connectionCount; }
    int connectedCount() const { return int(m_clients.size()); }

    // Points the client at this server with the password, connects and waits until it is identified (true) or
    // loses the connection (false).
    bool identify(OBSWebSocketClient& client, const QString& password = QString());

Q_SIGNALS:
    void messageReceived(const QJsonObject& message);
    void clientIdentified();
    void clientRejected(int closeCode);

private:
    struct Client
    {
        bool identified = false;
    };

    void onNewConnection();
    void onTextMessage(QWebSocket* socket, const QString& text);
    void onIdentify(QWebSocket* socket, const QJsonObject& d);
    void onRequest(QWebSocket* socket, const QJsonObject& d);
    void reject(QWebSocket* socket, int code, const QString& reason);
    static void send(QWebSocket* socket, int op, const QJsonObject& d);
    QString expectedAuthentication() const;

    QWebSocketServer m_server;
    quint16 m_port = 0;
    QString m_password;
    QString m_challenge;
    QString m_salt;
    std::optional<int> m_helloRpcVersion = 1;
    std::optional<int> m_negotiatedRpcVersion = 1;
    bool m_answering = true;
    QHash<QString, QJsonObject> m_answers;
    QHash<QString, QJsonObject> m_failures;
    QHash<QWebSocket*, Client> m_clients;
    QList<QJsonObject> m_received;
    int m_connectionCount = 0;
};

} // namespace vt::test
