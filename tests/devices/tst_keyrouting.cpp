// Key-event routing: every routing family's code table, from a report on the router to the tile call it makes, and
// the same path end to end from an in-process virtual keypad for one model of each family.

#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "support/callrecorder.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"
#include "widgets/vtradiobutton.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The four names are compared as strings with what the entry observer in Trace reports. An entry
// with another name leaves no word in the trace, though the afterEntry hook still runs for it.
const QString KeyDown = QStringLiteral("performActionKeyDown");
const QString KeyUp = QStringLiteral("performActionKeyUp");
const QString WholePress = QStringLiteral("performAction");
const QString Knob = QStringLiteral("performActionKnob");
// The example of an action that acts when the key is let go. The tables and
// selectedItemDecidesAReleaseTimeAction place it on a tile to see the press pass without a tile
// call.
const QString PageNext = QStringLiteral("com.corvel.vantor.page.next");

// What the router did, one word group per tile call or router signal, in order: "auto L" (whole press with its
// release 50 ms later), "down L", "up L", "knob L T", "previous", "default", "next".
class Trace : public QObject
{
public:
    // Tile calls and scene signals go into one list, so a test can compare their order as well as
    // their content. The tile pointer is ignored and the observer is set through a static
    // function: the trace hears the tiles of every view, and a second Trace alive at the same time
    // would take the observer over.
    explicit Trace(VTActionCanvasWidget& router)
    {
        VTActionCanvasLabel::setEntryObserver(
            [this](VTActionCanvasLabel*, const QString& name, const QVariantList& args) {
                // The first argument of each of the four entries is the tile's location, which
                // becomes the L of the word.
                if (name == WholePress) {
                    // A failed QCOMPARE in here leaves only the lambda. The word is then not
                    // written, so the comparison of the words in the test fails as well. mid(1)
                    // drops the location and checks the rest as a whole.
                    QCOMPARE(args.mid(1), (QVariantList {true, true, 50}));
                    m_words << QStringLiteral("auto %1").arg(args.at(0).toInt());
                } else if (name == KeyDown) {
                    m_words << QStringLiteral("down %1").arg(args.at(0).toInt());
                } else if (name == KeyUp) {
                    m_words << QStringLiteral("up %1").arg(args.at(0).toInt());
                } else if (name == Knob) {
                    // The second argument says what the knob did: 0 is a press, 1 a clockwise
                    // turn, 2 a counter-clockwise turn. "knob 8 2" is thus the knob at location 8
                    // turned counter-clockwise.
                    QCOMPARE(args.at(2).toBool(), false);
                    m_words << QStringLiteral("knob %1 %2").arg(args.at(0).toInt()).arg(args.at(1).toInt());
                }
                // Runs synchronously, still inside the tile call and so inside handleKeyEvents.
                // That is what lets a test start a nested event loop in the middle of a key's
                // action.
                if (afterEntry)
                    afterEntry(name);
            });
        // The trace is the context object of the four connections, so they end with it and a
        // router that lives longer can't call into a destroyed trace.
        connect(&router, &VTActionCanvasWidget::sigSwitchToPreviousProfile, this,
            [this](const QString& key) { m_words << QStringLiteral("previous") + scene(key); });
        connect(&router, &VTActionCanvasWidget::sigSwitchToDefaultProfile, this,
            [this](const QString& key) { m_words << QStringLiteral("default") + scene(key); });
        connect(&router, &VTActionCanvasWidget::sigSwitchToNextProfile, this,
            [this](const QString& key) { m_words << QStringLiteral("next") + scene(key); });
        // Log texts are kept apart from the words, so the order between a log line and its tile
        // call is not checked.
        connect(&router, &VTActionCanvasWidget::sigPrintLog, this, [this](const QString& text) { m_logs << text; });
    }

    // The observer captured this trace and is not bound to its lifetime as the connections are.
    // Left in place, it would be called with a dangling pointer at the next tile call of a later
    // test.
    ~Trace() override { VTActionCanvasLabel::setEntryObserver({}); }

    // Runs after each tile call has been written down.
    std::function<void(const QString& entry)> afterEntry;

    // Needed before any test that expects a scene switch. Until it is set the key is empty, and a
    // switch for "Velk-RV50" is written as "previous of Velk-RV50" instead of "previous".
    void setModelKey(const QString& key) { m_modelKey = key; }
    QStringList words() const { return m_words; }
    QStringList logs() const { return m_logs; }

private:
    // A scene switch carries the model key; a wrong one shows in the trace.
    QString scene(const QString& key) const { return key == m_modelKey ? QString() : QStringLiteral(" of ") + key; }

    QString m_modelKey;
    QStringList m_words;
    QStringList m_logs;
};

// Returns the first tile in list order at that location, or null if there is none. Callers that go
// on to use the tile need a location the model really has.
VTActionCanvasLabel* tileAt(VTDeviceDisplayWidget* view, int location)
{
    for (VTActionCanvasLabel* tile : view->getActionCanvasLabelList()) {
        if (tile->getLocation() == location)
            return tile;
    }
    return nullptr;
}

// The tile must not be null. Only the uuid and a name are filled in, the rest of the record keeps
// its defaults, which is enough for the router to choose between acting at press and acting at
// release.
void placeAction(VTActionCanvasLabel* tile, const QString& uuid)
{
    ActionData record;
    record.uuid = uuid;
    record.name = QStringLiteral("Test");
    tile->setActionData(record);
}

// The number is the position of the first checked button in the result of findChildren, counted
// from 1, so it depends on the order of the radio buttons in the view. "mode none" means that no
// button is checked.
QString checkedMode(VTDeviceDisplayWidget* view)
{
    const QList<VTRadioButton*> radios = view->findChildren<VTRadioButton*>();
    for (int i = 0; i < radios.size(); ++i) {
        if (radios.at(i)->isChecked())
            return QStringLiteral("mode %1").arg(QStringList {"1", "2", "3"}.value(i));
    }
    return QStringLiteral("mode none");
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. The tests build their own router and view, so tiles changed by one row don't reach the
// next.
class TestKeyRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void codeTable_data();
    void codeTable();
    void displayKeypadsChangeTheirMode_data();
    void displayKeypadsChangeTheirMode();
    void pressedLookFollowsPressAndRelease_data();
    void pressedLookFollowsPressAndRelease();
    void selectedItemDecidesAReleaseTimeAction();
    void nullDeviceAndModelsOutsideTheFamiliesAreIgnored();
    void eventFromANestedEventLoopWaitsForTheFirst();
    void soundboardTileStateFollowsThePlayer();
    void fromTheVirtualKeypad_data();
    void fromTheVirtualKeypad();

private:
    // A member, so that the folder named in the environment variable lasts through all rows that
    // start a keypad in it.
    vt::test::SocketFolder m_devicesFolder;
};

void TestKeyRouting::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_devicesFolder.isValid());
    // Set once, ahead of all routers. fromTheVirtualKeypad starts its keypads in this same folder;
    // with two different folders the router would not find the keypad it is asked to open.
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
}

// Qt Test calls this before every data row, not just before every test function, so the current
// device saved during one row is replaced before the next one starts.
void TestKeyRouting::init()
{
    CallRecorder::instance()->clear();
    Utilities::saveCurrentDevice(QStringLiteral("UnknownDevice"));
}

void TestKeyRouting::cleanup()
{
    CallRecorder::instance()->clear();
}

void TestKeyRouting::codeTable_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<int>("code");
    // 1 is a press and 0 a release. Some rows send 2, which is neither, to pin down what a family
    // does with a state it doesn't know.
    QTest::addColumn<int>("state");
    // A release-time action placed on the tile at this location first; 0 for none.
    QTest::addColumn<int>("pageNextAt");
    // The first tile of the list moved to this location first; 0 for none.
    QTest::addColumn<int>("moveFirstTileTo");
    // An empty list is a real expectation: no recorded tile call and no scene switch. The log is a
    // separate column because some reports are logged without any call.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("expectedLog");

    // The text says that key %1 was pressed and names the UUID, and the same text is expected for
    // releases. A tile without an action gives an empty UUID between the quotes, which is what
    // keyLog yields when called with a location only.
    const QString key = QStringLiteral("按键%1被按下，UUID是'%2'");
    const auto keyLog
        = [&](int location, const QString& uuid = QString()) { return QStringList {key.arg(location).arg(uuid)}; };
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    const QStringList none;

    // Catalogue-mapped keypads: the catalogue turns the hardware number into the location (reversed on these).
    row("Vantor[L714] press: whole press")
        << "Vantor[L714]" << 1 << 1 << 0 << 0 << QStringList {"auto 15"} << keyLog(15);
    // On this model the state makes no difference: 1 and 0 both give a whole press. The V2 rows
    // send the same number 1 and get a separate down and up.
    row("Vantor[L714] state 0: whole press too")
        << "Vantor[L714]" << 1 << 0 << 0 << 0 << QStringList {"auto 15"} << keyLog(15);
    // A number the catalogue doesn't map is dropped before the log, so both lists are empty.
    row("Vantor[L714] unknown number") << "Vantor[L714]" << 40 << 1 << 0 << 0 << none << none;
    // The reversal in numbers: hardware number 1 is the tile at location 15, and number 2 the one
    // at 14, as the nested event loop test shows.
    row("Vantor[L714V2] press") << "Vantor[L714V2]" << 1 << 1 << 0 << 0 << QStringList {"down 15"} << keyLog(15);
    row("Vantor[L714V2] release") << "Vantor[L714V2]" << 1 << 0 << 0 << 0 << QStringList {"up 15"} << keyLog(15);
    // The fallback for a state that is neither press nor release is a whole press, so the tile is
    // not left held down.
    row("Vantor[L714V2] state 2: whole press")
        << "Vantor[L714V2]" << 1 << 2 << 0 << 0 << QStringList {"auto 15"} << keyLog(15);
    row("Vantor[L714V2] next page: press only looks")
        << "Vantor[L714V2]" << 1 << 1 << 15 << 0 << none << keyLog(15, PageNext);
    // With a release-time action the roles shift: the press is logged but calls nothing, and the
    // release makes the key-down call. No "up 15" follows.
    row("Vantor[L714V2] next page: acts at release")
        << "Vantor[L714V2]" << 1 << 0 << 15 << 0 << QStringList {"down 15"} << keyLog(15, PageNext);

    // Location-coded keypads: the number is the location, information screens included.
    row("Vantor[L714S] information screen")
        << "Vantor[L714S]" << 16 << 1 << 0 << 0 << QStringList {"auto 16"} << keyLog(16);
    row("Vantor[L714S] release: whole press")
        << "Vantor[L714S]" << 3 << 0 << 0 << 0 << QStringList {"auto 3"} << keyLog(3);
    row("JN-2 no tile there") << "JN-2" << 60 << 1 << 0 << 0 << none << none;

    // Fifteen-key keypads: numbers 1 to 15 only.
    row("Vantor[L719] key 15") << "Vantor[L719]" << 15 << 1 << 0 << 0 << QStringList {"auto 15"} << keyLog(15);
    // The first tile is moved to 16 so that the row tests the upper bound. With no tile there, the
    // report would be dropped for that reason alone and the row would prove nothing about the
    // range.
    row("Vantor[L719] 16 ignored with a tile at 16") << "Vantor[L719]" << 16 << 1 << 0 << 16 << none << none;

    // Three-knob keypads, press only: scene keys on every report, knobs at 7, 8 and 9.
    row("Velk-RV50 0x25 previous scene") << "Velk-RV50" << 0x25 << 1 << 0 << 0 << QStringList {"previous"}
                                         << QStringList {"第一个按键被按下"};
    row("Velk-RV50 0x25 state 0 too") << "Velk-RV50" << 0x25 << 0 << 0 << 0 << QStringList {"previous"}
                                      << QStringList {"第一个按键被按下"};
    row("Velk-RV50 0x30 default scene") << "Velk-RV50" << 0x30 << 1 << 0 << 0 << QStringList {"default"}
                                        << QStringList {"第二个按键被按下"};
    row("Velk-RV50 0x31 next scene") << "Velk-RV50" << 0x31 << 1 << 0 << 0 << QStringList {"next"}
                                     << QStringList {"第三个按键被按下"};
    row("Velk-RV50 0x33 knob 8 press") << "Velk-RV50" << 0x33 << 1 << 0 << 0 << QStringList {"knob 8 0"}
                                       << QStringList {"0x33旋钮被按下"};
    // Each knob has three unrelated codes, so they can't be computed from one another. Knob 8 is
    // pressed with 0x33 and turned with 0x90 and 0x91, while knob 7 uses 0x35 for the press and
    // 0x50 for counter-clockwise.
    row("Velk-RV50 0x90 knob 8 counter-clockwise")
        << "Velk-RV50" << 0x90 << 1 << 0 << 0 << QStringList {"knob 8 2"} << QStringList {"0x90旋钮逆时针旋转"};
    row("Velk-RV50 0x91 knob 8 clockwise")
        << "Velk-RV50" << 0x91 << 1 << 0 << 0 << QStringList {"knob 8 1"} << QStringList {"0x91旋钮顺时针旋转"};
    row("Velk-RV50 0x34 knob 9 press") << "Velk-RV50" << 0x34 << 1 << 0 << 0 << QStringList {"knob 9 0"}
                                       << QStringList {"0x34旋钮被按下"};
    row("Velk-RV50 0x61 knob 9 clockwise, no log")
        << "Velk-RV50" << 0x61 << 1 << 0 << 0 << QStringList {"knob 9 1"} << none;
    row("Velk-RV50 0x50 knob 7 counter-clockwise")
        << "Velk-RV50" << 0x50 << 1 << 0 << 0 << QStringList {"knob 7 2"} << QStringList {"0x50旋钮逆时针旋转"};
    row("Velk-RV50 key release: whole press") << "Velk-RV50" << 3 << 0 << 0 << 0 << QStringList {"auto 3"} << keyLog(3);
    row("WQ74K8 knob 7 press") << "WQ74K8" << 0x35 << 1 << 0 << 0 << QStringList {"knob 7 0"}
                               << QStringList {"0x35旋钮被按下"};

    // "Velk-RV50 " (trailing blank) reports releases: scene keys act when let go.
    row("Velk-RV50_ 0x25 press does nothing") << "Velk-RV50 " << 0x25 << 1 << 0 << 0 << none << none;
    // The blank is part of the model key and selects other behaviour than "Velk-RV50", so the key
    // must never be trimmed on its way to the router. The row names show it as an underscore.
    row("Velk-RV50_ 0x25 release: previous scene")
        << "Velk-RV50 " << 0x25 << 0 << 0 << 0 << QStringList {"previous"} << QStringList {"第一个按键被按下"};
    row("Velk-RV50_ knob press held") << "Velk-RV50 " << 0x33 << 1 << 0 << 0 << QStringList {"knob 8 0"}
                                      << QStringList {"0x33旋钮被按下"};
    // Only the pressed look changes on release. The report is logged with the same text as the
    // press, but the tile is not called a second time.
    row("Velk-RV50_ knob let go: look only")
        << "Velk-RV50 " << 0x33 << 0 << 0 << 0 << none << QStringList {"0x33旋钮被按下"};
    row("Velk-RV50_ knob press state 2: nothing")
        << "Velk-RV50 " << 0x33 << 2 << 0 << 0 << none << QStringList {"0x33旋钮被按下"};
    // A turn has no release, so the state is not looked at: state 0 still turns the knob.
    row("Velk-RV50_ turn on a release report")
        << "Velk-RV50 " << 0x90 << 0 << 0 << 0 << QStringList {"knob 8 2"} << QStringList {"0x90旋钮逆时针旋转"};
    row("Velk-RV50_ key press") << "Velk-RV50 " << 3 << 1 << 0 << 0 << QStringList {"down 3"} << keyLog(3);
    row("Velk-RV50_ key release") << "Velk-RV50 " << 3 << 0 << 0 << 0 << QStringList {"up 3"} << keyLog(3);

    // Touch-strip keypad: knobs by cell, swipes switch scenes, keys by the catalogue.
    row("Velk-RV70 0x38 swipe left") << "Velk-RV70" << 0x38 << 1 << 0 << 0 << QStringList {"previous"}
                                     << QStringList {"触摸屏左划"};
    row("Velk-RV70 0x39 swipe right") << "Velk-RV70" << 0x39 << 1 << 0 << 0 << QStringList {"next"}
                                      << QStringList {"触摸屏右划"};
    // The cell is (column, row) counted from 0, on a grid five columns wide: location = row * 5 +
    // column + 1. For (0,2) that is 10 + 0 + 1 = 11, and for knob 4 at (3,2) it is 10 + 3 + 1 =
    // 14.
    row("Velk-RV70 knob 1 press at (0,2)")
        << "Velk-RV70" << 0x37 << 1 << 0 << 0 << QStringList {"knob 11 0"} << QStringList {"1旋钮被按下"};
    row("Velk-RV70 knob 1 release report presses too")
        << "Velk-RV70" << 0x37 << 0 << 0 << 0 << QStringList {"knob 11 0"} << QStringList {"1旋钮被按下"};
    row("Velk-RV70 knob 1 counter-clockwise")
        << "Velk-RV70" << 0xA0 << 1 << 0 << 0 << QStringList {"knob 11 2"} << QStringList {"1旋钮减"};
    row("Velk-RV70 knob 2 press at (1,2)")
        << "Velk-RV70" << 0x35 << 1 << 0 << 0 << QStringList {"knob 12 0"} << QStringList {"2旋钮被按下"};
    row("Velk-RV70 knob 4 clockwise at (3,2)")
        << "Velk-RV70" << 0x71 << 1 << 0 << 0 << QStringList {"knob 14 1"} << QStringList {"4旋钮加"};
    row("Velk-RV70 key press") << "Velk-RV70" << 3 << 1 << 0 << 0 << QStringList {"down 3"} << keyLog(3);
    row("Velk-RV70 key release") << "Velk-RV70" << 3 << 0 << 0 << 0 << QStringList {"up 3"} << keyLog(3);
    // 11 is the location of knob 1, yet as a report code it reaches nothing. Knob tiles answer to
    // their knob codes only.
    row("Velk-RV70 knob tiles have no key number") << "Velk-RV70" << 11 << 1 << 0 << 0 << none << none;

    // Four-knob keypad: knobs 2 and 4 change cells, and there is no touch strip.
    row("VL_K380 0x38 is a key (none there)") << "VL_K380" << 0x38 << 1 << 0 << 0 << none << none;
    // The same code means different knobs on different families: 0x35 is the tile at 14 here, at
    // 12 on Velk-RV70, at 7 on WQ74K8 and at 1 on Velk-RV90. A table can't be shared without
    // checking each code.
    row("VL_K380 knob 2 press at (3,2)") << "VL_K380" << 0x35 << 1 << 0 << 0 << QStringList {"knob 14 0"}
                                         << QStringList {"2旋钮被按下"};
    row("VL_K380 knob 4 counter-clockwise at (1,2)")
        << "VL_K380" << 0x70 << 1 << 0 << 0 << QStringList {"knob 12 2"} << QStringList {"4旋钮减"};
    row("VL_K380 knob 3 clockwise at (2,2)")
        << "VL_K380" << 0x91 << 1 << 0 << 0 << QStringList {"knob 13 1"} << QStringList {"3旋钮加"};
    row("VL_K380 key release") << "VL_K380" << 5 << 0 << 0 << 0 << QStringList {"up 5"} << keyLog(5);

    // Six-knob keypad: J5 to J10, function buttons 20 to 26 without release.
    row("Velk-RV90 J7 press at (5,2)") << "Velk-RV90" << 0x32 << 1 << 0 << 0 << QStringList {"knob 18 0"}
                                       << QStringList {"J7旋钮被按下"};
    row("Velk-RV90 J7 clockwise") << "Velk-RV90" << 0x81 << 1 << 0 << 0 << QStringList {"knob 18 1"}
                                  << QStringList {"J7旋钮加"};
    // The grid of this model is six columns wide, so location = row * 6 + column + 1. (0,0) is 1,
    // (0,1) is 7, (5,0) is 6 and (5,2) is 12 + 5 + 1 = 18.
    row("Velk-RV90 J8 press at (0,0)") << "Velk-RV90" << 0x35 << 1 << 0 << 0 << QStringList {"knob 1 0"}
                                       << QStringList {"J8旋钮被按下"};
    row("Velk-RV90 J6 counter-clockwise at (0,1)")
        << "Velk-RV90" << 0x60 << 1 << 0 << 0 << QStringList {"knob 7 2"} << QStringList {"J6旋钮减"};
    row("Velk-RV90 J9 counter-clockwise at (5,0)")
        << "Velk-RV90" << 0xA0 << 1 << 0 << 0 << QStringList {"knob 6 2"} << QStringList {"J9旋钮减"};
    row("Velk-RV90 key press") << "Velk-RV90" << 2 << 1 << 0 << 0 << QStringList {"down 2"} << keyLog(2);
    row("Velk-RV90 key release") << "Velk-RV90" << 2 << 0 << 0 << 0 << QStringList {"up 2"} << keyLog(2);
    // No action is placed by the row, yet the log names one: the function buttons of a new view
    // already hold the profile rotation.
    row("Velk-RV90 button 20 press: whole press") << "Velk-RV90" << 20 << 1 << 0 << 0 << QStringList {"auto 20"}
                                                  << keyLog(20, QStringLiteral("com.corvel.vantor.profile.rotate"));
    row("Velk-RV90 button 26 release: whole press") << "Velk-RV90" << 26 << 0 << 0 << 0 << QStringList {"auto 26"}
                                                    << keyLog(26, QStringLiteral("com.corvel.vantor.profile.rotate"));

    // One-knob keypad: 30 and 31 are the keys at 16 and 17, the knob is at 18.
    row("Velk-RV20 30 is key 16") << "Velk-RV20" << 30 << 1 << 0 << 0 << QStringList {"down 16"} << keyLog(16);
    // The key codes 30 and 31 are decimal, the knob codes below are hexadecimal. 0x32 is 50 and
    // 0x33 is 51, so the two groups don't collide.
    row("Velk-RV20 31 is key 17") << "Velk-RV20" << 31 << 0 << 0 << 0 << QStringList {"up 17"} << keyLog(17);
    row("Velk-RV20 key 17 by its number") << "Velk-RV20" << 17 << 1 << 0 << 0 << QStringList {"down 17"} << keyLog(17);
    row("Velk-RV20 0x23 knob press held")
        << "Velk-RV20" << 0x23 << 1 << 0 << 0 << QStringList {"knob 18 0"} << QStringList {"旋钮按下"};
    row("Velk-RV20 0x23 let go: look only") << "Velk-RV20" << 0x23 << 0 << 0 << 0 << none << QStringList {"旋钮按下"};
    row("Velk-RV20 0x32 counter-clockwise")
        << "Velk-RV20" << 0x32 << 1 << 0 << 0 << QStringList {"knob 18 2"} << QStringList {"旋钮减"};
    row("Velk-RV20 0x33 clockwise") << "Velk-RV20" << 0x33 << 1 << 0 << 0 << QStringList {"knob 18 1"}
                                    << QStringList {"旋钮加"};
    // 18 is the location of the knob, and like the knob tiles of the touch-strip keypad it can't
    // be reached by number.
    row("Velk-RV20 18 is no key") << "Velk-RV20" << 18 << 1 << 0 << 0 << none << none;

    // Display keypads: keys by list position, logged with the number.
    row("Vantor[L046D] 1 is the first tile wherever it is")
        << "Vantor[L046D]" << 1 << 1 << 0 << 77 << QStringList {"auto 77"} << keyLog(1);
    // The upper end of the accepted range; 13 and 0 below are just outside it. The number is an
    // index from 1 into the tile list, so the log shows the number sent even when, as in the row
    // above, the tile that acts sits at location 77.
    row("Vantor[L046D] 12") << "Vantor[L046D]" << 12 << 0 << 0 << 0 << QStringList {"auto 12"} << keyLog(12);
    row("Vantor[L046D] 13 ignored") << "Vantor[L046D]" << 13 << 1 << 0 << 0 << none << none;
    row("ZT5 0 ignored") << "ZT5" << 0 << 1 << 0 << 0 << none << none;
}

void TestKeyRouting::codeTable()
{
    QFETCH(QString, modelKey);
    QFETCH(int, code);
    QFETCH(int, state);
    QFETCH(int, pageNextAt);
    QFETCH(int, moveFirstTileTo);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, expectedLog);

    VTActionCanvasWidget router;
    VTDeviceDisplayWidget* view = router.createDeviceWidget(modelKey, QString());
    QVERIFY(view);
    // Must name a location the model has, because placeAction uses the tile without a null check.
    if (pageNextAt)
        placeAction(tileAt(view, pageNextAt), PageNext);
    if (moveFirstTileTo)
        view->getActionCanvasLabelList().first()->setLocation(moveFirstTileTo);

    // The recorder is cleared and the trace created only after the view and its tiles are
    // prepared, so nothing done by the setup can appear in the expected words.
    CallRecorder::instance()->clear();
    Trace trace(router);
    trace.setModelKey(modelKey);
    // Routing is synchronous: when this returns, the tile calls and signals have happened, and the
    // lists can be compared without running the event loop. The device comes from the view, so it
    // reports the model key of the row.
    router.handleKeyEvents(view->getCurrentDevice(), code, state);

    QCOMPARE(trace.words(), expected);
    QCOMPARE(trace.logs(), expectedLog);
}

void TestKeyRouting::displayKeypadsChangeTheirMode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0x31 screensaver") << 0x31 << "mode 1";
    QTest::newRow("0x33 animation") << 0x33 << "mode 3";
    // The test starts in mode 2, so for this row "mode 2" means that the code changed nothing.
    QTest::newRow("0x34 no mode") << 0x34 << "mode 2";
}

void TestKeyRouting::displayKeypadsChangeTheirMode()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    VTActionCanvasWidget router;
    Trace trace(router);
    VTDeviceDisplayWidget* view = router.createDeviceWidget(QStringLiteral("WQ35H6"), QString());
    QVERIFY(view);
    // Checks the starting point. Without it, the row expecting "mode 2" could not tell an ignored
    // code from a switch to that mode.
    QCOMPARE(checkedMode(view), QStringLiteral("mode 2"));
    router.handleKeyEvents(view->getCurrentDevice(), code, 1);
    QCOMPARE(checkedMode(view), expected);
    // A mode key is no key: no tile acts.
    QCOMPARE(trace.words(), QStringList());

    // Back to keystroke from the device.
    router.handleKeyEvents(view->getCurrentDevice(), 0x32, 1);
    QCOMPARE(checkedMode(view), QStringLiteral("mode 2"));
}

// The code is what the keypad reports and the location is the tile to watch: 1 belongs to the tile
// at 15 on the reversed keypads, 0x33 to the knob at 8. heldAfterPress is false for models where a
// press report must not leave the tile held, since no release may ever come to let it go.
void TestKeyRouting::pressedLookFollowsPressAndRelease_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("location");
    QTest::addColumn<bool>("heldAfterPress");
    QTest::newRow("press and release keypad") << "Vantor[L714V2]" << 1 << 15 << true;
    QTest::newRow("knob with held look") << "Velk-RV50 " << 0x33 << 8 << true;
    QTest::newRow("one-knob keypad's knob") << "Velk-RV20" << 0x23 << 18 << true;
    QTest::newRow("press-only keypad never holds") << "Vantor[L714]" << 1 << 15 << false;
    QTest::newRow("touch-strip knob never holds") << "Velk-RV70" << 0x37 << 11 << false;
}

void TestKeyRouting::pressedLookFollowsPressAndRelease()
{
    QFETCH(QString, modelKey);
    QFETCH(int, code);
    QFETCH(int, location);
    QFETCH(bool, heldAfterPress);
    VTActionCanvasWidget router;
    VTDeviceDisplayWidget* view = router.createDeviceWidget(modelKey, QString());
    VTActionCanvasLabel* tile = tileAt(view, location);
    QVERIFY(tile);

    router.handleKeyEvents(view->getCurrentDevice(), code, 1);
    QCOMPARE(tile->isKeyDown(), heldAfterPress);
    router.handleKeyEvents(view->getCurrentDevice(), code, 0);
    // Holds for every row, the ones that never held the tile included: a release must not leave a
    // tile looking pressed.
    QVERIFY(!tile->isKeyDown());
}

// The tile's own action is a routine, and its selected item is the next-page action. If the router
// looked at the routine alone, the two reports would give "down 15", "up 15"; a single "down 15"
// shows that the item counted.
void TestKeyRouting::selectedItemDecidesAReleaseTimeAction()
{
    VTActionCanvasWidget router;
    VTDeviceDisplayWidget* view = router.createDeviceWidget(QStringLiteral("Vantor[L714V2]"), QString());
    VTActionCanvasLabel* tile = tileAt(view, 15);
    ActionData record;
    record.uuid = QStringLiteral("com.corvel.vantor.multiactions.routine");
    record.actions = QJsonArray {QJsonObject {{"UUID", PageNext}}};
    tile->setActionData(record);
    tile->setSelectedItemIndex(0);

    Trace trace(router);
    router.handleKeyEvents(view->getCurrentDevice(), 1, 1);
    router.handleKeyEvents(view->getCurrentDevice(), 1, 0);
    QCOMPARE(trace.words(), (QStringList {"down 15"}));
    // The log names the tile's own action, not the item.
    QCOMPARE(trace.logs().first(), QStringLiteral("按键15被按下，UUID是'com.corvel.vantor.multiactions.routine'"));
}

void TestKeyRouting::nullDeviceAndModelsOutsideTheFamiliesAreIgnored()
{
    VTActionCanvasWidget router;
    VTDeviceDisplayWidget* view = router.createDeviceWidget(QStringLiteral("Vantor[L714V2]"), QString());
    QVERIFY(view);
    Trace trace(router);
    router.handleKeyEvents(nullptr, 1, 1);

    // A model of no family, even one whose key reaches a view, routes nothing.
    VTDevice stray(nullptr);
    // Differs from the key of the existing view by the trailing blank alone, so an inexact
    // comparison would route it to the tile at 15 and show up in the trace.
    stray.setCurrentDeviceUUID(QStringLiteral("Vantor[L714V2] "));
    router.handleKeyEvents(&stray, 1, 1);
    stray.setCurrentDeviceUUID(QStringLiteral("PRUVANT"));
    router.handleKeyEvents(&stray, 1, 1);
    QVERIFY(trace.words().isEmpty());
    QVERIFY(trace.logs().isEmpty());

    // The router routes by the model key the device reports, so the view's own device still works afterwards.
    router.handleKeyEvents(view->getCurrentDevice(), 1, 1);
    QCOMPARE(trace.words(), (QStringList {"down 15"}));
}

void TestKeyRouting::eventFromANestedEventLoopWaitsForTheFirst()
{
    VTActionCanvasWidget router;
    VTDeviceDisplayWidget* view = router.createDeviceWidget(QStringLiteral("Vantor[L714V2]"), QString());
    VTDevice* device = view->getCurrentDevice();
    Trace trace(router);

    // The first key's action runs a nested event loop (as a message box does) in which the next report arrives.
    bool nested = false;
    trace.afterEntry = [&](const QString& name) {
        // The second report ends in a key-down call too. The flag keeps the hook from opening
        // another loop for it.
        if (name != KeyDown || nested)
            return;
        nested = true;
        QEventLoop loop;
        // Posted before the quit, so the second report reaches the router while the loop runs and
        // the first key's action is still unfinished.
        QTimer::singleShot(0, &router, [&] { router.handleKeyEvents(device, 2, 1); });
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        // The second report waits: its tile has not been called yet.
        QCOMPARE(trace.words(), (QStringList {"down 15"}));
    };
    // Returns only after the waiting report has been routed as well, which is why both words can
    // be compared directly afterwards.
    router.handleKeyEvents(device, 1, 1);
    trace.afterEntry = nullptr;
    // Tells a hook that never ran from a second report that got lost; both would leave "down 15"
    // alone in the trace.
    QVERIFY(nested);
    QCOMPARE(trace.words(), (QStringList {"down 15", "down 14"}));
}

void TestKeyRouting::soundboardTileStateFollowsThePlayer()
{
    VTActionCanvasWidget router;
    VTDeviceDisplayWidget* view = router.createDeviceWidget(QStringLiteral("Vantor[L714V2]"), QString());
    VTActionCanvasLabel* tile = tileAt(view, 15);
    ActionData record;
    record.uuid = QStringLiteral("com.corvel.vantor.soundboard.playaudio");
    record.actionID = QStringLiteral("a-1");
    // Two states, so that state 1 is a valid one for this tile.
    record.states = QJsonArray {QJsonObject(), QJsonObject()};
    record.state = 1;
    tile->setActionData(record);
    // Makes sure the tile took over state 1, so that the 0 found later can only come from the
    // update.
    QCOMPARE(tile->getState(), 1);

    // A null tile has to be accepted without effect; the test simply goes on to the real one.
    router.updateSomeActionStatus(nullptr);
    router.updateSomeActionStatus(tile);
    // Nothing plays, so a tile that shows "playing" goes back to state 0.
    QCOMPARE(tile->getState(), 0);

    // A tile of another action is left alone.
    CallRecorder::instance()->clear();
    VTActionCanvasLabel* other = tileAt(view, 14);
    ActionData otherRecord;
    otherRecord.uuid = QStringLiteral("com.example.other");
    otherRecord.states = QJsonArray {QJsonObject(), QJsonObject()};
    otherRecord.state = 1;
    other->setActionData(otherRecord);
    router.updateSomeActionStatus(other);
    QCOMPARE(other->getState(), 1);
}

void TestKeyRouting::fromTheVirtualKeypad_data()
{
    QTest::addColumn<QString>("modelKey");
    // "press L", "release L", "click L", "knob L", "turn L cw|ccw", "swipe left|right", "scene N", "mode C".
    QTest::addColumn<QString>("input");
    // The numbers in the input are locations, not hardware numbers, scene keys excepted. "click 3"
    // on the reversed Vantor[L714] therefore expects "auto 3", with the keypad turning the
    // location into the number and the router turning it back.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("catalogue-mapped, press only") << "Vantor[L714]"
                                                  << "click 3" << QStringList {"auto 3"};
    QTest::newRow("catalogue-mapped, press and release") << "Tapfleet"
                                                         << "click 3" << QStringList {"down 3", "up 3"};
    QTest::newRow("location-coded") << "Vantor[L714S]"
                                    << "click 16" << QStringList {"auto 16"};
    QTest::newRow("fifteen-key") << "Vantor[L719]"
                                 << "click 15" << QStringList {"auto 15"};
    // Scene keys count from 0: 0 is the previous scene and 2 the next one.
    QTest::newRow("three-knob, press only: scene") << "Velk-RV50"
                                                   << "scene 2" << QStringList {"next"};
    QTest::newRow("three-knob, press only: knob") << "Velk-RV50"
                                                  << "turn 9 cw" << QStringList {"knob 9 1"};
    QTest::newRow("three-knob, press and release: scene") << "Velk-RV50 "
                                                          << "scene 0" << QStringList {"previous"};
    QTest::newRow("touch strip") << "Velk-RV70"
                                 << "swipe right" << QStringList {"next"};
    QTest::newRow("touch-strip knob") << "Velk-RV70"
                                      << "knob 12" << QStringList {"knob 12 0"};
    QTest::newRow("four-knob") << "VL_K380"
                               << "turn 14 ccw" << QStringList {"knob 14 2"};
    QTest::newRow("six-knob key") << "Velk-RV90"
                                  << "click 8" << QStringList {"down 8", "up 8"};
    QTest::newRow("six-knob function button") << "Velk-RV90"
                                              << "click 22" << QStringList {"auto 22"};
    QTest::newRow("one-knob") << "Velk-RV20"
                              << "click 16" << QStringList {"down 16", "up 16"};
    QTest::newRow("display keypad") << "QM-6184"
                                    << "click 4" << QStringList {"auto 4"};
}

void TestKeyRouting::fromTheVirtualKeypad()
{
    QFETCH(QString, modelKey);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);

    VirtualKeypad keypad(modelKey, QStringLiteral("A1"));
    // The keypad has to be there before onDeviceConnected, which opens the device at once and is
    // checked for an open handle two steps later.
    QVERIFY(keypad.start(m_devicesFolder.path()));
    VTActionCanvasWidget router;
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
    VTDevice* device = router.onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    // Opening on the router's side is not enough; the keypad has to see the connection before it
    // can send. The macro runs the event loop while it waits.
    QTRY_VERIFY(keypad.isConnected());
    Trace trace(router);
    trace.setModelKey(modelKey);

    const QStringList words = input.split(QLatin1Char(' '));
    const QString verb = words.at(0);
    const int number = words.value(1).toInt();
    // Stays false for a verb that no branch knows, so a misspelt input fails at QVERIFY(sent)
    // rather than as a missing tile call.
    bool sent = false;
    if (verb == QLatin1String("click"))
        sent = keypad.clickKey(number);
    else if (verb == QLatin1String("knob"))
        sent = keypad.pressKnob(number) && keypad.releaseKnob(number);
    else if (verb == QLatin1String("turn"))
        sent = keypad.turnKnob(number, words.at(2) == QLatin1String("cw"));
    else if (verb == QLatin1String("swipe"))
        sent = keypad.swipeTouchStrip(words.at(1) == QLatin1String("right"));
    else if (verb == QLatin1String("scene"))
        sent = keypad.pressSceneKey(number);
    QVERIFY(sent);

    // Unlike in codeTable, the report travels from the keypad through the device to the router, so
    // the words arrive only while the event loop runs and have to be waited for.
    QTRY_COMPARE(trace.words(), expected);
    // Ends the connection while the keypad, the router and the trace all still exist.
    router.closeAllDeviceConnected();
}

QTEST_MAIN(TestKeyRouting)
#include "tst_keyrouting.moc"
