// The key tile's model without a widget: which record the item-aware reads and writes reach for each selection, and
// how a write to an item outside the array lands. The tile's own tests show the same reads through the tile.

#include "tiles/tilemodel.h"

#include <QtTest>

namespace {

// Builds one entry of the actions array in the JSON shape the model reads. The title repeats the
// uuid so the two items differ there too, and the single state sets an item apart from the
// action's own record, which has two.
QJsonObject item(const char* uuid, const char* actionID, int state, const QJsonObject& settings)
{
    return {{"UUID", uuid}, {"ActionID", actionID}, {"State", state}, {"Settings", settings},
        {"States", QJsonArray {QJsonObject {{"Title", uuid}}}}};
}

// Builds the shared fixture: an action with its own record and two items. Uuid, id, settings and
// titles differ in all three records, so a read that reaches the wrong one shows up. State alone
// would not tell, as the own record and the second item both hold 1. The selection is left to each
// test.
TileModel routine()
{
    TileModel model;
    model.record.uuid = QStringLiteral("own.uuid");
    model.record.actionID = QStringLiteral("own-id");
    model.record.state = 1;
    model.record.settings = QJsonObject {{"own", true}};
    model.record.states = QJsonArray {QJsonObject {{"Title", "own"}}, QJsonObject {{"Title", "own 2"}}};
    model.record.actions
        = QJsonArray {item("first.uuid", "first-id", 0, {{"n", 1}}), item("second.uuid", "second-id", 1, {{"n", 2}})};
    return model;
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row, building
// a new model each time. Because Q_OBJECT stands in a source file, the moc output has to be
// included at the end.
class TestTileModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFollowTheSelection_data();
    void readsFollowTheSelection();
    void writesReachTheSelectionOnly_data();
    void writesReachTheSelectionOnly();
    void writePastTheItemsAppendsOne();
    void controllerKinds();
    void pictureNameFollowsSelectionAndPhase_data();
    void pictureNameFollowsSelectionAndPhase();
    void pictureStillNamedElsewhere_data();
    void pictureStillNamedElsewhere();
};

// Row values are streamed in the order the columns are added, and QFETCH looks a column up by name
// and type, so a change here must be matched in the test below.
void TestTileModel::readsFollowTheSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("actionID");
    QTest::addColumn<int>("state");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<int>("stateCount");

    QTest::newRow("own action") << -1 << "own.uuid"
                                << "own-id" << 1 << QJsonObject {{"own", true}} << 2;
    QTest::newRow("first item") << 0 << "first.uuid"
                                << "first-id" << 0 << QJsonObject {{"n", 1}} << 1;
    QTest::newRow("second item") << 1 << "second.uuid"
                                 << "second-id" << 1 << QJsonObject {{"n", 2}} << 1;
    // The fixture's items sit at 0 and 1, so 2 is the first index past the end.
    QTest::newRow("past the items reads empty") << 2 << ""
                                                << "" << 0 << QJsonObject() << 0;
    // Only -1 stands for the action itself; another negative index is an item that is not there.
    QTest::newRow("another negative index") << -2 << ""
                                            << "" << 0 << QJsonObject() << 0;
}

void TestTileModel::readsFollowTheSelection()
{
    QFETCH(int, selected);
    QFETCH(QString, uuid);
    QFETCH(QString, actionID);
    QFETCH(int, state);
    QFETCH(QJsonObject, settings);
    QFETCH(int, stateCount);

    TileModel model = routine();
    model.selectedItemIndex = selected;
    QCOMPARE(model.actionUUID(), uuid);
    QCOMPARE(model.actionID(), actionID);
    QCOMPARE(model.state(), state);
    QCOMPARE(model.settings(), settings);
    QCOMPARE(model.states().size(), stateCount);
}

// A changedItem of -1 means the action's own record should take the writes; any other value is the
// index of the item that should.
void TestTileModel::writesReachTheSelectionOnly_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<int>("changedItem");

    QTest::newRow("own action") << -1 << 2 << -1;
    QTest::newRow("second item") << 1 << 2 << 1;
}

void TestTileModel::writesReachTheSelectionOnly()
{
    QFETCH(int, selected);
    QFETCH(int, itemCount);
    QFETCH(int, changedItem);

    TileModel model = routine();
    // Must be copied before the writes, since it is the baseline for the records that should stay
    // as they were.
    const TileModel before = model;
    model.selectedItemIndex = selected;
    // None of the three written values occurs in the fixture, so a write that lands in the wrong
    // record cannot pass unnoticed.
    model.putSettings(QJsonObject {{"written", 1}});
    model.putState(7);
    model.putActionID(QStringLiteral("new-id"));

    // A failed QCOMPARE returns from the test, so the loop runs only when the number of items is
    // right.
    QCOMPARE(model.record.actions.size(), itemCount);
    for (int i = 0; i < itemCount; ++i) {
        const QJsonObject now = model.item(i);
        if (i == changedItem) {
            // The extra parentheses keep the preprocessor from splitting the braced initializer at
            // its comma into further macro arguments.
            QCOMPARE(now.value("Settings").toObject(), (QJsonObject {{"written", 1}}));
            QCOMPARE(now.value("State").toInt(), 7);
            QCOMPARE(now.value("ActionID").toString(), QStringLiteral("new-id"));
        } else {
            // Comparing whole objects also covers the uuid and the states, which no write here
            // should touch.
            QCOMPARE(now, before.item(i));
        }
    }
    if (changedItem == -1) {
        QCOMPARE(model.record.settings, (QJsonObject {{"written", 1}}));
        QCOMPARE(model.record.state, 7);
        QCOMPARE(model.record.actionID, QStringLiteral("new-id"));
    } else {
        QCOMPARE(model.record.settings, before.record.settings);
        QCOMPARE(model.record.state, before.record.state);
        QCOMPARE(model.record.actionID, before.record.actionID);
    }
}

void TestTileModel::writePastTheItemsAppendsOne()
{
    // The multi-action editor writes a new item at the end this way.
    TileModel model = routine();
    // Index 5 lies well past the two items, yet the new one is expected directly behind them at
    // index 2, with no filler entries between.
    model.selectedItemIndex = 5;
    model.putSettings(QJsonObject {{"written", 1}});
    QCOMPARE(model.record.actions.size(), 3);
    QCOMPARE(model.itemSettings(2), (QJsonObject {{"written", 1}}));
    QCOMPARE(model.record.settings, routine().record.settings);
}

void TestTileModel::controllerKinds()
{
    TileModel model;
    QCOMPARE(model.controllerKind(), vt::actions::Controller::Keypad);
    model.controller = QStringLiteral("btn");
    QCOMPARE(model.controllerKind(), vt::actions::Controller::Button);
    QVERIFY(!model.hasAction());
}

void TestTileModel::pictureNameFollowsSelectionAndPhase_data()
{
    QTest::addColumn<bool>("hotkeySwitch");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("image");

    // Index is 1 and the state does have an Image1, but the action is no hotkey switch, so the
    // plain Image is expected.
    QTest::newRow("own action") << false << 1 << -1 << 0 << "plain.png";
    QTest::newRow("hotkey switch, first phase") << true << 0 << -1 << 0 << "phase0.png";
    // Index 1 selects the key Image1 in state 0, which holds phase1.png.
    QTest::newRow("hotkey switch, second phase") << true << 1 << -1 << 0 << "phase1.png";
    // State 1 has only an Image, so the lookup falls back to it although the phase is 1.
    QTest::newRow("hotkey switch, state without phase pictures") << true << 1 << -1 << 1 << "second.png";
    QTest::newRow("selected item: its own picture, no phase") << true << 1 << 0 << 0 << "item.png";
    // The fixture has states 0 and 1; index 2 gives an empty name.
    QTest::newRow("state past the states") << false << 0 << -1 << 2 << "";
}

void TestTileModel::pictureNameFollowsSelectionAndPhase()
{
    QFETCH(bool, hotkeySwitch);
    QFETCH(int, phase);
    QFETCH(int, selected);
    QFETCH(int, state);
    QFETCH(QString, image);

    TileModel model;
    model.record.uuid
        = hotkeySwitch ? vt::actions::identifierOf(vt::actions::ActionKind::HotkeySwitch) : QStringLiteral("own.uuid");
    model.record.settings = QJsonObject {{"Index", phase}};
    model.record.states
        = QJsonArray {QJsonObject {{"Image", "plain.png"}, {"Image0", "phase0.png"}, {"Image1", "phase1.png"}},
            QJsonObject {{"Image", "second.png"}}};
    model.record.actions = QJsonArray {QJsonObject {
        {"States", QJsonArray {QJsonObject {{"Image", "item.png"}}}}, {"Settings", QJsonObject {{"Index", phase}}}}};
    model.selectedItemIndex = selected;
    QCOMPARE(model.image(state), image);
}

// The pair exceptState and exceptKey marks the one place left out of the search. Each name occurs
// at most once in the fixture, so leaving out its only place turns the answer to false.
void TestTileModel::pictureStillNamedElsewhere_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<int>("exceptState");
    QTest::addColumn<QString>("exceptKey");
    QTest::addColumn<bool>("named");

    // A picture file is deleted only when nothing else names it: another state, a phase picture, or an item.
    QTest::newRow("only the place being replaced") << "mine.png" << 0 << "Image" << false;
    QTest::newRow("another state") << "shared.png" << 0 << "Image" << true;
    // Only the Image key of state 0 is left out; Image1 in that same state still holds phase.png,
    // so the answer is true.
    QTest::newRow("a phase picture of the same state") << "phase.png" << 0 << "Image" << true;
    QTest::newRow("the phase picture being replaced") << "phase.png" << 0 << "Image1" << false;
    // State -1 matches no entry of the states array, and the name is found in the States of an
    // item.
    QTest::newRow("an item's state") << "item.png" << -1 << "" << true;
    QTest::newRow("nowhere") << "gone.png" << -1 << "" << false;
}

void TestTileModel::pictureStillNamedElsewhere()
{
    QFETCH(QString, image);
    QFETCH(int, exceptState);
    QFETCH(QString, exceptKey);
    QFETCH(bool, named);

    TileModel model;
    model.record.states = QJsonArray {
        QJsonObject {{"Image", "mine.png"}, {"Image1", "phase.png"}}, QJsonObject {{"Image", "shared.png"}}};
    model.record.actions = QJsonArray {QJsonObject {{"States", QJsonArray {QJsonObject {{"Image", "item.png"}}}}}};
    QCOMPARE(model.imageStillNamed(image, exceptState, exceptKey), named);
}

// Runs the tests under a QCoreApplication, so no display is needed; a test that creates a widget
// would need a different main macro.
QTEST_GUILESS_MAIN(TestTileModel)
#include "tst_tilemodel.moc"
