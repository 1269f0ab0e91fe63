// The request wrappers of the OBS Studio client, walked from the same catalogue rows the client is made of: every
// wrapper is called with sample arguments and the request the fake obs-websocket server receives is compared with
// what the row says; the fields sent only under a condition, the hand-written wrapper and the disconnected client
// have tables of their own.

#include "support/fakeobswebsocketserver.h"
#include "support/logcapture.h"
#include "support/obscataloguewalk.h"
#include "support/obssignaltext.h"
#include "support/testenvironment.h"

#include "streaming/obs/obswebsocketclient.h"

#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <type_traits>

using vt::test::catalogue;
using vt::test::CatalogueRow;
using vt::test::FakeOBSWebSocketServer;
using vt::test::LogCapture;
using vt::test::resultText;
using vt::test::Samples;

namespace {

// Comparing parsed objects makes the order of keys and the spacing in the expected texts
// irrelevant. Text that is not valid JSON also becomes an empty object, so a mistyped expectation
// reads like "{}".
QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Calls one wrapper; returns what it returned (value wrappers are called with the empty id and give it back).
using ConditionalCall = std::function<QString(OBSWebSocketClient&)>;

} // namespace

// Lets the function objects be stored in a test data column, which keeps its values as QVariant.
// The macro specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ConditionalCall)

class TstOBSRequestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void catalogueShape();
    void everyWrapperSendsItsRequest_data();
    void everyWrapperSendsItsRequest();
    void conditionalFields_data();
    void conditionalFields();
    void bothSceneCollectionWrappersSendTheSameRequest();
    void nothingIsSentWhileDisconnected();

private:
    // The data of the next request the server receives, after the call.
    QJsonObject nextRequest(const std::function<void()>& call);

    // Server and client are shared by the test functions and stay connected for the whole run;
    // nothingIsSentWhileDisconnected() uses a client of its own.
    std::unique_ptr<FakeOBSWebSocketServer> m_server;
    // Declared after the server, so it is destroyed first even without cleanupTestCase().
    std::unique_ptr<OBSWebSocketClient> m_client;
};

void TstOBSRequestCatalogue::initTestCase()
{
    vt::test::prepareTestEnvironment();
    m_server = std::make_unique<FakeOBSWebSocketServer>();
    QVERIFY(m_server->start());
    m_client = std::make_unique<OBSWebSocketClient>();
    // The later tests rely on this connection: a wrapper called before identification would not
    // reach the server.
    QVERIFY(m_server->identify(*m_client));
}

// The client goes first, while the server it is connected to still exists.
void TstOBSRequestCatalogue::cleanupTestCase()
{
    m_client.reset();
    m_server.reset();
}

// Returns the "d" part of the first message that arrives after the call, with requestType,
// requestId and requestData in it. A timeout or a message of another kind gives an empty object,
// on which the callers' comparisons then fail.
QJsonObject TstOBSRequestCatalogue::nextRequest(const std::function<void()>& call)
{
    // The spy has to exist before the call, or a message received early would be missed.
    QSignalSpy received(m_server.get(), &FakeOBSWebSocketServer::messageReceived);
    call();
    // wait() reacts only to a new signal, so it is skipped when the message has already been
    // recorded.
    if (received.isEmpty() && !received.wait())
        return QJsonObject();
    const QJsonObject message = received.at(0).at(0).toJsonObject();
    // In the obs-websocket protocol, op 6 marks a request.
    return message.value(QStringLiteral("op")).toInt() == 6 ? message.value(QStringLiteral("d")).toObject()
                                                            : QJsonObject();
}

// Guards the catalogue itself, since the other tests trust its rows: a row lost, doubled or
// misnamed shows here. Adding a request means adjusting the counts below.
void TstOBSRequestCatalogue::catalogueShape()
{
    QSet<QString> wrappers;
    QSet<QString> requestTypes;
    int valueWrappers = 0;
    for (const CatalogueRow& row : catalogue()) {
        wrappers.insert(row.wrapper);
        requestTypes.insert(row.requestType);
        valueWrappers += row.valueWrapper ? 1 : 0;
        // Named after the request type with a lower-case first letter, but the one that reads the current collection.
        if (row.wrapper != QLatin1String("getCurrentSceneCollection")) {
            // For example, getStats must belong to GetStats.
            QCOMPARE(row.wrapper.at(0).toUpper() + row.wrapper.mid(1), row.requestType);
        } else {
            QCOMPARE(row.requestType, QStringLiteral("GetSceneCollectionList"));
        }
    }
    QCOMPARE(catalogue().size(), 138);
    // As many distinct names as rows, so no wrapper is listed twice.
    QCOMPARE(wrappers.size(), 138);
    // One fewer than the wrappers, because getCurrentSceneCollection and getSceneCollectionList
    // share GetSceneCollectionList.
    QCOMPARE(requestTypes.size(), 137);
    QCOMPARE(valueWrappers, 20);
}

void TstOBSRequestCatalogue::everyWrapperSendsItsRequest_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < catalogue().size(); ++i) {
        // A row without a call has no generic way to be invoked and gets no data row here;
        // setInputVolume is exercised in conditionalFields() instead.
        if (catalogue().at(i).call)
            QTest::newRow(qPrintable(catalogue().at(i).wrapper)) << i;
    }
}

// The row supplies both the call and the expectation. Samples hands out the arguments and
// afterwards tells, through expected(), which requestData they should have produced.
void TstOBSRequestCatalogue::everyWrapperSendsItsRequest()
{
    QFETCH(int, index);
    const CatalogueRow& row = catalogue().at(index);

    Samples samples;
    // Carries the wrapper's name, so a request left over from another row cannot pass for this
    // one.
    const QString requestId = QStringLiteral("id of ") + row.wrapper;
    QPair<QString, QString> result;
    // The pair holds what the wrapper returned and, for value wrappers, the text of their type's
    // empty value.
    const QJsonObject request = nextRequest([&] { result = row.call(*m_client, samples, requestId); });
    QCOMPARE(request.value(QStringLiteral("requestType")).toString(), row.requestType);
    QCOMPARE(request.value(QStringLiteral("requestId")).toString(), requestId);
    QCOMPARE(request.value(QStringLiteral("requestData")).toObject(), samples.expected());
    // Value wrappers return the empty value of their type, the others the id of the request they sent.
    QCOMPARE(result.first, row.valueWrapper ? result.second : resultText(requestId));
}

// Each row fixes which arguments lead to a field and which leave it out. The expected object is
// complete, so a field sent without need fails just as a missing one does.
void TstOBSRequestCatalogue::conditionalFields_data()
{
    QTest::addColumn<ConditionalCall>("call");
    QTest::addColumn<QString>("requestType");
    // Empty: nothing is sent and the wrapper returns the empty text.
    QTest::addColumn<QString>("requestData");

    // Shortens the rows below; naming the parameter type turns each lambda into the
    // ConditionalCall the column holds.
    auto row = [](const char* name, ConditionalCall call, const char* type, const char* data) {
        QTest::newRow(name) << call << QString::fromLatin1(type) << QString::fromUtf8(data);
    };

    row(
        "input list of every kind",
        [](OBSWebSocketClient& c) {
            c.getInputList(QString(), QString());
            return QString();
        },
        "GetInputList", "{}");
    row(
        "input list of one kind",
        [](OBSWebSocketClient& c) {
            c.getInputList(QStringLiteral("ffmpeg_source"), QString());
            return QString();
        },
        "GetInputList", R"({"inputKind":"ffmpeg_source"})");
    // False is expressed by leaving the field out, not by sending "unversioned":false.
    row(
        "versioned input kinds",
        [](OBSWebSocketClient& c) {
            c.getInputKindList(false, QString());
            return QString();
        },
        "GetInputKindList", "{}");
    row(
        "unversioned input kinds",
        [](OBSWebSocketClient& c) {
            c.getInputKindList(true, QString());
            return QString();
        },
        "GetInputKindList", R"({"unversioned":true})");
    // The empty settings object is left out, while sceneItemEnabled is sent even when false.
    row(
        "input without settings, not enabled",
        [](OBSWebSocketClient& c) {
            return c.createInput(QStringLiteral("Main"), QStringLiteral("Cam"), QStringLiteral("v4l2_input"),
                QJsonObject(), false, QStringLiteral("a"));
        },
        "CreateInput", R"({"sceneName":"Main","inputName":"Cam","inputKind":"v4l2_input","sceneItemEnabled":false})");
    // The colour value lies above the signed 32-bit maximum of 2147483647, so it is passed as a
    // double, which holds it exactly, and must arrive as the same whole number.
    row(
        "input with settings",
        [](OBSWebSocketClient& c) {
            return c.createInput(QStringLiteral("Main"), QStringLiteral("Red"), QStringLiteral("color_source_v3"),
                QJsonObject {{QStringLiteral("color"), 4278190335.0}}, true, QStringLiteral("b"));
        },
        "CreateInput",
        R"({"sceneName":"Main","inputName":"Red","inputKind":"color_source_v3","inputSettings":{"color":4278190335},)"
        R"("sceneItemEnabled":true})");
    row(
        "screenshot of default size",
        [](OBSWebSocketClient& c) {
            return c.getSourceScreenshot(QStringLiteral("Cam"), QStringLiteral("png"), -1, -1, -1, QStringLiteral("c"));
        },
        "GetSourceScreenshot", R"({"sourceName":"Cam","imageFormat":"png"})");
    // This wrapper leaves out any negative value: width 0 is sent, height -7 is dropped and
    // quality 100 is sent.
    row(
        "screenshot with zero width and any negative left out",
        [](OBSWebSocketClient& c) {
            return c.getSourceScreenshot(QStringLiteral("Cam"), QStringLiteral("jpg"), 0, -7, 100, QStringLiteral("d"));
        },
        "GetSourceScreenshot",
        R"({"sourceName":"Cam","imageFormat":"jpg","imageWidth":0,"imageCompressionQuality":100})");
    row(
        "saved screenshot of default size",
        [](OBSWebSocketClient& c) {
            return c.saveSourceScreenshot(QStringLiteral("Main"), QStringLiteral("png"), QStringLiteral("/tmp/a.png"),
                -1, -1, -1, QStringLiteral("e"));
        },
        "SaveSourceScreenshot", R"({"sourceName":"Main","imageFormat":"png","imageFilePath":"/tmp/a.png"})");
    // Unlike getSourceScreenshot, only -1 counts as "not given" here: width -2 and height 0 are
    // sent, quality -1 is dropped. The two conditions must not be merged into one.
    row(
        "saved screenshot sends every value but -1",
        [](OBSWebSocketClient& c) {
            return c.saveSourceScreenshot(QStringLiteral("Main"), QStringLiteral("png"), QStringLiteral("/tmp/a.png"),
                -2, 0, -1, QStringLiteral("f"));
        },
        "SaveSourceScreenshot",
        R"({"sourceName":"Main","imageFormat":"png","imageFilePath":"/tmp/a.png","imageWidth":-2,"imageHeight":0})");
    row(
        "transition override without duration",
        [](OBSWebSocketClient& c) {
            return c.setSceneSceneTransitionOverride(
                QStringLiteral("Main"), QStringLiteral("Fade"), -1, QStringLiteral("g"));
        },
        "SetSceneSceneTransitionOverride", R"({"sceneName":"Main","transitionName":"Fade"})");
    // Zero is a duration like any other and is sent; -1 in the row above is what leaves the field
    // out.
    row(
        "transition override of duration 0",
        [](OBSWebSocketClient& c) {
            return c.setSceneSceneTransitionOverride(
                QStringLiteral("Main"), QStringLiteral("Fade"), 0, QStringLiteral("h"));
        },
        "SetSceneSceneTransitionOverride", R"({"sceneName":"Main","transitionName":"Fade","transitionDuration":0})");
    // The nearest float to 0.1 is slightly larger, and widening it to double keeps that
    // difference, hence the long number expected.
    row(
        "volume as multiplier, widened from single precision",
        [](OBSWebSocketClient& c) { return c.setInputVolume(QStringLiteral("Mic"), 0.1f, false, QStringLiteral("i")); },
        "SetInputVolume", R"({"inputName":"Mic","inputVolumeMul":0.10000000149011612})");
    // The flag selects the field, inputVolumeDb instead of inputVolumeMul, and just one of them is
    // sent. The value -6.5 is exact in single precision.
    row(
        "volume in decibels",
        [](OBSWebSocketClient& c) { return c.setInputVolume(QStringLiteral("Mic"), -6.5f, true, QStringLiteral("j")); },
        "SetInputVolume", R"({"inputName":"Mic","inputVolumeDb":-6.5})");
    row(
        "T-bar at the end", [](OBSWebSocketClient& c) { return c.setTBarPosition(1.0, true, QStringLiteral("k")); },
        "SetTBarPosition", R"({"position":1,"release":true})");
    row(
        "T-bar at the start", [](OBSWebSocketClient& c) { return c.setTBarPosition(0.0, false, QStringLiteral("l")); },
        "SetTBarPosition", R"({"position":0,"release":false})");
    // Both ends of the range 0.0 to 1.0 are accepted, as the two rows above show; this value lies
    // just outside, so the wrapper sends nothing.
    row(
        "T-bar past the end",
        [](OBSWebSocketClient& c) { return c.setTBarPosition(1.0000001, true, QStringLiteral("m")); }, "", "");
    row(
        "T-bar before the start",
        [](OBSWebSocketClient& c) { return c.setTBarPosition(-0.0000001, true, QStringLiteral("n")); }, "", "");
    // The object passed in becomes requestData itself and is not nested under a key.
    row(
        "video settings are the data object",
        [](OBSWebSocketClient& c) {
            return c.setVideoSettings(
                QJsonObject {{QStringLiteral("baseWidth"), 1280}, {QStringLiteral("baseHeight"), 720}},
                QStringLiteral("o"));
        },
        "SetVideoSettings", R"({"baseWidth":1280,"baseHeight":720})");
}

// Sends the wrapper's request and then a marker in one go, and looks at whichever arrives first. A
// wrapper that sends nothing is thus recognised by the marker's arrival, without waiting for a
// timeout.
void TstOBSRequestCatalogue::conditionalFields()
{
    QFETCH(ConditionalCall, call);
    QFETCH(QString, requestType);
    QFETCH(QString, requestData);

    QString result;
    const QJsonObject request = nextRequest([&] {
        result = call(*m_client);
        // The marker shows that nothing was sent before it.
        m_client->getStats(QStringLiteral("marker"));
    });
    // For a T-bar position of 1.0000001, for instance, the first request received is the marker
    // and the returned id is empty.
    if (requestData.isEmpty()) {
        QCOMPARE(result, QString());
        QCOMPARE(request.value(QStringLiteral("requestId")).toString(), QStringLiteral("marker"));
        return;
    }
    QCOMPARE(request.value(QStringLiteral("requestType")).toString(), requestType);
    QCOMPARE(request.value(QStringLiteral("requestData")).toObject(), parse(requestData));
    // Also holds for the value wrappers: they are called with an empty id and the lambda returns
    // an empty text, so the request must carry an empty id too.
    QCOMPARE(result, request.value(QStringLiteral("requestId")).toString());
}

// The two wrappers differ in how their answer is used, not in what they ask, so apart from the id
// the requests must be equal.
void TstOBSRequestCatalogue::bothSceneCollectionWrappersSendTheSameRequest()
{
    const QJsonObject current = nextRequest([&] { m_client->getCurrentSceneCollection(QStringLiteral("one")); });
    const QJsonObject list = nextRequest([&] { m_client->getSceneCollectionList(QStringLiteral("two")); });
    QCOMPARE(current.value(QStringLiteral("requestId")).toString(), QStringLiteral("one"));
    QCOMPARE(list.value(QStringLiteral("requestId")).toString(), QStringLiteral("two"));
    QJsonObject currentWithoutId = current;
    QJsonObject listWithoutId = list;
    // The ids were chosen to differ and would spoil the comparison of everything else.
    currentWithoutId.remove(QStringLiteral("requestId"));
    listWithoutId.remove(QStringLiteral("requestId"));
    QCOMPARE(currentWithoutId, listWithoutId);
    QCOMPARE(current.value(QStringLiteral("requestType")).toString(), QStringLiteral("GetSceneCollectionList"));
}

// Calls the wrappers on a client that was never connected. Each call must return an empty result,
// log one critical message and leave no request waiting for an answer.
void TstOBSRequestCatalogue::nothingIsSentWhileDisconnected()
{
    OBSWebSocketClient disconnected;
    LogCapture log;
    int called = 0;
    for (const CatalogueRow& row : catalogue()) {
        if (!row.call)
            continue;
        Samples samples;
        const QPair<QString, QString> result = row.call(disconnected, samples, QStringLiteral("never sent"));
        // Wrappers that normally return the request id give an empty one instead of the id passed
        // in, which lets a caller see that nothing was sent.
        QVERIFY2(result.first == (row.valueWrapper ? result.second : resultText(QString())), qPrintable(row.wrapper));
        ++called;
    }
    // The row of setInputVolume has no call and was passed over by the loop, so it is called by
    // hand.
    QCOMPARE(disconnected.setInputVolume(QStringLiteral("Mic"), 0.5f, false, QStringLiteral("never sent")), QString());
    ++called;
    // Fails when another row without a call joins the catalogue, which would otherwise go untested
    // here.
    QCOMPARE(called, catalogue().size());
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("Websocket 没有连接到服务器！")), called);
    QCOMPARE(disconnected.pendingRequestCount(), 0);
}

// The client needs an event loop but no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstOBSRequestCatalogue)
#include "tst_obsrequestcatalogue.moc"
