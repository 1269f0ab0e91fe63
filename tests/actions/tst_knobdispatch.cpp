/*
 * Drives knob tiles through performActionKnob() and checks what comes out: key events caught by a
 * recorder window, signals of the tile, pictures on a keypad, and events sent to a plugin. A test
 * builds a fixture for a model, gives a tile a record made by action(), turns or presses the knob,
 * then compares. The recorder window is shared by the whole class, so init() empties it before
 * each test and each data row. Key events reach it with a delay, which is why settle() has to come
 * between the knob calls and any reading of the window.
 */
#include "devicefixture.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "support/inputrecorderwindow.h"
#include "support/installedplugins.h"
#include "support/pluginpeer.h"
#include "support/testenvironment.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using vt::test::InputRecorderWindow;
using vt::test::PluginPeer;
using vt::test::TileFixture;
using Event = InputRecorderWindow::Event;

namespace {

constexpr unsigned kVolumeUp = 0x1008ff13;
constexpr unsigned kVolumeDown = 0x1008ff11;
// A fast run of steps lasts while each step follows the one before within 30 ms; a pause this long ends it.
// The window is the knob's own behaviour, so the test lets real time pass.
constexpr int kPastTheFastRunMs = 100;

// A name that starts with "com." is taken as the full identifier, any other gets the built-in
// prefix: "page.change" becomes "com.corvel.vantor.page.change", while "com.example.knob.dial"
// stays as it is.
ActionData action(const QString& suffix, const QJsonObject& settings = {}, const QJsonArray& items = {})
{
    ActionData record;
    record.uuid = suffix.startsWith(QLatin1String("com.")) ? suffix : QStringLiteral("com.corvel.vantor.") + suffix;
    record.settings = settings;
    record.actions = items;
    return record;
}

} // namespace

class TestKnobDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { m_window.clear(); }
    // Runs after a failed test too, so a key left down by a test that returned early does not leak
    // into the next one.
    void cleanup() { SimulatedKeyboardEvent::releaseHeldKeys(); }

    void onlyKnobsTakeKnobEvents();
    void volumeAcceleration_data();
    void volumeAcceleration();
    void groupIndexCyclesAndIsSaved();
    void groupItemKinds_data();
    void groupItemKinds();
    void rotationImagesOfTwoKnobsBothReturn();
    void pluginActionGetsDialEvents();

private:
    // Waits until every key event sent so far has reached the window.
    void settle();
    InputRecorderWindow m_window;
};

void TestKnobDispatch::initTestCase()
{
    vt::test::prepareTestEnvironment();
    VTPluginManager::instance()->loadPrivatePlugins();
    QVERIFY(SimulatedKeyboardEvent::isAvailable());
    // Synthetic keys go to whichever window has the focus, so without it the key counts would stay
    // at zero. A failure here keeps Qt Test from running the test functions at all.
    QVERIFY(m_window.showFocused());
}

// A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
// still goes on to its comparisons.
void TestKnobDispatch::settle()
{
    QVERIFY(m_window.settle());
}

void TestKnobDispatch::onlyKnobsTakeKnobEvents()
{
    TileFixture fixture(QStringLiteral("Velk-RV70"));
    VTActionCanvasLabel* key = fixture.tile(1, QStringLiteral("Keypad"));
    key->setActionData(action("page.change"));
    QSignalSpy next(key, &VTActionCanvasLabel::sigNextPage);
    key->performActionKnob(KnobClockwise, false);
    QCOMPARE(next.count(), 0);
    // The tile and its action stay the same and only the controller changes, so the silence before
    // this line is due to the controller and not to an action that could not run.
    key->setController(QStringLiteral("Knob"));
    key->performActionKnob(KnobClockwise, false);
    QCOMPARE(next.count(), 1);
}

void TestKnobDispatch::volumeAcceleration_data()
{
    QTest::addColumn<QString>("model");
    // Steps, each right after the one before: 'c' clockwise, 'a' counter-clockwise, '.' a pause longer than the
    // 30 ms a fast run waits for its next step.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("volumeUpKeys");
    QTest::addColumn<int>("volumeDownKeys");
    QTest::newRow("1, 2, 3, then 1 after a pause") << "Velk-RV20"
                                                   << "ccc.c" << 1 + 2 + 3 + 1 << 0;
    // The two clockwise steps give 1 + 2 = 3. The turn back follows at once but counts from 1
    // again, so it gives 3 as well; a run carried over the change would give 3 + 4 = 7.
    QTest::newRow("direction change starts again at 1") << "Velk-RV20"
                                                        << "ccaa" << 1 + 2 << 1 + 2;
    // The blank at the end of the model name is part of the case: the same name without it, in the
    // next row, gets one key per step. Seven steps give 25 keys here; without the limit they would
    // give 28.
    QTest::newRow("at most five per step") << "Velk-RV50 "
                                           << "ccccccc" << 1 + 2 + 3 + 4 + 5 + 5 + 5 << 0;
    QTest::newRow("RV50 without the blank is not accelerated") << "Velk-RV50"
                                                               << "ccc" << 3 << 0;
    // The step 'p' is a press of the knob. It must leave both volume counts at zero, and the test
    // looks for its own key separately.
    QTest::newRow("a press mutes once") << "Velk-RV20"
                                        << "p" << 0 << 0;
}

void TestKnobDispatch::volumeAcceleration()
{
    QFETCH(QString, model);
    QFETCH(QString, steps);
    QFETCH(int, volumeUpKeys);
    QFETCH(int, volumeDownKeys);
    TileFixture fixture(model);
    VTActionCanvasLabel* knob = fixture.tile(7, QStringLiteral("Knob"));
    knob->setActionData(action("system.multimedia", {{"actionIdx", 0}}));
    // Whatever fast run an earlier row left has ended.
    QTest::qWait(kPastTheFastRunMs);
    // The steps run back to back with no wait of their own, because waiting between them could
    // last over 30 ms and end the fast run. A character other than '.', 'p' and 'c' counts as a
    // counter-clockwise step.
    for (const QChar step : steps) {
        if (step == QLatin1Char('.'))
            QTest::qWait(kPastTheFastRunMs);
        else if (step == QLatin1Char('p'))
            knob->performActionKnob(KnobPress, false);
        else
            knob->performActionKnob(step == QLatin1Char('c') ? KnobClockwise : KnobCounterClockwise, false);
    }
    // One wait for the whole row, after the last step, since the counts below are compared only
    // once and must be complete by then.
    settle();
    QCOMPARE(m_window.presses(kVolumeUp), volumeUpKeys);
    QCOMPARE(m_window.presses(kVolumeDown), volumeDownKeys);
    // Expected only in the row that consists of a single press. In the turning rows it has to be
    // absent, so a turn handled as a press would show up here.
    QCOMPARE(m_window.presses(0x1008ff12), steps == QLatin1String("p") ? 1 : 0);
}

void TestKnobDispatch::groupIndexCyclesAndIsSaved()
{
    TileFixture fixture(QStringLiteral("Velk-RV70"));
    VTActionCanvasLabel* knob = fixture.tile(11, QStringLiteral("Knob"));
    const QJsonObject page {{"UUID", "com.corvel.vantor.page.change"}};
    // The group starts on the last of its three items, so the first press has to wrap from 2 to 0.
    // The three presses after that go through 1 and 2 and back to 0.
    knob->setActionData(action("system.KnobOperatingGroup", {{"Index", 2}}, QJsonArray {page, page, page}));
    knob->performActionKnob(KnobPress, false);
    QCOMPARE(knob->getActionData().settings.value("Index").toInt(), 0);
    // The index is held in the record's settings and also reported by the tile itself; the two
    // have to agree after a press.
    QCOMPARE(knob->getSelectedItemIndex(), 0);
    knob->performActionKnob(KnobPress, false);
    knob->performActionKnob(KnobPress, false);
    knob->performActionKnob(KnobPress, false);
    QCOMPARE(knob->getActionData().settings.value("Index").toInt(), 0);

    // Saved once, after the knob came to rest.
    QTRY_VERIFY_WITH_TIMEOUT(!knob->findChild<QTimer*>(QStringLiteral("knobGroupIndexSave"))->isActive(), 2000);

    // An index past the items: a turn performs nothing and keeps it, a press brings it back.
    knob->setActionData(action("system.KnobOperatingGroup", {{"Index", 5}}, QJsonArray {page, page, page}));
    // Made after the earlier presses, so it counts only what the out-of-range index and the
    // recovery from it cause.
    QSignalSpy next(knob, &VTActionCanvasLabel::sigNextPage);
    knob->performActionKnob(KnobClockwise, false);
    QCOMPARE(next.count(), 0);
    QCOMPARE(knob->getActionData().settings.value("Index").toInt(), 5);
    knob->performActionKnob(KnobPress, false);
    QCOMPARE(knob->getActionData().settings.value("Index").toInt(), 0);
    knob->performActionKnob(KnobClockwise, false);
    // The turn now runs item 0. The total of one also shows that the press before it only chose an
    // item and did not perform it.
    QCOMPARE(next.count(), 1);
}

// The traces list keysyms in hexadecimal without a prefix, so 1008ff13 is kVolumeUp. In the hotkey
// row a clockwise turn takes the second record, whose VKeyCode 11 arrives as 62, and a turn back
// takes the first, whose VKeyCode 0 arrives as 61.
void TestKnobDispatch::groupItemKinds_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<QString>("clockwiseTrace");
    QTest::addColumn<QString>("counterClockwiseTrace");
    QTest::newRow("hotkey: record 1 clockwise, 0 counter-clockwise")
        << QJsonObject {{"UUID", "com.corvel.vantor.system.hotkey"},
               {"Settings",
                   QJsonObject {{"Coalesce", true},
                       {"Hotkeys", QJsonArray {QJsonObject {{"VKeyCode", 0}}, QJsonObject {{"VKeyCode", 11}}}}}}}
        << "press:62 release:62"
        << "press:61 release:61";
    QTest::newRow("volume") << QJsonObject {{"UUID", "com.corvel.vantor.system.volume"}}
                            << "press:1008ff13 release:1008ff13"
                            << "press:1008ff11 release:1008ff11";
    QTest::newRow("tracks") << QJsonObject {{"UUID", "com.corvel.vantor.system.multimedia"},
        {"Settings", QJsonObject {{"actionIdx", 22}}}}
                            << "press:1008ff17 release:1008ff17"
                            << "press:1008ff16 release:1008ff16";
}

void TestKnobDispatch::groupItemKinds()
{
    QFETCH(QJsonObject, item);
    QFETCH(QString, clockwiseTrace);
    QFETCH(QString, counterClockwiseTrace);
    TileFixture fixture(QStringLiteral("Velk-RV20"));
    VTActionCanvasLabel* knob = fixture.tile(7, QStringLiteral("Knob"));
    // No "Index" is given, so the group has to fall back on its first and only item.
    knob->setActionData(action("system.KnobOperatingGroup", {}, QJsonArray {item}));
    knob->performActionKnob(KnobClockwise, false);
    settle();
    QCOMPARE(m_window.keyTrace(), clockwiseTrace);
    // The trace keeps growing until it is cleared; without this the second comparison would also
    // see the clockwise keys.
    m_window.clear();
    knob->performActionKnob(KnobCounterClockwise, false);
    settle();
    QCOMPARE(m_window.keyTrace(), counterClockwiseTrace);
}

void TestKnobDispatch::rotationImagesOfTwoKnobsBothReturn()
{
    vt::test::DeviceFixture fixture(QStringLiteral("Velk-RV70"));
    QVERIFY(fixture.isOpen());
    VTActionCanvasLabel* first = fixture.tiles.tile(11, QStringLiteral("Knob"));
    VTActionCanvasLabel* second = fixture.tiles.tile(12, QStringLiteral("Knob"));
    const QJsonObject tracks {{"actionIdx", 22}};
    first->setActionData(action("system.multimedia", tracks));
    second->setActionData(action("system.multimedia", tracks));
    first->sendThisPixmap();
    second->sendThisPixmap();
    QTRY_VERIFY(!fixture.keypad.keyImage(11).isEmpty() && !fixture.keypad.keyImage(12).isEmpty());
    // Taken only once both knobs have a picture, because these are the reference for "changed" and
    // for "returned" below.
    const QByteArray plainFirst = fixture.keypad.keyImage(11);
    const QByteArray plainSecond = fixture.keypad.keyImage(12);

    // Started before either turn, so the measured time can only be longer than the wait since the
    // later turn, and the lower bound of 400 - 20 = 380 ms cannot fail through a slow start.
    QElapsedTimer clock;
    clock.start();
    first->performActionKnob(KnobClockwise, false);
    // Comes while the first knob still waits for its plain picture. A shared timer that remembered
    // just the latest knob would leave tile 11 on its direction picture.
    second->performActionKnob(KnobCounterClockwise, false);
    // The direction pictures go out at once.
    QTRY_VERIFY(fixture.keypad.keyImage(11) != plainFirst && fixture.keypad.keyImage(12) != plainSecond);
    // 400 ms after the later one, both knobs show their plain pictures again.
    QTRY_VERIFY_WITH_TIMEOUT(
        fixture.keypad.keyImage(11) == plainFirst && fixture.keypad.keyImage(12) == plainSecond, 2000);
    // The knobs' shared timer is a coarse one, which may fire up to 5 % early.
    QVERIFY(clock.elapsed() >= 400 - 400 / 20);
    // Any key events the turns sent are taken in here, so they cannot arrive after the next init()
    // has emptied the window.
    settle();
}

void TestKnobDispatch::pluginActionGetsDialEvents()
{
    const QString uuid = QStringLiteral("com.example.knob.dial");
    const QString folder = vt::test::installActionPlugin(uuid);
    PluginPeer peer;
    QVERIFY(peer.attach(folder));
    TileFixture fixture(QStringLiteral("Velk-RV70"));
    VTActionCanvasLabel* knob = fixture.tile(11, QStringLiteral("Knob"));
    knob->setActionData(action(uuid, {{"k", 1}}));
    QElapsedTimer clock;
    clock.start();
    // One press call has to produce both dialDown and dialUp, as no release is sent separately.
    // The clock runs from before the press, and dialUp may not be in before 50 ms have passed.
    knob->performActionKnob(KnobPress, false);
    QVERIFY(!peer.waitFor(QStringLiteral("dialDown")).isEmpty());
    QVERIFY(!peer.waitFor(QStringLiteral("dialUp")).isEmpty());
    QVERIFY(clock.elapsed() >= 50);
    // The second argument arrives as "pressed" in the payload, and the direction as the sign of
    // "ticks": 1 clockwise, -1 counter-clockwise.
    knob->performActionKnob(KnobClockwise, true);
    const QJsonObject clockwise = peer.waitFor(QStringLiteral("dialRotate"));
    QCOMPARE(clockwise.value("payload").toObject().value("ticks").toInt(), 1);
    QCOMPARE(clockwise.value("payload").toObject().value("pressed").toBool(), true);
    knob->performActionKnob(KnobCounterClockwise, false);
    QCOMPARE(peer.waitFor(QStringLiteral("dialRotate")).value("payload").toObject().value("ticks").toInt(), -1);
    vt::test::removePluginFolder(folder);
}

QTEST_MAIN(TestKnobDispatch)
#include "tst_knobdispatch.moc"
