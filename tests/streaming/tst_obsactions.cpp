// The OBS keys against a scripted OBS Studio on the fake obs-websocket server: the request a press sends, the
// tracked keys, their on/off states, and the settings page's lists and choices.

#include "support/obspanelfixture.h"
#include "support/testenvironment.h"

#include "actions/actionregistry.h"
#include "streaming/obs/obsdropdownselectbutton.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using vt::test::ScriptedOBSStudio;

namespace {

// Gives the full action id for a short name, so "record" is looked up as "obsstudio.record".
QString obsAction(const QString& name)
{
    return vt::actions::fromShortForm(QStringLiteral("obsstudio.") + name);
}

// The panel's clock is fixed to this moment. Its small values show the zero padding in screenshot
// names: 9:05:07 and 42 ms become 09-05-07-042.
const QDateTime PressTime(QDate(2025, 3, 3), QTime(9, 5, 7, 42));

// The requests OBS got after the first `from`, once a marker request sent after them has arrived.
QList<QJsonObject> requestsSince(ScriptedOBSStudio& obs, OBSPropertyInspector& panel, int from)
{
    // Requests travel in order over one connection, so once the marker has arrived, everything
    // sent before it has arrived too. Without it the list could be read too early.
    panel.client()->getVersion(QStringLiteral("marker"));
    if (!QTest::qWaitFor([&] { return obs.requests().last().value("requestId") == QLatin1String("marker"); }, 5000))
        return {};
    // If six requests came before the press, from is 6: the press sits at index 6 and the marker
    // at 7, and dropping the last entry leaves the press.
    QList<QJsonObject> requests = obs.requests().mid(from);
    requests.removeLast();
    return requests;
}

// Turns the recorded signals into [context, state] pairs in the order they were raised, such as
// ["r1", 0]. In these pairs 0 means on and 1 means off.
QJsonArray statesOf(const QSignalSpy& spy)
{
    QJsonArray states;
    for (const QList<QVariant>& signal : spy)
        states.append(QJsonArray {signal.at(0).toString(), signal.at(1).toInt()});
    return states;
}

// Picks the menu entry with that text once the drop-down's menu is open, or closes the menu when there is none.
void pickFromMenu(OBSDropDownSelectButton* button, const QString& entry)
{
    // Call this before the click that opens the menu: the choice is only queued here and runs from
    // the event loop once the click is under way. The entry is copied because the caller's string
    // may be gone by then, and the button as context cancels the timer if it is destroyed first.
    QTimer::singleShot(0, button, [button, entry] {
        QMenu* menu = button->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                // Chosen as a user does, so that the menu reports it as its choice.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // Leaves no menu open behind a missing entry; the test then sees that no choice was
        // signalled.
        menu->close();
    });
}

} // namespace

// Each row starts its own scripted server and a panel connected to it, through startPanel. Tests
// then press keys, push server events or use the drop-downs, and compare the requests that reached
// the server or the signals the panel raised. Since both sides talk over a real connection, a test
// has to wait for a marker or a condition before it reads a result.
class TstOBSActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void presses_data();
    void presses();
    void screenshotWithoutRecordDirectoryUsesPictures();
    void appearAndDisappear();
    void statesFanOut_data();
    void statesFanOut();
    void appearingKeyShowsTheMirroredState();
    void sourceListPutsGroupMembersAfterTheirGroup();
    void pagesShowTheirRows_data();
    void pagesShowTheirRows();
    void choicesWriteTheSettings_data();
    void choicesWriteTheSettings();
    void dropDownEmitsOnlyForAnotherEntry();

private:
    void startPanel(const QString& recordDirectory = QStringLiteral("/Users/a/Movies"));

    // Members are destroyed in reverse order, so the panel goes first, then the server it is
    // connected to, and last the folder that holds its database. Keep this order when adding
    // members.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedOBSStudio> m_obs;
    std::unique_ptr<OBSPropertyInspector> m_panel;
};

void TstOBSActions::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // A failure here stops the whole run, because no test function is started after initTestCase
    // fails.
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        QFAIL("needs the private Secret Service: run it through tests/platform/run-with-keyring.sh (ctest does)");
}

// Tears down the previous row's panel before its server, so the panel never outlives the server it
// talks to. startPanel replaces the folder afterwards, when nothing uses the old one.
void TstOBSActions::init()
{
    m_panel.reset();
    m_obs.reset();
}

// The scenes and the record directory are scripted before the server starts, so that the panel
// finds them when it connects. A fresh folder for each call keeps cached data from passing between
// rows.
void TstOBSActions::startPanel(const QString& recordDirectory)
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_obs = std::make_unique<ScriptedOBSStudio>();
    vt::test::scriptTwoScenes(*m_obs);
    m_obs->recordDirectory = recordDirectory;
    QVERIFY(m_obs->start());
    OBSPropertyInspector::Seams seams;
    // A clock that stands still makes the time in a screenshot's file name predictable.
    seams.clock = [] { return PressTime; };
    m_panel = vt::test::connectedPanel(*m_obs, m_folder->filePath("DataCache.db"), seams);
    QVERIFY(m_panel);
}

void TstOBSActions::presses_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("settings");
    // [requestType, requestData] of each request sent.
    QTest::addColumn<QJsonArray>("expected");

    // The data defaults to an empty object, which is also what presses makes of a request that
    // carries no data.
    const auto request = [](const char* type, const QJsonObject& data = {}) { return QJsonArray {type, data}; };
    QTest::newRow("record") << "record" << QJsonObject() << QJsonArray {request("ToggleRecord")};
    QTest::newRow("stream") << "stream" << QJsonObject() << QJsonArray {request("ToggleStream")};
    QTest::newRow("virtual camera") << "virtualcamera" << QJsonObject() << QJsonArray {request("ToggleVirtualCam")};
    QTest::newRow("transition") << "transition" << QJsonObject() << QJsonArray {request("TriggerStudioModeTransition")};
    // Studio mode is off in the mirror; the second press comes before OBS reports the change.
    QTest::newRow("studio mode") << "studiomode" << QJsonObject()
                                 << QJsonArray {request("SetStudioModeEnabled", {{"studioModeEnabled", true}})};
    QTest::newRow("scene") << "scene" << QJsonObject {{"scene", "S2"}, {"sceneCollection", "Untitled"}}
                           << QJsonArray {request("SetCurrentProgramScene", {{"sceneName", "S2"}})};
    // A key that was never set up still sends its request, with an empty name.
    QTest::newRow("scene without settings")
        << "scene" << QJsonObject() << QJsonArray {request("SetCurrentProgramScene", {{"sceneName", ""}})};
    QTest::newRow("mixer") << "mixeraudio" << QJsonObject {{"mixerSourceId", "music"}}
                           << QJsonArray {request("ToggleInputMute", {{"inputName", "music"}})};
    QTest::newRow("mixer without settings")
        << "mixeraudio" << QJsonObject() << QJsonArray {request("ToggleInputMute", {{"inputName", ""}})};
    // The source name is translated to the scene item's number, here 2. This row switches an item
    // off and the next one switches an item on.
    QTest::newRow("source in the scene") << "source" << QJsonObject {{"scene", "S1"}, {"sourceId", "cam"}}
                                         << QJsonArray {request("SetSceneItemEnabled",
                                                {{"sceneName", "S1"}, {"sceneItemId", 2},
                                                    {"sceneItemEnabled", false}})};
    // The key stores scene S2, but the request names G: item numbers belong to the group that
    // holds the item, so 2 would mean a different item in S2.
    QTest::newRow("source in a group goes to the group")
        << "source" << QJsonObject {{"scene", "S2"}, {"sourceId", "b"}}
        << QJsonArray {
               request("SetSceneItemEnabled", {{"sceneName", "G"}, {"sceneItemId", 2}, {"sceneItemEnabled", true}})};
    // An unknown source still sends a request, with item number 0 and a request to enable it.
    QTest::newRow("source OBS does not have")
        << "source" << QJsonObject {{"scene", "S2"}, {"sourceId", "gone"}}
        << QJsonArray {
               request("SetSceneItemEnabled", {{"sceneName", "S2"}, {"sceneItemId", 0}, {"sceneItemEnabled", true}})};
    // The key has no settings, so both the source name and the folder come from what the panel
    // knows about OBS.
    QTest::newRow("screenshot") << "screenshot" << QJsonObject()
                                << QJsonArray {request("SaveSourceScreenshot",
                                       {{"sourceName", "S1"}, {"imageFormat", "png"},
                                           {"imageFilePath",
                                               "/Users/a/Movies/Screenshot 2025-03-03 09-05-07-042.png"}})};
    QTest::newRow("shortcut up") << "shortcutup" << QJsonObject() << QJsonArray();
    QTest::newRow("shortcut down") << "shortcutdn" << QJsonObject() << QJsonArray();
    // Begins like the record key but is a different action, so an action must be matched by its
    // whole name and not by its beginning.
    QTest::newRow("another action") << "record.other" << QJsonObject() << QJsonArray();
}

void TstOBSActions::presses()
{
    QFETCH(QString, action);
    QFETCH(QJsonObject, settings);
    QFETCH(QJsonArray, expected);

    startPanel();
    // Counted after connecting, so the requests the panel sent to fill its mirror are left out.
    const int from = int(m_obs->requests().size());
    m_panel->keyDown(obsAction(action), settings, false);
    // The release is part of each row, so the expected list covers a full press and shows that
    // down and up together send no more than it names.
    m_panel->keyUp(obsAction(action), settings, false);
    QJsonArray sent;
    for (const QJsonObject& request : requestsSince(*m_obs, *m_panel, from)) {
        sent.append(QJsonArray {request.value("requestType"), request.value("requestData").toObject()});
        // Presses are not matched to their answers.
        QCOMPARE(request.value("requestId").toString(), QString());
    }
    QCOMPARE(sent, expected);
}

// With no record directory from OBS, the panel falls back to the user's pictures folder and keeps
// it in the mirror. The second press has to give the same path as the first, which the fixed clock
// makes comparable.
void TstOBSActions::screenshotWithoutRecordDirectoryUsesPictures()
{
    startPanel(QString());
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString expected = QDir::toNativeSeparators(pictures + "/Screenshot 2025-03-03 09-05-07-042.png");
    const int from = int(m_obs->requests().size());
    m_panel->keyDown(obsAction("screenshot"), {}, false);
    m_panel->keyDown(obsAction("screenshot"), {}, false);
    const QList<QJsonObject> sent = requestsSince(*m_obs, *m_panel, from);
    QCOMPARE(sent.size(), 2);
    for (const QJsonObject& request : sent)
        QCOMPARE(request.value("requestData").toObject().value("imageFilePath").toString(), expected);
    QCOMPARE(m_panel->mirror().recordDirectory, pictures);
}

void TstOBSActions::appearAndDisappear()
{
    startPanel();
    OBSPropertyInspector& panel = *m_panel;
    panel.willAppear(obsAction("scene"), "c1", {{"scene", "S1"}});
    panel.willAppear(obsAction("source"), "c2", {{"scene", "S1"}});
    // The same context appearing again replaces its settings in place: c1 keeps its first position
    // and now holds S2.
    panel.willAppear(obsAction("scene"), "c1", {{"scene", "S2"}});
    panel.willAppear(obsAction("shortcutup"), "c3", {});
    // An action outside the OBS group is not tracked.
    panel.willAppear(vt::actions::fromShortForm("system.open"), "c4", {});
    panel.willDisappear(obsAction("scene"), "unknown");
    // The context exists, but under another action. Both have to match before a key is removed, so
    // c2 stays.
    panel.willDisappear(obsAction("record"), "c2");
    QStringList tracked;
    for (const OBSTrackedAction& action : panel.trackedActions())
        tracked.append(vt::actions::shortForm(action.actionUUID) + " " + action.context + " "
            + action.settings.value("scene").toString());
    // The entry for c3 ends in a space because its settings hold no scene.
    QCOMPARE(tracked, QStringList({"obsstudio.scene c1 S2", "obsstudio.source c2 S1", "obsstudio.shortcutup c3 "}));
    panel.willDisappear(obsAction("scene"), "c1");
    QCOMPARE(panel.trackedActions().size(), 2);
    QCOMPARE(panel.trackedActions().first().context, QStringLiteral("c2"));
}

// Each row names an event and the states it must raise. Keys are listed in the order they
// appeared, which is also the order of the signals.
void TstOBSActions::statesFanOut_data()
{
    QTest::addColumn<QString>("eventType");
    QTest::addColumn<QJsonObject>("eventData");
    QTest::addColumn<QJsonArray>("states");

    const QString started = QStringLiteral("OBS_WEBSOCKET_OUTPUT_STARTED");
    const QString stopped = QStringLiteral("OBS_WEBSOCKET_OUTPUT_STOPPED");
    // Both record keys are told, although five other keys appeared between them.
    QTest::newRow("record started") << "RecordStateChanged"
                                    << QJsonObject {{"outputActive", true}, {"outputState", started}}
                                    << QJsonArray {QJsonArray {"r1", 0}, QJsonArray {"r2", 0}};
    QTest::newRow("record stopped") << "RecordStateChanged"
                                    << QJsonObject {{"outputActive", false}, {"outputState", stopped}}
                                    << QJsonArray {QJsonArray {"r1", 1}, QJsonArray {"r2", 1}};
    // The output still counts as active while paused, yet no key changes its state.
    QTest::newRow("record paused") << "RecordStateChanged"
                                   << QJsonObject {{"outputActive", true},
                                          {"outputState", "OBS_WEBSOCKET_OUTPUT_PAUSED"}}
                                   << QJsonArray();
    // A reconnected stream counts as on, the same as a started one.
    QTest::newRow("stream reconnected") << "StreamStateChanged"
                                        << QJsonObject {{"outputActive", true},
                                               {"outputState", "OBS_WEBSOCKET_OUTPUT_RECONNECTED"}}
                                        << QJsonArray {QJsonArray {"s1", 0}};
    QTest::newRow("virtual camera started")
        << "VirtualcamStateChanged" << QJsonObject {{"outputActive", true}, {"outputState", started}}
        << QJsonArray {QJsonArray {"v1", 0}};
    QTest::newRow("studio mode on") << "StudioModeStateChanged" << QJsonObject {{"studioModeEnabled", true}}
                                    << QJsonArray {QJsonArray {"m1", 0}};
    QTest::newRow("replay buffer") << "ReplayBufferStateChanged"
                                   << QJsonObject {{"outputActive", true}, {"outputState", started}} << QJsonArray();
    // An empty event type tells the test to drop the connection. Each key that has an on/off state
    // goes to off, while the scene and screenshot keys get no signal.
    QTest::newRow("connection lost") << "" << QJsonObject()
                                     << QJsonArray {QJsonArray {"r1", 1}, QJsonArray {"s1", 1}, QJsonArray {"v1", 1},
                                            QJsonArray {"m1", 1}, QJsonArray {"r2", 1}};
}

void TstOBSActions::statesFanOut()
{
    QFETCH(QString, eventType);
    QFETCH(QJsonObject, eventData);
    QFETCH(QJsonArray, states);

    startPanel();
    OBSPropertyInspector& panel = *m_panel;
    // Seven keys are tracked, with the second record key last, so that the order across different
    // actions shows in the result.
    for (const auto& [action, context] : QList<QPair<QString, QString>> {{"record", "r1"}, {"stream", "s1"},
             {"virtualcamera", "v1"}, {"studiomode", "m1"}, {"scene", "k1"}, {"screenshot", "k2"}, {"record", "r2"}})
        panel.willAppear(obsAction(action), context, {});
    // Attached after the keys appeared, since an appearing key raises a state of its own that
    // would be counted here.
    QSignalSpy spy(&panel, &OBSPropertyInspector::sigSetState);
    // A receiver that reads the tracked keys, as the key grid's may: states are raised outside the list's lock.
    int reentered = 0;
    connect(&panel, &OBSPropertyInspector::sigSetState, this, [&] { reentered += int(panel.trackedActions().size()); });
    if (eventType.isEmpty()) {
        m_obs->server().closeConnections();
        QTRY_VERIFY(!panel.isOBSConnected());
        // Keeps the client from connecting again, which could raise more states before the
        // comparison.
        panel.client()->enableReconnect(false);
    } else {
        m_obs->server().pushEvent(eventType, eventData);
        // The event was sent before the answer to this marker on the same connection, so when no
        // request is pending any more, the panel has received the event too. This also lets rows
        // that expect no states finish without a fixed delay.
        panel.client()->getVersion(QStringLiteral("marker"));
        QTRY_COMPARE(m_obs->requests().last().value("requestId").toString(), QStringLiteral("marker"));
        QTRY_VERIFY(panel.client()->pendingRequestCount() == 0);
    }
    QCOMPARE(statesOf(spy), states);
    // Each signal adds the seven tracked keys once: two record keys give 14, and a lost connection
    // with five signals gives 35.
    QCOMPARE(reentered, int(states.size()) * 7);
}

void TstOBSActions::appearingKeyShowsTheMirroredState()
{
    startPanel();
    m_obs->server().pushEvent(
        "StreamStateChanged", {{"outputActive", true}, {"outputState", "OBS_WEBSOCKET_OUTPUT_STARTED"}});
    // The mirror has to hold the new status before the keys appear, since they take their first
    // state from it.
    QTRY_VERIFY(m_panel->mirror().streamStatus.outputActive());
    QSignalSpy spy(m_panel.get(), &OBSPropertyInspector::sigSetState);
    m_panel->willAppear(obsAction("record"), "r1", {});
    m_panel->willAppear(obsAction("stream"), "s1", {});
    m_panel->willAppear(obsAction("scene"), "k1", {});
    // Streaming does not make a record key show "on".
    QCOMPARE(statesOf(spy), QJsonArray({QJsonArray {"r1", 1}, QJsonArray {"s1", 0}}));
}

void TstOBSActions::sourceListPutsGroupMembersAfterTheirGroup()
{
    startPanel();
    m_panel->updatePropertyInspectorDisplay(obsAction("source"), "k1", {{"scene", "S2"}, {"sourceId", "y"}});
    // The members a and b follow G directly, ahead of y, so the list reads as the scene is nested.
    QCOMPARE(m_panel->sourceDropDown()->operations(), QList<QString>({"z", "G", "a", "b", "y"}));
    QCOMPARE(m_panel->sourceDropDown()->text(), QStringLiteral("y"));
}

// The second column names the visible drop-downs from top to bottom, separated by spaces; an empty
// text means that the page shows none of them.
void TstOBSActions::pagesShowTheirRows_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown");

    QTest::newRow("scene") << "scene"
                           << "scene";
    QTest::newRow("source") << "source"
                            << "scene source";
    QTest::newRow("mixer") << "mixeraudio"
                           << "mixer";
    for (const char* action :
        {"record", "stream", "virtualcamera", "studiomode", "screenshot", "transition", "shortcutup", "shortcutdn"})
        QTest::newRow(action) << action << "";
}

// The settings carry a scene, a source and a mixer entry at once, so the visible rows can depend
// on the action alone.
void TstOBSActions::pagesShowTheirRows()
{
    QFETCH(QString, action);
    QFETCH(QString, shown);

    startPanel();
    // A child of a hidden window never reports itself as visible, so the panel has to be shown
    // before the rows are read.
    m_panel->show();
    m_panel->updatePropertyInspectorDisplay(
        obsAction(action), "k1", {{"scene", "Z"}, {"sourceId", "gone"}, {"mixerSourceId", "mic"}});
    QStringList visible;
    for (const auto& [name, dropDown] :
        QList<QPair<QString, OBSDropDownSelectButton*>> {{"scene", m_panel->sceneDropDown()},
            {"source", m_panel->sourceDropDown()}, {"mixer", m_panel->mixerDropDown()}}) {
        if (dropDown->isVisible())
            visible.append(name);
    }
    QCOMPARE(visible.join(' '), shown);
    // A scene OBS no longer has stays visible on the drop-down.
    if (shown.startsWith("scene"))
        QCOMPARE(m_panel->sceneDropDown()->text(), QStringLiteral("Z"));
    m_panel->hide();
}

// A choice is written as kind and entry, so "scene:S1" picks S1 in the scene drop-down. The last
// column is the source list expected afterwards, and an empty list means that it isn't checked.
void TstOBSActions::choicesWriteTheSettings_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QJsonObject>("written");
    QTest::addColumn<QList<QString>>("sources");

    // The drop-down is emptied, but the written settings keep sourceId y. Unrelated keys such as
    // Title pass through, and the current scene collection is added.
    QTest::newRow("scene on a source page empties the source")
        << "source" << QJsonObject {{"scene", "S2"}, {"sourceId", "y"}, {"Title", "kept"}} << "scene:S1"
        << QJsonObject {{"scene", "S1"}, {"sourceId", "y"}, {"Title", "kept"}, {"sceneCollection", "Untitled"}}
        << QList<QString>({"x", "cam"});
    // The source list follows the chosen scene on this page too, although its drop-down isn't
    // shown there.
    QTest::newRow("scene on a scene page")
        << "scene" << QJsonObject {{"scene", "S2"}} << "scene:S1"
        << QJsonObject {{"scene", "S1"}, {"sceneCollection", "Untitled"}} << QList<QString>({"x", "cam"});
    QTest::newRow("source") << "source" << QJsonObject {{"scene", "S2"}, {"sourceId", "y"}} << "source:a"
                            << QJsonObject {{"scene", "S2"}, {"sourceId", "a"}, {"sceneCollection", "Untitled"}}
                            << QList<QString>({"z", "G", "a", "b", "y"});
    QTest::newRow("mixer") << "mixeraudio" << QJsonObject {{"mixerSourceId", "cam"}} << "mixer:music"
                           << QJsonObject {{"mixerSourceId", "music"}, {"sceneCollection", "Untitled"}}
                           << QList<QString>();
}

void TstOBSActions::choicesWriteTheSettings()
{
    QFETCH(QString, action);
    QFETCH(QJsonObject, settings);
    QFETCH(QString, choice);
    QFETCH(QJsonObject, written);
    QFETCH(QList<QString>, sources);

    startPanel();
    // The key has to be tracked as well as displayed, because the choice is also checked against
    // the tracked settings further down.
    m_panel->willAppear(obsAction(action), "k1", settings);
    m_panel->updatePropertyInspectorDisplay(obsAction(action), "k1", settings);
    QSignalSpy spy(m_panel.get(), &OBSPropertyInspector::sigSetSettings);
    const QString kind = choice.section(':', 0, 0);
    OBSDropDownSelectButton* dropDown = kind == "scene" ? m_panel->sceneDropDown()
        : kind == "source"                              ? m_panel->sourceDropDown()
                                                        : m_panel->mixerDropDown();
    m_panel->show();
    // Queued ahead of the click, because the pick has to happen while the menu that the click
    // opens is on screen.
    pickFromMenu(dropDown, choice.section(':', 1));
    QTest::mouseClick(dropDown, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toString(), QStringLiteral("k1"));
    QCOMPARE(spy.first().at(1).toJsonObject(), written);
    // The tracked copy has to match what was signalled; otherwise the next press would act on the
    // old choice.
    QCOMPARE(m_panel->trackedActions().first().settings, written);
    if (kind == "scene" && action == "source")
        QCOMPARE(m_panel->sourceDropDown()->text(), QString());
    if (!sources.isEmpty())
        QCOMPARE(m_panel->sourceDropDown()->operations(), sources);
    m_panel->hide();
}

// Picking the entry already shown must neither signal a choice nor write settings. Picking another
// one does each exactly once.
void TstOBSActions::dropDownEmitsOnlyForAnotherEntry()
{
    startPanel();
    m_panel->show();
    m_panel->updatePropertyInspectorDisplay(obsAction("scene"), "k1", {{"scene", "S2"}});
    OBSDropDownSelectButton* scenes = m_panel->sceneDropDown();
    QSignalSpy choices(scenes, &OBSDropDownSelectButton::selectChange);
    QSignalSpy settings(m_panel.get(), &OBSPropertyInspector::sigSetSettings);
    pickFromMenu(scenes, "S2");
    QTest::mouseClick(scenes, Qt::LeftButton);
    QCOMPARE(choices.size(), 0);
    // The shown entry carries the check mark.
    QCOMPARE(scenes->menu()->defaultAction()->text(), QStringLiteral("S2"));
    QVERIFY(!scenes->menu()->defaultAction()->icon().isNull());
    pickFromMenu(scenes, "S1");
    QTest::mouseClick(scenes, Qt::LeftButton);
    QCOMPARE(choices.size(), 1);
    QCOMPARE(scenes->text(), QStringLiteral("S1"));
    // Still one after both picks, so choosing S2 again wrote nothing.
    QCOMPARE(settings.size(), 1);

    // A drop-down without entries opens no menu.
    OBSDropDownSelectButton empty;
    QSignalSpy none(&empty, &OBSDropDownSelectButton::selectChange);
    QTest::mouseClick(&empty, Qt::LeftButton);
    // No pick is queued for this button, so the click has to return by itself without waiting for
    // a menu.
    QVERIFY(!empty.menu()->isVisible());
    QCOMPARE(none.size(), 0);
    m_panel->hide();
}

QTEST_MAIN(TstOBSActions)
#include "tst_obsactions.moc"
