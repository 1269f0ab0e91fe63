/*
 * Checks VTPluginServer over real WebSocket connections: what it accepts from plugins and property
 * inspectors, which signals it raises and what JSON it sends. PluginPeer plays the client, which
 * opens a socket, registers under an identifier known to the plugin manager, sends messages and
 * collects what arrives. Tests of incoming messages send through a peer and watch the server's
 * signals; tests of outgoing ones call the server and read the peer. The server instance, the
 * manager, the fake host services and one registered plugin are shared between tests, so tests
 * drain waiting messages with settle() and put back flags they change.
 */
#include "appcore/loghandler.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "support/fakepluginhostservices.h"
#include "support/installedplugins.h"
#include "support/logcapture.h"
#include "support/openedurls.h"
#include "support/pluginpeer.h"
#include "support/testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using vt::test::FakePluginHostServices;
using vt::test::LogCapture;
using vt::test::PluginPeer;

namespace {

// The one action UUID in the manifest of the shared plugin. An event the server addresses to this
// action therefore arrives at m_plugin.
const QString kAction = QStringLiteral("com.example.server.action");
const QString kModel = QStringLiteral("Velk-RV50");

// QJsonObject keeps its keys sorted, so the same object gives the same text each time and can be
// compared with a golden string.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Takes the identifier from the device information the program itself uses, so the expected texts
// need no fixed value. A missing "id" gives an empty string.
QString deviceId(const QString& modelKey)
{
    return Utilities::getDeviceInfo(modelKey).value(QLatin1String("id")).toString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// before the test of that name to fill its rows. A test with rows runs once for each row against
// the same server and the same m_plugin, so whatever one row leaves unread is seen by the next.
class TstPluginServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void portFallsBackWhenTaken();
    void registrationOrder();
    void incomingPayloadDefaults_data();
    void incomingPayloadDefaults();
    void unusableMessagesChangeNothing();
    void webPageOriginRefused_data();
    void webPageOriginRefused();
    void unregisteredSenderIsClosed();
    void onlyIssuedIdentifiersRegister();
    void secondSocketCannotTakeOver();
    void relaysReplaceTheContext();
    void broadcastsAndAddressedEvents();
    void globalEvents_data();
    void globalEvents();
    void actionEventGoldenText_data();
    void actionEventGoldenText();
    void userDesiredState_data();
    void userDesiredState();
    void controllerAsTheManifestNamesIt_data();
    void controllerAsTheManifestNamesIt();
    void dialDisplayRequestsAreAccepted_data();
    void dialDisplayRequestsAreAccepted();
    void closeCodesAndSleep();
    void systemRequestsAndReplies();
    void messageSizeLimits_data();
    void messageSizeLimits();
    void silentConnectionIsClosed();
    void freeTextsAreBounded_data();
    void freeTextsAreBounded();
    void hugeAddressIsRefusedAndTheLogStaysReadable();
    void oneFloodingPluginDoesNotHoldBackAnother();

private:
    // A plugin folder listing kAction (and any further UUIDs), its running entry and a registered peer.
    std::unique_ptr<PluginPeer> plugin(const QString& folderName, const QJsonArray& actions = {});
    // A peer registered as a property inspector under a newly issued identifier, or null when
    // opening or registering fails.
    std::unique_ptr<PluginPeer> inspector();

    // Stands in for the system side: it records monitored applications, screen captures and volume
    // requests, and its list of running applications is set by the tests. The records outlive a
    // single test, so a test that counts them clears them first.
    std::unique_ptr<FakePluginHostServices> m_services;
    QString m_folder;
    // Registered once in initTestCase() and used by most tests. It has to stay connected to the
    // end, which is why tests that provoke a close use a peer of their own.
    std::unique_ptr<PluginPeer> m_plugin;
};

void TstPluginServer::initTestCase()
{
    vt::test::prepareTestEnvironment();
    m_services = std::make_unique<FakePluginHostServices>();
    VTPluginManager::instance()->getPrivatePluginsData();
    // The folder is installed before the peer attaches, because attach() works from the folder's
    // path.
    m_folder = vt::test::installPlugin(
        "com.example.server.vtPlugin", QJsonObject {{"Actions", QJsonArray {QJsonObject {{"UUID", kAction}}}}});
    m_plugin = std::make_unique<PluginPeer>();
    // When this fails, Qt Test skips the test functions, so they may use m_plugin without checking
    // it.
    QVERIFY(m_plugin->attach(m_folder));
}

void TstPluginServer::cleanupTestCase()
{
    // The connection goes first, while the fake services its closing might reach still exist.
    m_plugin.reset();
    m_services.reset();
}

// The manifest gets exactly the array passed in, so the default lists no action at all. That is
// enough for a peer that only sends, while events addressed to an action need its UUID here.
std::unique_ptr<PluginPeer> TstPluginServer::plugin(const QString& folderName, const QJsonArray& actions)
{
    const QString folder = vt::test::installPlugin(folderName, QJsonObject {{"Actions", actions}});
    auto peer = std::make_unique<PluginPeer>();
    // Callers get null instead of a half-attached peer and must verify the pointer before using
    // it; a QVERIFY here could not return a value.
    if (!peer->attach(folder))
        return nullptr;
    return peer;
}

std::unique_ptr<PluginPeer> TstPluginServer::inspector()
{
    auto peer = std::make_unique<PluginPeer>();
    if (!peer->open() || !peer->registerAs(VTPluginManager::instance()->issuePropertyInspectorUUID(), true))
        return nullptr;
    return peer;
}

// Covers a server whose wanted port is occupied: the constructor reports one critical line and
// leaves the server idle, and a later attempt takes another port.
void TstPluginServer::portFallsBackWhenTaken()
{
    QTcpServer holder;
    holder.listen(QHostAddress::LocalHost, 18618); // when this fails, someone else holds the port already
    LogCapture log;
    VTPluginServer server(nullptr, 18618);
    QVERIFY(!server.isListening());
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("Faild to listen plugin websocket server with port")), 1);
    // Nothing listens yet, so no port is handed out.
    QCOMPARE(server.getServerPort(), 0);
    // The spy can be attached this late because the check above showed that the server is not
    // listening yet; the signal comes once the event loop runs in the wait below.
    QSignalSpy listening(&server, &VTPluginServer::sigServerListening);
    QTRY_VERIFY_WITH_TIMEOUT(server.isListening(), 10000);
    const unsigned short port = server.getServerPort();
    // The fallback comes from the range 1024 to 9999: above the ports reserved for the system and
    // with four digits at most, so it cannot be the taken port 18618.
    QVERIFY(port >= 1024 && port <= 9999);
    QVERIFY(port != 18618);
    QCOMPARE(listening.size(), 1);
    // The signal carries the port actually in use, so a receiver need not ask for it.
    QCOMPARE(listening.first().first().value<unsigned short>(), port);
}

// Follows one registration from start to end: the socket is bound, sigRegisterPlugin is raised,
// and then the plugin gets its pending wake-up followed by the monitored applications already
// running.
void TstPluginServer::registrationOrder()
{
    VTPluginManager* manager = VTPluginManager::instance();
    VTPluginServer* server = VTPluginServer::instance();
    // Four entries, one of them empty. The empty one is skipped, so three applications are
    // monitored below.
    const QString folder = vt::test::installPlugin("com.example.monitoring.vtPlugin",
        QJsonObject {{"Actions", QJsonArray {QJsonObject {{"UUID", "com.example.monitoring"}}}},
            {"ApplicationsToMonitor",
                QJsonObject {{"mac",
                    QJsonArray {"/Applications/One.app", "", "/Applications/Two.app", "/Applications/Off.app"}}}}});
    // Off.app is left out: it is monitored but not running, so it must not produce a launch event.
    m_services->running = {"/Applications/One.app", "/Applications/Two.app"};
    const QString identifier = PluginPeer::launchEntry(folder);
    PluginCode entry = manager->getPluginCode(identifier);
    // Set before the plugin connects, as if the computer had woken while it was still starting.
    // Registration has to deliver this wake-up.
    entry.isWakeUpPending = true;
    manager->setPluginCode(identifier, entry);

    PluginPeer peer;
    QVERIFY(peer.open());
    QStringList receivedAtSignal;
    // The lambda refers to local variables, so the connection is cut before they go out of scope.
    // A failing QVERIFY inside it leaves only the lambda; the missing "signal" entry then fails
    // the comparison after registration.
    QMetaObject::Connection connection
        = connect(server, &VTPluginServer::sigRegisterPlugin, this, [&](const QString& registered) {
              if (registered != identifier)
                  return;
              // The receivers find the socket bound already.
              QVERIFY(manager->getPluginCode(identifier).webSocket);
              receivedAtSignal.append(QStringLiteral("signal"));
          });
    QVERIFY(peer.registerAs(identifier));
    disconnect(connection);
    QCOMPARE(receivedAtSignal, QStringList {"signal"});

    const QList<QJsonObject> messages = peer.settle();
    // One wake-up plus one launch for each of the two running applications. The order matters too:
    // the wake-up comes first, then the applications as the manifest lists them.
    QCOMPARE(messages.size(), 3);
    QCOMPARE(compact(messages.at(0)), QStringLiteral("{\"event\":\"systemDidWakeUp\"}"));
    QCOMPARE(compact(messages.at(1)),
        QStringLiteral("{\"event\":\"applicationDidLaunch\",\"payload\":{\"application\":\"/Applications/One.app\"}}"));
    QCOMPARE(
        messages.at(2).value("payload").toObject().value("application").toString(), QString("/Applications/Two.app"));
    const QList<PluginHostServices::MonitoredApplication> monitored = m_services->monitored.value(identifier);
    // Three, not four, and in manifest order, so index 2 is Off.app with isLaunched false.
    QCOMPARE(monitored.size(), 3);
    QCOMPARE(monitored.at(2).application, QString("/Applications/Off.app"));
    QVERIFY(monitored.at(0).isLaunched && !monitored.at(2).isLaunched);

    const PluginCode bound = manager->getPluginCode(identifier);
    QVERIFY(bound.isRegistered);
    QVERIFY(!bound.isPropertyInspector);
    QCOMPARE(bound.folderName, QString("com.example.monitoring.vtPlugin"));
    // The list is shared with later tests, whose plugins should find no application running.
    m_services->running.clear();
}

// Each row gives a message, the signal it must raise and the full argument list. Together the rows
// fix the defaults: a missing text becomes empty, a missing object becomes an empty object, and
// missing numbers depend on the event.
void TstPluginServer::incomingPayloadDefaults_data()
{
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    const QJsonObject empty;
    // Target falls back to 0 and state to -1. The two differ because 0 is itself a valid state, so
    // -1 can mean that none was given.
    QTest::newRow("setTitle, title only")
        << QJsonObject {{"event", "setTitle"}, {"context", "c1"}, {"payload", QJsonObject {{"title", "Hi"}}}}
        << "sigSetTitle" << QVariantList {"c1", "Hi", 0, -1};
    QTest::newRow("setTitle, all") << QJsonObject {{"event", "setTitle"}, {"context", "c1"},
        {"payload", QJsonObject {{"title", "Hi"}, {"target", 2}, {"state", 1}}}}
                                   << "sigSetTitle" << QVariantList {"c1", "Hi", 2, 1};
    // A value of the wrong type counts as missing: context 5 and title 3 become empty texts and
    // target "x" becomes 0, just as if the keys were absent.
    QTest::newRow("setTitle, wrong types")
        << QJsonObject {{"event", "setTitle"}, {"context", 5}, {"payload", QJsonObject {{"title", 3}, {"target", "x"}}}}
        << "sigSetTitle" << QVariantList {"", "", 0, -1};
    QTest::newRow("setImage") << QJsonObject {{"event", "setImage"}, {"context", "c2"}, {"payload", empty}}
                              << "sigSetImage" << QVariantList {"c2", "", 0, -1};
    QTest::newRow("showAlert") << QJsonObject {{"event", "showAlert"}, {"context", "c3"}} << "sigShowAlert"
                               << QVariantList {"c3"};
    QTest::newRow("showOk") << QJsonObject {{"event", "showOk"}, {"context", "c3"}} << "sigShowOk"
                            << QVariantList {"c3"};
    QTest::newRow("getSettings") << QJsonObject {{"event", "getSettings"}, {"context", "c4"}} << "sigGetSettings"
                                 << QVariantList {"c4"};
    QTest::newRow("setSettings") << QJsonObject {{"event", "setSettings"}, {"context", "c4"},
        {"payload", QJsonObject {{"a", 1}}}}
                                 << "sigSetSettings" << QVariantList {"c4", QJsonObject {{"a", 1}}};
    // The text "x" is not passed on. The signal is still raised, with an empty object for the
    // settings.
    QTest::newRow("setSettings, payload not an object") << QJsonObject {{"event", "setSettings"}, {"context", "c4"},
        {"payload", "x"}} << "sigSetSettings" << QVariantList {"c4", QJsonObject()};
    QTest::newRow("getGlobalSettings") << QJsonObject {{"event", "getGlobalSettings"}, {"context", "c5"}}
                                       << "sigGetGlobalSettings" << QVariantList {"c5"};
    QTest::newRow("setGlobalSettings") << QJsonObject {{"event", "setGlobalSettings"}, {"context", "c5"},
        {"payload", QJsonObject {{"k", "v"}}}}
                                       << "sigSetGlobalSettings" << QVariantList {"c5", QJsonObject {{"k", "v"}}};
    // Here a missing state means 0, unlike setTitle and setImage, where it means -1. The payload
    // is missing altogether, which must give the same result as an empty one.
    QTest::newRow("setState without state")
        << QJsonObject {{"event", "setState"}, {"context", "c6"}} << "sigSetState" << QVariantList {"c6", 0};
    QTest::newRow("setState") << QJsonObject {{"event", "setState"}, {"context", "c6"},
        {"payload", QJsonObject {{"state", 1}}}}
                              << "sigSetState" << QVariantList {"c6", 1};
    // Context, action and device stand at the top level of the message, while the profile is taken
    // from the payload.
    QTest::newRow("switchToProfile") << QJsonObject {{"event", "switchToProfile"}, {"context", "c7"}, {"action", "a7"},
        {"device", "D"}, {"payload", QJsonObject {{"profile", "P"}}}}
                                     << "sigSwitchToProfile" << QVariantList {"c7", "a7", "D", "P"};
    QTest::newRow("sendToDevice") << QJsonObject {{"event", "sendToDevice"}, {"context", "c8"}, {"action", "a8"},
        {"payload", QJsonObject {{"on", true}}}}
                                  << "sigSendToDevice" << QVariantList {"c8", "a8", QJsonObject {{"on", true}}};
    QTest::newRow("logMessage") << QJsonObject {{"event", "logMessage"}, {"payload", QJsonObject {{"message", "m"}}}}
                                << "sigPrintLog" << QVariantList {"m"};
    // This event shares the log signal, and without a payload its text is empty.
    QTest::newRow("setText") << QJsonObject {{"event", "setText"}} << "sigPrintLog" << QVariantList {""};
}

// Finds the signal by the name in the row, so one test body serves signals with different
// parameters.
void TstPluginServer::incomingPayloadDefaults()
{
    QFETCH(QJsonObject, message);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    VTPluginServer* server = VTPluginServer::instance();
    QMetaMethod method;
    // The search runs through all methods and keeps the last match, so of several signals with one
    // name the last declared is watched.
    for (int i = 0; i < server->metaObject()->methodCount(); ++i) {
        const QMetaMethod candidate = server->metaObject()->method(i);
        if (candidate.methodType() == QMetaMethod::Signal && candidate.name() == signal.toLatin1())
            method = candidate;
    }
    // A misspelt name in a row stops here instead of giving a spy that watches nothing.
    QVERIFY(method.isValid());
    QSignalSpy spy(server, method);
    m_plugin->send(message);
    QTRY_COMPARE(spy.size(), 1);
    const QVariantList raised = spy.first();
    // Compared before the loop, because the loop indexes both lists by the size of the first.
    QCOMPARE(raised.size(), arguments.size());
    for (int i = 0; i < raised.size(); ++i)
        QCOMPARE(raised.at(i), arguments.at(i));
}

// Sends six messages the server cannot use, then one it can. Messages of one socket are handled in
// order, so when the last one's signal arrives the six have been dealt with, and the zero counts
// at the end can be trusted without a fixed delay.
void TstPluginServer::unusableMessagesChangeNothing()
{
    VTPluginServer* server = VTPluginServer::instance();
    QSignalSpy titles(server, &VTPluginServer::sigSetTitle);
    QSignalSpy closed(&m_plugin->socket, &QWebSocket::disconnected);
    m_plugin->sendText(QStringLiteral("{ not json"));
    m_plugin->sendText(QStringLiteral("[1,2]"));
    // A well-formed event name, but one the server sends to plugins; coming from a plugin it means
    // nothing.
    m_plugin->sendText(QStringLiteral("{\"event\":\"keyDown\"}"));
    m_plugin->sendText(QStringLiteral("{\"event\":\"touchTap\"}"));
    m_plugin->sendText(QStringLiteral("{\"event\":\"noSuchEvent\"}"));
    // The same content as text would raise sigSetTitle. Sent as a binary frame it must not, which
    // the empty titles spy shows.
    m_plugin->socket.sendBinaryMessage(QByteArray("{\"event\":\"setTitle\"}"));
    // "sendToPlugin" keeps the received text as it came.
    QSignalSpy relays(server, &VTPluginServer::sigSendToPlugin);
    // The spaces after the commas and the unsorted keys are deliberate: parsing and writing the
    // object again would lose both, so the comparison shows that the received text itself is
    // handed on.
    const QString text
        = QStringLiteral("{\"event\":\"sendToPlugin\", \"action\":\"a\", \"context\":\"c\", \"payload\":{}}");
    m_plugin->sendText(text);
    QTRY_COMPARE(relays.size(), 1);
    QCOMPARE(relays.first().at(1).toString(), text);
    QCOMPARE(titles.size(), 0);
    QCOMPARE(closed.size(), 0);
    QCOMPARE(m_plugin->socket.state(), QAbstractSocket::ConnectedState);
}

void TstPluginServer::webPageOriginRefused_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("none") << QString() << true;
    QTest::newRow("file page") << "file://" << true;
    QTest::newRow("null") << "null" << true;
    QTest::newRow("web page") << "http://example.com" << false;
    // Written in capitals because the scheme has to be recognised whatever its case.
    QTest::newRow("secure web page") << "HTTPS://example.com" << false;
    // A page served from this computer is still a web page, so the loopback address makes no
    // exception.
    QTest::newRow("local web page") << "http://127.0.0.1:8080" << false;
}

void TstPluginServer::webPageOriginRefused()
{
    QFETCH(QString, origin);
    QFETCH(bool, accepted);
    LogCapture log;
    PluginPeer peer;
    // open() reports whether the connection came about, so a refusal shows up as false here and
    // not as a later close.
    QCOMPARE(peer.open(origin), accepted);
    if (!accepted)
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("Refused a plugin connection")), 1);
}

// A socket may open without registering, but its first message must be a registration. Anything
// else closes it with the policy code, and the message has no effect.
void TstPluginServer::unregisteredSenderIsClosed()
{
    VTPluginServer* server = VTPluginServer::instance();
    QSignalSpy titles(server, &VTPluginServer::sigSetTitle);
    LogCapture log;
    PluginPeer stranger;
    QVERIFY(stranger.open());
    QSignalSpy closed(&stranger.socket, &QWebSocket::disconnected);
    stranger.send(QJsonObject {{"event", "setTitle"}, {"context", "c"}, {"payload", QJsonObject {{"title", "x"}}}});
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(stranger.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    QCOMPARE(titles.size(), 0);
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("a message before registration")), 1);
}

// Registration needs an identifier that was issued, and issued for that kind of client. The
// attempts use invented ones, an empty one and two genuine ones presented as the wrong kind.
void TstPluginServer::onlyIssuedIdentifiersRegister()
{
    VTPluginManager* manager = VTPluginManager::instance();
    struct Case
    {
        const char* name;
        QString identifier;
        bool inspector;
    };
    // This gives a launched entry waiting for its plugin, so the identifier is genuine and unused
    // when the loop tries it in the wrong role.
    const QString pluginIdentifier
        = PluginPeer::launchEntry(QDir(Utilities::getVantorPluginsPath()).filePath("com.example.issued.vtPlugin"));
    for (const Case& attempt : {Case {"made up", QStringLiteral("MADEUPIDENTIFIER"), false},
             Case {"empty", QString(), false}, Case {"made-up inspector", QStringLiteral("MADEUPINSPECTOR"), true},
             Case {"plugin identifier as inspector", pluginIdentifier, true},
             Case {"inspector identifier as plugin", manager->issuePropertyInspectorUUID(), false}}) {
        PluginPeer peer;
        QVERIFY(peer.open());
        // Created before the request is sent, so that a quick close is not missed.
        QSignalSpy closed(&peer.socket, &QWebSocket::disconnected);
        peer.send(QJsonObject {{"event", attempt.inspector ? "registerPropertyInspector" : "registerPlugin"},
            {"uuid", attempt.identifier}});
        // wait() answers true only for a signal raised while it waits; the second condition
        // accepts a close that came before.
        QVERIFY2(closed.wait(5000) || !closed.isEmpty(), attempt.name);
        QCOMPARE(peer.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        // The empty identifier has no entry to look up. The plugin's own is left out because it
        // has a genuine entry, and the owner registering after the loop shows that the failed
        // attempt did not use it up.
        if (!attempt.identifier.isEmpty() && attempt.identifier != pluginIdentifier)
            QVERIFY(!manager->getPluginCode(attempt.identifier).isRegistered);
    }
    // The launched plugin still registers under its own identifier.
    PluginPeer owner;
    QVERIFY(owner.open());
    QVERIFY(owner.registerAs(pluginIdentifier));
    // An issued inspector identifier registers; after it is revoked, it no longer does.
    auto page = inspector();
    QVERIFY(page);
    QVERIFY(manager->getPluginCode(page->identifier).isPropertyInspector);
    // The page is still connected at this point; revoking concerns the identifier, so a later
    // socket presenting it is turned away.
    manager->revokePropertyInspectorUUID(page->identifier);
    PluginPeer late;
    QVERIFY(late.open());
    QSignalSpy closed(&late.socket, &QWebSocket::disconnected);
    late.send(QJsonObject {{"event", "registerPropertyInspector"}, {"uuid", page->identifier}});
    QTRY_COMPARE(closed.size(), 1);
}

// An identifier belongs to the first socket that registers with it. Knowing another client's
// identifier is not enough to receive its events, for plugins and inspectors alike.
void TstPluginServer::secondSocketCannotTakeOver()
{
    auto first = inspector();
    QVERIFY(first);
    PluginPeer hijacker;
    QVERIFY(hijacker.open());
    QSignalSpy closed(&hijacker.socket, &QWebSocket::disconnected);
    // A valid identifier presented in the right role, so the only ground for refusal is that
    // m_plugin already holds it.
    hijacker.send(QJsonObject {{"event", "registerPlugin"}, {"uuid", m_plugin->identifier}});
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(hijacker.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);

    PluginPeer second;
    QVERIFY(second.open());
    QSignalSpy secondClosed(&second.socket, &QWebSocket::disconnected);
    second.send(QJsonObject {{"event", "registerPropertyInspector"}, {"uuid", first->identifier}});
    QTRY_COMPARE(secondClosed.size(), 1);

    // Events still reach the sockets that registered first.
    VTPluginServer::instance()->systemDidWakeUp(first->identifier);
    // Had the refused socket replaced the binding, this event would have gone to it and the wait
    // would come back empty.
    QVERIFY(!first->waitFor("systemDidWakeUp").isEmpty());
    VTPluginServer::instance()->systemDidWakeUp(m_plugin->identifier);
    QVERIFY(!m_plugin->waitFor("systemDidWakeUp").isEmpty());
    QCOMPARE(m_plugin->socket.state(), QAbstractSocket::ConnectedState);
    // A registered socket registering again under its own identifier stays.
    QVERIFY(m_plugin->registerAs(m_plugin->identifier));
}

// Relays a message between an inspector and a plugin. Each side must see the context of the
// action, so the server writes that context into the object and leaves the other fields alone.
void TstPluginServer::relaysReplaceTheContext()
{
    VTPluginServer* server = VTPluginServer::instance();
    auto page = inspector();
    QVERIFY(page);
    // Messages left from earlier tests would otherwise be mixed into the exact lists compared
    // below.
    m_plugin->settle();

    // The text carries the inspector's own context, INSPECTOR, and the expected object shows
    // ACTIONCONTEXT in its place.
    server->sendToPlugin(kAction, "ACTIONCONTEXT",
        QStringLiteral(
            "{\"action\":\"a\",\"context\":\"INSPECTOR\",\"event\":\"sendToPlugin\",\"payload\":{\"x\":1}}"));
    QCOMPARE(m_plugin->waitFor("sendToPlugin"),
        (QJsonObject {{"action", "a"}, {"context", "ACTIONCONTEXT"}, {"event", "sendToPlugin"},
            {"payload", QJsonObject {{"x", 1}}}}));
    // This text has no context, so one is added. The payload is an array and passes through
    // unchanged.
    server->sendToPropertyInspector(
        page->identifier, "ACTIONCONTEXT", QStringLiteral("{\"event\":\"sendToPropertyInspector\",\"payload\":[1]}"));
    QCOMPARE(page->waitFor("sendToPropertyInspector"),
        (QJsonObject {
            {"context", "ACTIONCONTEXT"}, {"event", "sendToPropertyInspector"}, {"payload", QJsonArray {1}}}));
    // Text that is not a JSON object arrives as an object holding only the context.
    server->sendToPropertyInspector(page->identifier, "ACTIONCONTEXT", QStringLiteral("not json"));
    server->sendToPlugin(kAction, "ACTIONCONTEXT", QStringLiteral("[1]"));
    // Comparing the whole list checks the content and also that nothing else was sent.
    QCOMPARE(page->settle(), (QList<QJsonObject> {QJsonObject {{"context", "ACTIONCONTEXT"}}}));
    QCOMPARE(m_plugin->settle(), (QList<QJsonObject> {QJsonObject {{"context", "ACTIONCONTEXT"}}}));
    // An empty argument sends nothing.
    server->sendToPlugin(kAction, QString(), QStringLiteral("{}"));
    // The call above lacks the context and this one lacks the text; either is enough to stop the
    // relay.
    server->sendToPropertyInspector(page->identifier, "c", QString());
    QVERIFY(page->settle().isEmpty());
    QVERIFY(m_plugin->settle().isEmpty());
}

// Separates events sent to all plugins from events addressed to one client, and checks which empty
// arguments suppress an event.
void TstPluginServer::broadcastsAndAddressedEvents()
{
    VTPluginServer* server = VTPluginServer::instance();
    auto page = inspector();
    QVERIFY(page);
    m_plugin->settle();
    server->deviceDidConnect(kModel, QStringLiteral("Display"));
    server->deviceDidDisconnect(kModel);
    QJsonObject info = Utilities::getDeviceInfo(kModel);
    // The identifier travels in the "device" field beside the information and is not repeated
    // inside it.
    info.remove("id");
    QCOMPARE(m_plugin->settle(),
        (QList<QJsonObject> {
            QJsonObject {{"device", deviceId(kModel)}, {"deviceInfo", info}, {"event", "deviceDidConnect"}},
            QJsonObject {{"device", deviceId(kModel)}, {"event", "deviceDidDisconnect"}}}));
    // Inspectors hear no device broadcast, but what is addressed to them.
    server->deviceDidConnect(page->identifier, kModel, QStringLiteral("Display"));
    server->applicationDidLaunch(page->identifier, QStringLiteral("/Applications/App.app"));
    server->applicationDidTerminate(page->identifier, QStringLiteral("/Applications/App.app"));
    // No application name, so no event: four addressed calls give the three messages counted
    // below.
    server->applicationDidLaunch(page->identifier, QString());
    const QList<QJsonObject> addressed = page->settle();
    QCOMPARE(addressed.size(), 3);
    QCOMPARE(addressed.at(0).value("event").toString(), QString("deviceDidConnect"));
    QCOMPARE(compact(addressed.at(2)),
        QStringLiteral(
            "{\"event\":\"applicationDidTerminate\",\"payload\":{\"application\":\"/Applications/App.app\"}}"));

    // The light-control form: its USB identifiers, and the same object for a second device of that pair only when
    // the serial numbers agree.
    server->deviceDidConnect(0x1a2b, 0x00c3, QStringLiteral("L1"));
    const QJsonObject lamp = m_plugin->waitFor("deviceDidConnect");
    // The name is built from both USB numbers as four lower-case hexadecimal digits each, so
    // 0x00c3 appears as "00c3", while vid and pid themselves travel as plain numbers.
    QCOMPARE(lamp.value("deviceInfo").toObject(),
        (QJsonObject {{"hardwareInfo", QJsonObject {{"pid", 0xc3}, {"serialNumber", "L1"}, {"vid", 0x1a2b}}},
            {"name", "1a2b:00c3"}, {"size", QJsonObject {{"columns", 1}, {"rows", 1}}}, {"type", 0}}));
    server->deviceDidDisconnect(0x1a2b, 0x00c3, QStringLiteral("L1"));
    // Plugins match the two events by this value, so the same numbers and serial must give the
    // same device on leaving as on arriving.
    QCOMPARE(m_plugin->waitFor("deviceDidDisconnect").value("device"), lamp.value("device"));

    // Appear and disappear of an inspector go to the action's plugin.
    server->propertyInspectorDidAppear(kAction, QStringLiteral("ctx"), QString());
    server->propertyInspectorDidDisappear(kAction, QStringLiteral("ctx"), kModel);
    // An empty context sends nothing, so three calls give two messages. The empty model two calls
    // earlier does not suppress its event; the device is then whatever the lookup yields for an
    // empty model.
    server->propertyInspectorDidAppear(kAction, QString(), kModel);
    const QList<QJsonObject> inspectors = m_plugin->settle();
    QCOMPARE(inspectors.size(), 2);
    QCOMPARE(compact(inspectors.at(0)),
        QStringLiteral(
            "{\"action\":\"%1\",\"context\":\"ctx\",\"device\":\"%2\",\"event\":\"propertyInspectorDidAppear\"}")
            .arg(kAction, deviceId(QString())));
    QCOMPARE(inspectors.at(1).value("device").toString(), deviceId(kModel));
}

// An empty golden text means that nothing may be sent.
void TstPluginServer::globalEvents_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("golden");
    QTest::newRow("wake") << "systemDidWakeUp"
                          << "{\"event\":\"systemDidWakeUp\"}";
    // The information is handed over as text and stays text: it arrives as a JSON string with
    // escaped quotes, not as a nested object.
    QTest::newRow("connect, info as text")
        << "deviceDidConnect"
        << "{\"device\":\"DEV\",\"deviceInfo\":\"{\\\"a\\\":1}\",\"event\":\"deviceDidConnect\"}";
    QTest::newRow("disconnect") << "deviceDidDisconnect"
                                << "{\"device\":\"DEV\",\"event\":\"deviceDidDisconnect\"}";
    // Event names are matched with their exact case, so this one is unknown and is dropped.
    QTest::newRow("other name") << "systemdidwakeup" << QString();
}

void TstPluginServer::globalEvents()
{
    QFETCH(QString, event);
    QFETCH(QString, golden);
    auto page = inspector();
    QVERIFY(page);
    // A started plugin that has not registered hears nothing.
    PluginPeer::launchEntry(QDir(Utilities::getVantorPluginsPath()).filePath("com.example.silent.vtPlugin"));
    m_plugin->settle();
    // Every row passes the device and the information, yet only the events that define those
    // fields contain them; the wake-up row shows both left out.
    VTPluginServer::instance()->sendGlobalEvent(event, QStringLiteral("DEV"), QStringLiteral("{\"a\":1}"));
    // Unlike the device broadcasts for plugins alone, this call reaches inspectors as well, so
    // both peers must hold the same text.
    for (PluginPeer* peer : {m_plugin.get(), page.get()}) {
        const QList<QJsonObject> messages = peer->settle();
        QCOMPARE(messages.size(), golden.isEmpty() ? 0 : 1);
        if (!golden.isEmpty())
            QCOMPARE(compact(messages.first()), golden);
    }
}

// Each row holds only the payload, since the surrounding action, context, device and event are the
// same for every event and are added by the test. The texts are compared character by character,
// so key order, number format and missing fields all count.
void TstPluginServer::actionEventGoldenText_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("payload");
    const QString coordinates = QStringLiteral("\"coordinates\":{\"column\":3,\"row\":1}");
    // State is 1 and userDesiredState is 0. The action does not declare SupportedInMultiActions,
    // and the rows of userDesiredState() show that this gives 0.
    QTest::newRow("keyDown") << "keyDown"
                             << "{\"controller\":\"Keypad\"," + coordinates
            + ",\"isInMultiAction\":true,\"settings\":{\"a\":2,\"b\":1},\"state\":1,\"userDesiredState\":0}";
    QTest::newRow("keyUp") << "keyUp"
                           << "{\"controller\":\"Keypad\"," + coordinates
            + ",\"isInMultiAction\":true,\"settings\":{\"a\":2,\"b\":1},\"state\":1,\"userDesiredState\":0}";
    // Dial events carry neither a state nor isInMultiAction, which belong to keys.
    QTest::newRow("dialDown") << "dialDown"
                              << "{\"controller\":\"Knob\"," + coordinates + ",\"settings\":{\"a\":2,\"b\":1}}";
    QTest::newRow("dialUp") << "dialUp"
                            << "{\"controller\":\"Knob\"," + coordinates + ",\"settings\":{\"a\":2,\"b\":1}}";
    // The negative tick count must keep its sign, as it gives the direction of the turn.
    QTest::newRow("dialRotate") << "dialRotate"
                                << "{\"controller\":\"Knob\"," + coordinates
            + ",\"pressed\":true,\"settings\":{\"a\":2,\"b\":1},\"ticks\":-1}";
    QTest::newRow("willAppear") << "willAppear"
                                << "{\"controller\":\"Keypad\"," + coordinates
            + ",\"isInMultiAction\":false,\"settings\":{\"a\":2,\"b\":1},\"state\":0}";
    QTest::newRow("willDisappear") << "willDisappear"
                                   << "{\"controller\":\"Keypad\"," + coordinates
            + ",\"isInMultiAction\":false,\"settings\":{\"a\":2,\"b\":1},\"state\":0}";
    // The call passes the style as separate flags. The three true ones become the single text
    // "Bold Italic" and fontUnderline, and the false one becomes showTitle.
    QTest::newRow("titleParametersDidChange") << "titleParametersDidChange"
                                              << "{\"controller\":\"Keypad\"," + coordinates
            + ",\"settings\":{\"a\":2,\"b\":1},\"state\":1,\"title\":\"T\",\"titleParameters\":{\"fontFamily\":"
              "\"Sans\","
              "\"fontSize\":12,\"fontStyle\":\"Bold Italic\",\"fontUnderline\":true,\"showTitle\":false,"
              "\"titleAlignment\":\"top\",\"titleColor\":\"#ff0000\"}}";
    // Sent with an empty first argument, which directs the answer to the action's plugin and not
    // to an inspector.
    QTest::newRow("didReceiveSettings") << "didReceiveSettings"
                                        << "{\"controller\":\"Knob\"," + coordinates
            + ",\"isInMultiAction\":false,\"settings\":{\"a\":2,\"b\":1},\"state\":2}";
}

void TstPluginServer::actionEventGoldenText()
{
    QFETCH(QString, event);
    QFETCH(QString, payload);
    VTPluginServer* server = VTPluginServer::instance();
    // The settings object's keys come out sorted too, whatever order they were filled in.
    QJsonObject settings;
    // Filled in the order b, a, while every row expects a before b.
    settings.insert("b", 1);
    settings.insert("a", 2);
    // Leaves the list of received texts empty, which the count below depends on: it must go from 0
    // to exactly 1.
    m_plugin->settle();
    if (event == "keyDown")
        server->keyDown(kAction, "CTX", kModel, "Keypad", settings, 3, 1, 1, true);
    else if (event == "keyUp")
        server->keyUp(kAction, "CTX", kModel, "Keypad", settings, 3, 1, 1, true);
    else if (event == "dialDown")
        server->dialDown(kAction, "CTX", kModel, "Knob", settings, 3, 1);
    else if (event == "dialUp")
        server->dialUp(kAction, "CTX", kModel, "Knob", settings, 3, 1);
    else if (event == "dialRotate")
        server->dialRotate(kAction, "CTX", kModel, "Knob", settings, 3, 1, -1, true);
    else if (event == "willAppear")
        server->willAppear(kAction, "CTX", kModel, "Keypad", settings, 3, 1, 0, false);
    else if (event == "willDisappear")
        server->willDisappear(kAction, "CTX", kModel, "Keypad", settings, 3, 1, 0, false);
    else if (event == "titleParametersDidChange")
        server->titleParametersDidChange(kAction, "CTX", kModel, "Keypad", settings, 3, 1, 1, "T", "Sans", 12, true,
            true, true, false, "top", "#ff0000");
    else if (event == "didReceiveSettings")
        server->didReceiveSettings(QString(), kAction, "CTX", kModel, "Knob", settings, 3, 1, 2, false);
    const int before = 0;
    QTRY_COMPARE(m_plugin->texts.size(), before + 1);
    // The four values are filled in by one call, so a percent sign inside an inserted value would
    // not be taken for a placeholder.
    const QString expected = QStringLiteral("{\"action\":\"%1\",\"context\":\"CTX\",\"device\":\"%2\",\"event\":\"%3\","
                                            "\"payload\":%4}")
                                 .arg(kAction, deviceId(kModel), event, payload);
    QCOMPARE(m_plugin->texts.last(), expected);
    m_plugin->settle();
}

// Only an explicit false changes the outcome. With state 0 it gives 1, while true, a missing key
// and a value that is not a boolean all give 0.
void TstPluginServer::userDesiredState_data()
{
    QTest::addColumn<QJsonValue>("supported");
    QTest::addColumn<int>("expected");
    QTest::newRow("false") << QJsonValue(false) << 1;
    QTest::newRow("true") << QJsonValue(true) << 0;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
    QTest::newRow("not a boolean") << QJsonValue("no") << 0;
}

// Checks that keyDown and keyUp take userDesiredState from the manifest, then that an answer to an
// inspector stays with that inspector.
void TstPluginServer::userDesiredState()
{
    QFETCH(QJsonValue, supported);
    QFETCH(int, expected);
    QJsonObject action {{"UUID", "com.example.desired"}};
    // The undefined value stands for a manifest without the key, so the key is not inserted at
    // all.
    if (!supported.isUndefined())
        action.insert("SupportedInMultiActions", supported);
    auto peer = plugin("com.example.desired.vtPlugin", QJsonArray {action});
    QVERIFY(peer);
    // State 0 and not part of a multi-action, the values on which the expected column is based.
    VTPluginServer::instance()->keyDown("com.example.desired", "c", kModel, "Keypad", {}, 0, 0, 0, false);
    VTPluginServer::instance()->keyUp("com.example.desired", "c", kModel, "Keypad", {}, 0, 0, 0, false);
    QCOMPARE(peer->waitFor("keyDown").value("payload").toObject().value("userDesiredState").toInt(), expected);
    QCOMPARE(peer->waitFor("keyUp").value("payload").toObject().value("userDesiredState").toInt(), expected);
    // The asking inspector alone gets the settings it asked for.
    auto page = inspector();
    QVERIFY(page);
    // Empties the plugin's queue so that the check at the end sees only what the two answers might
    // have leaked to it.
    peer->settle();
    VTPluginServer::instance()->didReceiveSettings(
        page->identifier, "com.example.desired", "c", kModel, "Keypad", {}, 0, 0, 0, false);
    // Global settings name no action, so the expected text holds only the event and the settings.
    VTPluginServer::instance()->didReceiveGlobalSettings(page->identifier, QJsonObject {{"k", 1}});
    QCOMPARE(page->waitFor("didReceiveSettings").value("action").toString(), QString("com.example.desired"));
    QCOMPARE(compact(page->waitFor("didReceiveGlobalSettings")),
        QStringLiteral("{\"event\":\"didReceiveGlobalSettings\",\"payload\":{\"settings\":{\"k\":1}}}"));
    QVERIFY(peer->settle().isEmpty());
}

// The program says "Knob", while a manifest may say "Encoder" for the same control. A plugin is
// told the name its own manifest uses.
void TstPluginServer::controllerAsTheManifestNamesIt_data()
{
    QTest::addColumn<QJsonValue>("declared");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("expected");
    QTest::newRow("knob, written for this program") << QJsonValue(QJsonArray {"Knob"}) << "Knob"
                                                    << "Knob";
    QTest::newRow("knob, declared as a dial") << QJsonValue(QJsonArray {"Encoder"}) << "Knob"
                                              << "Encoder";
    // The translation looks for the dial's name anywhere in the list, so Encoder is found although
    // Keypad comes first.
    QTest::newRow("knob, key and dial action") << QJsonValue(QJsonArray {"Keypad", "Encoder"}) << "Knob"
                                               << "Encoder";
    // The same manifest as the row above, but a key event: declaring Encoder must not change the
    // name of a key.
    QTest::newRow("key of a key and dial action") << QJsonValue(QJsonArray {"Keypad", "Encoder"}) << "Keypad"
                                                  << "Keypad";
    // When the manifest lists both names, the program's own wins and nothing is translated,
    // whatever the order in the list.
    QTest::newRow("knob, both names") << QJsonValue(QJsonArray {"Encoder", "Knob"}) << "Knob"
                                      << "Knob";
    QTest::newRow("key, nothing declared") << QJsonValue(QJsonValue::Undefined) << "Keypad"
                                           << "Keypad";
    // Without a declaration there is nothing to translate to, so the name is passed on as given.
    QTest::newRow("knob, nothing declared") << QJsonValue(QJsonValue::Undefined) << "Knob"
                                            << "Knob";
}

// Sends each event that carries a controller and expects the same name in all of them, so that a
// plugin never sees one control under two names.
void TstPluginServer::controllerAsTheManifestNamesIt()
{
    QFETCH(QJsonValue, declared);
    QFETCH(QString, controller);
    QFETCH(QString, expected);
    const QString uuid = QStringLiteral("com.example.controllers");
    QJsonObject action {{"UUID", uuid}};
    // An undefined value stands for a manifest that has no Controllers key.
    if (!declared.isUndefined())
        action.insert("Controllers", declared);
    auto peer = plugin("com.example.controllers.vtPlugin", QJsonArray {action});
    QVERIFY(peer);
    auto page = inspector();
    QVERIFY(page);
    VTPluginServer* server = VTPluginServer::instance();
    const QJsonObject settings {{"s", 1}};
    // Every event of the action that names its controller, and the settings its inspector asks for.
    server->willAppear(uuid, "c", kModel, controller, settings, 1, 0, 0, false);
    server->keyDown(uuid, "c", kModel, controller, settings, 1, 0, 0, false);
    server->keyUp(uuid, "c", kModel, controller, settings, 1, 0, 0, false);
    server->dialDown(uuid, "c", kModel, controller, settings, 1, 0);
    server->dialUp(uuid, "c", kModel, controller, settings, 1, 0);
    server->dialRotate(uuid, "c", kModel, controller, settings, 1, 0, 2, false);
    server->titleParametersDidChange(
        uuid, "c", kModel, controller, settings, 1, 0, 0, "T", "Sans", 12, false, false, false, true, "top", "#ffffff");
    server->didReceiveSettings(QString(), uuid, "c", kModel, controller, settings, 1, 0, 0, false);
    server->willDisappear(uuid, "c", kModel, controller, settings, 1, 0, 0, false);
    const QStringList events {"willAppear", "keyDown", "keyUp", "dialDown", "dialUp", "dialRotate",
        "titleParametersDidChange", "didReceiveSettings", "willDisappear"};
    for (const QString& event : events) {
        const QJsonObject message = peer->waitFor(event);
        // Checked on its own so that an event that never arrived is reported by name and not as a
        // wrong controller.
        QVERIFY2(!message.isEmpty(), qPrintable(event));
        QCOMPARE(message.value("payload").toObject().value("controller").toString(), expected);
    }
    // The inspector does not appear in the manifest, but it gets the name that its action's
    // manifest uses.
    server->didReceiveSettings(page->identifier, uuid, "c", kModel, controller, settings, 1, 0, 0, false);
    QCOMPARE(page->waitFor("didReceiveSettings").value("payload").toObject().value("controller").toString(), expected);
}

// Requests for drawing on a dial's display, each with a payload typical of it.
void TstPluginServer::dialDisplayRequestsAreAccepted_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QJsonObject>("payload");
    QTest::newRow("setFeedback") << "setFeedback" << QJsonObject {{"title", "Volume"}, {"value", 40}};
    QTest::newRow("setFeedbackLayout") << "setFeedbackLayout" << QJsonObject {{"layout", "$B1"}};
    QTest::newRow("setTriggerDescription")
        << "setTriggerDescription" << QJsonObject {{"rotate", "Volume"}, {"push", "Mute"}};
}

// These requests raise no signal to wait for, so acceptance is judged by the log, the silence of
// the server and the open connection.
void TstPluginServer::dialDisplayRequestsAreAccepted()
{
    QFETCH(QString, event);
    QFETCH(QJsonObject, payload);
    VTPluginServer* server = VTPluginServer::instance();
    m_plugin->settle();
    // Started after draining, so it holds only what these two messages cause.
    LogCapture log;
    QSignalSpy closed(&m_plugin->socket, &QWebSocket::disconnected);
    QSignalSpy handled(server, &VTPluginServer::sigShowOk);
    m_plugin->send(QJsonObject {{"event", event}, {"context", "DIAL"}, {"payload", payload}});
    // Messages of one socket are handled in order: once the next one is, this one was.
    m_plugin->send(QJsonObject {{"event", "showOk"}, {"context", "DIAL"}});
    QVERIFY(handled.wait(5000) || !handled.isEmpty());
    // The request leaves exactly one debug line with its name, which shows that it was recognised
    // and not merely ignored.
    QCOMPARE(log.count(QtDebugMsg, event), 1);
    QCOMPARE(log.count(QtWarningMsg, QString()), 0);
    // The plugin stays connected, and nothing answers a request the protocol has no reply for.
    QVERIFY(m_plugin->settle().isEmpty());
    QCOMPARE(closed.size(), 0);
    QCOMPARE(m_plugin->socket.state(), QAbstractSocket::ConnectedState);
}

// Shows that what happens after a disconnect depends on who left and whether the computer sleeps:
// an inspector's entry goes, a sleeping plugin's entry stays without a socket, and an awake
// plugin's entry is removed.
void TstPluginServer::closeCodesAndSleep()
{
    VTPluginManager* manager = VTPluginManager::instance();
    VTPluginServer* server = VTPluginServer::instance();

    // An inspector closing normally: no critical line; its disappearance is raised after the handler.
    {
        LogCapture log;
        auto page = inspector();
        QVERIFY(page);
        // Copied first, because the checks below concern the identifier after the connection has
        // ended.
        const QString identifier = page->identifier;
        QSignalSpy gone(server, &VTPluginServer::sigPropertyInspectorDidDisappear);
        page->socket.close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("closed by the page"));
        QTRY_COMPARE(gone.size(), 1);
        QCOMPARE(gone.first().first().toString(), identifier);
        // Looking up an unknown identifier gives an entry with an empty uuid, so this means that
        // the entry is gone.
        QVERIFY(manager->getPluginCode(identifier).uuid.isEmpty());
        QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("closed by the page")), 0);
    }
    // A plugin dropping its connection (1006) while the computer sleeps: one critical line, the entry stays
    // without socket and nothing is restarted.
    {
        auto peer = plugin("com.example.sleeper.vtPlugin", QJsonArray {QJsonObject {{"UUID", "com.example.sleeper"}}});
        QVERIFY(peer);
        const QString identifier = peer->identifier;
        // The flag belongs to the shared server. It has to be set before the connection drops,
        // since it decides how the drop is treated.
        server->setIsSleeping(true);
        LogCapture log;
        // Ends the connection without a closing handshake, which the other side sees as code 1006
        // instead of a code that was sent.
        peer->socket.abort();
        // Only the socket is cleared. The next check finds the entry still under its identifier,
        // which sets sleeping apart from the awake case below.
        QTRY_VERIFY(!manager->getPluginCode(identifier).webSocket);
        QCOMPARE(manager->getPluginCode(identifier).uuid, identifier);
        QVERIFY(log.count(QtCriticalMsg, QStringLiteral(") 1006 ")) >= 1);
        server->setIsSleeping(false);
        // A later event finds no socket and is dropped.
        server->keyDown("com.example.sleeper", "c", kModel, "Keypad", {}, 0, 0, 0, false);
        // Nothing else removes an entry that survived its socket, so it is taken out before the
        // next part.
        manager->removePluginCode(QStringLiteral("com.example.sleeper.vtPlugin"));
    }
    // The same while awake: the entry goes (through the restart of the plugin).
    {
        auto peer = plugin("com.example.waker.vtPlugin", QJsonArray {QJsonObject {{"UUID", "com.example.waker"}}});
        QVERIFY(peer);
        const QString identifier = peer->identifier;
        // Even an orderly close counts as a loss when a plugin does it, whereas for an inspector
        // it is the usual end.
        peer->socket.close(QWebSocketProtocol::CloseCodeNormal);
        QTRY_VERIFY(manager->getPluginCode(identifier).uuid.isEmpty());
    }
}

// A plugin's request goes to the host services together with its socket, and the reply later comes
// back for that same socket. Requests that arrive while the computer sleeps are dropped.
void TstPluginServer::systemRequestsAndReplies()
{
    VTPluginServer* server = VTPluginServer::instance();
    auto other = plugin("com.example.other.vtPlugin", QJsonArray {QJsonObject {{"UUID", "com.example.other"}}});
    QVERIFY(other);
    m_services->screenCaptures.clear();
    m_services->volumeRequests.clear();

    server->setIsSleeping(true);
    m_plugin->send(QJsonObject {{"event", "getScreenshot"}});
    m_plugin->send(QJsonObject {{"event", "getSystemAudioVolume"}});
    // Run before the lists are checked, so that the server has a chance to handle both requests;
    // empty lists straight after sending would prove nothing.
    m_plugin->settle();
    QVERIFY(m_services->screenCaptures.isEmpty());
    QVERIFY(m_services->volumeRequests.isEmpty());

    server->setIsSleeping(false);
    m_plugin->send(QJsonObject {{"event", "getScreenshot"}});
    m_plugin->send(QJsonObject {{"event", "getSystemAudioVolume"}});
    // The volume request was sent second, so once it has arrived the screen capture has too and
    // can be checked without waiting. A count of one also shows that the requests made during
    // sleep were not kept and repeated.
    QTRY_COMPARE(m_services->volumeRequests.size(), 1);
    QCOMPARE(m_services->screenCaptures.size(), 1);
    QWebSocket* asking = m_services->screenCaptures.first();
    // Both requests came from one plugin and so must name the same socket, the one the replies are
    // addressed to.
    QCOMPARE(asking, m_services->volumeRequests.first());

    other->settle();
    server->onGetScreenCapture(asking, QStringLiteral("{\"event\":\"screenshot\"}"));
    // The reply is not JSON and must arrive exactly as given, so it is looked for among the raw
    // texts.
    server->onGetSystemAudioVolume(asking, QStringLiteral("volume 5"));
    QCOMPARE(m_plugin->waitFor("screenshot"), (QJsonObject {{"event", "screenshot"}}));
    QTRY_VERIFY(m_plugin->texts.contains(QStringLiteral("volume 5")));
    // The second plugin is registered as well and would have received a broadcast; its silence
    // shows that replies go only to the asker.
    QVERIFY(other->settle().isEmpty());
    // A socket that is not registered gets no reply.
    QWebSocket stranger;
    // This socket was never even connected, so the call must return without writing to it.
    server->onGetScreenCapture(&stranger, QStringLiteral("x"));
}

// The limit depends on registration: a stranger may send little, a registered client a whole
// picture.
void TstPluginServer::messageSizeLimits_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("kept");
    QTest::newRow("large message before registration") << false << qint64(64 * 1024) << false;
    // The largest picture exactly, so the boundary itself has to be accepted.
    QTest::newRow("the largest picture after registration") << true << VTPluginServer::kLargestPictureBytes << true;
    // One byte more than a registered client's limit, the smallest size that has to be refused.
    QTest::newRow("beyond a picture after registration")
        << true << VTPluginServer::kRegisteredMessageBytes + 1 << false;
}

void TstPluginServer::messageSizeLimits()
{
    QFETCH(bool, registered);
    QFETCH(qint64, bytes);
    QFETCH(bool, kept);
    std::unique_ptr<PluginPeer> peer;
    if (registered) {
        // No action is needed in the manifest, because setImage names only a context.
        peer = plugin("com.example.large.vtPlugin");
    } else {
        peer = std::make_unique<PluginPeer>();
        QVERIFY(peer->open());
    }
    QVERIFY(peer);
    QSignalSpy images(VTPluginServer::instance(), &VTPluginServer::sigSetImage);
    QSignalSpy closed(&peer->socket, &QWebSocket::disconnected);
    const QString head
        = QStringLiteral("{\"context\":\"c\",\"event\":\"setImage\",\"payload\":{\"image\":\"data:image/png;base64,");
    const QString tail = QStringLiteral("\"}}");
    // Pads the message to exactly the wanted size. The head has 76 characters and the tail 3, so
    // for 64 KiB that is 65536 - 76 - 3 = 65457 letters. All characters are ASCII, so their number
    // equals the number of bytes sent.
    peer->sendText(head + QString(int(bytes) - head.size() - tail.size(), QLatin1Char('A')) + tail);
    if (kept) {
        QVERIFY(images.wait(10000));
        // The signal carries the image with its prefix "data:image/png;base64,", which is 22
        // characters long and was counted as part of the head.
        QCOMPARE(images.first().at(1).toString().size(), bytes - head.size() - tail.size() + 22);
        QCOMPARE(peer->socket.state(), QAbstractSocket::ConnectedState);
        // The rest concerns refused messages only and would wait in vain for a close.
        return;
    }
    // Refused on the frame's length, before its text is taken in.
    QVERIFY(closed.wait(10000));
    QCOMPARE(peer->socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    QCOMPARE(images.size(), 0);
}

// A connection that opens and then says nothing must not stay open for good.
void TstPluginServer::silentConnectionIsClosed()
{
    LogCapture log;
    PluginPeer silent;
    QVERIFY(silent.open());
    QSignalSpy closed(&silent.socket, &QWebSocket::disconnected);
    // Waits for the server's own limit plus five seconds of slack, so the test follows along if
    // the limit changes. It necessarily takes about as long as that limit.
    QVERIFY(closed.wait(VTPluginServer::kRegistrationTimeoutMs + 5000));
    QCOMPARE(silent.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("no registration within")), 1);
}

// Lengths are counted in the 16-bit units of QString. A text at the limit passes unchanged and a
// longer one is cut, never refused.
void TstPluginServer::freeTextsAreBounded_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const int title = VTPluginServer::kMaximumTitleLength;
    // This character lies outside the basic plane, so QString stores it as a pair of units.
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("title that fits") << "setTitle" << QString(title, 'a') << QString(title, 'a');
    QTest::newRow("title of a megabyte") << "setTitle" << QString(1024 * 1024, 'a') << QString(title, 'a');
    // The text is two units over the limit, and a plain cut would fall between the two halves of
    // the pair. The whole character is dropped instead, so the result is one unit shorter than the
    // limit allows.
    QTest::newRow("no half character at the cut")
        << "setTitle" << QString(title - 1, 'a') + emoji + "b" << QString(title - 1, 'a');
    // Log texts have a limit of their own, separate from that of titles.
    QTest::newRow("log text of a megabyte")
        << "logMessage" << QString(1024 * 1024, 'l') << QString(VTPluginServer::kMaximumLogTextLength, 'l');
}

void TstPluginServer::freeTextsAreBounded()
{
    QFETCH(QString, event);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    VTPluginServer* server = VTPluginServer::instance();
    QSignalSpy titles(server, &VTPluginServer::sigSetTitle);
    QSignalSpy logs(server, &VTPluginServer::sigPrintLog);
    LogCapture log;
    // The text goes into both fields, so the same message serves either event; each event reads
    // only its own.
    m_plugin->send(QJsonObject {
        {"event", event}, {"context", "c"}, {"payload", QJsonObject {{"title", text}, {"message", text}}}});
    QSignalSpy& arrived = event == "setTitle" ? titles : logs;
    // sigSetTitle has the context before the title, while the log signal has the text as its first
    // argument.
    const int argument = event == "setTitle" ? 1 : 0;
    QVERIFY(arrived.wait(10000));
    QCOMPARE(arrived.first().at(argument).toString(), expected);
    // Each cut is reported by one warning, and a text that fits causes none.
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("characters was cut to")), text == expected ? 0 : 1);
}

// Sends an address of more than eight million characters and then an ordinary one. The first must
// not be opened, and the refusal must not copy it into the log in full.
void TstPluginServer::hugeAddressIsRefusedAndTheLogStaysReadable()
{
    // A start time one year back leads to a log file other than that of a run started today.
    const QDateTime start = QDateTime::currentDateTime().addYears(-1);
    // Lines left by an earlier run of this test would spoil the count of refusals.
    QFile::remove(LogHandler::defaultLogFilePath(start));
    LogHandler::install(start);
    vt::test::OpenedUrls opened;
    const QString huge = QStringLiteral("https://example.com/?q=") + QString(8 * 1024 * 1024, 'u');
    const QString usual = QStringLiteral("https://example.com/help");
    m_plugin->send(QJsonObject {{"event", "openUrl"}, {"payload", QJsonObject {{"url", huge}}}});
    m_plugin->send(QJsonObject {{"event", "openUrl"}, {"payload", QJsonObject {{"url", usual}}}});
    // The ordinary address was sent second, so its arrival shows that the long one has been
    // handled. Finding it alone in the list shows that the long one was not opened.
    QTRY_COMPARE_WITH_TIMEOUT(opened.urls(), QStringList {usual}, 10000);
    // Done before the file is read, so that logging to it has ended and later messages no longer
    // go there.
    LogHandler::uninstall();

    QFile file(LogHandler::defaultLogFilePath(start));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    int refusals = 0;
    for (const QByteArray& line : lines) {
        // The 64 extra bytes leave room for what the handler writes around the text. Every line is
        // checked, not only the refusal, because any message about the address could have included
        // it.
        QVERIFY2(line.size() < LogHandler::MaximumTextLength + 64, qPrintable(QString::number(line.size())));
        refusals += line.contains("refused to open an address of") ? 1 : 0;
    }
    QCOMPARE(refusals, 1);
}

// The server takes turns between its connections, handling a limited number of messages from each.
// One plugin sends 20000 requests at once and another sends a single one, and the test counts how
// many of the flood come first.
void TstPluginServer::oneFloodingPluginDoesNotHoldBackAnother()
{
    auto flooding = plugin("com.example.flooding.vtPlugin");
    auto patient = plugin("com.example.patient.vtPlugin");
    QVERIFY(flooding && patient);
    VTPluginServer* server = VTPluginServer::instance();
    constexpr int kFlood = 20000;
    // Both lambdas run in the test's own thread while it waits, so plain integers are enough.
    int floodHandled = 0;
    // Stays -1 until the patient plugin's request is handled, so a request that was lost is told
    // apart from one served before any of the flood.
    int floodHandledBeforePatient = -1;
    const QMetaObject::Connection counting
        = connect(server, &VTPluginServer::sigSetState, this, [&] { ++floodHandled; });
    const QMetaObject::Connection answering
        = connect(server, &VTPluginServer::sigShowAlert, this, [&](const QString& context) {
              if (context == "patient")
                  floodHandledBeforePatient = floodHandled;
          });
    // The whole burst lies in the server's socket before the other plugin's request does.
    const QString request = compact(QJsonObject {{"event", "setState"}, {"context", "flood"}});
    for (int i = 0; i < kFlood; ++i)
        flooding->sendText(request);
    // Hands the buffered requests to the system now instead of at the next turn of the event loop,
    // so that they leave ahead of the other plugin's request.
    flooding->socket.flush();
    patient->send(QJsonObject {{"event", "showAlert"}, {"context", "patient"}});
    patient->socket.flush();
    // All 20000 must arrive: limiting the messages per turn only postpones them and drops none.
    QTRY_COMPARE_WITH_TIMEOUT(floodHandled, kFlood, 60000);
    // The lambdas write to local variables of this function, so they are disconnected before it
    // ends. Should an earlier check fail, the function returns before reaching this point.
    disconnect(counting);
    disconnect(answering);
    // Checked first, because -1 would also satisfy the upper bound that follows.
    QVERIFY(floodHandledBeforePatient >= 0);
    // Served within its first turns, not after the thousands the server had read of the flood by then.
    QVERIFY2(floodHandledBeforePatient < 10 * VTPluginServer::kMessagesPerTurn,
        qPrintable(QString::number(floodHandledBeforePatient)));
}

// The class is declared in this source file, so the generated .moc file has to be included after
// it for the meta-object code to be compiled.
QTEST_MAIN(TstPluginServer)
#include "tst_pluginserver.moc"
