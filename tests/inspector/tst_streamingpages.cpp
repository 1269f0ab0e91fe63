// The OBS and YouTube pages of the property inspector: which panel a key or a multi-action item shows and what the
// panel is told, and the events the inspector relays between the tiles and the panels.

#include "inspector/vtpropertyinspectorwidget.h"
#include "inspectorfixture.h"
#include "support/callrecorder.h"
#include "support/fakestreamingpanels.h"
#include "support/logcapture.h"

#include <QSignalSpy>
#include <QTest>

using vt::test::builtIn;

namespace {

// Keeps the order of the calls, so comparing the list checks the sequence and also that no further
// call was recorded.
QStringList recordedNames()
{
    QStringList names;
    for (const CallRecorder::Call& call : CallRecorder::instance()->calls())
        names.append(call.name);
    return names;
}

// The OBS panel is handed the action ID without its dashes: "ab-cd" becomes "abcd". The copy is
// needed because remove changes the string in place.
QString context(const QString& actionID)
{
    return QString(actionID).remove(QLatin1Char('-'));
}

} // namespace

class TstStreamingPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void obsKeyShowsTheObsPanel_data();
    void obsKeyShowsTheObsPanel();
    void youTubeKeyShowsTheYouTubePanel_data();
    void youTubeKeyShowsTheYouTubePanel();
    void itemsHandTheirOwnValues();
    void chatMessageEditIsStored();
    void chatMessageIsSentUnlessEmpty_data();
    void chatMessageIsSentUnlessEmpty();
    void privatePluginEventsReachTheObsPanel();
    void obsPanelChangesLeaveThroughTheInspector();

private:
    // A member, so it exists before the first test builds an inspector and outlives the
    // inspectors, which are locals of the tests.
    vt::test::FakeStreamingPanels m_panels;
};

void TstStreamingPages::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TstStreamingPages::init()
{
    // The recorder is one shared instance. This runs before each test function and each data row,
    // so calls from an earlier row cannot be counted again.
    CallRecorder::instance()->clear();
}

void TstStreamingPages::obsKeyShowsTheObsPanel_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("serverInfoSet");
    // These rows run without a stored connection, where the panel must also be asked to show its
    // connect information; the row after the loop covers the opposite case with one action.
    for (const char* uuid :
        {"obsstudio.record", "obsstudio.stream", "obsstudio.virtualcamera", "obsstudio.scene", "obsstudio.source",
            "obsstudio.mixeraudio", "obsstudio.studiomode", "obsstudio.screenshot", "obsstudio.transition"})
        QTest::addRow("%s without a stored connection", uuid) << builtIn(uuid) << false;
    QTest::newRow("record with a stored connection") << builtIn("obsstudio.record") << true;
}

void TstStreamingPages::obsKeyShowsTheObsPanel()
{
    QFETCH(QString, uuid);
    QFETCH(bool, serverInfoSet);

    vt::test::InspectorFixture fixture;
    const QJsonObject settings {{"sceneCollection", "Main"}, {"scene", "Intro"}};
    VTActionCanvasLabel* tile = fixture.tile(uuid, settings);
    VTPropertyInspectorWidget panel;
    // The cast relies on the inspector having been built with the fake panel. The flag is set
    // before the tile is shown, because showing it is what decides whether the connect information
    // appears.
    static_cast<vt::test::FakeOBSPropertyInspector*>(panel.obsPage())->serverInfoSet = serverInfoSet;
    panel.showActionPropertyInspectorWidget(tile);

    QVERIFY(!panel.obsPage()->isHidden());
    QVERIFY(panel.youTubePage()->isHidden());
    const QList<QVariantList> shown
        = CallRecorder::instance()->calls(QStringLiteral("OBSPropertyInspector::updatePropertyInspectorDisplay"));
    // Exactly one update is expected; a second one with the same values would fail here, before
    // the arguments are looked at.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first(), (QVariantList {uuid, context(tile->getActionID()), settings}));
    // The count turns around with the flag: 0 calls with a stored connection, 1 without.
    QCOMPARE(CallRecorder::instance()->count(QStringLiteral("OBSPropertyInspector::showConnectInformation")),
        serverInfoSet ? 0 : 1);

    // Moving on to a key of another kind has to hide the OBS page again, not just leave it in the
    // background.
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.text"), {}, "Keypad", {}, 1, 0));
    QVERIFY(panel.obsPage()->isHidden());
}

void TstStreamingPages::youTubeKeyShowsTheYouTubePanel_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QStringList>("calls");
    // Holds the expected arguments of setChatMessage, the text and its length. In the first row
    // "Hi " gives 3 and the emoji, a surrogate pair, gives 2, hence 5. An empty list means that
    // the call is not expected.
    QTest::addColumn<QVariantList>("chatMessage");

    // The length is counted in UTF-16 code units, as the panel's counter counts.
    QTest::newRow("chat message") << builtIn("youtube.chatmessage") << QJsonObject {{"chatmessage", "Hi 👋"}}
                                  << QStringList {"doOAuth", "setChatMessage", "showChatMessageWidget"}
                                  << QVariantList {"Hi 👋", 5};
    // With nothing stored the panel is still told, with an empty text and length 0, so the call
    // does not depend on the key being present.
    QTest::newRow("chat message not stored yet")
        << builtIn("youtube.chatmessage") << QJsonObject()
        << QStringList {"doOAuth", "setChatMessage", "showChatMessageWidget"} << QVariantList {QString(), 0};
    QTest::newRow("viewers") << builtIn("youtube.viewers") << QJsonObject()
                             << QStringList {"doOAuth", "showViewersCountsWidget"} << QVariantList();
}

void TstStreamingPages::youTubeKeyShowsTheYouTubePanel()
{
    QFETCH(QString, uuid);
    QFETCH(QJsonObject, settings);
    QFETCH(QStringList, calls);
    QFETCH(QVariantList, chatMessage);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(uuid, settings);
    VTPropertyInspectorWidget panel;
    // Building the inspector already calls doOAuth once. That call is checked and cleared, so the
    // doOAuth in the expected list below can come only from showing the tile.
    QCOMPARE(recordedNames(), QStringList {"YouTubePluginWidget::doOAuth"});
    CallRecorder::instance()->clear();
    panel.showActionPropertyInspectorWidget(tile);

    QStringList expected;
    // The rows name the bare methods; the recorder stores them with the class in front.
    for (const QString& call : calls)
        expected.append(QStringLiteral("YouTubePluginWidget::") + call);
    QCOMPARE(recordedNames(), expected);
    // The viewers row expects no setChatMessage, and first() must not be called on an empty list.
    if (!chatMessage.isEmpty())
        QCOMPARE(CallRecorder::instance()->calls(QStringLiteral("YouTubePluginWidget::setChatMessage")).first(),
            chatMessage);
    QVERIFY(!panel.youTubePage()->isHidden());
    QVERIFY(panel.obsPage()->isHidden());
}

// The key carries a chat message of its own, so an inspector that read the key's settings in place
// of the item's would hand over "the key's own" and fail.
void TstStreamingPages::itemsHandTheirOwnValues()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile
        = fixture.tile(builtIn("multiactions.routine"), QJsonObject {{"chatmessage", "the key's own"}});
    // A fixed ID that belongs to the item, so the context can be told apart from the one of the
    // surrounding key.
    const QString obsItemID = QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    const QJsonObject obsSettings {{"sceneCollection", "Item"}};
    // The order matters: the index passed to onMultiActionCurrentItemChanged below selects from
    // this list, 0 for the OBS scene and 1 for the chat message.
    tile->setMultiActionData({QJsonObject {{"UUID", builtIn("obsstudio.scene")}, {"ActionID", obsItemID},
                                  {"Settings", obsSettings}},
        QJsonObject {{"UUID", builtIn("youtube.chatmessage")}, {"Settings", QJsonObject {{"chatmessage", "item"}}}}});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();
    // Drops the calls made while building and showing, so the full lists compared below hold those
    // of the item changes alone.
    CallRecorder::instance()->clear();

    panel.onMultiActionCurrentItemChanged(0, builtIn("obsstudio.scene"));
    QVERIFY(!panel.obsPage()->isHidden());
    QCOMPARE(CallRecorder::instance()->calls(QStringLiteral("OBSPropertyInspector::updatePropertyInspectorDisplay")),
        (QList<QVariantList> {{builtIn("obsstudio.scene"), context(obsItemID), obsSettings}}));

    panel.onMultiActionCurrentItemChanged(1, builtIn("youtube.chatmessage"));
    // Changing to an item of the other kind swaps the pages: the OBS page shown for item 0 must be
    // gone.
    QVERIFY(panel.obsPage()->isHidden());
    QVERIFY(!panel.youTubePage()->isHidden());
    QCOMPARE(CallRecorder::instance()->calls(QStringLiteral("YouTubePluginWidget::setChatMessage")),
        (QList<QVariantList> {{"item", 4}}));
}

void TstStreamingPages::chatMessageEditIsStored()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("youtube.chatmessage"), QJsonObject {{"chatmessage", "old"}});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);

    // Emits the page's signal directly, in place of an edit by the user, so the test covers the
    // inspector's side of the connection.
    Q_EMIT panel.youTubePage()->chatMessageChanged(QStringLiteral("Going live"));
    // The edit must reach both the stored settings and the tile; if one of them lagged behind, a
    // later read would bring the old text back.
    QCOMPARE(fixture.storedSettings().value("chatmessage"), QJsonValue("Going live"));
    QCOMPARE(tile->getYouTubeChatMessage(), QStringLiteral("Going live"));
}

void TstStreamingPages::chatMessageIsSentUnlessEmpty_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");
    QTest::newRow("message") << "Hello chat" << true;
    // The message is not trimmed before the check: one space is sent, and only a text of length 0
    // is refused.
    QTest::newRow("blank is a message") << " " << true;
    QTest::newRow("empty") << QString() << false;
}

void TstStreamingPages::chatMessageIsSentUnlessEmpty()
{
    QFETCH(QString, message);
    QFETCH(bool, sent);

    VTPropertyInspectorWidget panel;
    // Made before the send, since the refusal is logged during it.
    vt::test::LogCapture log;
    panel.sendYouTubeChatMessage(message);
    // Runs after the send in both kinds of row, so it also shows that a refused message does not
    // stop the viewers request.
    panel.getYouTubeViewersCounts();

    QCOMPARE(CallRecorder::instance()->calls(QStringLiteral("YouTubePluginWidget::sendChatMessage")),
        sent ? QList<QVariantList> {{message}} : QList<QVariantList>());
    // A refusal leaves exactly one critical message, and a sent message leaves none.
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("无法将空的消息发送到YouTube")), sent ? 0 : 1);
    QCOMPARE(CallRecorder::instance()->count(QStringLiteral("YouTubePluginWidget::showViewersCounts")), 1);
}

void TstStreamingPages::privatePluginEventsReachTheObsPanel()
{
    VTPropertyInspectorWidget panel;
    // Building the inspector records a call of its own, which would otherwise stand first in the
    // list.
    CallRecorder::instance()->clear();
    const QString uuid = builtIn("obsstudio.record");
    const QJsonObject settings {{"k", 1}};
    // Key down and key up carry different flags, and the two appearance events carry different
    // contexts, so a relay wired to the wrong handler or passing a fixed value shows up in the
    // arguments.
    Q_EMIT panel.sigKeyDownForPrivatePluginAction(uuid, settings, true);
    Q_EMIT panel.sigKeyUpForPrivatePluginAction(uuid, settings, false);
    Q_EMIT panel.sigWillAppearForPrivatePluginAction(uuid, QStringLiteral("ctx1"), settings);
    Q_EMIT panel.sigWillDisappearForPrivatePluginAction(uuid, QStringLiteral("ctx2"));

    // Taken once after the four events; the indices below follow the order of the emits, which the
    // comparison of names confirms first.
    const QList<CallRecorder::Call> calls = CallRecorder::instance()->calls();
    QCOMPARE(recordedNames(),
        (QStringList {"OBSPropertyInspector::keyDown", "OBSPropertyInspector::keyUp",
            "OBSPropertyInspector::willAppear", "OBSPropertyInspector::willDisappear"}));
    QCOMPARE(calls.at(0).args, (QVariantList {uuid, settings, true}));
    QCOMPARE(calls.at(1).args, (QVariantList {uuid, settings, false}));
    QCOMPARE(calls.at(2).args, (QVariantList {uuid, "ctx1", settings}));
    QCOMPARE(calls.at(3).args, (QVariantList {uuid, "ctx2"}));
}

void TstStreamingPages::obsPanelChangesLeaveThroughTheInspector()
{
    VTPropertyInspectorWidget panel;
    // The spies watch the inspector while the signals are emitted by its pages, so a count of 1
    // proves that the signal was passed on, and passed on once.
    QSignalSpy settingsSpy(&panel, &VTPropertyInspectorWidget::sigSetSettings);
    QSignalSpy stateSpy(&panel, &VTPropertyInspectorWidget::sigSetState);
    QSignalSpy viewersSpy(&panel, &VTPropertyInspectorWidget::viewersCountsChanged);

    Q_EMIT panel.obsPage()->sigSetSettings(QStringLiteral("ctx"), QJsonObject {{"recording", true}});
    Q_EMIT panel.obsPage()->sigSetState(QStringLiteral("ctx"), 1);
    Q_EMIT panel.youTubePage()->viewersCountsChanged(QStringLiteral("1234"));

    QCOMPARE(settingsSpy.size(), 1);
    QCOMPARE(settingsSpy.first(), (QVariantList {"ctx", QJsonObject {{"recording", true}}}));
    QCOMPARE(stateSpy.size(), 1);
    QCOMPARE(stateSpy.first(), (QVariantList {"ctx", 1}));
    QCOMPARE(viewersSpy.size(), 1);
    QCOMPARE(viewersSpy.first(), QVariantList {"1234"});
}

QTEST_MAIN(TstStreamingPages)
#include "tst_streamingpages.moc"
