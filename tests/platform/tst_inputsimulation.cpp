/*
 * Plays simulated keys, text and mouse actions through the X server and compares them with the
 * events that a recorder window receives. The window is shown once and must keep the focus, since
 * key events go to the focused window; its recording is cleared before each test. Events arrive
 * some time after the call that sent them, so the checks wait for the last expected one.
 * XTestInput keeps the count of held keys, which has to be back at zero after a chord or a text.
 */
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/input/simulatedmouseevent.h"
#include "platform/linux/xtestinput_linux.h"
#include "support/inputrecorderwindow.h"

#include <QTest>

using vt::test::InputRecorderWindow;
using Event = InputRecorderWindow::Event;

class TestInputSimulation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before each data row as well, so a trace holds the events of one row.
    void init() { m_window.clear(); }
    // The X server keeps a key down until it is released. A Control key left over from a failed
    // test would change what the next test types.
    void cleanup() { SimulatedKeyboardEvent::releaseHeldKeys(); }

    void chordPressesInOrderAndReleasesAll_data();
    void chordPressesInOrderAndReleasesAll();
    void keyNamesPlayTheShortcut();
    void heldKeysAreReleased();
    void textIsTyped_data();
    void textIsTyped();
    void mouseClicksMovesAndScrolls();

private:
    InputRecorderWindow m_window;
};

void TestInputSimulation::initTestCase()
{
    QVERIFY(SimulatedKeyboardEvent::isAvailable());
    QVERIFY(m_window.showFocused());
}

void TestInputSimulation::chordPressesInOrderAndReleasesAll_data()
{
    QTest::addColumn<QList<unsigned short>>("keys");
    QTest::addColumn<QString>("trace");
    // The input is a list of key codes, the trace the X key symbols in hexadecimal: 59 gives ffe3,
    // 56 gives ffe1 and 0 gives 41. Code 0 is a real key, so it cannot stand for "no key".
    // Releases run in reverse, so the modifiers enclose the key.
    QTest::newRow("control shift A") << QList<unsigned short> {59, 56, 0}
                                     << "press:ffe3 press:ffe1 press:41 release:41 release:ffe1 release:ffe3";
    QTest::newRow("right option F5") << QList<unsigned short> {61, 96}
                                     << "press:ffea press:ffc2 release:ffc2 release:ffea";
    QTest::newRow("one key") << QList<unsigned short> {40} << "press:6b release:6b";
    QTest::newRow("play pause") << QList<unsigned short> {179} << "press:1008ff14 release:1008ff14";
    QTest::newRow("nothing") << QList<unsigned short> {} << "";
    // A code without a key is left out; the rest of the chord is played.
    QTest::newRow("unknown code") << QList<unsigned short> {56, 200} << "press:ffe1 release:ffe1";
}

void TestInputSimulation::chordPressesInOrderAndReleasesAll()
{
    QFETCH(QList<unsigned short>, keys);
    QFETCH(QString, trace);
    SimulatedKeyboardEvent().implementSimulateKeyboardInput(keys, false);
    // A marker key shows that everything before it has arrived.
    SimulatedKeyboardEvent().sendKey(53, true);
    // For the empty chord the marker is the whole expected trace. Without it the comparison with
    // an empty trace would succeed at once, before a wrong key could arrive.
    const QString expected = (trace.isEmpty() ? QString() : trace + QLatin1Char(' ')) + "press:ff1b release:ff1b";
    QTRY_COMPARE(m_window.keyTrace(), expected);
    QCOMPARE(XTestInput::instance().heldKeyCount(), 0);
}

void TestInputSimulation::keyNamesPlayTheShortcut()
{
    QList<QString> names {QStringLiteral("Control"), QStringLiteral("V")};
    SimulatedKeyboardEvent().implementSimulateKeyboardInput(names, true);
    // The name "Control" leads to the same symbol, ffe3, as code 59 in the chords above.
    QTRY_COMPARE(m_window.keyTrace(), QStringLiteral("press:ffe3 press:76 release:76 release:ffe3"));
}

void TestInputSimulation::heldKeysAreReleased()
{
    SimulatedKeyboardEvent keyboard;
    keyboard.sendKeyDown(59);
    keyboard.sendKeyDown(8);
    // A repeated press of a held key holds it once.
    keyboard.sendKeyDown(8);
    // Two and not three, although sendKeyDown() was called three times.
    QCOMPARE(XTestInput::instance().heldKeyCount(), 2);
    keyboard.sendKeyUp(8);
    QCOMPARE(XTestInput::instance().heldKeyCount(), 1);
    SimulatedKeyboardEvent::releaseHeldKeys();
    QCOMPARE(XTestInput::instance().heldKeyCount(), 0);
    // One release comes from sendKeyUp(8), the other from releaseHeldKeys(), which lets go of code
    // 59. The repeated press adds no release of its own.
    QTRY_COMPARE(m_window.count(Event::KeyRelease), 2);
    QVERIFY(m_window.keyTrace().endsWith(QStringLiteral("release:63 release:ffe3")));
}

void TestInputSimulation::textIsTyped_data()
{
    QTest::addColumn<QString>("text");
    // Capitals and several of the signs need Shift on common layouts, so modifiers have to change
    // in the middle of the text.
    QTest::newRow("ascii with shift") << QStringLiteral("Hello, World! #1 (x+y)=\"z\"");
    QTest::newRow("latin-1") << QStringLiteral("Grüße à été");
    QTest::newRow("beyond the keyboard map") << QStringLiteral("€ ✓ 漢");
}

void TestInputSimulation::textIsTyped()
{
    QFETCH(QString, text);
    SimulatedKeyboardEvent().sendString(text);
    QTRY_COMPARE(m_window.typedText, text);
    // Modifiers pressed for single characters must be up again once the text is complete.
    QCOMPARE(XTestInput::instance().heldKeyCount(), 0);
}

void TestInputSimulation::mouseClicksMovesAndScrolls()
{
    // The mouse calls take screen coordinates while the recorder reports positions inside the
    // window, so origin + (40, 30) arrives as (40, 30).
    const QPoint origin = m_window.mapToGlobal(QPoint(0, 0));
    SimulatedMouseEvent mouse;
    mouse.simulateMouseClick(0, origin.x() + 40, origin.y() + 30, true, true);
    // The release ends a click, so the press is already recorded when it arrives.
    QTRY_COMPARE(m_window.count(Event::ButtonRelease), 1);
    QCOMPARE(m_window.events.at(0).kind, Event::ButtonPress);
    QCOMPARE(m_window.events.at(0).code, unsigned(Qt::LeftButton));
    QCOMPARE(m_window.events.at(0).position, QPoint(40, 30));

    // Press only, then release only, at the place the pointer was moved to.
    m_window.clear();
    mouse.simulateMouseMove(origin.x() + 100, origin.y() + 80);
    // With -1, -1 the click happens where the pointer is, as the position (100, 80) shows. The
    // last two arguments choose press and release separately.
    mouse.simulateMouseClick(1, -1, -1, true, false);
    mouse.simulateMouseClick(1, -1, -1, false, true);
    QTRY_COMPARE(m_window.count(Event::ButtonRelease), 1);
    QCOMPARE(m_window.events.at(0).code, unsigned(Qt::RightButton));
    QCOMPARE(m_window.events.at(1).position, QPoint(100, 80));

    m_window.clear();
    mouse.simulateMouseDoubleClick(0, origin.x() + 10, origin.y() + 10);
    QTRY_COMPARE(m_window.count(Event::ButtonRelease), 2);

    m_window.clear();
    mouse.simulateMouseWheelMovement(2, -3);
    mouse.simulateMouseWheelMovement(3, 1);
    // Three steps and one step give four events: 0 to 2 are vertical, 3 is horizontal.
    QTRY_COMPARE(m_window.count(Event::Wheel), 4);
    // Down three steps, then one step to the right (which Qt counts negative).
    QVERIFY(m_window.events.at(0).wheel.y() < 0 && m_window.events.at(2).wheel.y() < 0);
    QVERIFY(m_window.events.at(3).wheel.x() < 0);
}

QTEST_MAIN(TestInputSimulation)
#include "tst_inputsimulation.moc"
