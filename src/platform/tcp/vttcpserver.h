#pragma once

#include "platform/repeatedmessagelimiter.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

class QHostInfo;
class QTcpServer;
class QTcpSocket;

// The server that network keypads connect to. Each device speaks newline-terminated compact JSON objects, one per
// line, UTF-8:
//   {"event":"hello","vid":"3A7F","pid":"2001","deviceId":"..."}   announces the device (first line, exactly once)
//   {"event":"keyDown","location":3,"state":1}                   a key went down
//   {"event":"keyUp","location":3,"state":0}                     a key came up
//   {"event":"dialPress","location":7,"value":0}                 a knob was pressed
//   {"event":"dialRotate","location":7,"direction":1,"pressed":false}
// A line longer than the limit, a line that is not a JSON object, an event before the greeting or a second greeting
// is dropped with a log line (a few per kind, then a summary); the connection stays. A connection that does not greet
// in time is closed. At the limit of connections the oldest one that has not greeted yet makes room for the new one
// (a peer that holds many silent connections cannot lock the keypads out); when every connection has greeted, the new
// one is closed at once. What the application writes back is its business.
class VTTcpServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxLineBytes = 64 * 1024;
    static constexpr int MaxConnections = 32;
    static constexpr int DefaultGreetingTimeoutMs = 10000;

    explicit VTTcpServer(QObject* parent = nullptr);
    ~VTTcpServer() override;

    // Loopback unless the caller names another address; port 0 picks a free one.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    // Listens on the address a setting names: an IP address, or a host name that is looked up without blocking. An
    // empty text means loopback; a text that is neither, a name that does not resolve or an address this machine
    // cannot listen on is reported and loopback is used instead. Ends with listeningChanged().
    void listenOn(const QString& host, quint16 port);
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    int connectionCount() const { return int(m_clients.size()); }

    // How long a new connection may stay without its greeting.
    void setGreetingTimeoutMs(int milliseconds) { m_greetingTimeoutMs = milliseconds; }

Q_SIGNALS:
    // listenOn() has finished: listening or not.
    void listeningChanged(bool listening);
    void sigClientConnected(
        QTcpSocket* socket, const QString& vendorId, const QString& productId, const QString& deviceId);
    void sigClientDisconnected(QTcpSocket* socket);
    void sigClientKeyDown(QTcpSocket* socket, int location, int state);
    void sigClientKeyUp(QTcpSocket* socket, int location, int state);
    void sigClientDialPressed(QTcpSocket* socket, int location, int value);
    void sigClientDialRotate(QTcpSocket* socket, int location, int direction, bool pressed);
    void sigPrintLog(const QString& text);

private:
    struct Client
    {
        // Connections are numbered as they come: the lowest number among those that have not greeted is the oldest.
        quint64 arrival = 0;
        QByteArray pending;
        bool greeted = false;
        bool discarding = false; // inside an oversized line, until its end
    };

    // listen() without its log line: the caller tells the reason.
    bool tryListen(const QHostAddress& address, quint16 port, QString* error);
    void onHostLookedUp(const QHostInfo& info, const QString& host, quint16 port);
    void listenOrFallBack(const QHostAddress& address, quint16 port);
    void fallBackToLoopback(quint16 port, const QString& reason);
    void onNewConnection();
    // Closes the connection that has waited longest for its greeting; false when every connection has greeted.
    bool dropOldestSilentConnection();
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void handleLine(QTcpSocket* socket, Client& client, const QByteArray& line);
    void drop(QTcpSocket* socket, const QString& reason);
    void warn(const QString& text);
    void logLeftOutWarnings();

    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, Client> m_clients;
    quint64 m_arrivals = 0;
    int m_greetingTimeoutMs = DefaultGreetingTimeoutMs;
    int m_lookupId = -1;
    // A peer that sends garbage gets a few lines per kind and then a summary per interval, not a line per line.
    RepeatedMessageLimiter m_warnings;
    QTimer m_summaryTimer;
};
