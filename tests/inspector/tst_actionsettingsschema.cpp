/*
 * Checks the table of settings keys that ActionSettingsSchema holds for the built-in actions. Two
 * defaults are told apart: the value a new action starts with, and the value read when a stored
 * action lacks the key or holds it with the wrong type. Further tests cover the in-place repair of
 * stored settings and the lookup of one hotkey in its differing storage layouts. Qt Test fills a
 * table from a _data slot, then runs the slot of the matching name once per row.
 */
#include "inspector/actionsettingsschema.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Rows give action names without this prefix; a UUID from another family has to be written out in
// full.
const QString kPrefix = QStringLiteral("com.corvel.vantor.");

} // namespace

class TstActionSettingsSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name: keys_data() feeds keys(). Renaming one without the other
    // leaves the test without its rows, and QFETCH then fails.
    void keys_data();
    void keys();
    void wrongTypeReadsAsMissing_data();
    void wrongTypeReadsAsMissing();
    void repair_data();
    void repair();
    void hotkeyFields_data();
    void hotkeyFields();
    void unknownActionHasNoKeys();
};

void TstActionSettingsSchema::keys_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("initial");
    QTest::addColumn<QJsonValue>("missing");

    // QJsonObject::value() returns Undefined for an absent key, so this value in the initial
    // column asserts that a new action's settings do not contain the key at all.
    const QJsonValue none(QJsonValue::Undefined);
    const auto row = [](const char* uuid, const char* key, QJsonValue initial, QJsonValue missing) {
        QTest::addRow("%s %s", uuid, key)
            << kPrefix + QString::fromLatin1(uuid) << QString::fromLatin1(key) << initial << missing;
    };
    row("profile.rotate", "ProfileUUID", QString(), QString());
    row("page.goto", "PageIndex", 1, 1);
    row("device.brightness", "actionIdx", none, 0);
    row("system.website", "path", QString(), QString());
    row("system.website", "openInBrowser", true, true);
    row("system.hotkey", "Coalesce", true, false);
    // The two defaults may differ: a new hotkey action starts at index 0, while stored settings
    // without the key read as -1. Swapping the columns would make old settings look like a fresh
    // action.
    row("system.hotkey", "hotkeyRadioButtonIndex", 0, -1);
    row("system.hotkeySwitch", "hotkeyRadioButtonIndex", none, -1);
    row("system.hotkeySwitch", "Index", 0, 0);
    row("system.open", "appArguments", none, QString());
    row("system.open", "isCmd", none, false);
    row("system.password", "pastedText", QString(), QString());
    row("hardware.system.text", "useCopyAndPaste", none, false);
    row("mouse.event", "mouseEventIndex", none, -1);
    row("mouse.event", "amountOfWheelMovement", none, 0);
    row("soundboard.playaudio", "volume", 50, 50);
    row("soundboard.playaudio", "outputType", QString(), QString());
    row("multiactions.routine", "cycleNumber", 1, 0);
    row("multiactions.routine", "cycleDelay", 100, 0);
    row("multiactions.random", "cycleNumber", none, 0);
    row("multiactions.delay", "delay", none, 1000);
    row("system.KnobOperatingGroup", "Index", -1, 0);
    row("obsstudio.source", "groupSourceId", QString(), QString());
    // The port is text, so its missing value is an empty string and not 0.
    row("network.udp", "networkPort", none, QString());
    row("vmix.shortcut", "shortcutIdx", 0, 0);
    row("system.multimedia", "actionIdx", 0, 0);
}

void TstActionSettingsSchema::keys()
{
    QFETCH(QString, uuid);
    QFETCH(QString, key);
    QFETCH(QJsonValue, initial);
    QFETCH(QJsonValue, missing);

    const auto found = ActionSettingsSchema::keyOf(uuid, key);
    // QVERIFY leaves the function on failure, so the dereferences below are not reached when the
    // key is unknown.
    QVERIFY(found);
    QCOMPARE(found->initial, initial);
    QCOMPARE(found->missing, missing);
    // The same default is checked through the settings built for a new action, so the key table
    // and initialSettings() cannot drift apart unnoticed.
    QCOMPARE(ActionSettingsSchema::initialSettings(uuid).value(key), initial);
    QCOMPARE(ActionSettingsSchema::value(uuid, QJsonObject(), key), missing);
}

void TstActionSettingsSchema::wrongTypeReadsAsMissing_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QJsonValue>("read");

    QTest::newRow("bool stored as 1") << kPrefix + "system.website"
                                      << "openInBrowser" << QJsonValue(1) << QJsonValue(true);
    // No conversion takes place: the number 8080 reads as the empty string, not as "8080".
    QTest::newRow("port stored as a number") << kPrefix + "network.udp"
                                             << "networkPort" << QJsonValue(8080) << QJsonValue(QString());
    QTest::newRow("index stored as text") << kPrefix + "page.goto"
                                          << "PageIndex" << QJsonValue(QStringLiteral("3")) << QJsonValue(1);
    // A fraction is not truncated: 1.5 gives the missing value -1 rather than 1.
    QTest::newRow("index not integral") << kPrefix + "mouse.event"
                                        << "mouseEventIndex" << QJsonValue(1.5) << QJsonValue(-1);
    QTest::newRow("right type read as stored")
        << kPrefix + "network.udp"
        << "networkPort" << QJsonValue(QStringLiteral("8080")) << QJsonValue(QStringLiteral("8080"));
}

void TstActionSettingsSchema::wrongTypeReadsAsMissing()
{
    QFETCH(QString, uuid);
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    QFETCH(QJsonValue, read);

    QCOMPARE(ActionSettingsSchema::value(uuid, QJsonObject {{key, stored}}, key), read);
}

void TstActionSettingsSchema::repair_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QJsonValue>("after");

    const QString mouse = kPrefix + "mouse.event";
    const QString routine = kPrefix + "multiactions.routine";
    QTest::newRow("negative cycle number saved as 1")
        << routine << "cycleNumber" << QJsonObject {{"cycleNumber", -3}} << true << QJsonValue(1);
    // Reading this key when absent gives 0, yet repair() neither adds it nor reports a change;
    // Undefined here means still absent.
    QTest::newRow("missing cycle number not written")
        << routine << "cycleNumber" << QJsonObject() << false << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("negative cycle delay saved as 0")
        << routine << "cycleDelay" << QJsonObject {{"cycleDelay", -1}} << true << QJsonValue(0);
    // Unlike the cycle number, this absent key is written, so the call reports a change.
    QTest::newRow("missing mouse index written as 0")
        << mouse << "mouseButtonIndex" << QJsonObject() << true << QJsonValue(0);
    QTest::newRow("stored mouse index kept")
        << mouse << "mouseEventIndex" << QJsonObject {{"mouseEventIndex", 3}} << false << QJsonValue(3);
    QTest::newRow("coordinates have no repair")
        << mouse << "xCoordinate" << QJsonObject {{"xCoordinate", -5}} << false << QJsonValue(-5);
}

void TstActionSettingsSchema::repair()
{
    QFETCH(QString, uuid);
    QFETCH(QString, key);
    QFETCH(QJsonObject, settings);
    QFETCH(bool, changed);
    QFETCH(QJsonValue, after);

    // repair() edits the fetched local copy and returns whether it changed it, so it must run
    // before the value is compared.
    QCOMPARE(ActionSettingsSchema::repair(uuid, settings, key), changed);
    QCOMPARE(settings.value(key), after);
}

void TstActionSettingsSchema::hotkeyFields_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("cmd");
    QTest::addColumn<int>("vkey");

    // Starting from a blank hotkey keeps the full set of fields; just two values are made
    // distinct, so element 1 can be told from element 0.
    QJsonObject second = ActionSettingsSchema::blankHotkey();
    second.insert("KeyCmd", true);
    second.insert("VKeyCode", 12);
    const QJsonObject coalesced {
        {"Coalesce", true}, {"Hotkeys", QJsonArray {ActionSettingsSchema::blankHotkey(), second}}};
    // With Coalesce false the fields lie directly in the settings and the row number has no
    // effect. Code 0 is a real stored value here, distinct from the blank -1.
    const QJsonObject flat {{"Coalesce", false}, {"KeyCmd", true}, {"VKeyCode", 0}};
    // The plain KeyCmd contradicts KeyCmd_Mac on purpose: a result of true proves that the
    // suffixed field was read.
    const QJsonObject fixed {{"KeyCmd_Mac", true}, {"VKeyCode_Mac", 49}, {"KeyCmd", false}};

    QTest::newRow("element 1 of Hotkeys") << kPrefix + "system.hotkey" << coalesced << 1 << true << 12;
    QTest::newRow("element 0 of Hotkeys") << kPrefix + "system.hotkey" << coalesced << 0 << false << -1;
    // Hotkeys has two elements, so index 2 is past the end and yields the blank values false and
    // -1.
    QTest::newRow("element missing from Hotkeys") << kPrefix + "system.hotkey" << coalesced << 2 << false << -1;
    QTest::newRow("flat, row 0") << kPrefix + "system.hotkey" << flat << 0 << true << 0;
    QTest::newRow("flat, row 2 reads the same") << kPrefix + "system.hotkey" << flat << 2 << true << 0;
    QTest::newRow("fixed family reads _Mac") << "com.quenby.vantor.knob.hotkey.copy" << fixed << 0 << true << 49;
}

void TstActionSettingsSchema::hotkeyFields()
{
    QFETCH(QString, uuid);
    QFETCH(QJsonObject, settings);
    QFETCH(int, n);
    QFETCH(bool, cmd);
    QFETCH(int, vkey);

    const QJsonObject hotkey = ActionSettingsSchema::hotkeyOf(uuid, settings, n);
    QCOMPARE(hotkey.value("KeyCmd").toBool(), cmd);
    QCOMPARE(hotkey.value("VKeyCode").toInt(), vkey);
    // keys() is sorted, so this compares the sets of names. Whatever the layout, the result has
    // exactly the blank hotkey's fields: Coalesce is left out, suffixes are dropped and absent
    // fields are filled in. It also shows that an expected code of 0 is not just toInt() on a
    // missing field.
    QCOMPARE(hotkey.keys(), ActionSettingsSchema::blankHotkey().keys());
}

void TstActionSettingsSchema::unknownActionHasNoKeys()
{
    QVERIFY(ActionSettingsSchema::keysOf(QStringLiteral("com.example.plugin.action")).isEmpty());
    // A built-in prefix alone brings no settings: this action starts with an empty object.
    QVERIFY(ActionSettingsSchema::initialSettings(kPrefix + "page.next").isEmpty());
    const QJsonObject blank = ActionSettingsSchema::blankHotkey();
    QCOMPARE(blank.value("KeyModifiers").toInt(), 65536);
    QCOMPARE(blank.value("NativeCode").toInt(), -1);
    const QJsonArray hotkeys
        = ActionSettingsSchema::initialSettings(kPrefix + "system.hotkey").value("Hotkeys").toArray();
    QCOMPARE(hotkeys.size(), 3);
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc include below
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstActionSettingsSchema)
#include "tst_actionsettingsschema.moc"
