/*
 * Checks how action, state and plugin records are read from JSON, and what survives when an action
 * is written to its stored form and read back. Actions have two readers with different rules: the
 * ActionData constructor that takes a JSON object, and Utilities::QJsonObjectToActionData, which
 * reads what Utilities::getActionDataObject writes. For the table-driven tests Qt runs the _data()
 * function first and then the test once per row, so column names and types must agree with QFETCH
 * and QTEST. The tests share no state.
 */
#include "profiles/actiondata.h"
#include "profiles/plugindata.h"
#include "profiles/profiletestfiles.h"
#include "profiles/statesdata.h"
#include "profiles/utilities.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using vt::test::json;

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsOfABlankRecord();
    void jsonReaderFlags_data();
    void jsonReaderFlags();
    void jsonReaderSkipsControllerAndState();
    void manifestFormRoundTrip_data();
    void manifestFormRoundTrip();
    void storedActionReaderDefaults();
    void stateFontSizeTakesNumberOrText_data();
    void stateFontSizeTakesNumberOrText();
    void pluginPrivateApiFlag_data();
    void pluginPrivateApiFlag();
};

void TestRecords::defaultsOfABlankRecord()
{
    const ActionData blank;
    // A record without a position carries this text; storedActionReaderDefaults expects the same
    // from a reader given no coordinates.
    QCOMPARE(blank.coordinates, QStringLiteral("-1,-1"));
    QCOMPARE(blank.state, 0);
    QVERIFY(blank.supportedInMultiActions);
    QVERIFY(!blank.onlySupportedInMultiActions);
    QVERIFY(!blank.disableCaching);
    QVERIFY(blank.visibleInActionsList);
    QVERIFY(blank.userTitleEnabled);

    // The first two numbers are joined in the order given, so 3 and 1 become "3,1".
    const ActionData placed(
        3, 1, "id", {}, "", "", "", {}, 0, {}, "Keypad", {}, true, false, "", "uuid", false, true, true);
    QCOMPARE(placed.coordinates, QStringLiteral("3,1"));
}

void TestRecords::jsonReaderFlags_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("onlySupported");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("userTitle");
    QTest::addColumn<bool>("disableCaching");

    // These expected values match the defaults that defaultsOfABlankRecord checks on a record
    // built without JSON.
    QTest::newRow("absent flags keep their defaults") << QByteArray("{}") << true << false << true << true << false;
    QTest::newRow("JSON false switches defaults off")
        << QByteArray(R"({"SupportedInMultiActions":false,"VisibleInActionsList":false,"UserTitleEnabled":false})")
        << false << false << false << false << false;
    // The flags left out of this object stay true by default; the two given ones go from false to
    // true.
    QTest::newRow("JSON true switches flags on")
        << QByteArray(R"({"OnlySupportedInMultiActions":true,"DisableCaching":true})") << true << true << true << true
        << true;
    // A value of the wrong type is not treated as absent: SupportedInMultiActions defaults to
    // true, yet 1 turns it off.
    QTest::newRow("a number or a text is not true")
        << QByteArray(R"({"SupportedInMultiActions":1,"OnlySupportedInMultiActions":"true","DisableCaching":1})")
        << false << false << true << true << false;
}

void TestRecords::jsonReaderFlags()
{
    QFETCH(QByteArray, object);
    // Malformed text would parse to an empty object and look like the first row, so a typo in a
    // row shows up as unexpected defaults.
    const ActionData action(QJsonDocument::fromJson(object).object());
    QTEST(action.supportedInMultiActions, "supported");
    QTEST(action.onlySupportedInMultiActions, "onlySupported");
    QTEST(action.visibleInActionsList, "visible");
    QTEST(action.userTitleEnabled, "userTitle");
    QTEST(action.disableCaching, "disableCaching");
}

void TestRecords::jsonReaderSkipsControllerAndState()
{
    // Controller and State get values that differ from a blank record's, so the checks below can
    // tell "not read" from "read".
    const ActionData action(json(R"({"coordinates":"2,0","ActionID":"a","Controller":"Knob","State":1,
        "Controllers":["Keypad","Knob"],"Icon":"Images/i","UUID":"com.corvel.vantor.system.open",
        "setTitleString":"t","setImageString":"data:image/png;base64,AA=="})"));
    QCOMPARE(action.coordinates, QStringLiteral("2,0"));
    QCOMPARE(action.controller, QString());
    // State is 1 in the input but stays at its default here, whereas the stored-form reader does
    // take it, as manifestFormRoundTrip shows.
    QCOMPARE(action.state, 0);
    QCOMPARE(action.controllers.size(), 2);
    QCOMPARE(action.icon, QStringLiteral("Images/i"));
    QCOMPARE(action.setTitleString, QStringLiteral("t"));
    QCOMPARE(action.setImageString, QStringLiteral("data:image/png;base64,AA=="));
}

void TestRecords::manifestFormRoundTrip_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("keepsChildren");

    QTest::newRow("hotkey") << "com.corvel.vantor.system.hotkey" << false;
    QTest::newRow("folder") << "com.corvel.vantor.profile.openchild" << false;
    QTest::newRow("plugin action") << "com.example.counter.action" << false;
    // Only the UUID differs between rows, so it alone decides whether child actions are written;
    // these three keep them.
    QTest::newRow("multi-action routine") << "com.corvel.vantor.multiactions.routine" << true;
    QTest::newRow("multi-action random") << "com.corvel.vantor.multiactions.random" << true;
    QTest::newRow("knob operating group") << "com.corvel.vantor.system.KnobOperatingGroup" << true;
}

void TestRecords::manifestFormRoundTrip()
{
    QFETCH(QString, uuid);
    QFETCH(bool, keepsChildren);

    ActionData action;
    // Coordinates and icon are set although no stored key is expected for them, which proves that
    // the writer leaves them out.
    action.coordinates = "1,2";
    action.actionID = "abcdefgh-1234-5678-90ab-cdefghijklmn";
    // The child is present in every row, so a missing "Actions" key means it was dropped, not that
    // there was nothing to write.
    action.actions = QJsonArray {json(R"({"UUID":"com.corvel.vantor.system.open","ActionID":"child",
        "Settings":{"path":"/usr/bin/true"},"MultiActionDelays":{"Delay1":1,"Delay2":100}})")};
    action.name = "Name";
    action.settings = json(R"({"Index":-1,"path":"x"})");
    action.state = 1;
    action.states = QJsonArray {json(R"({"Image":"a"})"), json(R"({"Image":"b"})")};
    action.controller = "Knob";
    action.uuid = uuid;
    action.icon = "not stored";

    const QJsonObject stored = Utilities::getActionDataObject(action);
    // Comparing the whole key list catches an extra key as well as a missing one.
    QStringList expectedKeys {"ActionID", "Name", "Settings", "State", "States", "Controller", "UUID"};
    if (keepsChildren)
        expectedKeys << "Actions";
    QStringList keys = stored.keys();
    // "Actions" is appended last to the expected list, so both lists are sorted before they are
    // compared.
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);

    const ActionData back = Utilities::QJsonObjectToActionData(stored);
    QCOMPARE(back.actionID, action.actionID);
    QCOMPARE(back.name, action.name);
    QCOMPARE(back.settings, action.settings);
    QCOMPARE(back.state, 1);
    QCOMPARE(back.states, action.states);
    QCOMPARE(back.controller, action.controller);
    QCOMPARE(back.uuid, uuid);
    // Where children are not kept, the reader yields an empty array in their place.
    QCOMPARE(back.actions, keepsChildren ? action.actions : QJsonArray());
    QCOMPARE(back.icon, QString());
}

void TestRecords::storedActionReaderDefaults()
{
    // 1.5 is not a whole number, so the state falls back to 0 and is not cut down to 1.
    const ActionData action = Utilities::QJsonObjectToActionData(json(R"({"State":1.5,"UUID":"u"})"));
    QCOMPARE(action.state, 0);
    QCOMPARE(action.uuid, QStringLiteral("u"));
    QCOMPARE(action.coordinates, QStringLiteral("-1,-1"));
    QVERIFY(action.supportedInMultiActions);
}

void TestRecords::stateFontSizeTakesNumberOrText_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QString>("fontSize");

    // The font size is held as text: the number 12 becomes "12", while a text value is taken as it
    // is.
    QTest::newRow("number") << QByteArray(R"({"FontSize":12})") << "12";
    QTest::newRow("text") << QByteArray(R"({"FontSize":"14"})") << "14";
    QTest::newRow("missing keeps 8") << QByteArray("{}") << "8";
}

void TestRecords::stateFontSizeTakesNumberOrText()
{
    QFETCH(QByteArray, state);
    // QTEST compares values of the same type, so the expected column is a QString like the field.
    QTEST(StatesData::fromJsonObject(QJsonDocument::fromJson(state).object()).fontSize, "fontSize");
}

void TestRecords::pluginPrivateApiFlag_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<bool>("privateApi");
    QTest::addColumn<int>("actions");

    QTest::newRow("absent") << QByteArray(R"({"Name":"p"})") << false << 0;
    // Empty objects still count as actions, hence 2.
    QTest::newRow("true") << QByteArray(R"({"PrivateAPI":true,"Actions":[{},{}]})") << true << 2;
    QTest::newRow("text is not a flag") << QByteArray(R"({"PrivateAPI":"true"})") << false << 0;
}

void TestRecords::pluginPrivateApiFlag()
{
    QFETCH(QByteArray, manifest);
    const PluginData plugin(QJsonDocument::fromJson(manifest).object());
    QTEST(plugin.privateAPI, "privateApi");
    // The column holds an int, so the size is cast to that type for QTEST.
    QTEST(static_cast<int>(plugin.actions.size()), "actions");
}

// The records need no windows, so the test runs on a QCoreApplication and works without a display.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
