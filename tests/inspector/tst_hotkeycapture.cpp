/*
 * Follows a hotkey from key press to stored settings. Some tests send simulated key strokes
 * through the real hook, others call the panel's getKeyDownValue or emit its widgets' signals
 * directly, which needs no keyboard timing. The outcome is read back from the fixture's stored
 * settings and from the field's tool tip. The hook is one shared instance, so it is switched off
 * after each test.
 */
#include "inspector/actionsettingsschema.h"
#include "inspector/hotkeyselectbutton.h"
#include "inspector/listenhotkeyinputbutton.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "inspectorfixture.h"
#include "platform/input/hook.h"
#include "platform/input/hotkeykeyvaluehandler.h"
#include "platform/input/simulatedkeyboardevent.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using vt::test::builtIn;

namespace {

constexpr unsigned short kK = 0x28;

// A missing array or slot gives an empty object, whose VKeyCode reads as 0. The tests expect -1
// for a slot without a key, so a slot that was not written at all does not pass for an empty one.
QJsonObject storedHotkey(const vt::test::InspectorFixture& fixture, int slot)
{
    return fixture.storedSettings().value("Hotkeys").toArray().at(slot).toObject();
}

// A shown panel that edits the tile.
std::unique_ptr<VTPropertyInspectorWidget> panelEditing(VTActionCanvasLabel* tile)
{
    // Callers create the fixture before this panel, so the panel is destroyed first, while the
    // fixture that supplied the tile still exists.
    auto panel = std::make_unique<VTPropertyInspectorWidget>();
    panel->show();
    panel->showActionPropertyInspectorWidget(tile);
    return panel;
}

} // namespace

class TstHotkeyCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void hookReportsModifiersAndKeys();
    void chordsFromTheKeyboard_data();
    void chordsFromTheKeyboard();
    void rowsWriteTheirSlots_data();
    void rowsWriteTheirSlots();
    void sameModifierTwiceClearsIt();
    void ignoredAndOrdinaryCodes();
    void focusOutWithoutKeyShowsTheAssignText();
    void menuPickSetsKeyAndTitle();
    void superHotkeyMenuHasNoFnOnAKey();
};

// A skip here keeps the test functions from running. The tests and cleanup therefore use
// Hook::instance() without checking it for null.
void TstHotkeyCapture::initTestCase()
{
    vt::test::prepareTestEnvironment();
    if (!Hook::instance() || !SimulatedKeyboardEvent::isAvailable())
        QSKIP("needs an X display with XInput 2 and XTest");
}

// Runs after a failed test too, so a test that returned early while listening does not leave the
// hook on for the next one.
void TstHotkeyCapture::cleanup()
{
    Hook::instance()->disableHook();
}

void TstHotkeyCapture::hookReportsModifiersAndKeys()
{
    Hook* hook = Hook::instance();
    QSignalSpy flags(hook, &Hook::sendFlagsValue);
    QSignalSpy keys(hook, &Hook::sendKeyDownValue);
    SimulatedKeyboardEvent keyboard;

    keyboard.sendKey(kK, true);
    // A hook that is off reports nothing: give the key the time an enabled hook takes to report one.
    constexpr int longerThanAReportTakesMs = 200;
    QTest::qWait(longerThanAReportTakesMs);
    QCOMPARE(keys.count(), 0);

    hook->enableKeyboardHook();
    // 0x38 is 56, the left shift code in the table below. It has to arrive through sendFlagsValue
    // and K through sendKeyDownValue, once each.
    QList<unsigned short> chord {0x38, kK};
    keyboard.implementSimulateKeyboardInput(chord, true);
    // Reports come in through the event loop, hence the retrying compare. It waits for the key,
    // the last entry of the chord; the modifier's report is then checked without a further wait.
    QTRY_COMPARE(keys.count(), 1);
    QCOMPARE(keys.at(0).at(0).toUInt(), unsigned(kK));
    QCOMPARE(flags.count(), 1);
    QCOMPARE(flags.at(0).at(0).toInt(), 0x38);
}

// Each row gives the modifier's key code, the one flag it must set in the stored hotkey and the
// glyph that starts the tool tip.
void TstHotkeyCapture::chordsFromTheKeyboard_data()
{
    QTest::addColumn<int>("modifier");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("glyph");

    QTest::newRow("left command") << 55 << "KeyCmd"
                                  << "L⌘";
    QTest::newRow("right command") << 54 << "RKeyCmd"
                                   << "R⌘";
    QTest::newRow("left control") << 59 << "KeyCtrl"
                                  << "L⌃";
    QTest::newRow("right control") << 62 << "RKeyCtrl"
                                   << "R⌃";
    QTest::newRow("left option") << 58 << "KeyOption"
                                 << "L⌥";
    QTest::newRow("right option") << 61 << "RKeyOption"
                                  << "R⌥";
    QTest::newRow("left shift") << 56 << "KeyShift"
                                << "L⇧";
    QTest::newRow("right shift") << 60 << "RKeyShift"
                                 << "R⇧";
}

void TstHotkeyCapture::chordsFromTheKeyboard()
{
    QFETCH(int, modifier);
    QFETCH(QString, flag);
    QFETCH(QString, glyph);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.hotkey"));
    const auto shown = panelEditing(tile);
    VTPropertyInspectorWidget& panel = *shown;
    ListenHotKeyInputButton* field = panel.hotkeyField(VTPropertyInspectorWidget::MainRow);
    QVERIFY(field->isVisible());

    // The click starts listening, so the hook has to be on before the chord is sent.
    QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(Hook::instance()->isKeyboardHookEnabled());
    SimulatedKeyboardEvent keyboard;
    QList<unsigned short> chord {static_cast<unsigned short>(modifier), kK};
    keyboard.implementSimulateKeyboardInput(chord, true);

    // For the left command row, codes 55 and 40 go in; VKeyCode 40 and KeyCmd come out, with the
    // tool tip "L⌘ K".
    QTRY_COMPARE(storedHotkey(fixture, 0).value("VKeyCode").toInt(), int(kK));
    const QJsonObject hotkey = storedHotkey(fixture, 0);
    QVERIFY(hotkey.value(flag).toBool());
    // Counting all eight flags catches a modifier that also sets its twin on the other side, such
    // as KeyCmd together with RKeyCmd.
    int flagsSet = 0;
    for (const char* name :
        {"KeyCmd", "RKeyCmd", "KeyCtrl", "RKeyCtrl", "KeyOption", "RKeyOption", "KeyShift", "RKeyShift"})
        flagsSet += hotkey.value(name).toBool() ? 1 : 0;
    QCOMPARE(flagsSet, 1);
    QCOMPARE(fixture.storedSettings().value("Coalesce").toBool(), true);
    QCOMPARE(field->toolTip(), glyph + " K");
    // An ordinary key completes the chord and ends listening; a modifier alone does not, as
    // sameModifierTwiceClearsIt shows.
    QVERIFY(!Hook::instance()->isKeyboardHookEnabled());
}

// The row is the number of a HotkeyRow, the slot an index into Hotkeys. The controller matters to
// the mapping: row 2 writes slot 2 on a knob but slot 0 on a keypad.
void TstHotkeyCapture::rowsWriteTheirSlots_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("slot");

    QTest::newRow("knob counter-clockwise") << "system.hotkey"
                                            << "Knob" << 0 << 0;
    QTest::newRow("knob clockwise") << "system.hotkey"
                                    << "Knob" << 1 << 1;
    QTest::newRow("knob press") << "system.hotkey"
                                << "Knob" << 2 << 2;
    QTest::newRow("keypad main row") << "system.hotkey"
                                     << "Keypad" << 2 << 0;
    QTest::newRow("switch second row") << "system.hotkeySwitch"
                                       << "Keypad" << 4 << 1;
}

void TstHotkeyCapture::rowsWriteTheirSlots()
{
    QFETCH(QString, uuid);
    QFETCH(QString, controller);
    QFETCH(int, row);
    QFETCH(int, slot);

    // All three slots start with key 12, which differs from both K (40) and the empty value -1, so
    // a slot that was kept can be told from one that was written or blanked.
    QJsonObject kept = ActionSettingsSchema::blankHotkey();
    kept.insert("VKeyCode", 12);
    const QJsonObject settings {{"Coalesce", true}, {"Hotkeys", QJsonArray {kept, kept, kept}}};
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn(uuid), settings, controller);
    const auto shown = panelEditing(tile);
    VTPropertyInspectorWidget& panel = *shown;

    QTest::mouseClick(panel.hotkeyField(VTPropertyInspectorWidget::HotkeyRow(row)), Qt::LeftButton);
    panel.getKeyDownValue(55);
    panel.getKeyDownValue(kK);

    for (int i = 0; i < 3; ++i) {
        const QJsonObject hotkey = storedHotkey(fixture, i);
        if (i == slot) {
            QCOMPARE(hotkey.value("VKeyCode").toInt(), int(kK));
            QVERIFY(hotkey.value("KeyCmd").toBool());
        } else if (controller == "Knob" || uuid == "system.hotkeySwitch") {
            QCOMPARE(hotkey.value("VKeyCode").toInt(), 12);
        } else {
            // A single hotkey on a keypad blanks the slots it does not use: 12, 12, 12 becomes 40,
            // -1, -1. A knob keeps them, so its clockwise row gives 12, 40, 12.
            QCOMPARE(hotkey.value("VKeyCode").toInt(), -1);
        }
    }
}

// A modifier code acts as a toggle while listening: the first 55 sets KeyCmd, the second clears it
// and brings back the listening text.
void TstHotkeyCapture::sameModifierTwiceClearsIt()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.hotkey"));
    const auto shown = panelEditing(tile);
    VTPropertyInspectorWidget& panel = *shown;
    ListenHotKeyInputButton* field = panel.hotkeyField(VTPropertyInspectorWidget::MainRow);
    QTest::mouseClick(field, Qt::LeftButton);

    panel.getKeyDownValue(55);
    QCOMPARE(field->toolTip(), QStringLiteral("L⌘"));
    QVERIFY(Hook::instance()->isKeyboardHookEnabled());
    panel.getKeyDownValue(55);
    QVERIFY(!storedHotkey(fixture, 0).value("KeyCmd").toBool());
    QCOMPARE(field->toolTip(), QStringLiteral("正在观察按键输入..."));
}

// Code 179 is dropped: nothing is stored and listening goes on. Code 57 lies among the modifier
// codes 54 to 62 but is not one of them, so it is stored as the key.
void TstHotkeyCapture::ignoredAndOrdinaryCodes()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.hotkey"));
    const auto shown = panelEditing(tile);
    VTPropertyInspectorWidget& panel = *shown;
    QTest::mouseClick(panel.hotkeyField(VTPropertyInspectorWidget::MainRow), Qt::LeftButton);

    panel.getKeyDownValue(179);
    QCOMPARE(storedHotkey(fixture, 0).value("VKeyCode").toInt(), -1);
    QVERIFY(Hook::instance()->isKeyboardHookEnabled());
    panel.getKeyDownValue(57);
    QCOMPARE(storedHotkey(fixture, 0).value("VKeyCode").toInt(), 57);
}

void TstHotkeyCapture::focusOutWithoutKeyShowsTheAssignText()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.hotkey"));
    const auto shown = panelEditing(tile);
    VTPropertyInspectorWidget& panel = *shown;
    ListenHotKeyInputButton* field = panel.hotkeyField(VTPropertyInspectorWidget::MainRow);
    QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(Hook::instance()->isKeyboardHookEnabled());

    // Emitting the signal by hand spares the test a real focus change, which would depend on the
    // window system.
    Q_EMIT field->listenHotKeyFocusOut();

    QCOMPARE(field->toolTip(), QStringLiteral("点击通过键盘输入进行分配"));
    QVERIFY(!Hook::instance()->isKeyboardHookEnabled());
    QCOMPARE(storedHotkey(fixture, 0).value("VKeyCode").toInt(), -1);
}

void TstHotkeyCapture::menuPickSetsKeyAndTitle()
{
    // The slot starts with a modifier but no key, to show that a menu pick fills in the key and
    // leaves KeyShift set.
    QJsonObject held = ActionSettingsSchema::blankHotkey();
    held.insert("KeyShift", true);
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile
        = fixture.tile(builtIn("system.hotkey"), QJsonObject {{"Coalesce", true}, {"Hotkeys", QJsonArray {held}}});
    const auto shown = panelEditing(tile);
    VTPropertyInspectorWidget& panel = *shown;
    HotkeySelectButton* menu = panel.hotkeyMenu(VTPropertyInspectorWidget::MainRow);

    Q_EMIT menu->selectHotKey(QStringLiteral("F5"));

    const QJsonObject hotkey = storedHotkey(fixture, 0);
    // Only the low byte of the handler's value is expected in VKeyCode.
    const int f5 = HotkeyKeyValueHandler::instance()->getValue("F5") & 0xFF;
    QCOMPARE(hotkey.value("VKeyCode").toInt(), f5);
    QVERIFY(hotkey.value("KeyShift").toBool());
    QCOMPARE(tile->getTitle(0), QStringLiteral("F5"));
    QCOMPARE(panel.hotkeyField(VTPropertyInspectorWidget::MainRow)->toolTip(), QStringLiteral("F5"));

    // A title changed since the first pick has to survive a second pick of the same key.
    tile->setTitle(QStringLiteral("renamed"));
    Q_EMIT menu->selectHotKey(QStringLiteral("F5"));
    QCOMPARE(tile->getTitle(0), QStringLiteral("renamed"));
}

void TstHotkeyCapture::superHotkeyMenuHasNoFnOnAKey()
{
    vt::test::InspectorFixture fixture;
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.super.hotkey")));
    // The pointer is fetched once and used again after the second tile is shown, so the panel has
    // to keep the same menu object and only switch its function keys on or off.
    HotkeySelectButton* menu = panel.hotkeyMenu(VTPropertyInspectorWidget::MainRow);
    QVERIFY(!menu->showsFunctionKeys());
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.hotkey"), {}, "Keypad", {}, 1, 0));
    QVERIFY(menu->showsFunctionKeys());
    // The menu's actions are read only after resetMenu; with function keys enabled, Fn has to be
    // the last of them.
    menu->resetMenu();
    QCOMPARE(menu->menu()->actions().last()->text(), QStringLiteral("Fn"));
}

QTEST_MAIN(TstHotkeyCapture)
#include "tst_hotkeycapture.moc"
