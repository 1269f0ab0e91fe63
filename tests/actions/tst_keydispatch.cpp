#include "devicefixture.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/system/winclipboard.h"
#include "support/inputrecorderwindow.h"
#include "support/installedplugins.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"
#include "support/pluginpeer.h"
#include "support/testenvironment.h"

#include "appcore/desktoprequests.h"
#include "profiles/utilities.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMimeData>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <atomic>

using vt::test::DeviceFixture;
using vt::test::InputRecorderWindow;
using vt::test::PluginPeer;
using Event = InputRecorderWindow::Event;

namespace {

const QString kPrefix = QStringLiteral("com.corvel.vantor.");
const QString kPluginAction = QStringLiteral("com.example.dispatch.press");

ActionData action(const QString& uuid, const QJsonObject& settings = {})
{
    ActionData record;
    record.uuid = uuid.startsWith(QLatin1String("com.")) ? uuid : kPrefix + uuid;
    record.settings = settings;
    return record;
}

// How long a key with the long-press setting is held.
constexpr int kLongPressReleaseMs = 3015;

QJsonObject chat(const QString& message, int delay1, int delay2)
{
    return QJsonObject {{"UUID", QString(kPrefix + QStringLiteral("youtube.chatmessage"))},
        {"Settings", QJsonObject {{"chatmessage", message}}},
        {"MultiActionDelays", QJsonObject {{"Delay1", delay1}, {"Delay2", delay2}}}};
}

} // namespace

class TestKeyDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void builtInActionsRaiseTheirSignals_data();
    void builtInActionsRaiseTheirSignals();
    void removedPluginSilencesEveryEntry();
    void textIsTypedOrPasted_data();
    void textIsTypedOrPasted();
    void mouseActionMovesAndClicks();
    void multimediaSendsTheMediaKey();
    void websiteRequestReachesTheServerOnlyForWebAddresses();
    void websitePressLogsOneLineSayingWhatHappened_data();
    void websitePressLogsOneLineSayingWhatHappened();
    void soundActionChecksItsFile();
    void pluginActionGetsKeyDownAndKeyUp_data();
    void pluginActionGetsKeyDownAndKeyUp();
    void multiActionTimeline();
    void multiActionStopCutsTheCurrentWait();
    void multiActionPluginItemMessagesAndIdentifier();

private:
    void settle();
    VTActionCanvasLabel* tile(int location = 1) { return m_fixture->tiles.tile(location); }

    InputRecorderWindow m_window;
    std::unique_ptr<DeviceFixture> m_fixture;
};

void TestKeyDispatch::initTestCase()
{
    vt::test::prepareTestEnvironment();
    VTPluginManager::instance()->loadPrivatePlugins();
    QVERIFY(SimulatedKeyboardEvent::isAvailable());
    QVERIFY(m_window.showFocused());
}

void TestKeyDispatch::init()
{
    m_fixture = std::make_unique<DeviceFixture>(QStringLiteral("Vantor[L714V2]"));
    QVERIFY(m_fixture->isOpen());
    m_window.clear();
}

void TestKeyDispatch::cleanup()
{
    m_fixture.reset();
    SimulatedKeyboardEvent::releaseHeldKeys();
}

void TestKeyDispatch::settle()
{
    QVERIFY(m_window.settle());
}

void TestKeyDispatch::builtInActionsRaiseTheirSignals_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariantList>("arguments");
    const auto row = [](const char* name, const char* uuid, const QJsonObject& settings, const char* signal,
                         const QVariantList& arguments = {}) {
        QTest::newRow(name) << QString::fromLatin1(uuid) << settings << QByteArray(signal) << arguments;
    };
    row("back to parent", "profile.backtoparent", {}, SIGNAL(sigShowSelectActionTipsWidget()));
    row("open folder", "profile.openchild", {}, SIGNAL(doubleClickedFolderAction(ActionData)));
    row("scene switch", "profile.rotate", {{"ProfileUUID", "S7"}}, SIGNAL(sigSwitchProfile(QString, QString)),
        {"Vantor[L714V2]", "S7"});
    row("previous page", "page.previous", {}, SIGNAL(sigPreviousPage()));
    row("next page", "page.next", {}, SIGNAL(sigNextPage()));
    row("go to page", "page.goto", {{"PageIndex", 3}}, SIGNAL(sigGotoPage(int)), {3});
    row("stop sound", "soundboard.stopaudioplay", {}, SIGNAL(sigStopAudioPlay(QString)), {""});
    row("OBS record", "obsstudio.record", {{"a", 1}},
        SIGNAL(sigKeyDownForPrivatePluginAction(QString, QJsonObject, bool)),
        {QString(kPrefix + QStringLiteral("obsstudio.record")), QJsonObject {{"a", 1}}, false});
    row("YouTube chat", "youtube.chatmessage", {{"chatmessage", "hi"}}, SIGNAL(sigSendYouTubeChatMessage(QString)),
        {"hi"});
    row("YouTube viewers", "youtube.viewers", {}, SIGNAL(sigGetYouTubeViewersCounts()));
    row("volume up", "system.multimedia", {{"actionIdx", 5}}, SIGNAL(sigUpdateActionProgressDisplay(VTDevice*)));
    row("brighter", "device.brightness", {{"actionIdx", 0}}, SIGNAL(sigUpdateActionProgressDisplay(VTDevice*)));
    row("hotkey switch", "system.hotkeySwitch", {}, SIGNAL(sigHotkeySwitchRadio(VTActionCanvasLabel*, int)));
}

void TestKeyDispatch::builtInActionsRaiseTheirSignals()
{
    QFETCH(QString, uuid);
    QFETCH(QJsonObject, settings);
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, arguments);
    for (const bool wholePress : {false, true}) {
        VTActionCanvasLabel* key = tile();
        key->setActionData(action(uuid, settings));
        QSignalSpy raised(key, signal.constData());
        QVERIFY(raised.isValid());
        if (wholePress)
            key->performAction(true, true, 50);
        else
            key->performActionKeyDown();
        QCOMPARE(raised.count(), 1);
        for (int i = 0; i < arguments.size(); ++i)
            QCOMPARE(raised.at(0).at(i), arguments.at(i));
        // A release does not act again.
        key->performActionKeyUp();
        QCOMPARE(raised.count(), 1);
    }
    settle();
}

void TestKeyDispatch::removedPluginSilencesEveryEntry()
{
    // An action whose plugin the catalogue does not have counts as removed.
    VTActionCanvasLabel* key = tile();
    key->setActionData(action(QStringLiteral("com.example.gone.action")));
    QSignalSpy nothing(key, &VTActionCanvasLabel::sigNextPage);
    PluginPeer peer;
    const QString folder = vt::test::installActionPlugin(kPluginAction);
    QVERIFY(peer.attach(folder));
    key->performActionKeyDown();
    key->performActionKeyUp();
    key->performAction(true, true, 50);
    QVERIFY(peer.settle().isEmpty());
    vt::test::removePluginFolder(folder);
}

void TestKeyDispatch::textIsTypedOrPasted_data()
{
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("inMultiAction");
    QTest::newRow("typed") << false << "system.text" << false;
    QTest::newRow("pasted") << true << "system.text" << false;
    QTest::newRow("multi-action item: text pasted") << true << "system.text" << true;
    QTest::newRow("multi-action item: password pasted") << true << "system.password" << true;
    QTest::newRow("multi-action item: password typed") << false << "system.password" << true;
}

void TestKeyDispatch::textIsTypedOrPasted()
{
    QFETCH(bool, paste);
    QFETCH(QString, uuid);
    QFETCH(bool, inMultiAction);
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's own"));
    VTActionCanvasLabel* key = tile();
    const QJsonObject settings {{"pastedText", "Hello, World!"}, {"isSendingEnter", true}, {"useCopyAndPaste", paste}};
    if (inMultiAction) {
        // The item's own kind decides the clipboard's secret mark, not the routine that plays it. (A password key of
        // its own would store its password in the keychain first, which this test's session has none of.)
        ActionData routine = action("multiactions.routine");
        routine.actions = QJsonArray {QJsonObject {{"UUID", QString(kPrefix + uuid)}, {"Settings", settings},
            {"MultiActionDelays", QJsonObject {{"Delay1", 1}, {"Delay2", 1}}}}};
        key->setActionData(routine);
    } else {
        key->setActionData(action(uuid, settings));
    }
    vt::test::LogCapture logs;
    key->performActionKeyDown();
    if (inMultiAction) {
        // The worker types on its own thread and hands a paste to the application thread: both are done before the
        // settling key goes after them.
        QTRY_VERIFY(!key->isMultiActionRunning());
        QTRY_VERIFY(!m_window.events.isEmpty());
    }
    settle();
    if (paste) {
        // The paste shortcut, then Return; the text was on the clipboard meanwhile.
        QVERIFY2(m_window.keyTrace().startsWith(QStringLiteral("press:ffe3 press:76 release:76 release:ffe3")),
            qPrintable(m_window.keyTrace()));
        const bool secret = uuid.endsWith(QLatin1String("password"));
        QCOMPARE(
            QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")), secret);
        // What the clipboard held comes back.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own"), 3000);
    } else {
        QCOMPARE(m_window.typedText, QStringLiteral("Hello, World!\r"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own"));
    }
    QVERIFY(m_window.keyTrace().endsWith(QStringLiteral("press:ff0d release:ff0d")));
    for (const vt::test::LogCapture::Line& line : logs.lines())
        QVERIFY(!line.text.contains(QStringLiteral("Hello, World!")));
}

void TestKeyDispatch::mouseActionMovesAndClicks()
{
    const QPoint origin = m_window.mapToGlobal(QPoint(0, 0));
    VTActionCanvasLabel* key = tile();
    key->setActionData(action("mouse.event",
        {{"mouseEventIndex", 0}, {"mouseButtonIndex", 0}, {"mouseRadioButtonIndex", 0},
            {"xCoordinate", origin.x() + 30}, {"yCoordinate", origin.y() + 40}}));
    key->performActionKeyDown();
    QTRY_COMPARE(m_window.count(Event::ButtonRelease), 1);
    QCOMPARE(m_window.events.at(0).position, QPoint(30, 40));
    // A move with a negative coordinate does nothing; with both set it moves only.
    key->setActionData(action("mouse.event", {{"mouseEventIndex", 2}, {"xCoordinate", -1}, {"yCoordinate", 5}}));
    key->performActionKeyDown();
    key->setActionData(action("mouse.event",
        {{"mouseEventIndex", 1}, {"mouseButtonIndex", 1}, {"xCoordinate", origin.x() + 60},
            {"yCoordinate", origin.y() + 70}}));
    key->performAction(true, true, 50);
    QTRY_COMPARE(m_window.count(Event::ButtonRelease), 3);
    QCOMPARE(m_window.events.last().code, unsigned(Qt::RightButton));
    QCOMPARE(m_window.events.last().position, QPoint(60, 70));
}

void TestKeyDispatch::multimediaSendsTheMediaKey()
{
    VTActionCanvasLabel* key = tile();
    for (int index : {1, 4, 9}) {
        key->setActionData(action("system.multimedia", {{"actionIdx", index}}));
        key->performActionKeyDown();
    }
    settle();
    // Play/pause, then mute; index 9 is no media key.
    QCOMPARE(m_window.keyTrace(), QStringLiteral("press:1008ff14 release:1008ff14 press:1008ff12 release:1008ff12"));
}

void TestKeyDispatch::websiteRequestReachesTheServerOnlyForWebAddresses()
{
    vt::test::LoopbackHttpServer server;
    QVERIFY(server.start());
    VTActionCanvasLabel* key = tile();
    vt::test::LogCapture logs;
    key->setActionData(action("system.website", {{"path", "file:///etc/passwd"}, {"openInBrowser", true}}));
    key->performActionKeyDown();
    QStringList seen;
    for (const vt::test::LogCapture::Line& line : logs.lines())
        seen << line.text;
    QVERIFY2(logs.count(QtWarningMsg, QStringLiteral("no web address")) == 1, qPrintable(seen.join('|')));
    key->setActionData(action("system.website",
        {{"path", QStringLiteral("http://127.0.0.1:%1/hook").arg(server.port())}, {"openInBrowser", false}}));
    QSignalSpy requests(&server, &vt::test::LoopbackHttpServer::requestReceived);
    key->performActionKeyDown();
    QVERIFY(requests.wait());
    QCOMPARE(requests.count(), 1);
}

void TestKeyDispatch::websitePressLogsOneLineSayingWhatHappened_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inBrowser");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("line");
    QTest::newRow("opened in the browser") << "https://example.org/news" << true << true << int(QtInfoMsg)
                                           << "Website key: opening https://example.org/news in the browser";
    QTest::newRow("browser cannot open it")
        << "https://example.org/" << true << false << int(QtWarningMsg) << "cannot open \"https://example.org/\"";
    QTest::newRow("credentials and query stay out of the log")
        << "https://ann:secret@example.org/a?token=t0k3n" << true << true << int(QtInfoMsg)
        << "Website key: opening https://example.org/a in the browser";
    // %1 is the port of the test's own server.
    QTest::newRow("request in the background") << "http://127.0.0.1:%1/hook" << false << true << int(QtInfoMsg)
                                               << "Website key: sending a GET request to http://127.0.0.1:%1/hook";
}

void TestKeyDispatch::websitePressLogsOneLineSayingWhatHappened()
{
    QFETCH(QString, path);
    QFETCH(bool, inBrowser);
    QFETCH(bool, opens);
    QFETCH(int, level);
    QFETCH(QString, line);
    vt::test::LoopbackHttpServer server;
    QVERIFY(server.start());
    if (path.contains(QLatin1String("%1"))) {
        path = path.arg(server.port());
        line = line.arg(server.port());
    }
    QSignalSpy requests(&server, &vt::test::LoopbackHttpServer::requestReceived);
    static std::atomic<int> openings {0};
    openings = 0;
    DesktopRequests::setUrlOpener(
        opens ? +[](const QString&) { return ++openings > 0; } : +[](const QString&) { return ++openings < 0; });
    VTActionCanvasLabel* key = tile();
    vt::test::LogCapture logs;
    key->setActionData(action("system.website", {{"path", path}, {"openInBrowser", inBrowser}}));
    key->performActionKeyDown();
    if (inBrowser)
        QTRY_COMPARE(openings.load(), 1);
    else
        QVERIFY(requests.wait());
    QTRY_COMPARE(logs.count(QtMsgType(level), line), 1);
    DesktopRequests::setUrlOpener(nullptr);
    // One line for the press (and one more when the browser fails); never a critical one.
    QStringList seen;
    for (const vt::test::LogCapture::Line& logged : logs.lines())
        seen << logged.text;
    QVERIFY2(logs.count(QtCriticalMsg, QString()) == 0, qPrintable(seen.join('|')));
    QVERIFY2(!seen.join('|').contains(QLatin1String("secret")) && !seen.join('|').contains(QLatin1String("t0k3n")),
        qPrintable(seen.join('|')));
    QCOMPARE(seen.size(), opens ? 1 : 2);
}

void TestKeyDispatch::soundActionChecksItsFile()
{
    VTActionCanvasLabel* key = tile();
    QSignalSpy play(key, &VTActionCanvasLabel::sigStartAudioPlay);
    QTemporaryFile file;
    QVERIFY(file.open());
    vt::test::LogCapture logs;
    key->setActionData(action("soundboard.playaudio", {{"path", "/no/such/sound.mp3"}}));
    key->performActionKeyDown();
    key->setActionData(action("soundboard.playaudio", {{"path", QDir::tempPath()}}));
    key->performActionKeyDown();
    QCOMPARE(play.count(), 0);
    QCOMPARE(logs.count(QtCriticalMsg, QStringLiteral("音频文件不存在")), 1);
    QCOMPARE(logs.count(QtCriticalMsg, QStringLiteral("无法识别当前音频文件路径！")), 1);
    key->setActionData(action("soundboard.playaudio", {{"path", file.fileName()}}));
    key->performActionKeyDown();
    QCOMPARE(play.count(), 1);
    QCOMPARE(play.at(0).at(1).toInt(), -1);
}

void TestKeyDispatch::pluginActionGetsKeyDownAndKeyUp_data()
{
    QTest::addColumn<bool>("longPress");
    QTest::addColumn<int>("releaseMs");
    QTest::newRow("whole press: key up 50 ms later") << false << 50;
    QTest::newRow("long press: key up 3015 ms later") << true << kLongPressReleaseMs;
}

void TestKeyDispatch::pluginActionGetsKeyDownAndKeyUp()
{
    QFETCH(bool, longPress);
    QFETCH(int, releaseMs);
    const QString folder = vt::test::installActionPlugin(kPluginAction);
    PluginPeer peer;
    QVERIFY(peer.attach(folder));
    VTActionCanvasLabel* key = tile(4);
    QJsonObject settings {{"value", 1}};
    if (longPress)
        settings.insert("longpress", true);
    key->setActionData(action(kPluginAction, settings));

    key->performActionKeyDown();
    const QJsonObject down = peer.waitFor(QStringLiteral("keyDown"));
    QCOMPARE(down.value("action").toString(), kPluginAction);
    QCOMPARE(down.value("context").toString(), key->getContext());
    QCOMPARE(down.value("payload").toObject().value("settings").toObject(), settings);
    QCOMPARE(down.value("payload").toObject().value("isInMultiAction").toBool(), false);
    key->performActionKeyUp();
    QVERIFY(!peer.waitFor(QStringLiteral("keyUp")).isEmpty());

    // Settled first, so that the settling below lets nothing run before it asks for its marker.
    (void)peer.settle();
    QElapsedTimer clock;
    clock.start();
    key->performAction(true, true, 50);
    // The key goes down at once: its message is out before the event loop has run at all.
    QStringList atOnce;
    for (const QJsonObject& message : peer.settle())
        atOnce.append(message.value("event").toString());
    QCOMPARE(atOnce, QStringList {QStringLiteral("keyDown")});
    QVERIFY(!peer.waitFor(QStringLiteral("keyUp"), releaseMs + 30000).isEmpty());
    QVERIFY(clock.elapsed() >= releaseMs);
    // A whole press is not held as long as a long press.
    if (!longPress)
        QVERIFY2(clock.elapsed() < kLongPressReleaseMs, qPrintable(QString::number(clock.elapsed())));
    vt::test::removePluginFolder(folder);
}

void TestKeyDispatch::multiActionTimeline()
{
    VTActionCanvasLabel* key = tile();
    ActionData routine = action("multiactions.routine");
    routine.actions = QJsonArray {chat("a", 1, 100), chat("b", 200, 100),
        QJsonObject {{"UUID", QString(kPrefix + QStringLiteral("multiactions.delay"))},
            {"Settings", QJsonObject {{"delay", 300}}}},
        chat("c", 1, 60000)};
    key->setActionData(routine);
    QElapsedTimer clock;
    // Timed on the run's own thread as each item is played: how soon the interface thread would hear of it
    // depends on the machine's load, not on the run's schedule.
    QMutex seenLock;
    QList<QPair<QString, qint64>> seen;
    const auto seenCopy = [&] {
        QMutexLocker locker(&seenLock);
        return seen;
    };
    const QMetaObject::Connection timing = connect(
        key, &VTActionCanvasLabel::sigSendYouTubeChatMessage, this,
        [&](const QString& message) {
            QMutexLocker locker(&seenLock);
            seen.append({message, clock.elapsed()});
        },
        Qt::DirectConnection);
    clock.start();
    key->performActionKeyDown();
    QTRY_COMPARE(seenCopy().size(), 3);
    // No pause follows the last item: its minute would keep the run going.
    QTRY_VERIFY(!key->isMultiActionRunning());
    // a at once; b after 1 + 100 ms; c after 200 + 100 + 300 ms more.
    disconnect(timing);
    const QList<QPair<QString, qint64>> times = seenCopy();
    const qint64 tolerance = 80;
    QVERIFY(times.at(0).second < tolerance);
    QVERIFY(qAbs(times.at(1).second - 101) < tolerance);
    QVERIFY2(qAbs(times.at(2).second - 701) < tolerance, qPrintable(QString::number(times.at(2).second)));
}

void TestKeyDispatch::multiActionStopCutsTheCurrentWait()
{
    VTActionCanvasLabel* key = tile();
    ActionData routine = action("multiactions.routine", {{"enablingCycle", 1}, {"cycleMode", 0}, {"cycleNumber", 10}});
    routine.actions = QJsonArray {chat("a", 60000, 1), chat("b", 1, 1)};
    key->setActionData(routine);
    QSignalSpy chats(key, &VTActionCanvasLabel::sigSendYouTubeChatMessage);
    key->performActionKeyDown();
    QTRY_COMPARE(chats.count(), 1);
    QElapsedTimer clock;
    clock.start();
    // Cycling in mode 0: the next press stops it.
    key->performActionKeyDown();
    QVERIFY(clock.elapsed() < 1000);
    QTRY_VERIFY(!key->isMultiActionRunning());
    QCOMPARE(chats.count(), 1);
}

void TestKeyDispatch::multiActionPluginItemMessagesAndIdentifier()
{
    const QString folder = vt::test::installActionPlugin(kPluginAction);
    PluginPeer peer;
    QVERIFY(peer.attach(folder));
    VTActionCanvasLabel* key = tile(5);
    ActionData routine = action("multiactions.routine");
    routine.actions = QJsonArray {QJsonObject {{"UUID", kPluginAction}, {"Settings", QJsonObject {{"k", "v"}}},
        {"State", 1}, {"MultiActionDelays", QJsonObject {{"Delay1", 150}, {"Delay2", 1}}}}};
    key->setActionData(routine);
    QElapsedTimer clock;
    clock.start();
    key->performActionKeyDown();
    const QJsonObject down = peer.waitFor(QStringLiteral("keyDown"));
    const QJsonObject up = peer.waitFor(QStringLiteral("keyUp"));
    QVERIFY(clock.elapsed() >= 150);
    QVERIFY(!down.isEmpty() && !up.isEmpty());
    const QJsonObject payload = down.value("payload").toObject();
    QCOMPARE(payload.value("isInMultiAction").toBool(), true);
    QCOMPARE(payload.value("state").toInt(), 1);
    QCOMPARE(payload.value("settings").toObject(), (QJsonObject {{"k", "v"}}));
    QVERIFY(!payload.contains("controller"));
    const QPair<int, int> cell = Utilities::getCoordinatesByLocation(QStringLiteral("Vantor[L714V2]"), 5);
    QCOMPARE(payload.value("coordinates").toObject(), (QJsonObject {{"column", cell.first}, {"row", cell.second}}));
    QCOMPARE(up.value("payload"), down.value("payload"));
    QCOMPARE(up.value("context"), down.value("context"));
    // The identifier made for the item is stored into it; the context is that identifier without hyphens.
    QTRY_VERIFY(!key->getMultiActionItemData(0).value("ActionID").toString().isEmpty());
    const QString actionID = key->getMultiActionItemData(0).value("ActionID").toString();
    QCOMPARE(down.value("context").toString(), QString(actionID).remove(QLatin1Char('-')));
    vt::test::removePluginFolder(folder);
}

QTEST_MAIN(TestKeyDispatch)
#include "tst_keydispatch.moc"
