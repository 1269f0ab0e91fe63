// The servers the application writes small real-time messages on (the plugin server, the store page's bridge, the
// network keypads' server) turn Nagle's algorithm off on every connection they accept, so that a message is not held
// until the peer's delayed acknowledgement. The accepted socket is found among this process's own descriptors by its
// ports and its option read from the kernel.

#include "online/storebridge.h"
#include "platform/tcp/vttcpserver.h"
#include "plugins/vtpluginserver.h"
#include "support/testenvironment.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// Ports are stored in network byte order, hence ntohs. A socket of another family, such as a
// Unix-domain one, yields 0 and so cannot match a real port.
quint16 portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

// TCP_NODELAY of this process's socket whose own port is localPort and whose peer's is peerPort; -1 when there is none
// (not accepted yet).
int noDelayOf(quint16 localPort, quint16 peerPort)
{
    // Descriptors that are closed, are not sockets or have no peer, such as the listening socket,
    // fail one of the two calls and are passed over. The client's end of the connection lies in
    // this process too, but carries the two ports the other way round, so it does not match.
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_storage local {};
        sockaddr_storage peer {};
        // The kernel overwrites both sizes with the length it filled in, so they are set afresh
        // for each descriptor.
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        if (portOf(local) != localPort || portOf(peer) != peerPort)
            continue;
        int value = 0;
        socklen_t size = sizeof(value);
        if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size) != 0)
            return -1;
        // Reduced to 0 or 1, because the option counts as on for whatever nonzero value the kernel
        // reports and the test compares for equality.
        return value != 0 ? 1 : 0;
    }
    return -1;
}

// Lets the system choose a port and gives it up again when the probe is destroyed on return, so
// that a server that has to be told its port can bind it.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TstLowDelaySockets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    void acceptedConnectionsSendAtOnce_data();
    void acceptedConnectionsSendAtOnce();
};

// The server column selects the branch that builds the listener, and expected is the result
// awaited from noDelayOf. A name without a branch of its own ends up in the last one, the keypads'
// server.
void TstLowDelaySockets::acceptedConnectionsSendAtOnce_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("expected");
    // Plain listeners keep the delay on: the check sees the difference.
    QTest::newRow("plain listener") << "plain"
                                    << "127.0.0.1" << 0;
    QTest::newRow("plain WebSocket server") << "plain WebSocket"
                                            << "127.0.0.1" << 0;
    QTest::newRow("plugin server") << "plugins"
                                   << "127.0.0.1" << 1;
    QTest::newRow("plugin server, IPv6 loopback") << "plugins"
                                                  << "::1" << 1;
    QTest::newRow("store bridge") << "store"
                                  << "127.0.0.1" << 1;
    QTest::newRow("network keypads") << "keypads"
                                     << "127.0.0.1" << 1;
}

void TstLowDelaySockets::acceptedConnectionsSendAtOnce()
{
    QFETCH(QString, server);
    QFETCH(QString, host);
    QFETCH(int, expected);
    const QHostAddress address(host);
    // Owns whichever server the row builds, also when a failed check returns early. Being declared
    // before the clients, it is destroyed after them.
    std::unique_ptr<QObject> listener;
    quint16 port = 0;
    if (server == QLatin1String("plain")) {
        auto* plain = new QTcpServer;
        listener.reset(plain);
        QVERIFY(plain->listen(address, 0));
        port = plain->serverPort();
    } else if (server == QLatin1String("plain WebSocket")) {
        auto* plain = new QWebSocketServer(QStringLiteral("plain"), QWebSocketServer::NonSecureMode);
        listener.reset(plain);
        QVERIFY(plain->listen(address, 0));
        port = plain->serverPort();
    } else if (server == QLatin1String("plugins")) {
        // This server listens from its constructor on, so there is no listen call and no address
        // to pass; the port is asked for afterwards.
        auto* plugins = new VTPluginServer(nullptr, 0);
        listener.reset(plugins);
        QVERIFY(plugins->isListening());
        port = plugins->getServerPort();
        QTcpServer probe;
        // Only the IPv6 row can skip: if even a plain server cannot bind ::1, the connection below
        // could not succeed either.
        if (address.protocol() == QAbstractSocket::IPv6Protocol && !probe.listen(address, 0))
            QSKIP("this machine has no IPv6 loopback");
    } else if (server == QLatin1String("store")) {
        auto* store = new StoreBridge;
        listener.reset(store);
        port = freePort();
        QVERIFY(store->startListen(port));
    } else {
        auto* keypads = new VTTcpServer;
        listener.reset(keypads);
        QVERIFY(keypads->listen(address, 0));
        port = keypads->serverPort();
    }

    quint16 clientPort = 0;
    QWebSocket webClient;
    QTcpSocket tcpClient;
    // The plugin server, the store bridge and the plain WebSocket server need a WebSocket
    // handshake, while the other two take a bare TCP connection. Either way the client's local
    // port is what identifies the accepted socket.
    if (server != QLatin1String("plain") && server != QLatin1String("keypads")) {
        QSignalSpy connected(&webClient, &QWebSocket::connected);
        // Put together from its parts, so that the bare IPv6 address ::1 needs no brackets here.
        QUrl url;
        url.setScheme(QStringLiteral("ws"));
        url.setHost(host);
        url.setPort(port);
        webClient.open(url);
        QVERIFY(connected.wait(5000));
        clientPort = webClient.localPort();
    } else {
        QSignalSpy connected(&tcpClient, &QTcpSocket::connected);
        tcpClient.connectToHost(address, port);
        QVERIFY(connected.wait(5000));
        clientPort = tcpClient.localPort();
    }
    // The client can be connected before the server has accepted, and until then the result is -1.
    // Polling keeps the event loop turning so that the server can accept; as -1 equals neither
    // expected value, a row cannot pass without an accepted socket.
    QTRY_COMPARE(noDelayOf(port, clientPort), expected);
}

QTEST_MAIN(TstLowDelaySockets)
#include "tst_lowdelaysockets.moc"
