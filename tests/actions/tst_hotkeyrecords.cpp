#include "actions/hotkeyrecords.h"
#include "support/testenvironment.h"
#include "tiles/tilefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

using vt::actions::HardwareKey;
using vt::actions::HotkeyRecords;

namespace {

const QString kSystemHotkey = QStringLiteral("com.corvel.vantor.system.hotkey");
const QString kPredefined = QStringLiteral("com.corvel.vantor.hotkey.copy");

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Command 55, right Command 54, Control 59, right Control 62, Shift 56, right Shift 60, Option 58, right Option 61.
using Keys = QList<unsigned short>;

} // namespace

class TestHotkeyRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    void keyLists_data();
    void keyLists();
    void displayParts_data();
    void displayParts();
    void resetKeepsOnlyWhatTheActionUses_data();
    void resetKeepsOnlyWhatTheActionUses();
    void hardwareLists_data();
    void hardwareLists();
    void settingsReadersDefaults_data();
    void settingsReadersDefaults();
    void knobGroupReadsTheSelectedItemWithPlainNames();
};

void TestHotkeyRecords::keyLists_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<int>("record");
    QTest::addColumn<Keys>("expected");

    const QJsonObject records = json(R"({"Coalesce": true, "Hotkeys": [
        {"KeyCmd": true, "KeyShift": true, "VKeyCode": 1, "NativeCode": 39, "QTKeyCode": 83, "KeyModifiers": 65536},
        {"RKeyOption": true, "KeyOption": true, "RKeyShift": true, "VKeyCode": -1},
        {"KeyCtrl": true, "RKeyCtrl": true, "RKeyCmd": true, "VKeyCode": 122}]})");
    QTest::newRow("command shift S") << kSystemHotkey << records << 0 << Keys {55, 56, 1};
    QTest::newRow("modifiers only, shift before option") << kSystemHotkey << records << 1 << Keys {60, 58, 61};
    QTest::newRow("left before right") << kSystemHotkey << records << 2 << Keys {54, 59, 62, 122};
    QTest::newRow("record past the end") << kSystemHotkey << records << 3 << Keys {};
    QTest::newRow("negative record") << kSystemHotkey << records << -1 << Keys {};
    QTest::newRow("blank record") << kSystemHotkey
                                  << QJsonObject {{"Coalesce", true},
                                         {"Hotkeys", QJsonArray {HotkeyRecords::blankRecord()}}}
                                  << 0 << Keys {};

    // The native and Qt codes play no part; only the virtual key code is pressed.
    const QJsonObject flat = json(R"({"KeyCtrl": true, "VKeyCode": 9, "NativeCode": 55, "QTKeyCode": 86})");
    QTest::newRow("flat, record 0") << kSystemHotkey << flat << 0 << Keys {59, 9};
    QTest::newRow("flat, any record") << kSystemHotkey << flat << 2 << Keys {59, 9};
    QTest::newRow("Coalesce false reads flat")
        << kSystemHotkey << QJsonObject {{"Coalesce", false}, {"KeyCmd", true}, {"VKeyCode", 0}} << 1 << Keys {55, 0};
    QTest::newRow("mistyped fields read as absent")
        << kSystemHotkey << json(R"({"KeyCmd": 1, "KeyShift": "true", "VKeyCode": 1.5})") << 0 << Keys {};
    QTest::newRow("only the key") << kSystemHotkey << json(R"({"VKeyCode": 40})") << 0 << Keys {40};
    QTest::newRow("media key code") << kSystemHotkey << json(R"({"VKeyCode": 179})") << 0 << Keys {179};

    const QJsonObject mac = json(R"({"KeyCmd_Mac": true, "VKeyCode_Mac": 8, "KeyShift": true, "VKeyCode": 9})");
    QTest::newRow("predefined reads the _Mac fields") << kPredefined << mac << 0 << Keys {55, 8};
    QTest::newRow("knob predefined reads the _Mac fields")
        << "com.quenby.vantor.knob.hotkey.zoom" << mac << 0 << Keys {55, 8};
    QTest::newRow("plain action ignores the _Mac fields") << kSystemHotkey << mac << 0 << Keys {56, 9};
    QTest::newRow("predefined ignores plain fields")
        << kPredefined << json(R"({"KeyShift": true, "VKeyCode": 9})") << 0 << Keys {};
    QTest::newRow("switch uses plain fields") << "com.corvel.vantor.system.hotkeySwitch" << mac << 0 << Keys {56, 9};
}

void TestHotkeyRecords::keyLists()
{
    QFETCH(QString, uuid);
    QFETCH(QJsonObject, settings);
    QFETCH(int, record);
    QFETCH(Keys, expected);
    QCOMPARE(HotkeyRecords::keyList(uuid, settings, record), expected);
    QCOMPARE(VTActionCanvasLabel::getHotkeyActionValues(uuid, settings, record), expected);
}

void TestHotkeyRecords::displayParts_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<int>("record");
    QTest::addColumn<QStringList>("expected");
    const QJsonObject records = json(R"({"Coalesce": true, "Hotkeys": [
        {"KeyCmd": true, "KeyShift": true, "VKeyCode": 0},
        {"KeyShift": true, "RKeyOption": true, "KeyCtrl": true, "VKeyCode": -1},
        {"VKeyCode": 200}]})");
    QTest::newRow("command shift A") << kSystemHotkey << records << 0 << QStringList {"L⌘", "L⇧", "A"};
    QTest::newRow("option before shift, modifiers only")
        << kSystemHotkey << records << 1 << QStringList {"L⌃", "R⌥", "L⇧"};
    QTest::newRow("a code without a name") << kSystemHotkey << records << 2 << QStringList {};
    QTest::newRow("predefined shows record 0 of the _Mac fields")
        << kPredefined
        << json(R"({"Coalesce": true, "Hotkeys": [{"RKeyCtrl_Mac": true, "VKeyCode_Mac": 36}, {"KeyCmd_Mac": true}]})")
        << 1 << QStringList {"R⌃", "Return"};
}

void TestHotkeyRecords::displayParts()
{
    QFETCH(QString, uuid);
    QFETCH(QJsonObject, settings);
    QFETCH(int, record);
    QFETCH(QStringList, expected);
    QCOMPARE(HotkeyRecords::displayParts(uuid, settings, record), expected);
}

void TestHotkeyRecords::resetKeepsOnlyWhatTheActionUses_data()
{
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<int>("record");
    QTest::addColumn<QList<int>>("codesAfter");
    QTest::newRow("knob keeps the other records") << "Knob" << kSystemHotkey << 1 << QList<int> {1, -1, 3};
    QTest::newRow("hotkey switch keeps the other record")
        << "Keypad"
        << "com.corvel.vantor.system.hotkeySwitch" << 0 << QList<int> {-1, 2, 3};
    QTest::newRow("key hotkey blanks all three") << "Keypad" << kSystemHotkey << 1 << QList<int> {-1, -1, -1};
    QTest::newRow("knob, record out of range") << "Knob" << kSystemHotkey << 5 << QList<int> {1, 2, 3};
}

void TestHotkeyRecords::resetKeepsOnlyWhatTheActionUses()
{
    QFETCH(QString, controller);
    QFETCH(QString, uuid);
    QFETCH(int, record);
    QFETCH(QList<int>, codesAfter);
    vt::test::TileFixture fixture(QStringLiteral("Vantor[L714V2]"));
    VTActionCanvasLabel* tile = fixture.tile(1, controller);
    ActionData action;
    action.uuid = uuid;
    action.settings = json(
        R"({"Coalesce": true, "other": 7, "Hotkeys": [{"VKeyCode": 1, "KeyCmd": true}, {"VKeyCode": 2}, {"VKeyCode": 3}]})");
    tile->setActionData(action);
    tile->resetHotkeyActionSettings(record);
    const QJsonObject settings = tile->getSettings();
    QCOMPARE(settings.value("other").toInt(), 7);
    QCOMPARE(settings.value("Hotkeys").toArray().size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tile->getHotkeyActionCode(QStringLiteral("VKeyCode"), i), codesAfter.at(i));
    // A blanked record is the full blank record.
    const int blanked = codesAfter.indexOf(-1);
    if (blanked >= 0)
        QCOMPARE(settings.value("Hotkeys").toArray().at(blanked).toObject(), HotkeyRecords::blankRecord());
    // The change is saved with the action.
    QCOMPARE(tile->getActionData().settings, settings);
}

void TestHotkeyRecords::hardwareLists_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QList<HardwareKey>>("press");
    QTest::addColumn<QList<HardwareKey>>("release");
    QTest::newRow("control shift A") << Keys {59, 56, 0}
                                     << QList<HardwareKey> {{0x01, true}, {0x03, true}, {0x04, false}}
                                     << QList<HardwareKey> {{0x03, true}, {0x01, true}, {0x04, false}};
    QTest::newRow("one key") << Keys {40} << QList<HardwareKey> {{0x0E, false}} << QList<HardwareKey> {{0x0E, false}};
    QTest::newRow("all eight modifiers sum to 0xFF")
        << Keys {55, 54, 59, 62, 56, 60, 58, 61}
        << QList<HardwareKey> {{0x08, true}, {0x88, true}, {0x89, true}, {0x99, true}, {0x9B, true}, {0xBB, true},
               {0xBF, true}, {0xFF, true}}
        << QList<HardwareKey> {{0xBF, true}, {0xBB, true}, {0x9B, true}, {0x99, true}, {0x89, true}, {0x88, true},
               {0x08, true}, {0xFF, true}};
    QTest::newRow("nothing") << Keys {} << QList<HardwareKey> {} << QList<HardwareKey> {};
}

void TestHotkeyRecords::hardwareLists()
{
    QFETCH(Keys, keys);
    QFETCH(QList<HardwareKey>, press);
    QFETCH(QList<HardwareKey>, release);
    QCOMPARE(HotkeyRecords::hardwarePressList(keys), press);
    QCOMPARE(HotkeyRecords::hardwareReleaseList(press), release);
}

void TestHotkeyRecords::settingsReadersDefaults_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QVariant>("expected");
    const QJsonObject none;
    const QJsonObject wrong = json(R"({"path": 3, "isSendingEnter": "yes", "volume": 70.5, "mouseEventIndex": "1",
        "networkPort": 8080, "Index": true, "cycleMode": null, "ProfileUUID": {}})");
    const QJsonObject set = json(R"({"path": "/tmp/a", "appArguments": "-x", "pastedText": "hi", "isSendingEnter": true,
        "useCopyAndPaste": true, "Index": 2, "cycleMode": 1, "mouseEventIndex": 3, "mouseButtonIndex": 1,
        "mouseRadioButtonIndex": 2, "xCoordinate": 10, "yCoordinate": 20, "amountOfWheelMovement": -4, "actionType": 3,
        "outputType": "out", "volume": 80, "shortcutIdx": 5, "chatmessage": "m", "networkIP": "1.2.3.4",
        "networkPort": "9", "networkPacket": "p", "ProfileUUID": "S"})");
    struct Row
    {
        const char* reader;
        QVariant absent;
        QVariant stored;
    };
    const QList<Row> rows {{"getOpenActionUrl", "", "/tmp/a"}, {"getOpenActionArguments", "", "-x"},
        {"getTextActionText", "", "hi"}, {"getTextActionIsSendingEnter", false, true},
        {"getTextActionUseCopyAndPaste", false, true}, {"getKnobOperatingGroupActionIndex", 0, 2},
        {"getmultiactionCycleModeIndex", 0, 1}, {"getMouseEventActionEventIndex", -1, 3},
        {"getMouseEventActionButtonIndex", -1, 1}, {"getMouseRadioButtonIndex", -1, 2},
        {"getMouseEventActionXCoordinate", -1, 10}, {"getMouseEventActionYCoordinate", -1, 20},
        {"getMouseEventActionAmountOfWheelMovement", 0, -4}, {"getSoundboardActionType", 0, 3},
        {"getSoundboardActionOutputType", "", "out"}, {"getSoundboardActionFileUrl", "", "/tmp/a"},
        {"getSoundboardActionVolume", 50, 80}, {"getvMixShortcutActionIndex", 0, 5}, {"getYouTubeChatMessage", "", "m"},
        {"getNetworkIPAddress", "", "1.2.3.4"}, {"getNetworkPort", "", "9"}, {"getNetworkPacket", "", "p"},
        {"getActionProfileUUID", "", "S"}};
    for (const Row& row : rows) {
        QTest::addRow("%s absent", row.reader) << row.reader << none << row.absent;
        QTest::addRow("%s mistyped", row.reader) << row.reader << wrong << row.absent;
        QTest::addRow("%s stored", row.reader) << row.reader << set << row.stored;
    }
}

void TestHotkeyRecords::settingsReadersDefaults()
{
    QFETCH(QString, reader);
    QFETCH(QJsonObject, settings);
    QFETCH(QVariant, expected);
    vt::test::TileFixture fixture(QStringLiteral("Vantor[L714V2]"));
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData action;
    action.uuid = QStringLiteral("com.corvel.vantor.system.open");
    action.settings = settings;
    tile->setActionData(action);
    const QHash<QString, std::function<QVariant()>> readers {
        {"getOpenActionUrl", [tile] { return QVariant(tile->getOpenActionUrl()); }},
        {"getOpenActionArguments", [tile] { return QVariant(tile->getOpenActionArguments()); }},
        {"getTextActionText", [tile] { return QVariant(tile->getTextActionText()); }},
        {"getTextActionIsSendingEnter", [tile] { return QVariant(tile->getTextActionIsSendingEnter()); }},
        {"getTextActionUseCopyAndPaste", [tile] { return QVariant(tile->getTextActionUseCopyAndPaste()); }},
        {"getKnobOperatingGroupActionIndex", [tile] { return QVariant(tile->getKnobOperatingGroupActionIndex()); }},
        {"getmultiactionCycleModeIndex", [tile] { return QVariant(tile->getmultiactionCycleModeIndex()); }},
        {"getMouseEventActionEventIndex", [tile] { return QVariant(tile->getMouseEventActionEventIndex()); }},
        {"getMouseEventActionButtonIndex", [tile] { return QVariant(tile->getMouseEventActionButtonIndex()); }},
        {"getMouseRadioButtonIndex", [tile] { return QVariant(tile->getMouseRadioButtonIndex()); }},
        {"getMouseEventActionXCoordinate", [tile] { return QVariant(tile->getMouseEventActionXCoordinate()); }},
        {"getMouseEventActionYCoordinate", [tile] { return QVariant(tile->getMouseEventActionYCoordinate()); }},
        {"getMouseEventActionAmountOfWheelMovement",
            [tile] { return QVariant(tile->getMouseEventActionAmountOfWheelMovement()); }},
        {"getSoundboardActionType", [tile] { return QVariant(tile->getSoundboardActionType()); }},
        {"getSoundboardActionOutputType", [tile] { return QVariant(tile->getSoundboardActionOutputType()); }},
        {"getSoundboardActionFileUrl", [tile] { return QVariant(tile->getSoundboardActionFileUrl()); }},
        {"getSoundboardActionVolume", [tile] { return QVariant(tile->getSoundboardActionVolume()); }},
        {"getvMixShortcutActionIndex", [tile] { return QVariant(tile->getvMixShortcutActionIndex()); }},
        {"getYouTubeChatMessage", [tile] { return QVariant(tile->getYouTubeChatMessage()); }},
        {"getNetworkIPAddress", [tile] { return QVariant(tile->getNetworkIPAddress()); }},
        {"getNetworkPort", [tile] { return QVariant(tile->getNetworkPort()); }},
        {"getNetworkPacket", [tile] { return QVariant(tile->getNetworkPacket()); }},
        {"getActionProfileUUID", [tile] { return QVariant(tile->getActionProfileUUID()); }},
    };
    QVERIFY(readers.contains(reader));
    const QVariant read = readers.value(reader)();
    QCOMPARE(read.toString(), expected.toString());
    QCOMPARE(read.typeId() == QMetaType::QString, expected.typeId() == QMetaType::QString);
}

void TestHotkeyRecords::knobGroupReadsTheSelectedItemWithPlainNames()
{
    vt::test::TileFixture fixture(QStringLiteral("Velk-RV70"));
    VTActionCanvasLabel* tile = fixture.tile(1, QStringLiteral("Knob"));
    ActionData group;
    group.uuid = QStringLiteral("com.corvel.vantor.system.KnobOperatingGroup");
    group.settings = json(R"({"KeyCmd": true, "VKeyCode": 1})");
    group.actions = QJsonArray {QJsonObject {{"UUID", kPredefined},
        {"Settings", json(R"({"KeyShift": true, "VKeyCode": 2, "KeyCmd_Mac": true, "VKeyCode_Mac": 3})")}}};
    tile->setActionData(group);
    QCOMPARE(tile->getHotkeyActionValues(0), (Keys {55, 1}));
    tile->setSelectedItemIndex(0);
    // The group's own UUID decides the names, so the item's plain fields are read.
    QCOMPARE(tile->getHotkeyActionValues(0), (Keys {56, 2}));
}

QTEST_MAIN(TestHotkeyRecords)
#include "tst_hotkeyrecords.moc"
