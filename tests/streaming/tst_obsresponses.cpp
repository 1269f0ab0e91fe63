// The answers to requests that the OBS Studio client turns into signals, sent by the fake obs-websocket server over a
// real connection: one row per answer the application reads and per edge of its reading, failures included.

#include "support/fakeobswebsocketserver.h"
#include "support/logcapture.h"
#include "support/obssignaltext.h"
#include "support/signalsequence.h"
#include "support/testenvironment.h"

#include "streaming/obs/obswebsocketclient.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using vt::test::FakeOBSWebSocketServer;
using vt::test::LogCapture;
using vt::test::SignalSequence;

namespace {

// A bare JSON member without enclosing braces, so that it can be spliced into a larger "d" object,
// both by answer() and by the row that sends its answer as op 6.
const char* const Succeeded = R"("requestStatus":{"result":true,"code":100})";

// A successful answer of that type and id with that "responseData" (a JSON object text, or empty for none).
QString answer(const char* requestType, const char* requestId, const char* responseData)
{
    // The brace opened here stays open, so that a data member can still be appended; the last line
    // of the function closes it.
    QString d = QStringLiteral(R"({"requestType":"%1","requestId":"%2",%3)")
                    .arg(QLatin1String(requestType), QLatin1String(requestId), QLatin1String(Succeeded));
    // An empty text points at its terminating zero, so the "responseData" key is left out
    // altogether rather than sent empty. The pointer is dereferenced, so it must not be null.
    if (*responseData)
        d += QStringLiteral(R"(,"responseData":%1)").arg(QString::fromUtf8(responseData));
    // The two closing braces end "d" and then the message: answer("GetInputList", "i", "") gives
    // {"op":7,"d":{"requestType":"GetInputList","requestId":"i","requestStatus":{"result":true,"code":100}}}.
    return QStringLiteral(R"({"op":7,"d":%1}})").arg(d);
}

} // namespace

// One server and one client, connected once, serve all rows. A row therefore has to leave the
// connection open and the client identified for the rows after it.
class TstOBSResponses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test pairs this with the slot of the same name without "_data" and calls it first to fill
    // the table; renaming one means renaming both.
    void answersRaiseTheirSignals_data();
    void answersRaiseTheirSignals();

private:
    std::unique_ptr<FakeOBSWebSocketServer> m_server;
    std::unique_ptr<OBSWebSocketClient> m_client;
};

// A failed check here makes Qt Test skip the rows, so the test body can dereference m_client
// without testing it.
void TstOBSResponses::initTestCase()
{
    vt::test::prepareTestEnvironment();
    m_server = std::make_unique<FakeOBSWebSocketServer>();
    QVERIFY(m_server->start());
    m_client = std::make_unique<OBSWebSocketClient>();
    // The rows send their answers straight away, so the client has to be identified before the
    // first of them runs.
    QVERIFY(m_server->identify(*m_client));
}

// The client goes first, so none is left to react when the server closes. Resetting an empty
// pointer does nothing, which covers a start that failed halfway.
void TstOBSResponses::cleanupTestCase()
{
    m_client.reset();
    m_server.reset();
}

void TstOBSResponses::answersRaiseTheirSignals_data()
{
    QTest::addColumn<QString>("message");
    // The signal texts in the order they are raised, without the closing marker. An empty list
    // means that the message must raise nothing.
    QTest::addColumn<QStringList>("expected");

    const QString id = QStringLiteral("AbCdEfGh-1234-ijkl-MNOP-qrstuvwxyz01");
    // The QStringList parameter lets a row pass a braced list, {} for no signal, and gives the
    // stream operator the exact type that the column was declared with.
    auto row = [](const char* name, const QString& message, QStringList signalTexts) {
        QTest::newRow(name) << message << signalTexts;
    };

    // Entries that are no strings keep their place as empty texts: the 3 and the null become the
    // second and third of three requests.
    row("GetVersion",
        answer("GetVersion", "v",
            R"({"availableRequests":["GetVersion",3,null],"obsVersion":"29.0.2","obsWebSocketVersion":"5.1.0",)"
            R"("platform":"linux","platformDescription":"Debian 12","rpcVersion":1,"supportedImageFormats":["png"]})"),
        {R"(sigGetVersion("v", OBSVersion("5.1.0", "29.0.2", 1, ["GetVersion", "", ""], ["png"], "linux", "Debian 12")))"});
    // The text "1" is not converted to a number and gives 0; the keys that are absent give empty
    // texts and lists.
    row("GetVersion with a text for the rpc version",
        answer("GetVersion", "v", R"({"obsVersion":"29.0.2","rpcVersion":"1"})"),
        {R"(sigGetVersion("v", OBSVersion("", "29.0.2", 0, [], [], "", "")))"});
    row("GetRecordDirectory", answer("GetRecordDirectory", "r", R"({"recordDirectory":"/home/u/Videos"})"),
        {R"(sigGetRecordDirectory("r", "/home/u/Videos"))"});
    // 3000000000 is above the largest 32-bit signed value, 2147483647, and is expected as 0 bytes,
    // while the fields around it are still read.
    row("GetStreamStatus, a byte count past 32 bits",
        answer("GetStreamStatus", "s",
            R"({"outputActive":true,"outputBytes":3000000000,"outputCongestion":0.25,"outputDuration":61000,)"
            R"("outputReconnecting":false,"outputSkippedFrames":2,"outputTimecode":"00:01:01.000",)"
            R"("outputTotalFrames":3660})"),
        {R"(sigGetStreamStatus("s", OBSOutputStatus(active true, paused false, reconnecting false, "", )"
         R"("00:01:01.000", 61000 ms, congestion 0.25, 0 bytes, 2 of 3660 frames skipped)))"});
    // A duration of 2.5 is expected as 0 ms, not rounded to 2 or 3. The congestion and frame
    // counts were not sent and read as 0.
    row("GetRecordStatus, a fractional duration",
        answer("GetRecordStatus", "r",
            R"({"outputActive":true,"outputPaused":true,"outputDuration":2.5,"outputBytes":1024,)"
            R"("outputTimecode":"00:00:02.500"})"),
        {R"(sigGetRecordStatus("r", OBSOutputStatus(active true, paused true, reconnecting false, "", )"
         R"("00:00:02.500", 0 ms, congestion 0, 1024 bytes, 0 of 0 frames skipped)))"});
    row("GetReplayBufferStatus", answer("GetReplayBufferStatus", "b", R"({"outputActive":true})"),
        {R"(sigGetReplayBufferStatus("b", true))"});
    row("GetVirtualCamStatus", answer("GetVirtualCamStatus", "c", R"({"outputActive":true})"),
        {R"(sigGetVirtualCamStatus("c", true))"});
    row("GetStudioModeEnabled", answer("GetStudioModeEnabled", "m", R"({"studioModeEnabled":true})"),
        {R"(sigGetStudioModeEnabled("m", true))"});
    row("GetSceneCollectionList keeps the order",
        answer("GetSceneCollectionList", "l",
            R"({"currentSceneCollectionName":"Live","sceneCollections":["Zeta","Live","Alpha"]})"),
        {R"(sigGetSceneCollectionList("l", "Live", ["Zeta", "Live", "Alpha"]))"});
    // A null preview name reads as an empty text, and the scenes stay in the order sent, index 1
    // before index 0.
    row("GetSceneList",
        answer("GetSceneList", "",
            R"({"currentPreviewSceneName":null,"currentProgramSceneName":"Main",)"
            R"("scenes":[{"sceneIndex":1,"sceneName":"Main"},{"sceneIndex":0,"sceneName":"Intro"}]})"),
        {R"(sigGetSceneList("", OBSScenes("Main", "", [{"sceneIndex":1,"sceneName":"Main"},{"sceneIndex":0,"sceneName":"Intro"}])))"});
    // The stray "x" becomes an empty object instead of being dropped, so the list still has two
    // entries.
    row("GetSceneItemList",
        answer("GetSceneItemList", "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",
            R"({"sceneItems":[{"isGroup":false,"sceneItemEnabled":true,"sceneItemId":3,"sourceName":"Cam"},"x"]})"),
        {R"(sigGetSceneItemList("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE", )"
         R"([{"isGroup":false,"sceneItemEnabled":true,"sceneItemId":3,"sourceName":"Cam"}, {}]))"});
    row("GetGroupSceneItemList",
        answer("GetGroupSceneItemList", "g", R"({"sceneItems":[{"sceneItemId":1,"sourceName":"Logo"}]})"),
        {R"(sigGetGroupSceneItemList("g", [{"sceneItemId":1,"sourceName":"Logo"}]))"});
    row("GetInputList",
        answer("GetInputList", "i",
            R"({"inputs":[{"inputKind":"ffmpeg_source","inputName":"Clip","unversionedInputKind":"ffmpeg_source"}]})"),
        {R"(sigGetInputList("i", [{"inputKind":"ffmpeg_source","inputName":"Clip","unversionedInputKind":"ffmpeg_source"}]))"});
    // Success without data still raises the signal, with an empty list, so a caller waiting for
    // this id gets its answer.
    row("GetInputList without data", answer("GetInputList", "i", ""), {R"(sigGetInputList("i", []))"});
    row("GetInputMute with a made id",
        answer("GetInputMute", "AbCdEfGh-1234-ijkl-MNOP-qrstuvwxyz01", R"({"inputMuted":true})"),
        {QStringLiteral(R"(sigGetInputMute("%1", true))").arg(id)});
    row("GetGroupList, a number among the names", answer("GetGroupList", "g", R"({"groups":["G1",2,"G3"]})"),
        {R"(sigGetGroupList("g", ["G1", "", "G3"]))"});
    row("GetInputKindList",
        answer("GetInputKindList", "k", R"({"inputKinds":["color_source_v3","text_ft2_source_v2"]})"),
        {R"(sigGetInputKindList("k", ["color_source_v3", "text_ft2_source_v2"]))"});
    row("GetTransitionKindList", answer("GetTransitionKindList", "t", R"({"transitionKinds":["fade_transition"]})"),
        {R"(sigGetTransitionKindList("t", ["fade_transition"]))"});
    // The 4 becomes a transition with default values. The listed "Fade" carries no duration or
    // settings, hence its 0 and {}.
    row("GetSceneTransitionList, a number among the transitions",
        answer("GetSceneTransitionList", "t",
            R"({"currentSceneTransitionKind":"fade_transition","currentSceneTransitionName":"Fade",)"
            R"("transitions":[{"transitionConfigurable":true,"transitionFixed":false,"transitionKind":"fade_transition",)"
            R"("transitionName":"Fade"},4]})"),
        {R"(sigGetSceneTransitionList("t", OBSTransition("Fade", "fade_transition", [OBSTransitionSettings("Fade", )"
         R"("fade_transition", 0, fixed false, configurable true, {}), OBSTransitionSettings("", "", 0, fixed false, )"
         R"(configurable false, {})])))"});
    // The fixed and configurable flags are the reverse of those in the row before, so mixing up
    // the two would show.
    row("GetCurrentSceneTransition",
        answer("GetCurrentSceneTransition", "c",
            R"({"transitionConfigurable":false,"transitionDuration":300,"transitionFixed":true,)"
            R"("transitionKind":"cut_transition","transitionName":"Cut","transitionSettings":{"a":1}})"),
        {R"(sigGetCurrentSceneTransition("c", OBSTransitionSettings("Cut", "cut_transition", 300, fixed true, )"
         R"(configurable false, {"a":1})))"});
    row("an empty request id", answer("GetStudioModeEnabled", "", R"({"studioModeEnabled":false})"),
        {R"(sigGetStudioModeEnabled("", false))"});
    // Written out by hand because answer() fixes the op at 7; op 6 is the protocol's code for a
    // request.
    row("an answer sent as a request goes the same way",
        QStringLiteral(R"({"op":6,"d":{"requestType":"GetInputMute","requestId":"x",%1,)"
                       R"("responseData":{"inputMuted":true}}})")
            .arg(QLatin1String(Succeeded)),
        {R"(sigGetInputMute("x", true))"});

    // Failures carry no data: they are reported as failures, never as an answer with defaults.
    row("a failed GetInputMute",
        QStringLiteral(
            R"({"op":7,"d":{"requestType":"GetInputMute","requestId":"%1",)"
            R"("requestStatus":{"result":false,"code":600,"comment":"No source was found by the name of `Mic`."}}})")
            .arg(id),
        {QStringLiteral(R"(sigRequestFailed("%1", "GetInputMute", 600, "No source was found by the name of `Mic`."))")
                .arg(id)});
    row("a failed GetStreamStatus",
        QStringLiteral(R"({"op":7,"d":{"requestType":"GetStreamStatus","requestId":"",)"
                       R"("requestStatus":{"result":false,"code":207,"comment":"Not ready"}}})"),
        {R"(sigRequestFailed("", "GetStreamStatus", 207, "Not ready"))"});
    // A failure is reported whatever the request type, although a successful answer of an unread
    // type raises nothing, as with ToggleRecord below. The missing comment reads as an empty text.
    row("a failed request the application does not read",
        QStringLiteral(R"({"op":7,"d":{"requestType":"StartRecord","requestId":"",)"
                       R"("requestStatus":{"result":false,"code":500}}})"),
        {R"(sigRequestFailed("", "StartRecord", 500, ""))"});
    // Without "requestStatus" the answer counts as failed with code 0, even though usable data
    // came with it.
    row("an answer without a status",
        QStringLiteral(
            R"({"op":7,"d":{"requestType":"GetInputMute","requestId":"n","responseData":{"inputMuted":true}}})"),
        {R"(sigRequestFailed("n", "GetInputMute", 0, ""))"});

    // From here on the messages must raise no signal and log no line; the marker event still shows
    // that the client got past them.
    row("ToggleRecord", answer("ToggleRecord", "", R"({"outputActive":true})"), {});
    row("SetCurrentProgramScene", answer("SetCurrentProgramScene", "", ""), {});
    // Request types are matched case-sensitively, so "getInputMute" is treated as an unread type.
    row("a known type in other letter case", answer("getInputMute", "x", R"({"inputMuted":true})"), {});
    row("a batch answer", QStringLiteral(R"({"op":9,"d":{"requestId":"b","results":[]}})"), {});
}

// Absence cannot be waited for directly, so an ExitStarted event is sent after the message. Both
// travel over one connection in order, so once the marker's signal arrives, whatever the message
// raised has been recorded.
void TstOBSResponses::answersRaiseTheirSignals()
{
    QFETCH(QString, message);
    QFETCH(QStringList, expected);

    // The recorder, the spy and the log capture are new for each row and exist before the message
    // is sent, so they miss nothing and hold nothing from earlier rows.
    SignalSequence raised(m_client.get());
    QSignalSpy marker(m_client.get(), &OBSWebSocketClient::sigExitStarted);
    LogCapture log;
    m_server->sendText(message);
    m_server->pushEvent(QStringLiteral("ExitStarted"));
    QVERIFY(marker.wait());

    QStringList texts = vt::test::obsSignalTexts(raised.entries());
    // Takes the marker off, leaving just the signals of the message, and checks that nothing was
    // raised after it.
    QCOMPARE(texts.takeLast(), QStringLiteral("sigExitStarted()"));
    QCOMPARE(texts, expected);
    // The emptiness test has to come first, because first() needs an entry.
    const bool failed = !expected.isEmpty() && expected.first().startsWith(QLatin1String("sigRequestFailed"));
    // The exact count also catches stray lines: a failure logs one warning, while a read or
    // ignored answer logs nothing.
    QCOMPARE(log.lines().size(), failed ? 1 : 0);
    if (failed)
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("OBS Studio refused the request")), 1);
}

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TstOBSResponses)
#include "tst_obsresponses.moc"
