// The events of OBS Studio that the client turns into signals, pushed by the fake obs-websocket server over a real
// connection: one row per event and per edge of its reading, with every signal raised and its arguments, in order.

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

// Each row pushes one raw event message to a connected client and compares the signals it raises,
// written as text, with the row's list. One server and one client are made in initTestCase and
// shared by all rows, so a row's signals have to be read before the next row sends. A marker event
// follows the row's event on the same connection. Once the marker has arrived, an empty list
// really means that nothing was raised, and no fixed wait is needed. The rows cover ordinary
// events as well as missing members, members of other types and numbers that do not fit.
class TstOBSEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void eventsRaiseTheirSignals_data();
    void eventsRaiseTheirSignals();

private:
    // Declared before the client so that the client is destroyed first, also when the members are
    // left to the destructor.
    std::unique_ptr<FakeOBSWebSocketServer> m_server;
    std::unique_ptr<OBSWebSocketClient> m_client;
};

void TstOBSEvents::initTestCase()
{
    vt::test::prepareTestEnvironment();
    m_server = std::make_unique<FakeOBSWebSocketServer>();
    QVERIFY(m_server->start());
    m_client = std::make_unique<OBSWebSocketClient>();
    // A failure here fails initTestCase, and Qt Test then runs none of the rows, which would
    // otherwise use a client that was never identified.
    QVERIFY(m_server->identify(*m_client));
}

void TstOBSEvents::cleanupTestCase()
{
    // The client goes while its server still exists. Both pointers may still be null after a
    // failed initTestCase, and reset() accepts that.
    m_client.reset();
    m_server.reset();
}

void TstOBSEvents::eventsRaiseTheirSignals_data()
{
    // The "d" member of the message as raw JSON text rather than as an object, so a row can leave
    // out eventType or eventData.
    QTest::addColumn<QString>("d");
    QTest::addColumn<QStringList>("expected");

    auto row = [](const char* name, const char* d, QStringList signalTexts) {
        QTest::newRow(name) << QString::fromUtf8(d) << signalTexts;
    };
    // Builds the row for an output event: "StreamStateChanged" and "STARTED" give a row named
    // "StreamStateChanged STARTED" whose outputState is "OBS_WEBSOCKET_OUTPUT_STARTED".
    // outputActive stays true even for STOPPED, so an expected false can only come from
    // outputState.
    auto output = [&](const char* event, const char* state, QStringList signalTexts) {
        const QByteArray name = QByteArray(event) + " " + state;
        const QByteArray d = QByteArray(R"({"eventType":")") + event
            + R"(","eventData":{"outputActive":true,"outputPath":"/tmp/x","outputState":"OBS_WEBSOCKET_OUTPUT_)" + state
            + R"("}})";
        // The name is a local buffer. newRow copies the tag, so the buffer may go when the lambda
        // returns.
        QTest::newRow(name.constData()) << QString::fromUtf8(d) << signalTexts;
    };

    row("ExitStarted", R"({"eventType":"ExitStarted","eventData":{}})", {"sigExitStarted()"});
    row("CurrentSceneCollectionChanging",
        R"({"eventType":"CurrentSceneCollectionChanging","eventData":{"sceneCollectionName":"Live"}})",
        {R"(sigCurrentSceneCollectionChanging("Live"))"});
    row("CurrentSceneCollectionChanged",
        R"({"eventType":"CurrentSceneCollectionChanged","eventData":{"sceneCollectionName":"Live"}})",
        {R"(sigCurrentSceneCollectionChanged("Live"))"});
    // The 7 becomes an empty string instead of being left out, so the names after it keep their
    // positions.
    row("SceneCollectionListChanged, a number among the names",
        R"({"eventType":"SceneCollectionListChanged","eventData":{"sceneCollections":["Live",7,"Rehearsal"]}})",
        {R"(sigSceneCollectionListChanged(["Live", "", "Rehearsal"]))"});
    row("SceneCreated", R"({"eventType":"SceneCreated","eventData":{"isGroup":true,"sceneName":"Group 1"}})",
        {R"(sigSceneCreated(true, "Group 1"))"});
    // Missing data does not suppress the signal: it is raised with false and an empty string.
    row("SceneCreated without eventData", R"({"eventType":"SceneCreated"})", {R"(sigSceneCreated(false, ""))"});
    // Nothing is converted: "yes" does not count as true, and 12 does not become "12".
    row("SceneCreated with members of other types",
        R"({"eventType":"SceneCreated","eventData":{"isGroup":"yes","sceneName":12}})",
        {R"(sigSceneCreated(false, ""))"});
    row("SceneRemoved", R"({"eventType":"SceneRemoved","eventData":{"isGroup":false,"sceneName":"Intro"}})",
        {R"(sigSceneRemoved(false, "Intro"))"});
    row("SceneNameChanged passes the old name first",
        R"({"eventType":"SceneNameChanged","eventData":{"oldSceneName":"Old","sceneName":"New"}})",
        {R"(sigSceneNameChanged("Old", "New"))"});
    row("CurrentProgramSceneChanged", R"({"eventType":"CurrentProgramSceneChanged","eventData":{"sceneName":"Main"}})",
        {R"(sigCurrentProgramSceneChanged("Main"))"});
    row("CurrentPreviewSceneChanged", R"({"eventType":"CurrentPreviewSceneChanged","eventData":{"sceneName":"Next"}})",
        {R"(sigCurrenePreviewSceneChanged("Next"))"});
    // Here the stray 3 stays in the array, whereas the list of collection names replaces a number
    // by an empty string.
    row("SceneListChanged passes the array unchanged",
        R"({"eventType":"SceneListChanged","eventData":{"scenes":[{"sceneIndex":0,"sceneName":"Main"},3]}})",
        {R"(sigSceneListChanged([{"sceneIndex":0,"sceneName":"Main"},3]))"});
    row("InputCreated carries the whole event data",
        R"({"eventType":"InputCreated","eventData":{"inputKind":"browser_source","inputName":"Web",)"
        R"("inputSettings":{"url":"x"},"unversionedInputKind":"browser_source"}})",
        {R"(sigInputCreated(OBSInput{"inputKind":"browser_source","inputName":"Web","inputSettings":{"url":"x"},)"
         R"("unversionedInputKind":"browser_source"}))"});
    row("InputRemoved", R"({"eventType":"InputRemoved","eventData":{"inputName":"Mic"}})",
        {R"(sigInputRemoved("Mic"))"});
    // The opposite order to SceneNameChanged. Both arguments are strings, so the compiler would
    // not notice a swap; these two rows do.
    row("InputNameChanged passes the new name first",
        R"({"eventType":"InputNameChanged","eventData":{"inputName":"New","oldInputName":"Old"}})",
        {R"(sigInputNameChanged("New", "Old"))"});
    row("InputMuteStateChanged",
        R"({"eventType":"InputMuteStateChanged","eventData":{"inputMuted":true,"inputName":"Mic"}})",
        {R"(sigInputMuteStateChanged(true, "Mic"))"});
    // The last number is 0.47 written with 17 significant digits, which shows the double nearest
    // to it. Both numbers are doubles, so only the values tell a swap of dB and multiplier.
    row("InputVolumeChanged passes name, dB, multiplier",
        R"({"eventType":"InputVolumeChanged","eventData":{"inputName":"Mic","inputVolumeDb":-6.5,"inputVolumeMul":0.47}})",
        {R"(sigInputVolumeChanged("Mic", -6.5, 0.46999999999999997))"});
    row("InputAudioSyncOffsetChanged",
        R"({"eventType":"InputAudioSyncOffsetChanged","eventData":{"inputAudioSyncOffset":-120,"inputName":"Mic"}})",
        {R"(sigInputAudioSyncOffsetChanged(-120, "Mic"))"});
    // 12.5 is not a whole number, so it reads as 0. It is neither cut to 12 nor rounded to 13.
    row("InputAudioSyncOffsetChanged with a fraction",
        R"({"eventType":"InputAudioSyncOffsetChanged","eventData":{"inputAudioSyncOffset":12.5,"inputName":"Mic"}})",
        {R"(sigInputAudioSyncOffsetChanged(0, "Mic"))"});
    row("InputAudioTracksChanged",
        R"({"eventType":"InputAudioTracksChanged","eventData":{"inputAudioTracks":{"1":true,"2":false},"inputName":"Mic"}})",
        {R"(sigInputAudioTracksChanged({"1":true,"2":false}, "Mic"))"});
    row("InputAudioMonitorTypeChanged",
        R"({"eventType":"InputAudioMonitorTypeChanged","eventData":{"inputName":"Mic",)"
        R"("monitorType":"OBS_MONITORING_TYPE_MONITOR_ONLY"}})",
        {R"(sigInputAudioMonitorTypeChanged("Mic", "OBS_MONITORING_TYPE_MONITOR_ONLY"))"});

    output("StreamStateChanged", "STARTED", {"sigOBSStreamStateChanged(true)"});
    // A stream that has reconnected counts as on, just as one that has started.
    output("StreamStateChanged", "RECONNECTED", {"sigOBSStreamStateChanged(true)"});
    output("StreamStateChanged", "STOPPED", {"sigOBSStreamStateChanged(false)"});
    // The states on the way, here and in the next rows, raise nothing, so listeners keep the last
    // settled state.
    output("StreamStateChanged", "STARTING", {});
    output("StreamStateChanged", "RECONNECTING", {});
    output("StreamStateChanged", "STOPPING", {});
    output("StreamStateChanged", "PAUSED", {});
    output("RecordStateChanged", "STARTED", {"sigOBSRecordStateChanged(true)"});
    // A stopped recording cannot stay paused, so one event raises two signals. The lists are
    // compared in order: first the recording goes off, then the pause.
    output("RecordStateChanged", "STOPPED", {"sigOBSRecordStateChanged(false)", "sigOBSPauseStateChanged(false)"});
    output("RecordStateChanged", "PAUSED", {"sigOBSPauseStateChanged(true)"});
    // Resuming ends the pause only. The recording was on throughout, so no record signal is
    // raised.
    output("RecordStateChanged", "RESUMED", {"sigOBSPauseStateChanged(false)"});
    // The same state is read differently by event type: RECONNECTED turns the stream on but means
    // nothing for a recording.
    output("RecordStateChanged", "RECONNECTED", {});
    output("RecordStateChanged", "STARTING", {});
    output("RecordStateChanged", "STOPPING", {});
    output("ReplayBufferStateChanged", "STARTED", {"sigOBSReplayBufferStateChanged(true)"});
    output("ReplayBufferStateChanged", "STOPPED", {"sigOBSReplayBufferStateChanged(false)"});
    output("ReplayBufferStateChanged", "PAUSED", {});
    output("ReplayBufferStateChanged", "RECONNECTED", {});
    output("VirtualcamStateChanged", "STARTED", {"sigOBSVirtualcamStateChanged(true)"});
    output("VirtualcamStateChanged", "STOPPED", {"sigOBSVirtualcamStateChanged(false)"});
    output("VirtualcamStateChanged", "RESUMED", {});
    output("VirtualcamStateChanged", "STARTING", {});
    // The state is matched with regard to letter case, so this one is unknown and raises nothing.
    row("StreamStateChanged in other letter case",
        R"({"eventType":"StreamStateChanged","eventData":{"outputState":"obs_websocket_output_started"}})", {});

    row("SceneItemCreated",
        R"({"eventType":"SceneItemCreated","eventData":{"sceneItemId":7,"sceneItemIndex":2,"sceneName":"Main",)"
        R"("sourceName":"Cam"}})",
        {R"(sigSceneItemCreated(7, 2, "Main", "Cam"))"});
    // 7.5 reads as 0 while the index 2 still arrives: one unreadable member does not spoil the
    // others.
    row("SceneItemCreated with a fractional id",
        R"({"eventType":"SceneItemCreated","eventData":{"sceneItemId":7.5,"sceneItemIndex":2,"sceneName":"Main",)"
        R"("sourceName":"Cam"}})",
        {R"(sigSceneItemCreated(0, 2, "Main", "Cam"))"});
    // 2147483648 is one more than the largest 32-bit int, 2147483647. It reads as 0 and does not
    // wrap to a negative id, while a true negative such as the index -1 passes through.
    row("SceneItemCreated with an id past 32 bits",
        R"({"eventType":"SceneItemCreated","eventData":{"sceneItemId":2147483648,"sceneItemIndex":-1,)"
        R"("sceneName":"Main","sourceName":"Cam"}})",
        {R"(sigSceneItemCreated(0, -1, "Main", "Cam"))"});
    // Missing numbers read as 0 as well, so a receiver cannot tell an absent id from an id of 0.
    row("SceneItemCreated without an id",
        R"({"eventType":"SceneItemCreated","eventData":{"sceneName":"Main","sourceName":"Cam"}})",
        {R"(sigSceneItemCreated(0, 0, "Main", "Cam"))"});
    row("SceneItemRemoved",
        R"({"eventType":"SceneItemRemoved","eventData":{"sceneItemId":7,"sceneName":"Main","sourceName":"Cam"}})",
        {R"(sigSceneItemRemoved(7, "Main", "Cam"))"});
    // The 5 becomes an empty object, so the list keeps its three entries and their order.
    row("SceneItemListReindexed, a number among the items",
        R"({"eventType":"SceneItemListReindexed","eventData":{"sceneItems":[{"sceneItemId":3,"sceneItemIndex":0},)"
        R"(5,{"sceneItemId":1,"sceneItemIndex":1}],"sceneName":"Main"}})",
        {R"(sigSceneItemListReindexed([{"sceneItemId":3,"sceneItemIndex":0}, {}, {"sceneItemId":1,"sceneItemIndex":1}], "Main"))"});
    row("SceneItemEnableStateChanged",
        R"({"eventType":"SceneItemEnableStateChanged","eventData":{"sceneItemEnabled":true,"sceneItemId":7,)"
        R"("sceneName":"Main"}})",
        {R"(sigSceneItemEnableStateChanged(true, 7, "Main"))"});
    // The id comes before the flag here, but after it in SceneItemEnableStateChanged. bool and int
    // convert into each other silently, so a swap would compile and turn id 7 into true.
    row("SceneItemLockStateChanged",
        R"({"eventType":"SceneItemLockStateChanged","eventData":{"sceneItemId":7,"sceneItemLocked":true,)"
        R"("sceneName":"Main"}})",
        {R"(sigSceneItemLockStateChanged(7, true, "Main"))"});
    row("SceneItemSelected", R"({"eventType":"SceneItemSelected","eventData":{"sceneItemId":7,"sceneName":"Main"}})",
        {R"(sigSceneItemSelected(7, "Main"))"});
    row("MediaInputPlaybackStarted", R"({"eventType":"MediaInputPlaybackStarted","eventData":{"inputName":"Clip"}})",
        {R"(sigMediaInputPlaybackStarted("Clip"))"});
    row("MediaInputPlaybackEnded", R"({"eventType":"MediaInputPlaybackEnded","eventData":{"inputName":"Clip"}})",
        {R"(sigMediaInputPlaybackEnded("Clip"))"});
    row("MediaInputActionTriggered",
        R"({"eventType":"MediaInputActionTriggered","eventData":{"inputName":"Clip",)"
        R"("mediaAction":"OBS_WEBSOCKET_MEDIA_INPUT_ACTION_PAUSE"}})",
        {R"(sigMediaInputActionTriggered("Clip", "OBS_WEBSOCKET_MEDIA_INPUT_ACTION_PAUSE"))"});
    row("StudioModeStateChanged", R"({"eventType":"StudioModeStateChanged","eventData":{"studioModeEnabled":true}})",
        {"sigOBSStudioModeStateChanged(true)"});
    // The signal the marker uses too. The path differs from "marker", so the wait in the test does
    // not end at this row's own event.
    row("ScreenshotSaved", R"({"eventType":"ScreenshotSaved","eventData":{"savedScreenshotPath":"/tmp/shot.png"}})",
        {R"(sigScreenshotSaved("/tmp/shot.png"))"});

    // An unknown event is passed over without a signal and, by the last check of the test, without
    // a log line.
    row("an event the client does not follow",
        R"({"eventType":"SceneTransitionStarted","eventData":{"transitionName":"Fade"}})", {});
    row("a known event in other letter case", R"({"eventType":"scenecreated","eventData":{"sceneName":"S"}})", {});
    row("an empty event type", R"({"eventType":"","eventData":{}})", {});
    // Without a type the event is dropped, even though its data is well formed.
    row("no event type", R"({"eventData":{"sceneName":"S"}})", {});
}

void TstOBSEvents::eventsRaiseTheirSignals()
{
    QFETCH(QString, d);
    QFETCH(QStringList, expected);

    SignalSequence raised(m_client.get());
    // The marker, an event of its own after the row's, is handled once the row's event has been.
    QSignalSpy marker(m_client.get(), &OBSWebSocketClient::sigScreenshotSaved);
    LogCapture log;
    // Sent as text because pushEvent takes a type and an object, which could not express a missing
    // type. Op 5 is the obs-websocket code for an event.
    m_server->sendText(QStringLiteral(R"({"op":5,"d":%1})").arg(d));
    m_server->pushEvent(QStringLiteral("ScreenshotSaved"),
        QJsonObject {{QStringLiteral("savedScreenshotPath"), QStringLiteral("marker")}});
    // The last signal is compared, not the first, since a ScreenshotSaved row puts its own ahead
    // of the marker. The check for an empty spy comes first because last() must not be called on
    // an empty list.
    QTRY_VERIFY(!marker.isEmpty() && marker.last().at(0).toString() == QLatin1String("marker"));

    QStringList texts = vt::test::obsSignalTexts(raised.entries());
    // Taking the marker off leaves just the row's signals. It also proves that nothing was raised
    // after the marker.
    QCOMPARE(texts.takeLast(), QStringLiteral(R"(sigScreenshotSaved("marker"))"));
    QCOMPARE(texts, expected);
    QVERIFY(log.lines().isEmpty());
}

// The test shows no windows, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TstOBSEvents)
#include "tst_obsevents.moc"
