#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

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
// is dropped with a log line; the connection stays. What the application writes back is its business.
class VTTcpServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxLineBytes = 64 * 1024;

    explicit VTTcpServer(QObject* parent = nullptr);
    ~VTTcpServer() override;

    // Loopback unless the caller names another address; port 0 picks a free one.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    QHostAddress serverAddress() const;

Q_SIGNALS:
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
        QByteArray pending;
        bool greeted = false;
        bool discarding = false; // inside an oversized line, until its end
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void handleLine(QTcpSocket* socket, Client& client, const QByteArray& line);
    void drop(QTcpSocket* socket, const QString& reason);

    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, Client> m_clients;
};
