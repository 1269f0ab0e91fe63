// The OBS Studio client's connection against the fake obs-websocket server: the handshake with and without a
// password, the error that only a never-identified client reports, reconnection, the checks before connecting, the
// framing of what it sends, what it refuses to read, and the requests it gives up.

#include "support/fakeobswebsocketserver.h"
#include "support/logcapture.h"
#include "support/mainthreadgap.h"
#include "support/peakmemory.h"
#include "support/streamingwebsocketpeer.h"
#include "support/testenvironment.h"

#include "appcore/languageutilities.h"
#include "streaming/obs/obswebsocketclient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

using vt::test::FakeOBSWebSocketServer;
using vt::test::LogCapture;

namespace {

// Short enough that a test sees several attempts, long enough that a loaded machine keeps their order.
constexpr int ReconnectIntervalMs = 100;

// These three are the fixed inputs of the authentication strings in authentication_data(). A
// change to any of them invalidates each non-empty string expected there, so they have to be
// changed together.
const QString VectorPassword = QStringLiteral("supersecretpassword");
const QString VectorSalt = QStringLiteral("lM1GncleQOaCu9lT1yeUZhFYnqhsLLP1G5lAGo3ixaI=");
const QString VectorChallenge = QStringLiteral("+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY=");

// Text that is not a JSON object yields an empty object instead of an error, so a typo in a row's
// JSON shows up as a failed comparison with {}.
QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The text the user is shown for that key: the language pack's when one is loaded, otherwise the built-in one.
QString userText(const char* key, const char* builtIn)
{
    // The built-in text is decoded as UTF-8, the key as Latin-1, so only the text may hold
    // characters beyond ASCII.
    return LanguageUtilities::instance()->getTranslation(QLatin1String(key), QString::fromUtf8(builtIn));
}

// A fixed literal, unlike userText(): the comparison does not consult the language pack.
QString translatedConnectError()
{
    return QStringLiteral("无法连接到 OBS Studio，请输入正确的服务器信息");
}

} // namespace

// The tests are independent: each builds its own client, and a server where it needs one, on the
// stack. The server is declared first and is therefore destroyed last. Signals are observed
// through QSignalSpy, which records only what is emitted after its construction, so where a spy is
// created decides what its counts include. A slot ending in _data supplies the rows for the test
// of the same name.
class TstOBSConnection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test function, so the environment is prepared
    // before any client exists.
    void initTestCase();
    void authentication_data();
    void authentication();
    void rpcVersionIsEchoed_data();
    void rpcVersionIsEchoed();
    void errorOnlyBeforeTheFirstIdentification();
    void identifiedWithoutNegotiatedVersionCountsAsIdentified();
    void reconnectsWhileTheServerIsDown();
    void reconnectionFollowsTheSwitchWhenTheTimerFires();
    void connectChecks_data();
    void connectChecks();
    void framing_data();
    void framing();
    void sendingWhileDisconnected();
    void messageIds();
    void malformedTextIsDropped_data();
    void malformedTextIsDropped();
    void unansweredRequestsAreGivenUp();
    void oversizedMessageClosesTheConnection();
    void longSceneListIsReadOffTheInterfaceThread();
    void eventFloodLeavesTheInterfaceResponsive();
    void serverThatDoesNotIdentifyIsLeft_data();
    void serverThatDoesNotIdentifyIsLeft();
    void refusedPasswordIsRetriedEverMoreSlowly();
};

void TstOBSConnection::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TstOBSConnection::authentication_data()
{
    QTest::addColumn<QString>("serverPassword");
    QTest::addColumn<QString>("clientPassword");
    // The result expected from the handshake. It also decides whether authentication() expects an
    // error and a rejection or neither.
    QTest::addColumn<bool>("identified");
    // Empty: the Identify must carry no authentication at all.
    QTest::addColumn<QString>("authentication");

    const QString vector = QStringLiteral("1Ct943GAT+6YQUUX47Ia/ncufilbe6+oD6lY+5kaCu4=");
    QTest::newRow("the published vector") << VectorPassword << VectorPassword << true << vector;
    // Differs from the server's password in the last letter alone. The client cannot tell, so it
    // still sends a well-formed authentication string and the server has to refuse it.
    QTest::newRow("wrong password is rejected") << VectorPassword << QStringLiteral("supersecretpasswort") << false
                                                << QStringLiteral("X8m4MPYFfUtyzFMyE9W3Hjv1j1GV91lmo1Bj1aC+kaA=");
    // With no password set, the client still answers the challenge, using the string that an empty
    // password gives. It does not leave the field out, so the refusal comes from the server.
    QTest::newRow("no password for a server that wants one")
        << VectorPassword << QString() << false << QStringLiteral("veJPGAqx9GbyeGdseYK9loS1KKaLipg/EMqePzMT1NB=");
    // A password that the server did not ask for must not leave the client in any form, hence the
    // empty expectation.
    QTest::newRow("open server, client with a password") << QString() << QStringLiteral("pw") << true << QString();
    QTest::newRow("open server, no password") << QString() << QString() << true << QString();
}

void TstOBSConnection::authentication()
{
    QFETCH(QString, serverPassword);
    QFETCH(QString, clientPassword);
    QFETCH(bool, identified);
    QFETCH(QString, authentication);

    FakeOBSWebSocketServer server;
    server.setPassword(serverPassword);
    // With the challenge and salt pinned before the server starts, the strings in the rows can be
    // compared literally.
    server.setChallengeAndSalt(VectorChallenge, VectorSalt);
    QVERIFY(server.start());
    // Both spies have to exist before identify(), because the rejection and the error can be
    // emitted while it runs.
    QSignalSpy rejected(&server, &FakeOBSWebSocketServer::clientRejected);
    OBSWebSocketClient client;
    QSignalSpy errors(&client, &OBSWebSocketClient::sigError);

    QCOMPARE(server.identify(client, clientPassword), identified);
    if (!identified) {
        // The client may learn of the refusal later than the server issues it, so the error is
        // polled for. By the time it has arrived, the rejection must already have been counted.
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(rejected.at(0).at(0).toInt(), FakeOBSWebSocketServer::AuthenticationFailedCode);
    } else {
        QVERIFY(errors.isEmpty());
    }
    // One Identify even after a refusal: reconnection was not enabled, so no second attempt
    // follows.
    QCOMPARE(server.identifies().size(), 1);
    const QJsonObject identify = server.identifies().at(0);
    if (authentication.isEmpty()) {
        // Tests for the key itself, because value().toString() gives an empty string both for a
        // missing field and for an empty one.
        QVERIFY(!identify.contains(QStringLiteral("authentication")));
    } else {
        QCOMPARE(identify.value(QStringLiteral("authentication")).toString(), authentication);
    }
    // Holds for every row, refused or not: the client leaves the choice of events to the server's
    // default.
    QVERIFY(!identify.contains(QStringLiteral("eventSubscriptions")));
}

void TstOBSConnection::rpcVersionIsEchoed_data()
{
    // A QVariant, so that a row can express "no version": an invalid one becomes std::nullopt for
    // the server, which an int column could not say.
    QTest::addColumn<QVariant>("helloVersion");
    QTest::addColumn<int>("identifyVersion");

    QTest::newRow("version 1") << QVariant(1) << 1;
    QTest::newRow("a later version is asked for as announced") << QVariant(2) << 2;
    // A missing version is answered with the number 0, and the field is still present in the
    // Identify.
    QTest::newRow("no version in the Hello") << QVariant() << 0;
}

void TstOBSConnection::rpcVersionIsEchoed()
{
    QFETCH(QVariant, helloVersion);
    QFETCH(int, identifyVersion);

    FakeOBSWebSocketServer server;
    server.setHelloRpcVersion(helloVersion.isValid() ? std::optional<int>(helloVersion.toInt()) : std::nullopt);
    QVERIFY(server.start());
    OBSWebSocketClient client;
    QVERIFY(server.identify(client));
    const QJsonValue version = server.identifies().at(0).value(QStringLiteral("rpcVersion"));
    // Needed before toInt(), which returns 0 for a missing or non-numeric value as well and would
    // let the row expecting 0 pass for the wrong reason.
    QVERIFY(version.isDouble());
    QCOMPARE(version.toInt(), identifyVersion);
}

void TstOBSConnection::errorOnlyBeforeTheFirstIdentification()
{
    FakeOBSWebSocketServer server;
    // Started first and then made to refuse, so that there is a real port number to aim at with
    // nobody accepting on it.
    QVERIFY(server.start());
    server.refuseConnections();

    OBSWebSocketClient client;
    client.setReconnectIntervalMs(ReconnectIntervalMs);
    client.setWebSocketServerHost(QStringLiteral("127.0.0.1"));
    client.setWebSocketServerPort(server.port());
    QSignalSpy states(&client, &OBSWebSocketClient::sigConnectStateChanged);
    QSignalSpy errors(&client, &OBSWebSocketClient::sigError);
    QSignalSpy finished(&client, &OBSWebSocketClient::sigHelloFinished);

    // A refused first attempt: the loss and the error, with no opening before them.
    client.connectToOBSStudioWebSocketServer();
    // wait() counts only signals that arrive while it runs, so this also relies on the failure
    // being reported from the event loop and not from inside the connect call.
    QVERIFY(errors.wait());
    QCOMPARE(errors.at(0).at(0).toString(), translatedConnectError());
    // The loss is already recorded when the error arrives, and it is the only state change: the
    // single entry is false, so no opening was reported.
    QCOMPARE(states.size(), 1);
    QCOMPARE(states.at(0).at(0).toBool(), false);

    // Reconnection finds the server back and is identified.
    client.enableReconnect(true);
    QVERIFY(server.acceptConnections());
    QVERIFY(finished.wait(10000));
    // Not a fixed number, since attempts may fail before the server is back, and each of those may
    // report an error too. The count is kept as the baseline for the check after the loss.
    const int errorsBeforeIdentification = int(errors.size());
    QVERIFY(errorsBeforeIdentification >= 1);

    // Once identified, neither the loss nor any failed reconnection is an error.
    states.clear();
    // Refusing comes before closing. In the opposite order a reconnection could slip in and be
    // identified, and a true would appear among the states.
    server.refuseConnections();
    server.closeConnections();
    // Three states are the loss of the identified connection plus two failed reconnections, enough
    // to show that both kinds stay silent.
    QTRY_VERIFY_WITH_TIMEOUT(states.size() >= 3, 10000);
    QCOMPARE(errors.size(), errorsBeforeIdentification);
    for (const QList<QVariant>& state : qAsConst(states))
        QCOMPARE(state.at(0).toBool(), false);
}

void TstOBSConnection::identifiedWithoutNegotiatedVersionCountsAsIdentified()
{
    FakeOBSWebSocketServer server;
    // The server's Identified message then carries no version. The client must still remember that
    // it was identified, which shows in the missing error after the loss.
    server.setNegotiatedRpcVersion(std::nullopt);
    QVERIFY(server.start());
    OBSWebSocketClient client;
    QSignalSpy errors(&client, &OBSWebSocketClient::sigError);
    QSignalSpy states(&client, &OBSWebSocketClient::sigConnectStateChanged);
    QVERIFY(server.identify(client));

    server.closeConnections();
    // The spy was created before the handshake, so the two entries are the opening and the loss.
    QTRY_COMPARE(states.size(), 2);
    QVERIFY(errors.isEmpty());
}

void TstOBSConnection::reconnectsWhileTheServerIsDown()
{
    FakeOBSWebSocketServer server;
    QVERIFY(server.start());
    OBSWebSocketClient client;
    client.setReconnectIntervalMs(ReconnectIntervalMs);
    client.enableReconnect(true);
    QVERIFY(server.identify(client));
    // Created after the handshake, so the first entry is the loss and the opening is not counted.
    QSignalSpy states(&client, &OBSWebSocketClient::sigConnectStateChanged);
    QSignalSpy finished(&client, &OBSWebSocketClient::sigHelloFinished);

    // Every failed attempt ends in a loss of its own and the next attempt after the interval.
    server.refuseConnections();
    server.closeConnections();
    // Four losses: the dropped connection and three failed attempts, which shows that a failed
    // attempt schedules another one.
    QTRY_VERIFY_WITH_TIMEOUT(states.size() >= 4, 10000);

    QVERIFY(server.acceptConnections());
    QVERIFY(finished.wait(10000));
    // Only accepted connections count here: the first one and the one that succeeded. The refused
    // attempts in between leave no trace on the server.
    QCOMPARE(server.connectionCount(), 2);
    QCOMPARE(states.last().at(0).toBool(), true);
}

void TstOBSConnection::reconnectionFollowsTheSwitchWhenTheTimerFires()
{
    FakeOBSWebSocketServer server;
    QVERIFY(server.start());
    OBSWebSocketClient client;
    client.setReconnectIntervalMs(ReconnectIntervalMs);
    // Reconnection has not been enabled at this point, so the first part of the test runs with the
    // client's default.
    QVERIFY(server.identify(client));
    QSignalSpy finished(&client, &OBSWebSocketClient::sigHelloFinished);
    QSignalSpy states(&client, &OBSWebSocketClient::sigConnectStateChanged);

    // Disabled: a dropped connection stays down.
    client.disconnectFromOBSStudioWebSocketServer();
    QTRY_COMPARE(states.size(), 1);
    // Ten intervals, here one second, without a new identification. A timer that ignored the
    // switch would have connected long before that.
    QVERIFY(!finished.wait(10 * ReconnectIntervalMs));
    QCOMPARE(server.connectionCount(), 1);

    // Switched on right after a loss: the timer that loss started connects again.
    client.connectToOBSStudioWebSocketServer();
    QVERIFY(finished.wait(10000));
    // No event loop runs between these two calls, so the switch is turned on before the timer can
    // fire. The client reads the switch when the timer fires, not when the loss starts it.
    client.disconnectFromOBSStudioWebSocketServer();
    client.enableReconnect(true);
    QVERIFY(finished.wait(10000));
    QCOMPARE(server.connectionCount(), 3);

    // Switched off again before the interval ends: nothing follows.
    client.enableReconnect(false);
    client.disconnectFromOBSStudioWebSocketServer();
    // Proving an absence takes the full wait of ten intervals. The connection count below also
    // rules out an attempt that connected without being identified.
    QVERIFY(!finished.wait(10 * ReconnectIntervalMs));
    QCOMPARE(server.connectionCount(), 3);
    QVERIFY(!client.isConnected());
}

void TstOBSConnection::connectChecks_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("connectTwice");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("empty host") << QString() << 4455 << false
                                << QStringLiteral("OBS Studio WebSocket 服务器地址不能为空！");
    QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << 0 << false
                            << QStringLiteral("OBS Studio WebSocket 服务器端口不能小于零！");
    // The port -1 is a marker: connectChecks() replaces it with the port of the running fake
    // server, which is not known when the rows are built.
    QTest::newRow("second attempt while the first runs") << QStringLiteral(
        "127.0.0.1") << -1 << true << QStringLiteral("已连接到 OBS Studio WebSocket 服务器，请勿重复连接！");
}

void TstOBSConnection::connectChecks()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, connectTwice);
    QFETCH(QString, logLine);

    FakeOBSWebSocketServer server;
    QVERIFY(server.start());
    OBSWebSocketClient client;
    client.setWebSocketServerHost(host);
    // Only a negative port is replaced. 0 is passed on as it is, because refusing it is what that
    // row tests.
    client.setWebSocketServerPort(quint16(port < 0 ? server.port() : port));
    QSignalSpy states(&client, &OBSWebSocketClient::sigConnectStateChanged);
    QSignalSpy errors(&client, &OBSWebSocketClient::sigError);
    QSignalSpy finished(&client, &OBSWebSocketClient::sigHelloFinished);

    LogCapture log;
    client.connectToOBSStudioWebSocketServer();
    // The second call follows without a turn of the event loop, so the first attempt is still
    // under way. The check therefore has to cover connecting as well as connected.
    if (connectTwice)
        client.connectToOBSStudioWebSocketServer();
    QCOMPARE(log.count(QtCriticalMsg, logLine), 1);
    if (connectTwice) {
        // The refused second call must not disturb the first attempt, which still completes over a
        // single connection.
        QVERIFY(finished.wait());
        QCOMPARE(server.connectionCount(), 1);
    } else {
        // A call stopped by the checks leaves only the log line: no state change and no error
        // signal, so a listener on the signals hears nothing.
        QVERIFY(!client.isConnected());
        QVERIFY(states.isEmpty());
        QVERIFY(errors.isEmpty());
    }
}

void TstOBSConnection::framing_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("requestType");
    QTest::addColumn<QString>("requestData");
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<QString>("message");

    // An empty id is sent as an empty string and empty data as {}. Neither key is dropped.
    QTest::newRow("a request with empty data and id")
        << 6 << QStringLiteral("GetVersion") << QStringLiteral("{}") << QString()
        << QStringLiteral(R"({"op":6,"d":{"requestType":"GetVersion","requestId":"","requestData":{}}})");
    QTest::newRow("a request's data is nested unchanged")
        << 6 << QStringLiteral("SetInputSettings") << QStringLiteral(R"({"inputName":"Mic","inputSettings":{"a":[1]}})")
        << QStringLiteral("id-1")
        << QStringLiteral(R"({"op":6,"d":{"requestType":"SetInputSettings","requestId":"id-1",)"
                          R"("requestData":{"inputName":"Mic","inputSettings":{"a":[1]}}}})");
    // For op 8 the data's members are merged into d next to requestId, where op 6 nests them under
    // requestData. There is no requestType in the result.
    QTest::newRow("a batch carries its members beside the id")
        << 8 << QString() << QStringLiteral(R"({"haltOnFailure":true,"requests":[]})") << QStringLiteral("batch")
        << QStringLiteral(R"({"op":8,"d":{"requestId":"batch","haltOnFailure":true,"requests":[]}})");
    // The type and id given here do not appear in the message, yet sendRequest() still returns the
    // id, as framing() checks for each row.
    QTest::newRow("other ops carry the data alone")
        << 3 << QStringLiteral("ignored") << QStringLiteral(R"({"eventSubscriptions":33})") << QStringLiteral("ignored")
        << QStringLiteral(R"({"op":3,"d":{"eventSubscriptions":33}})");
}

void TstOBSConnection::framing()
{
    QFETCH(int, op);
    QFETCH(QString, requestType);
    QFETCH(QString, requestData);
    QFETCH(QString, requestId);
    QFETCH(QString, message);

    FakeOBSWebSocketServer server;
    QVERIFY(server.start());
    OBSWebSocketClient client;
    QVERIFY(server.identify(client));
    // Created after the handshake, so that the Identify is not taken for the message under test.
    QSignalSpy received(&server, &FakeOBSWebSocketServer::messageReceived);

    QCOMPARE(client.sendRequest(OBSWebSocketOpCode(op), requestType, parse(requestData), requestId), requestId);
    QVERIFY(received.wait());
    // Compared as parsed objects, so the order of the keys and the spacing do not matter.
    QCOMPARE(received.at(0).at(0).toJsonObject(), parse(message));
}

void TstOBSConnection::sendingWhileDisconnected()
{
    OBSWebSocketClient client;
    LogCapture log;
    // The empty return value tells the caller that nothing was sent, although an id was passed in.
    QCOMPARE(client.sendRequest(QStringLiteral("GetVersion"), QJsonObject(), QStringLiteral("some-id")), QString());
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("Websocket 没有连接到服务器！")), 1);
    // An unsent request must not be kept as pending, or it would later be reported as unanswered.
    QCOMPARE(client.pendingRequestCount(), 0);
}

void TstOBSConnection::messageIds()
{
    // Grouped 8-4-4-4-12 like a UUID, but drawn from all letters in both cases and the digits, so
    // code that expects hexadecimal digits cannot parse it.
    const QRegularExpression shape(
        QStringLiteral("^[A-Za-z0-9]{8}-[A-Za-z0-9]{4}-[A-Za-z0-9]{4}-[A-Za-z0-9]{4}-[A-Za-z0-9]{12}$"));
    QSet<QString> ids;
    QSet<QChar> characters;
    // 2000 ids of 32 drawn characters make 64,000 draws, about 1,030 for each of the 62 characters
    // if they are drawn evenly. A missing character then points to the generator and not to
    // chance.
    for (int i = 0; i < 2000; ++i) {
        const QString id = OBSWebSocketClient::createMessageUUID();
        QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
        ids.insert(id);
        for (QChar c : id)
            characters.insert(c);
    }
    QCOMPARE(ids.size(), 2000);
    // Every letter and digit is drawn (the hyphen is the 63rd character seen).
    QCOMPARE(characters.size(), 62 + 1);
}

void TstOBSConnection::malformedTextIsDropped_data()
{
    QTest::addColumn<QString>("text");
    // Whether the client must warn about the text. Dropping a text and complaining about it are
    // separate: the last two rows are dropped in silence.
    QTest::addColumn<bool>("logged");

    QTest::newRow("not JSON") << QStringLiteral("op 0, say hello") << true;
    QTest::newRow("a JSON array") << QStringLiteral(R"([{"op":0,"d":{}}])") << true;
    QTest::newRow("no op") << QStringLiteral(R"({"d":{"rpcVersion":1}})") << true;
    QTest::newRow("op as text") << QStringLiteral(R"({"op":"0","d":{}})") << true;
    // Cut to an integer, 0.5 would become 0, the op of a Hello, and the client would answer it
    // with another Identify.
    QTest::newRow("fractional op") << QStringLiteral(R"({"op":0.5,"d":{}})") << true;
    // 256 stored in eight bits is 0, again a Hello, so the range has to be checked before the
    // number is narrowed.
    QTest::newRow("op that would wrap to 0") << QStringLiteral(R"({"op":256,"d":{}})") << true;
    QTest::newRow("no d") << QStringLiteral(R"({"op":0})") << true;
    QTest::newRow("d not an object") << QStringLiteral(R"({"op":0,"d":[]})") << true;
    // Well formed but of no use to this client, so a warning would be noise.
    QTest::newRow("a valid op the client ignores") << QStringLiteral(R"({"op":9,"d":{"results":[]}})") << false;
    QTest::newRow("an empty text") << QString() << false;
}

void TstOBSConnection::malformedTextIsDropped()
{
    QFETCH(QString, text);
    QFETCH(bool, logged);

    FakeOBSWebSocketServer server;
    QVERIFY(server.start());
    OBSWebSocketClient client;
    QVERIFY(server.identify(client));
    // ExitStarted serves as a marker: it is pushed after the text on the same connection, so its
    // arrival shows that the client has got past the text.
    QSignalSpy marker(&client, &OBSWebSocketClient::sigExitStarted);
    QSignalSpy received(&server, &FakeOBSWebSocketServer::messageReceived);

    LogCapture log;
    server.sendText(text);
    server.pushEvent(QStringLiteral("ExitStarted"));
    QVERIFY(marker.wait());
    // A round trip after the marker: an Identify sent in answer to the text would have arrived before it.
    client.sendRequest(QStringLiteral("GetStats"), QJsonObject(), QString());
    QVERIFY(received.wait());
    // The one Identify is that of the original handshake. Several rows imitate a Hello, and
    // accepting one would make this 2.
    QCOMPARE(server.identifies().size(), 1);
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("not an obs-websocket message")), logged ? 1 : 0);
}

void TstOBSConnection::unansweredRequestsAreGivenUp()
{
    FakeOBSWebSocketServer server;
    QVERIFY(server.start());
    OBSWebSocketClient client;
    // Short, so that the silent request below is given up quickly, yet long enough for the
    // answered ones on a local connection.
    client.setRequestTimeoutMs(200);
    QVERIFY(server.identify(client));
    QSignalSpy unanswered(&client, &OBSWebSocketClient::sigRequestUnanswered);
    QSignalSpy mute(&client, &OBSWebSocketClient::sigGetInputMute);

    // An answered request is forgotten with its answer; one without an id is never kept.
    const QString answeredId = OBSWebSocketClient::createMessageUUID();
    client.getInputMute(QStringLiteral("Mic"), answeredId);
    client.getInputMute(QStringLiteral("Mic"), QString());
    // Both calls are answered, including the one without an id: an id matters for tracking, not
    // for delivering the answer.
    QTRY_COMPARE(mute.size(), 2);
    QCOMPARE(client.pendingRequestCount(), 0);

    // Silence: the request is given up after the time-out, with a log line.
    server.setAnswering(false);
    const QString silentId = OBSWebSocketClient::createMessageUUID();
    LogCapture log;
    client.getSceneItemList(QStringLiteral("Scene"), silentId);
    // Checked directly after the call: the request is registered when it is sent, not later from
    // the event loop.
    QCOMPARE(client.pendingRequestCount(), 1);
    QVERIFY(unanswered.wait());
    QCOMPARE(unanswered.at(0).at(0).toString(), silentId);
    QCOMPARE(unanswered.at(0).at(1).toString(), QStringLiteral("GetSceneItemList"));
    QCOMPARE(client.pendingRequestCount(), 0);
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("did not answer the request GetSceneItemList")), 1);

    // A lost connection gives up what is still waiting at once.
    unanswered.clear();
    // Far beyond the five seconds that wait() allows by default, so the signal below can only come
    // from the lost connection and not from the time-out.
    client.setRequestTimeoutMs(60000);
    const QString lostId = OBSWebSocketClient::createMessageUUID();
    client.getGroupSceneItemList(QStringLiteral("Group"), lostId);
    server.closeConnections();
    QVERIFY(unanswered.wait());
    QCOMPARE(unanswered.at(0).at(0).toString(), lostId);
    QCOMPARE(client.pendingRequestCount(), 0);
}

void TstOBSConnection::oversizedMessageClosesTheConnection()
{
    // What the trial sent: 100 MB in one message, in frames that each pass; the message as a whole does not.
    constexpr qint64 kMessageBytes = 100 * 1024 * 1024;
    // The text is the start of a plausible scene list answer whose string value is left open, so
    // the message looks legitimate for as long as it is being received.
    vt::test::StreamingWebSocketPeer server(
        R"({"op":7,"d":{"requestType":"GetSceneList","responseData":{"x":")", kMessageBytes, 1024 * 1024);
    QVERIFY(server.listen());
    OBSWebSocketClient client;
    client.setWebSocketServerHost(QStringLiteral("127.0.0.1"));
    client.setWebSocketServerPort(server.port());
    QSignalSpy errors(&client, &OBSWebSocketClient::sigError);
    // The watches start before the connection is made, so the handshake, the receiving and the
    // closing are all measured.
    vt::test::MainThreadGap gap;
    vt::test::PeakMemory memory;
    LogCapture log;

    client.connectToOBSStudioWebSocketServer();
    QVERIFY(errors.wait(30000));
    QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
    QVERIFY2(memory.withinLimit(), qPrintable(memory.describe()));
    QVERIFY(!client.isConnected());
    // The client must hang up before the whole message is out. This tells a limit applied while
    // receiving from one applied after the message has been put together.
    QVERIFY2(server.sentBytes() < kMessageBytes, qPrintable(QString::number(server.sentBytes())));
    QCOMPARE(errors.at(0).at(0).toString(),
        userText("OBSMessageTooLarge",
            "OBS Studio sent a message larger than the client accepts, so the connection was closed."));
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("sent a message of more than")), 1);
}

void TstOBSConnection::longSceneListIsReadOffTheInterfaceThread()
{
    FakeOBSWebSocketServer server;
    QVERIFY(server.start());
    OBSWebSocketClient client;
    QVERIFY(server.identify(client));
    QSignalSpy scenes(&client, &OBSWebSocketClient::sigGetSceneList);
    // What the trial answered with: 300,000 scenes, made before the watch starts.
    constexpr int kScenes = 300000;
    // One message of 300,000 objects, numbered so that each name differs.
    QJsonArray list;
    for (int i = 0; i < kScenes; ++i)
        list.append(QJsonObject {{"sceneIndex", i}, {"sceneName", QStringLiteral("Scene %1").arg(i)}});
    // The client never asked with the id "long". The answer is still parsed and delivered with
    // that id, so delivery does not depend on a pending request.
    const QString answer = compact(QJsonObject {{"op", 7},
        {"d",
            QJsonObject {{"requestType", "GetSceneList"}, {"requestId", "long"},
                {"requestStatus", QJsonObject {{"result", true}, {"code", 100}}},
                {"responseData", QJsonObject {{"currentProgramSceneName", "Scene 0"}, {"scenes", list}}}}}});
    // Releases the array before the watches start. Freeing it later would take time on this thread
    // and memory that belong to the test and not to the client.
    list = QJsonArray();
    vt::test::MainThreadGap gap;
    vt::test::PeakMemory memory;

    server.sendText(answer);
    // The long limit only keeps a slow machine from failing. Responsiveness is judged by the gap
    // check that follows.
    QVERIFY(scenes.wait(30000));
    QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
    QVERIFY2(memory.withinLimit(), qPrintable(memory.describe()));
    QCOMPARE(scenes.at(0).at(0).toString(), QStringLiteral("long"));
    const OBSScenes received = scenes.at(0).at(1).value<OBSScenes>();
    QCOMPARE(received.scenes().size(), kScenes);
    QCOMPARE(received.currentProgramSceneName(), QStringLiteral("Scene 0"));
}

void TstOBSConnection::eventFloodLeavesTheInterfaceResponsive()
{
    FakeOBSWebSocketServer server;
    QVERIFY(server.start());
    OBSWebSocketClient client;
    QVERIFY(server.identify(client));
    QSignalSpy exit(&client, &OBSWebSocketClient::sigExitStarted);
    // A plain counter instead of a spy, which would store the arguments of up to 300,000 signals
    // and burden the thread being measured.
    int mutes = 0;
    connect(&client, &OBSWebSocketClient::sigInputMuteStateChanged, this, [&mutes] { ++mutes; });
    // The trial's flood: 743,000 events in 10 s, kept up here for 300,000 of them, far more than OBS Studio sends
    // in a minute. The sender keeps to that pace however its timer is served.
    constexpr int kEvents = 300000;
    // 743,000 events in 10,000 ms are 74.3 per millisecond, so the 300,000 events take a little
    // over four seconds.
    constexpr double kEventsPerMs = 74.3;
    // Serialized once and sent repeatedly, so that the sender, which shares the thread with the
    // client's user, costs as little as possible.
    const QString event = compact(QJsonObject {{"op", 5},
        {"d",
            QJsonObject {{"eventType", "InputMuteStateChanged"}, {"eventIntent", 8},
                {"eventData", QJsonObject {{"inputName", "Mic/Aux"}, {"inputMuted", true}}}}}});
    LogCapture log;
    vt::test::MainThreadGap gap;
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    QTimer burst;
    connect(&burst, &QTimer::timeout, this, [&] {
        // The number due follows from the elapsed time and not from the number of ticks: at 50 ms
        // it is 3715, however often the timer has fired. A late tick sends what was missed, and
        // the minimum stops the count at kEvents.
        const int due = std::min(kEvents, int(double(clock.elapsed()) * kEventsPerMs));
        for (; sent < due; ++sent)
            server.sendText(event);
        // The timer is stopped before the marker is pushed, so ExitStarted is sent once and behind
        // the last event of the flood.
        if (sent == kEvents) {
            burst.stop();
            server.pushEvent(QStringLiteral("ExitStarted"));
        }
    });
    burst.start(1);

    // The event after the flood still arrives, and nothing froze the interface meanwhile.
    QVERIFY(exit.wait(60000));
    QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
    // How many events get through depends on the machine, so one is enough here. The comparison
    // below then ties the count to the log: all delivered and no warning, or some left out and a
    // warning.
    QVERIFY(mutes > 0);
    // Whatever could not be followed was left out, and said so once the flood was over.
    QCOMPARE(mutes == kEvents, log.count(QtWarningMsg, QStringLiteral("were left out")) == 0);
}

void TstOBSConnection::serverThatDoesNotIdentifyIsLeft_data()
{
    QTest::addColumn<bool>("greets");
    QTest::newRow("no Hello") << false;
    QTest::newRow("a Hello, then no answer to the Identify") << true;
}

void TstOBSConnection::serverThatDoesNotIdentifyIsLeft()
{
    QFETCH(bool, greets);
    // A bare QWebSocketServer completes the WebSocket opening and then says nothing unless told
    // to, which gives a connection that is open but not identified.
    QWebSocketServer server(QStringLiteral("silent"), QWebSocketServer::NonSecureMode);
    // Port 0 lets the system choose a free port. The client is given the actual one through
    // serverPort().
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    connect(&server, &QWebSocketServer::newConnection, this, [&server, greets] {
        QWebSocket* socket = server.nextPendingConnection();
        socket->setParent(&server);
        // This Hello asks for no authentication, so the client can answer at once. Nothing here
        // reads its Identify, so the wait moves from the Hello to the Identified message.
        if (greets)
            socket->sendTextMessage(QStringLiteral(R"({"op":0,"d":{"obsWebSocketVersion":"5.1.0","rpcVersion":1}})"));
    });
    OBSWebSocketClient client;
    // The same figure appears in the log line checked at the end, so both have to be changed
    // together.
    client.setHandshakeTimeoutMs(300);
    client.setWebSocketServerHost(QStringLiteral("127.0.0.1"));
    client.setWebSocketServerPort(server.serverPort());
    QSignalSpy errors(&client, &OBSWebSocketClient::sigError);
    QSignalSpy finished(&client, &OBSWebSocketClient::sigHelloFinished);
    LogCapture log;

    client.connectToOBSStudioWebSocketServer();
    QVERIFY(errors.wait(10000));
    QVERIFY(!client.isConnected());
    // The connection was opened but the handshake did not finish, so the finished signal must stay
    // out in both rows.
    QVERIFY(finished.isEmpty());
    QCOMPARE(errors.at(0).at(0).toString(),
        QStringLiteral("OBS Studio did not accept the connection in time. Check "
                       "that the address is the one of its WebSocket server."));
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("did not identify the client within 300 ms")), 1);
}

void TstOBSConnection::refusedPasswordIsRetriedEverMoreSlowly()
{
    FakeOBSWebSocketServer server;
    server.setPassword(VectorPassword);
    QVERIFY(server.start());
    QSignalSpy rejected(&server, &FakeOBSWebSocketServer::clientRejected);
    // Made before the client, which may still report while it is destroyed.
    QStringList errors;
    // Filled in step with errors: one delay for each reported error, so the two lists always have
    // the same length.
    QList<int> delays;
    OBSWebSocketClient client;
    client.setReconnectIntervalMs(ReconnectIntervalMs);
    client.enableReconnect(true);
    // The delay is read inside the slot, at the moment of the refusal. Read later, it could
    // already belong to a following attempt.
    connect(&client, &OBSWebSocketClient::sigError, this, [&](const QString& message) {
        errors.append(message);
        delays.append(client.nextReconnectDelayMs());
    });
    QSignalSpy finished(&client, &OBSWebSocketClient::sigHelloFinished);
    QVERIFY(!server.identify(client, QStringLiteral("wrong")));

    // Each refusal is told to the user and doubles the wait before the next attempt.
    QTRY_VERIFY_WITH_TIMEOUT(delays.size() >= 4, 20000);
    // Only the first four are compared, because another refusal may have been recorded by now.
    // With the interval of 100 ms they are 100, 200, 400 and 800.
    QCOMPARE(delays.mid(0, 4),
        (QList<int> {ReconnectIntervalMs, 2 * ReconnectIntervalMs, 4 * ReconnectIntervalMs, 8 * ReconnectIntervalMs}));
    // One error for each rejection: no refusal goes unreported and none is reported twice.
    QCOMPARE(rejected.size(), delays.size());
    for (const QString& error : qAsConst(errors))
        QCOMPARE(error,
            userText("OBSPasswordRefused",
                "OBS Studio refused the password. Enter the password of its WebSocket server to connect."));

    // The right password identifies at the next attempt, and the usual interval is back.
    client.setWebSocketServerPassword(VectorPassword);
    // No connect call is needed: the pending retry picks up the new password when its timer fires.
    // The limit has to exceed the wait already grown by the refusals.
    QVERIFY(finished.wait(10000));
    QCOMPARE(client.nextReconnectDelayMs(), ReconnectIntervalMs);
}

// Runs on a QCoreApplication: sockets and timers need the event loop, but no window is opened. The
// thread running it stands for the interface thread in the tests that measure gaps.
QTEST_GUILESS_MAIN(TstOBSConnection)
#include "tst_obsconnection.moc"
