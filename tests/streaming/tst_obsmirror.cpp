// The OBS panel's mirror of OBS Studio's state against a scripted OBS Studio on the fake obs-websocket server: what
// the start-up leaves in it, repeated and missing answers, the events that change it, and the renames that rewrite
// the keys' settings.

#include "support/obspanelfixture.h"
#include "support/testenvironment.h"

#include "actions/actionregistry.h"
#include "streaming/obs/obsdropdownselectbutton.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vt::test::ScriptedOBSStudio;

namespace {

// These tests connect a real OBS panel to a scripted OBS Studio and compare the panel's mirror,
// drop-downs, requests and rewritten key settings with what the script should lead to. init()
// builds a new studio, database folder and connected panel for each test and data row, so a test
// may freely change the script. Where an event changes the mirror directly, the test waits with a
// sentinel event sent after it. Where an event makes the panel ask again, the test waits for the
// request count or the mirrored result, because the sentinel can overtake an answer not yet
// requested.
QString obsAction(const QString& name)
{
    return vt::actions::fromShortForm(QStringLiteral("obsstudio.") + name);
}

// "scene/source(group)" for every cached item of the scene, in cache order.
QStringList cached(const OBSPropertyInspector& panel, const QString& scene)
{
    QStringList names;
    for (const OBSSceneItem& item : panel.mirror().scenes.sceneItemList(scene)) {
        // A hidden member b of group G reads "b(G) off", and a visible item outside a group is
        // just its name, so one string checks name, group and visibility.
        names.append(item.sourceName() + (item.groupName().isEmpty() ? QString() : "(" + item.groupName() + ")")
            + (item.sceneItemEnabled() ? QString() : QStringLiteral(" off")));
    }
    return names;
}

QStringList sceneNames(const OBSPropertyInspector& panel)
{
    QStringList names;
    for (const QJsonValue& scene : panel.mirror().scenes.scenes())
        names.append(scene.toObject().value("sceneName").toString());
    return names;
}

// Events and answers are read in order: once this one is seen, everything sent before it has been handled.
void waitForTheEventsBefore(ScriptedOBSStudio& obs, OBSPropertyInspector& panel)
{
    // The counter gives every call a name of its own. With a repeated name, a second wait on the
    // same panel would succeed at once, before the new event had been read.
    static int sentinel = 0;
    const QString name = QStringLiteral("sentinel %1").arg(++sentinel);
    // The preview scene serves as the carrier because no test here checks it otherwise.
    obs.server().pushEvent("CurrentPreviewSceneChanged", {{"sceneName", name}});
    // On a time-out this macro returns from the helper only: the test is marked as failed, but its
    // remaining lines still run.
    QTRY_COMPARE(panel.mirror().scenes.currentPreviewSceneName(), name);
}

} // namespace

class TstOBSMirror : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void mirrorAfterStartUp();
    void sameIdAnsweredTwiceChangesNothing();
    void eventsChangeTheMirror();
    void collectionChangeFetchesScenesAndInputsAgain();
    void unansweredMirrorRequestsAreDropped_data();
    void unansweredMirrorRequestsAreDropped();
    void renames_data();
    void renames();

private:
    // The members are destroyed in reverse order: first the panel, then the studio it is connected
    // to, then the folder with its database.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedOBSStudio> m_obs;
    std::unique_ptr<OBSPropertyInspector> m_panel;
};

void TstOBSMirror::initTestCase()
{
    vt::test::prepareTestEnvironment();
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        QFAIL("needs the private Secret Service: run it through tests/platform/run-with-keyring.sh (ctest does)");
}

void TstOBSMirror::init()
{
    // The old panel goes before the folder and the studio it uses are replaced. In the first test
    // there is none, and reset() does nothing.
    m_panel.reset();
    m_folder = std::make_unique<QTemporaryDir>();
    m_obs = std::make_unique<ScriptedOBSStudio>();
    // The script has to be in place before the server starts and the panel connects, since the
    // start-up requests are answered from it.
    vt::test::scriptTwoScenes(*m_obs);
    QVERIFY(m_obs->start());
    m_panel = vt::test::connectedPanel(*m_obs, m_folder->filePath("DataCache.db"));
    QVERIFY(m_panel);
}

void TstOBSMirror::mirrorAfterStartUp()
{
    QStringList startUp;
    // Only the first fifteen requests have a fixed order here; those for scene items and mute
    // states come later. With fewer requests mid() returns what there is, and the comparison
    // fails.
    for (const QJsonObject& request : m_obs->requests().mid(0, 15))
        startUp.append(request.value("requestType").toString());
    QCOMPARE(startUp,
        QStringList({"GetVersion", "GetRecordDirectory", "GetStreamStatus", "GetRecordStatus", "GetReplayBufferStatus",
            "GetVirtualCamStatus", "GetStudioModeEnabled", "GetSceneCollectionList", "GetSceneList", "GetInputList",
            "GetGroupList", "GetInputKindList", "GetTransitionKindList", "GetSceneTransitionList",
            "GetCurrentSceneTransition"}));

    QCOMPARE(sceneNames(*m_panel), QStringList({"S1", "S2"}));
    QCOMPARE(cached(*m_panel, "S1"), QStringList({"x", "cam"}));
    // The group's items are recorded under its parent scene, carrying its name.
    QCOMPARE(cached(*m_panel, "S2"), QStringList({"z", "G", "y", "a(G)", "b(G) off"}));
    // The group member is found under the parent scene but keeps its id from the group. Item x of
    // S1 has id 1 as well, so an id means something only together with its scene.
    QCOMPARE(m_panel->mirror().scenes.sceneItem("S2", "a").sceneItemId(), 1);
    QCOMPARE(m_panel->mirror().scenes.currentProgramSceneName(), QStringLiteral("S1"));
    QCOMPARE(m_panel->mirror().recordDirectory, QStringLiteral("/Users/a/Movies"));
    QCOMPARE(m_panel->mirror().currentSceneCollection, QStringLiteral("Untitled"));

    // Mute states are asked for three kinds only.
    QStringList asked;
    for (const QJsonObject& request : m_obs->requests()) {
        if (request.value("requestType") == QLatin1String("GetInputMute"))
            asked.append(request.value("requestData").toObject().value("inputName").toString());
    }
    // "mic muted" is not asked about although it is a microphone by name: the name plays no part
    // in the choice.
    QCOMPARE(asked, QStringList({"music", "desktop muted"}));
    QStringList muted;
    // The exclamation mark separates the state from names that contain "muted". "desktop muted
    // muted!" is the input "desktop muted" with its mute on, while "mic muted" is an input
    // recorded as not muted.
    for (const OBSInput& input : m_panel->mirror().inputs)
        muted.append(input.inputName() + (input.inputMuted() ? " muted!" : ""));
    QCOMPARE(muted, QStringList({"cam", "mic muted", "music", "desktop muted muted!", "logo", "x"}));

    // The scene drop-down offers every scene, but the mixer leaves out "logo" and "x", which the
    // mirror's list of inputs does hold.
    QCOMPARE(m_panel->sceneDropDown()->operations(), QList<QString>({"S1", "S2"}));
    QCOMPARE(m_panel->mixerDropDown()->operations(), QList<QString>({"cam", "mic muted", "music", "desktop muted"}));
}

void TstOBSMirror::sameIdAnsweredTwiceChangesNothing()
{
    // The loop runs to the end, so it keeps the id of the latest item request for S2, which has
    // already been answered during start-up.
    QString idOfS2;
    for (const QJsonObject& request : m_obs->requests()) {
        if (request.value("requestType") == QLatin1String("GetSceneItemList")
            && request.value("requestData").toObject().value("sceneName") == QLatin1String("S2"))
            idOfS2 = request.value("requestId").toString();
    }
    QVERIFY(!idOfS2.isEmpty());
    // The second answer carries an item S2 does not have, so applying it would show at once in the
    // cached list.
    m_obs->answerAgain(
        idOfS2, {{"sceneItems", QJsonArray {ScriptedOBSStudio::item("intruder", 9)}}}, "GetSceneItemList");
    // The repeated answer was sent before the sentinel, so it has been read by the time the
    // sentinel is seen. Without this wait the checks could pass merely because it had not arrived.
    waitForTheEventsBefore(*m_obs, *m_panel);
    QCOMPARE(cached(*m_panel, "S2"), QStringList({"z", "G", "y", "a(G)", "b(G) off"}));
    QVERIFY(m_panel->mirror().pendingRequests.isEmpty());
}

void TstOBSMirror::eventsChangeTheMirror()
{
    ScriptedOBSStudio& obs = *m_obs;
    obs.server().pushEvent("SceneCreated", {{"sceneName", "S3"}, {"isGroup", false}});
    waitForTheEventsBefore(obs, *m_panel);
    QCOMPARE(sceneNames(*m_panel), QStringList({"S1", "S2", "S3"}));
    // The event carries no index. The new scene takes the next one, 2 after 0 and 1.
    QCOMPARE(m_panel->mirror().scenes.scenes().last().toObject().value("sceneIndex").toInt(), 2);
    QCOMPARE(m_panel->sceneDropDown()->operations().last(), QStringLiteral("S3"));

    // A group member shown or hidden: OBS names the group as the scene.
    obs.server().pushEvent(
        "SceneItemEnableStateChanged", {{"sceneName", "G"}, {"sceneItemId", 1}, {"sceneItemEnabled", false}});
    // The same event for an ordinary scene, where id 2 is "cam" in S1.
    obs.server().pushEvent(
        "SceneItemEnableStateChanged", {{"sceneName", "S1"}, {"sceneItemId", 2}, {"sceneItemEnabled", false}});
    // An input the mirror does not know: the event must change nothing and must not keep the next
    // one from being handled.
    obs.server().pushEvent("InputMuteStateChanged", {{"inputName", "nobody"}, {"inputMuted", true}});
    obs.server().pushEvent("InputMuteStateChanged", {{"inputName", "music"}, {"inputMuted", true}});
    waitForTheEventsBefore(obs, *m_panel);
    QCOMPARE(cached(*m_panel, "S2"), QStringList({"z", "G", "y", "a(G) off", "b(G) off"}));
    QCOMPARE(cached(*m_panel, "S1"), QStringList({"x", "cam off"}));
    // Index 2 is "music", in the order the start-up left: cam, mic muted, music.
    QVERIFY(m_panel->mirror().inputs.at(2).inputMuted());

    // A new item or a new order asks for the scene's items again; the first recording's order stays.
    obs.scenes[0].second = QJsonArray {
        ScriptedOBSStudio::item("cam", 2), ScriptedOBSStudio::item("x", 1), ScriptedOBSStudio::item("new", 5)};
    // Counted before the events are pushed, so the increase below belongs to them alone.
    const int asked = obs.requestCount("GetSceneItemList");
    obs.server().pushEvent(
        "SceneItemCreated", {{"sceneName", "S1"}, {"sourceName", "new"}, {"sceneItemId", 5}, {"sceneItemIndex", 2}});
    // The array of the event is empty, yet S1 keeps its items: the content comes from the new
    // request, not from the event.
    obs.server().pushEvent("SceneItemListReindexed", {{"sceneName", "S1"}, {"sceneItems", QJsonArray()}});
    // One request for each of the two events; they are not merged into one.
    QTRY_COMPARE(obs.requestCount("GetSceneItemList"), asked + 2);
    // A request counted by the server is not yet an answer handled by the panel, so the cache is
    // read only when nothing is pending.
    QTRY_VERIFY(m_panel->mirror().pendingRequests.isEmpty());
    // OBS now lists cam, x, new. The items already known keep their places and the new one goes to
    // the end. "cam" has also lost its " off", because the answer refreshes the visibility.
    QCOMPARE(cached(*m_panel, "S1"), QStringList({"x", "cam", "new"}));

    obs.server().pushEvent("SceneItemRemoved", {{"sceneName", "S1"}, {"sourceName", "new"}, {"sceneItemId", 5}});
    obs.server().pushEvent("SceneRemoved", {{"sceneName", "S2"}, {"isGroup", false}});
    obs.server().pushEvent("InputRemoved", {{"inputName", "cam"}});
    waitForTheEventsBefore(obs, *m_panel);
    // Removing the input "cam" takes it out of the mixer but leaves the scene item of that name in
    // the cache. Only SceneItemRemoved took an item out of S1, namely "new".
    QCOMPARE(cached(*m_panel, "S1"), QStringList({"x", "cam"}));
    // The items of a removed scene go with it, and asking for them gives an empty list.
    QCOMPARE(cached(*m_panel, "S2"), QStringList());
    QCOMPARE(sceneNames(*m_panel), QStringList({"S1", "S3"}));
    QCOMPARE(m_panel->mixerDropDown()->operations(), QList<QString>({"mic muted", "music", "desktop muted"}));
}

void TstOBSMirror::collectionChangeFetchesScenesAndInputsAgain()
{
    // The whole script is changed before the event is pushed, because the panel may ask again as
    // soon as it reads the event and must then find the new collection.
    m_obs->scenes = {{"C1", {ScriptedOBSStudio::item("q", 1)}}};
    m_obs->groups.clear();
    m_obs->inputs = {ScriptedOBSStudio::input("podcast mic", "wasapi_input_capture")};
    m_obs->programScene = QStringLiteral("C1");
    m_obs->server().pushEvent("CurrentSceneCollectionChanged", {{"sceneCollectionName", "Other"}});
    // The scenes, their items and the inputs arrive in separate answers, so each is waited for on
    // its own.
    QTRY_COMPARE(sceneNames(*m_panel), QStringList({"C1"}));
    QTRY_COMPARE(cached(*m_panel, "C1"), QStringList({"q"}));
    // S2 belonged to the previous collection, so its items must not outlive the change.
    QCOMPARE(cached(*m_panel, "S2"), QStringList());
    QTRY_COMPARE(m_panel->mixerDropDown()->operations(), QList<QString>({"podcast mic"}));
    QCOMPARE(m_panel->mirror().currentSceneCollection, QStringLiteral("Other"));
    QCOMPARE(m_panel->mirror().scenes.currentProgramSceneName(), QStringLiteral("C1"));
}

void TstOBSMirror::unansweredMirrorRequestsAreDropped_data()
{
    QTest::addColumn<bool>("fails");
    // The two ways a request can end without data: OBS answers with a failure, or it does not
    // answer and the request times out.
    QTest::newRow("refused") << true;
    QTest::newRow("never answered") << false;
}

void TstOBSMirror::unansweredMirrorRequestsAreDropped()
{
    QFETCH(bool, fails);
    // A short time-out for the requests of the next connection.
    m_panel->client()->setRequestTimeoutMs(200);
    // Both counts are taken before the connection is closed, so that the wait below cannot be
    // satisfied by the start-up init() has already been through.
    const int startUps = m_obs->requestCount("GetVersion");
    const int itemLists = m_obs->requestCount("GetSceneItemList");
    // The panel's client reconnects by itself, and the new connection works with the short
    // time-out. The item requests of its start-up must still succeed, so they are made to fail
    // only afterwards.
    m_obs->server().closeConnections();
    // The next connection's start-up is through once its item lists are answered too.
    QTRY_VERIFY(m_obs->requestCount("GetVersion") > startUps
        && m_obs->requestCount("GetSceneItemList") >= itemLists + int(m_obs->scenes.size())
        && vt::test::settled(*m_panel, *m_obs));
    (fails ? m_obs->failing : m_obs->silent).insert("GetSceneItemList");
    const int asked = m_obs->requestCount("GetSceneItemList");
    m_obs->server().pushEvent(
        "SceneItemCreated", {{"sceneName", "S1"}, {"sourceName", "new"}, {"sceneItemId", 5}, {"sceneItemIndex", 2}});
    // The event has led to one request, so what follows shows the fate of that request.
    QTRY_COMPARE(m_obs->requestCount("GetSceneItemList"), asked + 1);
    // A refusal clears the entry when it is read, and silence clears it after about 200 ms, well
    // within the time this macro waits. An entry left behind would keep the mirror waiting for
    // good.
    QTRY_VERIFY(m_panel->mirror().pendingRequests.isEmpty());
    // The last good list stays. The failed request does not empty it, and "new" is not added from
    // the event alone.
    QCOMPARE(cached(*m_panel, "S1"), QStringList({"x", "cam"}));
}

void TstOBSMirror::renames_data()
{
    QTest::addColumn<QString>("eventType");
    QTest::addColumn<QJsonObject>("eventData");
    // Keys as [action, context, settings]; the first one is also the key whose page is shown.
    QTest::addColumn<QJsonArray>("keys");
    // The expected sigSetSettings signals as [context, settings], in order. Keys that must stay as
    // they are do not appear, so a needless signal fails the row too.
    QTest::addColumn<QJsonArray>("rewritten");
    // Which drop-down to read: "scene", "source", or any other text for the mixer.
    QTest::addColumn<QString>("shownDropDown");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QStringList>("items");

    // k1 and k2 name S2 as their scene and are rewritten, and k2 keeps its other settings. k3 has
    // S2 only as a source and k4 only as a mixer source, so equal text in another setting is left
    // alone.
    QTest::newRow("scene renamed")
        << "SceneNameChanged" << QJsonObject {{"oldSceneName", "S2"}, {"sceneName", "S9"}}
        << QJsonArray {QJsonArray {"scene", "k1", QJsonObject {{"scene", "S2"}}},
               QJsonArray {"source", "k2", QJsonObject {{"scene", "S2"}, {"sourceId", "y"}, {"keep", 1}}},
               QJsonArray {"source", "k3", QJsonObject {{"scene", "Z"}, {"sourceId", "S2"}}},
               QJsonArray {"mixeraudio", "k4", QJsonObject {{"mixerSourceId", "S2"}}}}
        << QJsonArray {QJsonArray {"k1", QJsonObject {{"scene", "S9"}}},
               QJsonArray {"k2", QJsonObject {{"scene", "S9"}, {"sourceId", "y"}, {"keep", 1}}}}
        << "scene"
        << "S9"
        << "S9" << QStringList({"z", "G", "y", "a(G)", "b(G) off"});
    // OBS reports a group's new name as a scene's. A source key can hold the group as its source
    // (k1) or as its scene (k2), and both are rewritten. k3 is a scene key and stays, since a
    // group is not a scene to switch to. In the cache the item G and the group name of its members
    // change together.
    QTest::newRow("group renamed") << "SceneNameChanged" << QJsonObject {{"oldSceneName", "G"}, {"sceneName", "H"}}
                                   << QJsonArray {QJsonArray {
                                                      "source", "k1", QJsonObject {{"scene", "S2"}, {"sourceId", "G"}}},
                                          QJsonArray {"source", "k2", QJsonObject {{"scene", "G"}, {"sourceId", "a"}}},
                                          QJsonArray {"scene", "k3", QJsonObject {{"scene", "G"}}},
                                          QJsonArray {"source", "k4", QJsonObject {{"scene", "S2"}, {"sourceId", "y"}}}}
                                   << QJsonArray {QJsonArray {"k1", QJsonObject {{"scene", "S2"}, {"sourceId", "H"}}},
                                          QJsonArray {"k2", QJsonObject {{"scene", "H"}, {"sourceId", "a"}}}}
                                   << "source"
                                   << "H"
                                   << "S2" << QStringList({"z", "H", "y", "a(H)", "b(H) off"});
    // An input is named by mixer keys (k1) and by source keys (k2), so both are rewritten. k3
    // names another input, and the "cam" of k4 is a scene name. The item in S1 changes its name
    // but keeps its place.
    QTest::newRow("input renamed")
        << "InputNameChanged" << QJsonObject {{"oldInputName", "cam"}, {"inputName", "webcam"}}
        << QJsonArray {QJsonArray {"mixeraudio", "k1", QJsonObject {{"mixerSourceId", "cam"}}},
               QJsonArray {"source", "k2", QJsonObject {{"scene", "S1"}, {"sourceId", "cam"}}},
               QJsonArray {"mixeraudio", "k3", QJsonObject {{"mixerSourceId", "music"}}},
               QJsonArray {"scene", "k4", QJsonObject {{"scene", "cam"}}}}
        << QJsonArray {QJsonArray {"k1", QJsonObject {{"mixerSourceId", "webcam"}}},
               QJsonArray {"k2", QJsonObject {{"scene", "S1"}, {"sourceId", "webcam"}}}}
        << "mixer"
        << "webcam"
        << "S1" << QStringList({"x", "webcam"});
}

void TstOBSMirror::renames()
{
    QFETCH(QString, eventType);
    QFETCH(QJsonObject, eventData);
    QFETCH(QJsonArray, keys);
    QFETCH(QJsonArray, rewritten);
    QFETCH(QString, shownDropDown);
    QFETCH(QString, shownText);
    QFETCH(QString, scene);
    QFETCH(QStringList, items);

    for (const QJsonValue& key : std::as_const(keys)) {
        const QJsonArray k = key.toArray();
        // Makes the panel track the key, as it must before a rename can reach the key's settings.
        m_panel->willAppear(obsAction(k.at(0).toString()), k.at(1).toString(), k.at(2).toObject());
    }
    // The first key's page is opened with the old name, so the drop-down has to follow the rename
    // while it is shown.
    const QJsonArray shown = keys.first().toArray();
    m_panel->updatePropertyInspectorDisplay(
        obsAction(shown.at(0).toString()), shown.at(1).toString(), shown.at(2).toObject());
    // Set up after the keys have appeared and the page is open, so that it records only the
    // signals that follow the rename.
    QSignalSpy settings(m_panel.get(), &OBSPropertyInspector::sigSetSettings);
    m_obs->server().pushEvent(eventType, eventData);
    waitForTheEventsBefore(*m_obs, *m_panel);

    QJsonArray seen;
    for (const QList<QVariant>& signal : std::as_const(settings))
        seen.append(QJsonArray {signal.at(0).toString(), signal.at(1).toJsonObject()});
    // Compares number, order and content at once: each affected key is rewritten exactly once.
    QCOMPARE(seen, rewritten);
    QCOMPARE(cached(*m_panel, scene), items);
    const OBSDropDownSelectButton* dropDown = shownDropDown == "scene" ? m_panel->sceneDropDown()
        : shownDropDown == "source"                                    ? m_panel->sourceDropDown()
                                                                       : m_panel->mixerDropDown();
    QCOMPARE(dropDown->text(), shownText);
    // The tracked records keep the rewritten settings.
    for (const QJsonValue& change : std::as_const(rewritten)) {
        const QString context = change.toArray().at(0).toString();
        for (const OBSTrackedAction& tracked : m_panel->trackedActions()) {
            if (tracked.context == context)
                QCOMPARE(tracked.settings, change.toArray().at(1).toObject());
        }
    }
}

// The panel and its drop-downs are widgets, so this test needs a full application object, unlike a
// test of the client alone.
QTEST_MAIN(TstOBSMirror)
#include "tst_obsmirror.moc"
