// Network keypads over a real TCP connection on loopback: admission by the device list a loopback HTTP server
// serves, the messages the mirrored view writes, key and knob events back, lines the server must drop (and how often
// it says so), the address it listens on, and connections it does not keep.

#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "platform/tcp/vttcpserver.h"
#include "profiles/utilities.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The one path under which the loopback server offers the device list. init() publishes the usual
// list there before each test, and a test that needs other entries serves them under the same
// path, which replaces the usual list for that test alone.
const QString DeviceListPath = QStringLiteral("/Custom/Test/TestDevice.json");

// Builds {"DeviceList": [...]} from entries that each hold vendor id, product id and device id in
// that order. An entry needs at least three strings, because at() asserts on a shorter one. Letter
// case passes through untouched, which one of the admission rows depends on.
QByteArray deviceList(const QList<QStringList>& entries)
{
    QJsonArray list;
    for (const QStringList& entry : entries)
        list.append(QJsonObject {{"VID", entry.at(0)}, {"PID", entry.at(1)}, {"DeviceID", entry.at(2)}});
    return QJsonDocument(QJsonObject {{"DeviceList", list}}).toJson();
}

// The protocol is one JSON object per line, so the compact form matters: the indented form would
// put line breaks inside the object and the receiver would see several broken lines. A line break
// within a string value is escaped by the JSON writer and does no harm.
QByteArray line(const QJsonObject& message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// The greeting that a keypad sends first. The ids go out exactly as given, so a test decides by
// its arguments whether they match an entry of the device list.
QByteArray hello(const QString& vid, const QString& pid, const QString& deviceId)
{
    return line(QJsonObject {{"event", "hello"}, {"vid", vid}, {"pid", pid}, {"deviceId", deviceId}});
}

// A network keypad: a TCP client that collects every line the application writes.
class NetworkKeypad : public QObject
{
public:
    // Starts connecting and returns before the connection stands; tests call waitForConnected() or
    // wait for a state. The readyRead handler is attached first, so that no line the application
    // writes early can be missed.
    explicit NetworkKeypad(quint16 port)
    {
        connect(&socket, &QTcpSocket::readyRead, this, [this] {
            // TCP delivers a stream of bytes, not lines: one readyRead may bring half a line or
            // several. After {"event":"passHello"}, a line break and {"ev, one message is recorded
            // and {"ev stays in the buffer until the rest arrives.
            buffer += socket.readAll();
            int newline;
            while ((newline = buffer.indexOf('\n')) >= 0) {
                // A line that is no JSON object becomes an empty object here. It still takes a
                // place in the list, so messages and raw grow together and an unexpected line
                // shows up in a comparison.
                messages.append(QJsonDocument::fromJson(buffer.left(newline)).object());
                raw.append(buffer.left(newline));
                buffer.remove(0, newline + 1);
            }
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    // The "event" of each collected message in order of arrival. A message without one contributes
    // an empty string instead of being skipped, so comparing the whole list also catches surplus
    // lines.
    QStringList events() const
    {
        QStringList names;
        for (const QJsonObject& message : messages)
            names.append(message.value("event").toString());
        return names;
    }

    QTcpSocket socket;
    // Bytes received after the last line break, kept until their line is complete.
    QByteArray buffer;
    QList<QJsonObject> messages;
    // The same lines as messages, byte for byte and without the line break, for checks on the
    // exact text. Index n means the same line in both lists only as long as a test clears both
    // together.
    QList<QByteArray> raw;
};

} // namespace

// Each test gets a fresh VTTcpServer and a router connected to it, while the HTTP server and the
// settings that point to it last for the whole run. NetworkKeypad objects play the devices: they
// connect to the port the server reports, greet, and record what comes back. A greeting passes
// from the server to the router, which either gives the keypad a view or has the connection
// closed. Everything arrives through the event loop, so results are awaited with QTRY macros or
// signal spies, and spies are created before the lines they should notice are written.
class TestNetworkKeypads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void admission_data();
    void admission();
    void listedDeviceOfAModelWithoutViewIsClosed();
    void mirroredPicturesAndTheirMessageBytes();
    void keyEventsPressTheTile_data();
    void keyEventsPressTheTile();
    void dialRotationOfAnUnknownDirectionIsDropped();
    void malformedAndOversizedLinesAreDropped();
    void serverListensOnLoopbackByDefault();
    void addressSettingNeverOpensEveryInterface_data();
    void addressSettingNeverOpensEveryInterface();
    void aFloodOfBadLinesGivesAFewWarnings();
    void aConnectionThatDoesNotGreetIsClosed();
    void connectionsBeyondTheCapAreRefused();
    void silentConnectionsMakeRoomForARealKeypad();

private:
    void connectRouter();
    VTDeviceDisplayWidget* admittedView(NetworkKeypad& keypad);

    vt::test::LoopbackHttpServer m_http;
    std::unique_ptr<VTTcpServer> m_server;
    // Declared after the server it is connected to, so it is also destroyed before it, the same
    // order that cleanup() uses.
    std::unique_ptr<VTActionCanvasWidget> m_router;
};

// Points both the probe host and the content server at this machine before init() creates the
// first server or router. The settings object writes its values out at the latest when it is
// destroyed at the end of this function.
void TestNetworkKeypads::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_http.start());
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    settings.setValue("Network/probeHost", "localhost");
    settings.setValue("Network/contentServer", m_http.url("/").toString());
}

void TestNetworkKeypads::init()
{
    // The two entries differ in letter case on purpose: "3A7F" for DEV-1 and "3a7f" for DEV-2.
    // Serving the list again here also undoes what a previous test put in its place.
    m_http.serve(
        DeviceListPath, deviceList({{"3A7F", "2001", "DEV-1"}, {"3a7f", "2002", "DEV-2"}}), false, "application/json");
    m_server = std::make_unique<VTTcpServer>();
    QVERIFY(m_server->listen());
    m_router = std::make_unique<VTActionCanvasWidget>();
    connectRouter();
}

// The router goes first because it was connected to the server through a plain pointer. A test may
// already have dropped the router itself; resetting an empty pointer does nothing.
void TestNetworkKeypads::cleanup()
{
    m_router.reset();
    m_server.reset();
}

// The main window's wiring of the bridge.
void TestNetworkKeypads::connectRouter()
{
    m_router->connectTcpServer(m_server.get());
}

// Connects and greets as DEV-1, then returns the view that has a TCP client, or nullptr if the
// connection, the admission or the view fails to come. Callers must check the result. It takes the
// first view with a client, so it suits tests in which a single keypad has been admitted.
VTDeviceDisplayWidget* TestNetworkKeypads::admittedView(NetworkKeypad& keypad)
{
    if (!keypad.socket.waitForConnected(5000))
        return nullptr;
    keypad.socket.write(hello("3A7F", "2001", "DEV-1"));
    // "clearAllDisplay" is the second message after a successful greeting, following "passHello".
    // Waiting for it means that the view exists and that both messages are already in the keypad's
    // lists, where later index checks expect them.
    if (!QTest::qWaitFor([&] { return keypad.events().contains("clearAllDisplay"); }, 10000))
        return nullptr;
    for (VTDeviceDisplayWidget* view : m_router->getDisplayWidgetList()) {
        if (view->getCurrentTcpClient())
            return view;
    }
    return nullptr;
}

void TestNetworkKeypads::admission_data()
{
    QTest::addColumn<QString>("vid");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<bool>("admitted");

    QTest::newRow("listed exactly") << "3A7F"
                                    << "2001"
                                    << "DEV-1" << true;
    // The list has "3a7f" while the keypad sends "3A7F". The row expects a refusal, so ids are
    // compared with their case and a change to a tolerant comparison would fail here.
    QTest::newRow("listed in lower case, connecting in upper case") << "3A7F"
                                                                    << "2002"
                                                                    << "DEV-2" << false;
    QTest::newRow("another device id") << "3A7F"
                                       << "2001"
                                       << "DEV-9" << false;
    QTest::newRow("not listed at all") << "1234"
                                       << "5678"
                                       << "X" << false;
}

void TestNetworkKeypads::admission()
{
    QFETCH(QString, vid);
    QFETCH(QString, pid);
    QFETCH(QString, deviceId);
    QFETCH(bool, admitted);

    NetworkKeypad keypad(m_server->serverPort());
    QVERIFY(keypad.socket.waitForConnected(5000));
    keypad.socket.write(hello(vid, pid, deviceId));
    if (admitted) {
        // Comparing the full list fixes the order of the two messages as well as their presence.
        QTRY_COMPARE_WITH_TIMEOUT(keypad.events(), (QStringList {"passHello", "clearAllDisplay"}), 10000);
        QCOMPARE(m_router->getDisplayWidgetList().size(), 1);
        QCOMPARE(m_router->getDisplayWidgetList().first()->getCurrentDeviceUUID(), QStringLiteral("Velk-RV50"));
    } else {
        // A refused keypad is disconnected without an explanation. The messages are checked after
        // the connection has ended, when no further line can arrive, so an answer sent just before
        // closing would still be noticed.
        QTRY_COMPARE_WITH_TIMEOUT(keypad.socket.state(), QAbstractSocket::UnconnectedState, 10000);
        QVERIFY(keypad.messages.isEmpty());
    }
}

// Being listed is not enough. These ids are in the list, unlike those of the "not listed at all"
// row, but no view belongs to the model, and the keypad must be disconnected and leave no view
// behind.
void TestNetworkKeypads::listedDeviceOfAModelWithoutViewIsClosed()
{
    m_http.serve(DeviceListPath, deviceList({{"FFFF", "0001", "NOBODY"}}), false, "application/json");
    NetworkKeypad keypad(m_server->serverPort());
    QVERIFY(keypad.socket.waitForConnected(5000));
    keypad.socket.write(hello("FFFF", "0001", "NOBODY"));
    QTRY_COMPARE_WITH_TIMEOUT(keypad.socket.state(), QAbstractSocket::UnconnectedState, 10000);
    QVERIFY(m_router->getDisplayWidgetList().isEmpty());
}

void TestNetworkKeypads::mirroredPicturesAndTheirMessageBytes()
{
    NetworkKeypad keypad(m_server->serverPort());
    VTDeviceDisplayWidget* view = admittedView(keypad);
    QVERIFY(view);
    QCOMPARE(keypad.raw.first(), QByteArray(R"({"event":"passHello"})"));
    QCOMPARE(keypad.raw.at(1), QByteArray(R"({"event":"clearAllDisplay"})"));

    VTActionCanvasLabel* tile = view->getActionCanvasLabelList().first();
    ActionData record;
    record.actionID = QStringLiteral("a1b2");
    record.uuid = QStringLiteral("com.example.test.action");
    tile->setActionData(record);
    // Both lists are cleared, so index 1 below means the same line in messages and in raw.
    keypad.messages.clear();
    keypad.raw.clear();
    view->refreshDisplay();
    // A refresh first clears the keypad and then sends pictures. The tile given an action above is
    // the one that yields a setImage; the expected list has no place for a second.
    QTRY_COMPARE(keypad.events(), (QStringList {"clearAllDisplay", "setImage"}));
    const QJsonObject image = keypad.messages.at(1);
    QCOMPARE(image.value("context").toString(), QStringLiteral("a1b2"));
    QCOMPARE(image.value("payload").toObject().value("actionLocation").toInt(), tile->getLocation());
    const QString uri = image.value("payload").toObject().value("image").toString();
    QVERIFY(uri.startsWith("data:image/jpg;base64,"));
    // "data:image/jpg;base64," has 22 characters, so mid(22) leaves the bare base64 text. Decoding
    // it shows that the payload is a complete JPEG and not just a plausible prefix.
    const QImage picture = QImage::fromData(QByteArray::fromBase64(uri.mid(22).toLatin1()), "JPG");
    QVERIFY(!picture.isNull());
    // Keys appear in ascending order, as the JSON writer emits them.
    QVERIFY(keypad.raw.at(1).startsWith(R"({"context":"a1b2","event":"setImage","payload":{"actionLocation":)"));

    keypad.messages.clear();
    // Empty picture data still produces a message, with an empty "image" string in place of a data
    // URI.
    view->onSetImage("a1b2", tile->getLocation(), 0, 0, QByteArray());
    QTRY_COMPARE(keypad.messages.size(), 1);
    QCOMPARE(keypad.messages.first().value("payload").toObject().value("image").toString(), QString());

    keypad.raw.clear();
    view->onRefrushDisplay();
    QTRY_COMPARE(keypad.raw, (QList<QByteArray> {R"({"event":"refreshDisplay"})"}));
}

void TestNetworkKeypads::keyEventsPressTheTile_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("heldAfterwards");

    QTest::newRow("state 1 holds the key") << 1 << true;
    QTest::newRow("state 0 releases it") << 0 << false;
    QTest::newRow("state 2 is a press released by itself") << 2 << false;
}

void TestNetworkKeypads::keyEventsPressTheTile()
{
    QFETCH(int, state);
    QFETCH(bool, heldAfterwards);

    NetworkKeypad keypad(m_server->serverPort());
    VTDeviceDisplayWidget* view = admittedView(keypad);
    QVERIFY(view);
    VTActionCanvasLabel* tile = view->getActionCanvasLabelList().first();
    ActionData record;
    record.actionID = QStringLiteral("k1");
    record.uuid = QStringLiteral("com.example.test.action");
    tile->setActionData(record);
    keypad.messages.clear();
    QStringList reached;
    // The observer is static and hears of entries on all labels, hence the comparison with the
    // tile under test.
    VTActionCanvasLabel::setEntryObserver([&](VTActionCanvasLabel* entered, const QString& entry, const QVariantList&) {
        if (entered == tile)
            reached.append(entry);
    });
    // The observer refers to local variables, so it must be removed before they go. The guard is
    // declared after them and thus runs first, also when a failed check leaves the function early.
    const auto stopObserving = qScopeGuard([] { VTActionCanvasLabel::setEntryObserver({}); });

    // States 1 and 2 both travel as keyDown and differ only in the "state" value; state 0 travels
    // as keyUp.
    const char* event = state == 0 ? "keyUp" : "keyDown";
    keypad.socket.write(line(QJsonObject {{"event", event}, {"location", tile->getLocation()}, {"state", state}}));
    if (state == 2) {
        // A whole press, which never holds the key.
        QTRY_COMPARE(reached, QStringList {"performAction"});
        QVERIFY(!tile->isKeyDown());
        return;
    }
    // The held or released picture goes back to the keypad at once.
    QTRY_COMPARE(keypad.events(), QStringList {"setImage"});
    // In the state 0 row no keyDown came before: a release on a key that is not held still sends
    // its picture and leaves it released.
    QCOMPARE(tile->isKeyDown(), heldAfterwards);
}

void TestNetworkKeypads::dialRotationOfAnUnknownDirectionIsDropped()
{
    NetworkKeypad keypad(m_server->serverPort());
    QVERIFY(admittedView(keypad));
    // Argument 2 of the signal is the direction. The server passes the unknown value 2 on
    // unchanged, so the decision to ignore it falls behind the signal.
    QSignalSpy rotations(m_server.get(), &VTTcpServer::sigClientDialRotate);
    keypad.socket.write(line(QJsonObject {{"event", "dialRotate"}, {"location", 1}, {"direction", 2}}));
    QVERIFY(rotations.wait(5000));
    QCOMPARE(rotations.first().at(2).toInt(), 2);
    // Nothing is performed for it: the connection stays and nothing is written back.
    QCOMPARE(keypad.socket.state(), QAbstractSocket::ConnectedState);
}

void TestNetworkKeypads::malformedAndOversizedLinesAreDropped()
{
    NetworkKeypad keypad(m_server->serverPort());
    QVERIFY(keypad.socket.waitForConnected(5000));
    // Both spies exist before the first line is written, so a signal for a line that should be
    // dropped would be counted.
    QSignalSpy connected(m_server.get(), &VTTcpServer::sigClientConnected);
    QSignalSpy keys(m_server.get(), &VTTcpServer::sigClientKeyDown);

    // An event before the greeting, a line that is not JSON, and a line far over the limit.
    keypad.socket.write(line(QJsonObject {{"event", "keyDown"}, {"location", 1}}));
    keypad.socket.write("this is not json\n");
    // Three times the limit reaches the server in several pieces. It must discard all of them up
    // to the line break and then take the greeting behind it as a normal line.
    keypad.socket.write(QByteArray(VTTcpServer::MaxLineBytes * 3, 'x') + '\n');
    keypad.socket.write(hello("3A7F", "2001", "DEV-1"));
    keypad.socket.write(line(QJsonObject {{"event", "keyDown"}, {"location", 1}, {"state", 1}}));
    // Five lines go out and one key may come of them. TCP keeps their order, so once the last line
    // has been counted, the keyDown from before the greeting would have been counted too and the
    // total would be 2.
    QTRY_COMPARE_WITH_TIMEOUT(keys.count(), 1, 10000);
    QCOMPARE(connected.count(), 1);
}

void TestNetworkKeypads::serverListensOnLoopbackByDefault()
{
    QCOMPARE(m_server->serverAddress(), QHostAddress(QHostAddress::LocalHost));
}

void TestNetworkKeypads::addressSettingNeverOpensEveryInterface_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("reported");

    QTest::newRow("empty") << "" << false;
    QTest::newRow("loopback address with blanks") << " 127.0.0.1 " << false;
    QTest::newRow("a host name") << "localhost" << false;
    // The last character is the letter l, not the digit 1, so this is no valid address.
    QTest::newRow("a mistyped address") << "127.0.0.l" << true;
    QTest::newRow("neither address nor name") << "keypads on *" << true;
    // Well formed, but from a block reserved for documentation, so this machine cannot listen on
    // it. Such a setting must end in the loopback fallback with one message.
    QTest::newRow("an address of another machine") << "192.0.2.1" << true;
}

void TestNetworkKeypads::addressSettingNeverOpensEveryInterface()
{
    QFETCH(QString, setting);
    QFETCH(bool, reported);

    // A server of its own, since the one from init() is already listening.
    VTTcpServer server;
    QSignalSpy listening(&server, &VTTcpServer::listeningChanged);
    QSignalSpy log(&server, &VTTcpServer::sigPrintLog);
    server.listenOn(setting, 0);
    // The result is awaited because a host name may have to be looked up first. Exactly one signal
    // is expected, and it must report success even for the settings that cannot be used.
    QTRY_COMPARE_WITH_TIMEOUT(listening.count(), 1, 10000);
    QCOMPARE(listening.first().first().toBool(), true);
    QVERIFY2(server.serverAddress().isLoopback(), qPrintable(server.serverAddress().toString()));
    QCOMPARE(log.count(), reported ? 1 : 0);
    if (reported)
        QVERIFY2(log.first().first().toString().contains("loopback"), qPrintable(log.first().first().toString()));

    // A keypad on this machine reaches it.
    NetworkKeypad keypad(server.serverPort());
    QVERIFY(keypad.socket.waitForConnected(5000));
    QTRY_COMPARE(server.connectionCount(), 1);
}

void TestNetworkKeypads::aFloodOfBadLinesGivesAFewWarnings()
{
    vt::test::LogCapture capture;
    NetworkKeypad keypad(m_server->serverPort());
    QVERIFY(keypad.socket.waitForConnected(5000));
    QSignalSpy keys(m_server.get(), &VTTcpServer::sigClientKeyDown);
    QByteArray flood;
    // The lines run from "garbage 0" to "garbage 1999", so no two are equal and the number of
    // warnings must stay small although the texts differ.
    for (int i = 0; i < 2000; ++i)
        flood += "garbage " + QByteArray::number(i) + '\n';
    keypad.socket.write(flood);
    keypad.socket.write(hello("3A7F", "2001", "DEV-1"));
    keypad.socket.write(line(QJsonObject {{"event", "keyDown"}, {"location", 1}, {"state", 1}}));
    // The key behind the flood still arrives.
    QTRY_COMPARE_WITH_TIMEOUT(keys.count(), 1, 10000);
    // At least one warning, so that lines are not dropped silently, and at most the limiter's
    // default number for the whole flood.
    const int warnings = capture.count(QtWarningMsg, "not a JSON object");
    QVERIFY2(warnings >= 1 && warnings <= RepeatedMessageLimiter::DefaultMessagesPerInterval,
        qPrintable(QString::number(warnings)));
}

void TestNetworkKeypads::aConnectionThatDoesNotGreetIsClosed()
{
    // Set before either keypad connects, so that both are measured by the short time.
    m_server->setGreetingTimeoutMs(300);
    // The keypad that greets connects first, so its own time has run out before the silent one's.
    NetworkKeypad greeting(m_server->serverPort());
    QVERIFY(greeting.socket.waitForConnected(5000));
    greeting.socket.write(hello("3A7F", "2001", "DEV-1"));
    NetworkKeypad silent(m_server->serverPort());
    QVERIFY(silent.socket.waitForConnected(5000));

    QTRY_COMPARE_WITH_TIMEOUT(silent.socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(greeting.events().contains("clearAllDisplay"), 10000);
    QCOMPARE(greeting.socket.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(m_server->connectionCount(), 1);
}

void TestNetworkKeypads::connectionsBeyondTheCapAreRefused()
{
    // Every place is held by a keypad that greeted: none of them makes room.
    m_router.reset();
    QSignalSpy greeted(m_server.get(), &VTTcpServer::sigClientConnected);
    std::vector<std::unique_ptr<NetworkKeypad>> keypads;
    for (int i = 0; i < VTTcpServer::MaxConnections; ++i) {
        keypads.push_back(std::make_unique<NetworkKeypad>(m_server->serverPort()));
        QVERIFY(keypads.back()->socket.waitForConnected(5000));
        keypads.back()->socket.write(hello("3A7F", "2001", QStringLiteral("DEV-%1").arg(i)));
    }
    // All greetings must have been handled before one more keypad connects. A connection that had
    // not greeted yet could be closed to make room, and the newcomer would get in.
    QTRY_COMPARE(greeted.size(), VTTcpServer::MaxConnections);
    QCOMPARE(m_server->connectionCount(), VTTcpServer::MaxConnections);

    NetworkKeypad refused(m_server->serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(refused.socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(m_server->connectionCount(), VTTcpServer::MaxConnections);
    for (const auto& keypad : keypads)
        QCOMPARE(keypad->socket.state(), QAbstractSocket::ConnectedState);

    // A place that frees up is taken again.
    keypads.front()->socket.disconnectFromHost();
    // The server learns of the disconnect through the event loop. Connecting before the count has
    // dropped would meet a full server again.
    QTRY_COMPARE(m_server->connectionCount(), VTTcpServer::MaxConnections - 1);
    NetworkKeypad next(m_server->serverPort());
    QVERIFY(next.socket.waitForConnected(5000));
    QTRY_COMPARE(m_server->connectionCount(), VTTcpServer::MaxConnections);
    QCOMPARE(next.socket.state(), QAbstractSocket::ConnectedState);
}

void TestNetworkKeypads::silentConnectionsMakeRoomForARealKeypad()
{
    vt::test::LogCapture capture;
    // A peer holds every place without a word, one keypad that greeted among them.
    std::vector<std::unique_ptr<NetworkKeypad>> silent;
    // The keypad that greets takes the first place, which makes it the oldest connection of all. A
    // choice by age alone would close this one, and the check of its state at the end would fail.
    NetworkKeypad greetedEarly(m_server->serverPort());
    QVERIFY(admittedView(greetedEarly));
    for (int i = 1; i < VTTcpServer::MaxConnections; ++i) {
        silent.push_back(std::make_unique<NetworkKeypad>(m_server->serverPort()));
        QVERIFY(silent.back()->socket.waitForConnected(5000));
        // waitForConnected() can return as soon as the system has completed the handshake, before
        // the server has counted the connection. Waiting for the count after each one fixes the
        // order of arrival: with i = 1 the count is 2, the early keypad and silent.at(0).
        QTRY_COMPARE(m_server->connectionCount(), i + 1);
    }

    // Each new keypad takes the place of the silent connection that came first, never of the one that greeted.
    NetworkKeypad keypad(m_server->serverPort());
    QVERIFY(keypad.socket.waitForConnected(5000));
    QTRY_COMPARE_WITH_TIMEOUT(silent.at(0)->socket.state(), QAbstractSocket::UnconnectedState, 5000);
    NetworkKeypad another(m_server->serverPort());
    QVERIFY(another.socket.waitForConnected(5000));
    QTRY_COMPARE_WITH_TIMEOUT(silent.at(1)->socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(m_server->connectionCount(), VTTcpServer::MaxConnections);
    for (size_t i = 2; i < silent.size(); ++i)
        QCOMPARE(silent.at(i)->socket.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(greetedEarly.socket.state(), QAbstractSocket::ConnectedState);
    // One warning for each connection closed to make room, at(0) and at(1).
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("it had not greeted")), 2);

    // The keypad that got in is heard.
    QSignalSpy greeted(m_server.get(), &VTTcpServer::sigClientConnected);
    // DEV-7 is not in the device list. The signal reports the greeting itself, with the device id
    // as argument 3, and does not wait for an admission.
    keypad.socket.write(hello("3A7F", "2001", "DEV-7"));
    QTRY_COMPARE(greeted.size(), 1);
    QCOMPARE(greeted.first().at(3).toString(), QStringLiteral("DEV-7"));
}

QTEST_MAIN(TestNetworkKeypads)
#include "tst_networkkeypads.moc"
