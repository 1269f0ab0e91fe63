/*
 * Presses hotkey actions on the tiles of a simulated device and checks which key events reach a
 * window and which keyboard commands reach the device. A case puts an action on a tile, calls
 * performActionKeyDown() and performActionKeyUp(), or performAction() for a whole press, and then
 * reads the window's trace or the keypad's commands. Software key events arrive later than the
 * call, so a case calls settle() before it compares an exact trace. The keys held down are counted
 * in one XTestInput shared by all cases, so cleanup() has to let them go.
 */
#include "devicefixture.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/linux/xtestinput_linux.h"
#include "support/inputrecorderwindow.h"
#include "support/testenvironment.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using vt::test::DeviceFixture;
using vt::test::InputRecorderWindow;
using Event = InputRecorderWindow::Event;

namespace {

const QString kHotkey = QStringLiteral("com.corvel.vantor.system.hotkey");
const QString kSwitch = QStringLiteral("com.corvel.vantor.system.hotkeySwitch");
const QString kHardware = QStringLiteral("com.corvel.vantor.system.super.hotkey");
// X keysyms, the same numbers the window's trace prints in hex. A letter follows Shift: the A key
// reads as 41 while Shift is down and as 61 once it is up.
constexpr unsigned kControl = 0xffe3;
constexpr unsigned kShift = 0xffe1;
constexpr unsigned kA = 0x61;
// A held hotkey's last key repeats every 30 ms: three periods and more without a press show the repeat has ended
// (or, for keys that never repeat, that nothing arrives late).
constexpr int kQuietForMs = 100;

// Control and Shift with A (code 0), in record 0; mode 1 repeats while held.
QJsonObject controlShiftA(int mode = -1)
{
    // "Hotkeys" is a list of chords, of which only the first is filled here. Without a mode the
    // radio button key is left out altogether, and the hotkey then plays once on key down.
    QJsonObject settings {{"Coalesce", true},
        {"Hotkeys", QJsonArray {QJsonObject {{"KeyCtrl", true}, {"KeyShift", true}, {"VKeyCode", 0}}}}};
    if (mode >= 0)
        settings.insert("hotkeyRadioButtonIndex", mode);
    return settings;
}

ActionData action(const QString& uuid, const QJsonObject& settings)
{
    ActionData record;
    record.uuid = uuid;
    record.settings = settings;
    return record;
}

// Modifiers never repeat, so their releases count exactly (the X server turns a held key's repeats into release
// and press pairs).
bool modifiersReleased(const InputRecorderWindow& window, int times)
{
    // Compares for equality, so 0 says that neither modifier has gone up yet and 1 that each went
    // up exactly once.
    return window.releases(kControl) == times && window.releases(kShift) == times;
}

// Builds a command from numbers and keeps its zero bytes; the expected commands end in 0, which a
// plain C string would cut off.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

} // namespace

class TestHotkeyExecution : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void chordOnKeyDownOnly();
    void repeatWhileHeld();
    void secondPressOfTheRepeatingKeyEndsIt();
    void releaseOfAnotherHotkeyStopsTheRepeat();
    void toggleOnPressOnlyDevices();
    void heldKeysGoUpWhenTheActionOrDeviceGoes_data();
    void heldKeysGoUpWhenTheActionOrDeviceGoes();
    void hotkeySwitchAlternates();
    void hardwareHotkeyThroughTheDevice();
    void hardwareHotkeyWholePressReleasesLater();
    void hardwareHotkeyWithAFunctionKeyGoesBySoftware();
    void hardwareHotkeyOnAClosedDeviceDoesNothing();

private:
    // Waits until every key event sent so far has reached the window.
    void settle();

    // Shared by all cases, so init() clears what the last one left in it.
    InputRecorderWindow m_window;
    // Made anew for each case, so the commands and pictures the keypad counts start afresh.
    std::unique_ptr<DeviceFixture> m_fixture;
};

void TestHotkeyExecution::initTestCase()
{
    vt::test::prepareTestEnvironment();
    VTPluginManager::instance()->loadPrivatePlugins();
    // A failure in this function keeps every case from running, which is right here: without
    // simulated keys or the focus no key event would reach the window.
    QVERIFY(SimulatedKeyboardEvent::isAvailable());
    QVERIFY(m_window.showFocused());
}

void TestHotkeyExecution::init()
{
    m_fixture = std::make_unique<DeviceFixture>(QStringLiteral("Vantor[L714V2]"));
    QVERIFY(m_fixture->isOpen());
    m_window.clear();
}

void TestHotkeyExecution::cleanup()
{
    // The tiles and the device go first and can let go of their own keys. The call after it
    // releases what is still down, also after a failed case, so the next one starts with no key
    // held.
    m_fixture.reset();
    SimulatedKeyboardEvent::releaseHeldKeys();
}

void TestHotkeyExecution::settle()
{
    // A failed check returns only from this helper: the case counts as failed, but its next lines
    // still run.
    QVERIFY(m_window.settle());
}

void TestHotkeyExecution::chordOnKeyDownOnly()
{
    VTActionCanvasLabel* tile = m_fixture->tiles.tile(1);
    tile->setActionData(action(kHotkey, controlShiftA()));
    tile->performActionKeyDown();
    tile->performActionKeyUp();
    settle();
    // All six events belong to the key down, with the releases in reverse order. The key up adds
    // nothing, or the trace would be longer.
    QCOMPARE(
        m_window.keyTrace(), QStringLiteral("press:ffe3 press:ffe1 press:41 release:41 release:ffe1 release:ffe3"));
    // A whole press plays the same chord.
    m_window.clear();
    tile->performAction(true, true, 50);
    settle();
    QCOMPARE(m_window.presses(0x41), 1);
    // Counts the keys pressed and not yet released on the sending side, so it shows a stuck key
    // even if the window missed it.
    QCOMPARE(XTestInput::instance().heldKeyCount(), 0);
}

void TestHotkeyExecution::repeatWhileHeld()
{
    VTActionCanvasLabel* tile = m_fixture->tiles.tile(1);
    tile->setActionData(action(kHotkey, controlShiftA(1)));
    tile->performActionKeyDown();
    // The last key goes down again every 30 ms while the key is held.
    QTRY_VERIFY(m_window.presses(0x41) >= 4);
    // Only the last key of the chord repeats: A has gone down at least four times by now, Control
    // once. The count for A is a lower bound because it depends on timing.
    QCOMPARE(m_window.presses(kControl), 1);
    QVERIFY(modifiersReleased(m_window, 0));
    tile->performActionKeyUp();
    settle();
    // Taken after settle(), so no press is still on its way and the later comparison can be exact.
    const int presses = m_window.presses(0x41);
    // In press order; A reads as a once Shift is up.
    QVERIFY2(m_window.keyTrace().endsWith(QStringLiteral("release:ffe3 release:ffe1 release:61")),
        qPrintable(m_window.keyTrace()));
    QCOMPARE(XTestInput::instance().heldKeyCount(), 0);
    // The repeat has ended.
    QTest::qWait(kQuietForMs);
    settle();
    QCOMPARE(m_window.presses(0x41), presses);
}

void TestHotkeyExecution::secondPressOfTheRepeatingKeyEndsIt()
{
    VTActionCanvasLabel* tile = m_fixture->tiles.tile(1);
    tile->setActionData(action(kHotkey, controlShiftA(1)));
    tile->performActionKeyDown();
    QTRY_VERIFY(m_window.presses(0x41) >= 2);
    // A second key down without a key up between them, as when a release got lost. It must end the
    // repeat, not start another.
    tile->performActionKeyDown();
    settle();
    // The keys it held are let go with the repeat, and nothing new is pressed.
    QCOMPARE(m_window.presses(kControl), 1);
    QCOMPARE(XTestInput::instance().heldKeyCount(), 0);
    QVERIFY(modifiersReleased(m_window, 1));
}

void TestHotkeyExecution::releaseOfAnotherHotkeyStopsTheRepeat()
{
    VTActionCanvasLabel* first = m_fixture->tiles.tile(1);
    VTActionCanvasLabel* second = m_fixture->tiles.tile(2);
    first->setActionData(action(kHotkey, controlShiftA(1)));
    // Keeps mode 1 and replaces only the chord: Shift with code 11, which is B.
    QJsonObject shiftOnly = controlShiftA(1);
    shiftOnly.insert("Hotkeys", QJsonArray {QJsonObject {{"KeyShift", true}, {"VKeyCode", 11}}});
    second->setActionData(action(kHotkey, shiftOnly));

    first->performActionKeyDown();
    // Four keys are down after this: Control, Shift, A and B, with Shift shared. The first release
    // takes three of them, which leaves the one counted below.
    second->performActionKeyDown();
    QTRY_VERIFY(m_window.presses(0x42) >= 3);
    // The first release stops the repeat that the second key took over.
    first->performActionKeyUp();
    settle();
    const int repeats = m_window.presses(0x42);
    QTest::qWait(kQuietForMs);
    settle();
    QCOMPARE(m_window.presses(0x42), repeats);
    // The second key's B stays down until its own release; Shift, which both held, went up with the first.
    QCOMPARE(XTestInput::instance().heldKeyCount(), 1);
    second->performActionKeyUp();
    QCOMPARE(XTestInput::instance().heldKeyCount(), 0);
}

void TestHotkeyExecution::toggleOnPressOnlyDevices()
{
    VTActionCanvasLabel* tile = m_fixture->tiles.tile(1);
    tile->setActionData(action(kHotkey, controlShiftA(1)));
    // A whole press brings no key up that could end the repeat, so in mode 1 the first one starts
    // it and leaves the keys down, and the next one ends it.
    tile->performAction(true, true, 50);
    QTRY_VERIFY(m_window.presses(0x41) >= 3);
    QVERIFY(modifiersReleased(m_window, 0));
    tile->performAction(true, true, 50);
    settle();
    QVERIFY(modifiersReleased(m_window, 1));
    QCOMPARE(XTestInput::instance().heldKeyCount(), 0);
}

void TestHotkeyExecution::heldKeysGoUpWhenTheActionOrDeviceGoes_data()
{
    QTest::addColumn<int>("how");
    // The number picks the branch in the test. Row 4 ends like row 0 but starts with a whole
    // press, so the keys are held by the toggle and not by a finger on the key.
    QTest::newRow("action replaced") << 0;
    QTest::newRow("tile emptied") << 1;
    QTest::newRow("tile destroyed") << 2;
    QTest::newRow("device unplugged") << 3;
    QTest::newRow("toggle, action replaced") << 4;
}

void TestHotkeyExecution::heldKeysGoUpWhenTheActionOrDeviceGoes()
{
    QFETCH(int, how);
    VTActionCanvasLabel* tile = m_fixture->tiles.tile(1);
    tile->setActionData(action(kHotkey, controlShiftA(1)));
    if (how == 4)
        tile->performAction(true, true, 50);
    else
        tile->performActionKeyDown();
    QTRY_VERIFY(m_window.presses(0x41) >= 2);
    // Control, Shift and A.
    QCOMPARE(XTestInput::instance().heldKeyCount(), 3);

    // Set up before the device is stopped, so the signal cannot be missed.
    QSignalSpy closed(m_fixture->device(), &VTDevice::sigClosedHidDeviceConnection);
    switch (how) {
    case 0:
    case 4:
        tile->setActionData(action(QStringLiteral("com.corvel.vantor.page.next"), {}));
        break;
    case 1:
        tile->resetActionData();
        break;
    case 2:
        // Taken out of the fixture's list before it is deleted, so the fixture keeps no pointer to
        // a tile that is gone.
        m_fixture->tiles.tiles.removeAll(tile);
        delete tile;
        break;
    case 3:
        m_fixture->keypad.stop();
        QVERIFY(closed.wait());
        break;
    }
    settle();
    QCOMPARE(XTestInput::instance().heldKeyCount(), 0);
    // Exactly one release each: the keys go up, and no second path lets them go again.
    QVERIFY(modifiersReleased(m_window, 1));
    const int presses = m_window.presses(0x41);
    QTest::qWait(kQuietForMs);
    settle();
    QCOMPARE(m_window.presses(0x41), presses);
}

void TestHotkeyExecution::hotkeySwitchAlternates()
{
    VTActionCanvasLabel* tile = m_fixture->tiles.tile(1);
    // Two filled chords, A and B, and an empty third. The switch must pass over the empty one: the
    // index goes from 0 to 1 and back to 0, never to 2.
    QJsonObject settings {{"Coalesce", true},
        {"Hotkeys", QJsonArray {QJsonObject {{"VKeyCode", 0}}, QJsonObject {{"VKeyCode", 11}}, QJsonObject {}}}};
    tile->setActionData(action(kSwitch, settings));
    QSignalSpy radio(tile, &VTActionCanvasLabel::sigHotkeySwitchRadio);
    // Pictures may have been sent already when the action was set, so the check at the end counts
    // from here.
    const int imagesBefore = m_fixture->keypad.finishCount();

    tile->performActionKeyDown();
    // The key up must neither play a chord nor move the index; only the three presses count.
    tile->performActionKeyUp();
    tile->performAction(true, true, 50);
    tile->performActionKeyDown();
    settle();
    QCOMPARE(m_window.keyTrace(), QStringLiteral("press:61 release:61 press:62 release:62 press:61 release:61"));
    QCOMPARE(radio.count(), 3);
    // The signal carries the index of the chord that comes next: 1 after A was played, 0 after B,
    // then 1 again.
    QCOMPARE(radio.at(0).at(1).toInt(), 1);
    QCOMPARE(radio.at(1).at(1).toInt(), 0);
    QCOMPARE(radio.at(2).at(1).toInt(), 1);
    // The index is stored with the action each time, and the key shows the next hotkey's picture.
    QCOMPARE(tile->getActionData().settings.value("Index").toInt(), 1);
    QTRY_VERIFY(m_fixture->keypad.finishCount() >= imagesBefore + 3);
}

void TestHotkeyExecution::hardwareHotkeyThroughTheDevice()
{
    VTActionCanvasLabel* tile = m_fixture->tiles.tile(1);
    tile->setActionData(action(kHardware, controlShiftA()));
    tile->performActionKeyDown();
    // The command reaches the keypad some time after the call, so this waits for it.
    QTRY_COMPARE(m_fixture->keypad.keyboardDownCommands().size(), 1);
    QCOMPARE(m_fixture->keypad.keyboardDownCommands().at(0), bytes({0x01, 1, 0x03, 1, 0x04, 0}));
    QVERIFY(m_fixture->keypad.keyboardUpCommands().isEmpty());

    // The release lets go of what was pressed, even after the hotkey was edited meanwhile.
    QJsonObject edited = controlShiftA();
    edited.insert("Hotkeys", QJsonArray {QJsonObject {{"VKeyCode", 11}}});
    // Edited while the key is down. If the release were built from the new settings, it would name
    // B, and the keys of the old chord would stay down in the device.
    tile->setSettings(edited);
    tile->performActionKeyUp();
    QTRY_COMPARE(m_fixture->keypad.keyboardUpCommands().size(), 1);
    // The same three pairs as in the down command with the first two swapped, so the modifiers go
    // up in reverse order.
    QCOMPARE(m_fixture->keypad.keyboardUpCommands().at(0), bytes({0x03, 1, 0x01, 1, 0x04, 0}));
    // Nothing went out in software.
    settle();
    QVERIFY(m_window.keyTrace().isEmpty());
}

void TestHotkeyExecution::hardwareHotkeyWholePressReleasesLater()
{
    VTActionCanvasLabel* tile = m_fixture->tiles.tile(1);
    tile->setActionData(action(kHardware, controlShiftA()));
    QElapsedTimer clock;
    // Started before the press, so the time measured covers the whole delay. Only a lower limit is
    // checked, as a busy machine may take longer.
    clock.start();
    tile->performAction(true, true, 50);
    QTRY_COMPARE(m_fixture->keypad.keyboardDownCommands().size(), 1);
    QTRY_COMPARE(m_fixture->keypad.keyboardUpCommands().size(), 1);
    QVERIFY(clock.elapsed() >= 65);
    QCOMPARE(m_fixture->keypad.keyboardUpCommands().at(0), bytes({0x03, 1, 0x01, 1, 0x04, 0}));

    // A tile that goes before its release is due still lets the device's keys go.
    tile->performAction(true, true, 50);
    m_fixture->tiles.tiles.removeAll(tile);
    delete tile;
    // Two, because the release of the first press is counted as well.
    QTRY_COMPARE(m_fixture->keypad.keyboardUpCommands().size(), 2);
}

void TestHotkeyExecution::hardwareHotkeyWithAFunctionKeyGoesBySoftware()
{
    VTActionCanvasLabel* tile = m_fixture->tiles.tile(1);
    // The chord stands directly in the settings here, without a "Hotkeys" list, and is played all
    // the same.
    tile->setActionData(action(kHardware, QJsonObject {{"KeyCtrl", true}, {"VKeyCode", 179}}));
    tile->performActionKeyDown();
    tile->performActionKeyUp();
    settle();
    QCOMPARE(m_window.keyTrace(), QStringLiteral("press:ffe3 press:1008ff14 release:1008ff14 release:ffe3"));
    // Commands to the device arrive late, so an empty list proves something only after a wait.
    QTest::qWait(kQuietForMs);
    QVERIFY(m_fixture->keypad.keyboardDownCommands().isEmpty());
    QVERIFY(m_fixture->keypad.keyboardUpCommands().isEmpty());
}

void TestHotkeyExecution::hardwareHotkeyOnAClosedDeviceDoesNothing()
{
    VTActionCanvasLabel* tile = m_fixture->tiles.tile(1);
    tile->setActionData(action(kHardware, controlShiftA()));
    QSignalSpy closed(m_fixture->device(), &VTDevice::sigClosedHidDeviceConnection);
    m_fixture->keypad.stop();
    QVERIFY(closed.wait());
    // Both ways of pressing are tried. With the device closed, the chord must not fall back to
    // software keys either, so the window's trace stays empty.
    tile->performActionKeyDown();
    tile->performActionKeyUp();
    tile->performAction(true, true, 50);
    settle();
    QVERIFY(m_window.keyTrace().isEmpty());
    QVERIFY(m_fixture->keypad.keyboardDownCommands().isEmpty());
}

// Needs the full application, unlike a test without a GUI, because the cases show a window and
// read its key events.
QTEST_MAIN(TestHotkeyExecution)
#include "tst_hotkeyexecution.moc"
