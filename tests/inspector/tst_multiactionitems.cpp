/*
 * Checks how the property inspector edits a key that holds a list of actions, using a tile from
 * the fixture and the action stored for it. The usual order of calls is to give the tile its
 * items, show it in the panel, open the multi-action editor and then select a row. Rows from 0 up
 * are items and -1 is the key itself, and this choice decides which pages show and where an edit
 * is written. The tests then edit through the panel and read the stored JSON back, looking at the
 * place that must change and at the neighbours that must not.
 */
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspector/vtmultiactiondelaysconfigwidget.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "inspectorfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

using vt::test::builtIn;

namespace {

// Builds one list entry in the shape the tests read back, with the title in the first entry of
// States. The name is the same for all items, so they are told apart by position, UUID and title.
QJsonObject item(const QString& uuid, const QJsonObject& settings, const QString& title)
{
    return {{"UUID", uuid}, {"Name", "Item"}, {"Settings", settings},
        {"States", QJsonArray {QJsonObject {{"Title", title}}}}};
}

} // namespace

class TstMultiActionItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void itemEditsGoIntoTheItem();
    void itemTitleIsSignalledNotDrawn();
    void headPageShowsTheCycleAreaOnlyForRandom_data();
    void headPageShowsTheCycleAreaOnlyForRandom();
    void leavingTheEditorShowsTheKeyAgain();
    void keyTitleIsSavedFromTheTitleLine();
    void delayItemGetsItsDelayWritten();
    void delaysEditorFollowsTheSelection_data();
    void delaysEditorFollowsTheSelection();
    void delaysEditorChangesGoIntoTheSelectedItem_data();
    void delaysEditorChangesGoIntoTheSelectedItem();
};

void TstMultiActionItems::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TstMultiActionItems::itemEditsGoIntoTheItem()
{
    vt::test::InspectorFixture fixture;
    // The key gets settings of its own so that they can be told from the settings of its items.
    VTActionCanvasLabel* tile = fixture.tile(builtIn("multiactions.routine"), QJsonObject {{"cycleNumber", 2}});
    tile->setMultiActionData(
        {item(builtIn("system.text"), {{"pastedText", "one"}}, "t1"), item(builtIn("network.udp"), {}, "t2")});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();

    panel.onMultiActionCurrentItemChanged(0, builtIn("system.text"));
    // isHidden() looks at the widget's own flag. The panel is never shown in these tests, so
    // isVisible() would be false for its pages whatever the selection.
    QVERIFY(!panel.systemPages().text->isHidden());
    QCOMPARE(panel.systemPages().textField->toPlainText(), QStringLiteral("one"));
    QCOMPARE(panel.titleEdit()->toPlainText(), QStringLiteral("t1"));
    // Moving the cursor to the end makes the typed character give "one!" wherever loading the text
    // left the cursor.
    panel.systemPages().textField->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel.systemPages().textField, "!");

    const QJsonObject stored = fixture.storedAction();
    QCOMPARE(stored.value("Actions").toArray().at(0).toObject().value("Settings").toObject().value("pastedText"),
        QJsonValue("one!"));
    // The edit must not reach the key's own settings, which are stored in the same object as the
    // item list.
    QCOMPARE(stored.value("Settings").toObject(), QJsonObject({{"cycleNumber", 2}}));

    // A change of row has to swap pages as well, or the text field of item 0 would stay in view
    // while item 1 is selected.
    panel.onMultiActionCurrentItemChanged(1, builtIn("network.udp"));
    QVERIFY(panel.systemPages().text->isHidden());
    QVERIFY(!panel.systemPages().udp->isHidden());
}

// An item's title goes into the item and out through the signal, while the title of the key itself
// stays as it is. The signal hands over the new text and the row, here "new" and 0.
void TstMultiActionItems::itemTitleIsSignalledNotDrawn()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("multiactions.routine"));
    tile->setMultiActionData({item(builtIn("system.text"), {}, "old")});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();
    panel.onMultiActionCurrentItemChanged(0, builtIn("system.text"));
    // Attached after the row is selected, so a signal raised while "old" is loaded into the field
    // wouldn't be counted.
    QSignalSpy titles(&panel, &VTPropertyInspectorWidget::sigMultiActionItemTitleChanged);

    panel.titleEdit()->setPlainText("new");

    QCOMPARE(titles.count(), 1);
    QCOMPARE(titles.at(0).at(0).toString(), QStringLiteral("new"));
    QCOMPARE(titles.at(0).at(1).toInt(), 0);
    const QJsonObject stored = fixture.storedAction();
    QCOMPARE(
        stored.value("Actions").toArray().at(0).toObject().value("States").toArray().at(0).toObject().value("Title"),
        QJsonValue("new"));
    // A missing key title reads as an empty string and passes too; only a copy of the item's title
    // fails.
    QVERIFY(stored.value("States").toArray().at(0).toObject().value("Title").toString() != QStringLiteral("new"));
}

void TstMultiActionItems::headPageShowsTheCycleAreaOnlyForRandom_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("cycleShown");
    QTest::newRow("routine") << builtIn("multiactions.routine") << false;
    QTest::newRow("random") << builtIn("multiactions.random") << true;
    QTest::newRow("knob group") << builtIn("system.KnobOperatingGroup") << false;
}

void TstMultiActionItems::headPageShowsTheCycleAreaOnlyForRandom()
{
    QFETCH(QString, uuid);
    QFETCH(bool, cycleShown);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(uuid);
    tile->setMultiActionData({item(builtIn("system.text"), {}, "a"), item(builtIn("page.next"), {}, "b")});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();
    // Row -1 opens the head page, which stands for the key and not for one of its items, so the
    // key's own UUID goes with it.
    panel.onMultiActionCurrentItemChanged(-1, uuid);

    QVERIFY(!panel.navigationPages().countRow->isHidden());
    // The number comes from the two items given to the tile above, which are of different kinds.
    QCOMPARE(panel.navigationPages().countLabel->text(), QStringLiteral("2 个项目"));
    QCOMPARE(!panel.navigationPages().cycleArea->isHidden(), cycleShown);
    QVERIFY(panel.navigationPages().dirButton->isHidden());
}

void TstMultiActionItems::leavingTheEditorShowsTheKeyAgain()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("multiactions.routine"));
    tile->setMultiActionData({item(builtIn("system.text"), {}, "a")});
    VTPropertyInspectorWidget panel;
    // Lets a show request from the tile reach the panel, so that the key's page can come back when
    // the editor closes.
    connect(tile, &VTActionCanvasLabel::sigShowActionPropertyInspectorWidget, &panel,
        &VTPropertyInspectorWidget::showActionPropertyInspectorWidget);
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();
    panel.onMultiActionCurrentItemChanged(0, builtIn("system.text"));
    QCOMPARE(tile->getSelectedItemIndex(), 0);

    panel.onHideMultiActionConfigWidget();

    // Closing the editor must also drop the tile's selected row, which was 0 just before.
    QCOMPARE(tile->getSelectedItemIndex(), -1);
    QVERIFY(!panel.isMultiActionEditing());
    QVERIFY(panel.systemPages().text->isHidden());
    // For a routine key the head page hides both of these, so finding them again shows that the
    // panel is back on the key's ordinary page.
    QVERIFY(!panel.navigationPages().cycleArea->isHidden());
    QVERIFY(!panel.navigationPages().dirButton->isHidden());
}

// A plain key keeps the title in its own first state, line break included. The item signal stays
// silent because no item is being edited.
void TstMultiActionItems::keyTitleIsSavedFromTheTitleLine()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.text"));
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    QSignalSpy titles(&panel, &VTPropertyInspectorWidget::sigMultiActionItemTitleChanged);

    panel.titleEdit()->setPlainText("Hello\nWorld");

    QCOMPARE(fixture.storedAction().value("States").toArray().at(0).toObject().value("Title").toString(),
        QStringLiteral("Hello\nWorld"));
    QCOMPARE(titles.count(), 0);

    // Style changes go into the same state as the title: bold is stored as a FontStyle text, and
    // button id 36 as "top".
    panel.clickedBoldButton(true);
    panel.clickedFontPositionButton(36);
    const QJsonObject state = fixture.storedAction().value("States").toArray().at(0).toObject();
    QCOMPARE(state.value("FontStyle").toString(), QStringLiteral("Bold"));
    QCOMPARE(state.value("TitleAlignment").toString(), QStringLiteral("top"));
}

// Selecting a delay item that has no delay yet writes 1000 into its settings at once, before
// anything is typed, and shows the same number in the field.
void TstMultiActionItems::delayItemGetsItsDelayWritten()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("multiactions.routine"));
    tile->setMultiActionData({item(builtIn("system.text"), {}, "a"), item(builtIn("multiactions.delay"), {}, "")});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();
    panel.onMultiActionCurrentItemChanged(1, builtIn("multiactions.delay"));

    // Fetches the stored action afresh on each call, so the same lambda serves before and after
    // the edit. Index 1 is the delay item.
    const auto storedDelay = [&fixture] {
        return fixture.storedAction()
            .value("Actions")
            .toArray()
            .at(1)
            .toObject()
            .value("Settings")
            .toObject()
            .value("delay");
    };
    // The delay has to be stored as a JSON number; the text "1000" wouldn't compare equal.
    QCOMPARE(storedDelay(), QJsonValue(1000));
    QVERIFY(!panel.navigationPages().delay->isHidden());
    QCOMPARE(panel.navigationPages().delayField->text(), QStringLiteral("1000"));
    QVERIFY(!panel.getActionPropertyInspectorLabel()->isClickable());

    // With the old text selected, the first digit replaces 1000 instead of being added to it.
    panel.navigationPages().delayField->selectAll();
    QTest::keyClicks(panel.navigationPages().delayField, "250");
    QCOMPARE(storedDelay(), QJsonValue(250));
}

void TstMultiActionItems::delaysEditorFollowsTheSelection_data()
{
    // Each step is "show" (the editor asks for the delays editor), "hide" (it asks to hide it), "row <n> <uuid>" (a
    // row of the item list is pressed) or "leave" (the editor is closed); the state after the step follows.
    QTest::addColumn<QString>("uuid");
    // The three lists below run in parallel with this one: entry i is the state expected after
    // step i, so a new step needs a value in each of them.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("delaysShown");
    QTest::addColumn<QList<bool>>("titleStyleShown");
    QTest::addColumn<QList<bool>>("imageClickable");

    // While the delays editor is open, the title style button is hidden and the image can't be
    // clicked. Row 1 is the delay item, where all three are off; "hide" then brings the button and
    // the clickable image back although that row is still selected.
    QTest::newRow("multi-action") << builtIn("multiactions.routine")
                                  << QStringList {"show", "row -1 multiactions.routine", "show",
                                         "row 1 multiactions.delay", "hide", "show", "leave"}
                                  << QList<bool> {true, false, true, false, false, true, false}
                                  << QList<bool> {false, true, false, false, true, false, true}
                                  << QList<bool> {false, true, false, false, true, false, true};
    // Here row 0 is an ordinary text item, and selecting it is enough to close the delays editor
    // and restore the other two.
    QTest::newRow("knob group: any item hides it")
        << builtIn("system.KnobOperatingGroup") << QStringList {"show", "row 0 system.text"}
        << QList<bool> {true, false} << QList<bool> {false, true} << QList<bool> {false, true};
}

void TstMultiActionItems::delaysEditorFollowsTheSelection()
{
    QFETCH(QString, uuid);
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, delaysShown);
    QFETCH(QList<bool>, titleStyleShown);
    QFETCH(QList<bool>, imageClickable);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(uuid);
    tile->setMultiActionData({item(builtIn("system.text"), {}, "a"), item(builtIn("multiactions.delay"), {}, "")});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    // Outside editing the delays editor never shows.
    panel.onShowMultiActionDelaysConfigWidget();
    QVERIFY(panel.multiActionDelaysEditor()->isHidden());
    QVERIFY(!panel.titleStyleButton()->isHidden());
    panel.onShowMultiActionConfigWidget();

    // One panel is kept through all steps, as an expected state can depend on the steps before it.
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList step = steps.at(i).split(QLatin1Char(' '));
        if (step.first() == QLatin1String("show"))
            panel.onShowMultiActionDelaysConfigWidget();
        else if (step.first() == QLatin1String("hide"))
            panel.onHideMultiActionDelaysConfigWidget();
        else if (step.first() == QLatin1String("leave"))
            panel.onHideMultiActionConfigWidget();
        else
            panel.onMultiActionCurrentItemChanged(step.at(1).toInt(), builtIn(step.at(2)));
        // The step's text serves as the failure message, so a failing row names its step. The
        // array is held in a variable because constData() has to stay valid through the three
        // checks.
        const QByteArray where = steps.at(i).toUtf8();
        // isHidden() is the opposite of the expected flag, hence the != here and on the next
        // check; isClickable() is compared directly.
        QVERIFY2(panel.multiActionDelaysEditor()->isHidden() != delaysShown.at(i), where.constData());
        QVERIFY2(panel.titleStyleButton()->isHidden() != titleStyleShown.at(i), where.constData());
        QVERIFY2(panel.getActionPropertyInspectorLabel()->isClickable() == imageClickable.at(i), where.constData());
    }
}

void TstMultiActionItems::delaysEditorChangesGoIntoTheSelectedItem_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("editorClosed");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<int>("delay1");
    QTest::addColumn<int>("delay2");
    QTest::addColumn<QJsonValue>("expected");

    const QJsonObject fiveAndTwoHundred {{"Delay1", 5}, {"Delay2", 200}};
    QTest::newRow("first delays of an item") << 0 << false << QJsonValue() << 5 << 200 << QJsonValue(fiveAndTwoHundred);
    // Only Delay2 differs from the stored pair, yet the whole object is expected back, with 5 kept
    // and 200 replaced by 300.
    QTest::newRow("one delay changed") << 0 << false << QJsonValue(fiveAndTwoHundred) << 5 << 300
                                       << QJsonValue(QJsonObject {{"Delay1", 5}, {"Delay2", 300}});
    // Delays of 1 and 100 are the defaults, and sending them leaves the entry as it was.
    // QJsonValue() is a JSON null, so null expected back means that nothing was written.
    QTest::newRow("the defaults write nothing") << 0 << false << QJsonValue() << 1 << 100 << QJsonValue();
    QTest::newRow("the key itself has no delays") << -1 << false << QJsonValue() << 5 << 200 << QJsonValue();
    // The input is that of the first row, but the editor is left before the signal arrives, so
    // there is no selected item to take the delays.
    QTest::newRow("nothing once the editor closed") << 0 << true << QJsonValue() << 5 << 200 << QJsonValue();
}

// Sends one pair of delays to the panel and looks at the three places it could land: item 0, item
// 1 and the key.
void TstMultiActionItems::delaysEditorChangesGoIntoTheSelectedItem()
{
    QFETCH(int, row);
    QFETCH(bool, editorClosed);
    QFETCH(QJsonValue, stored);
    QFETCH(int, delay1);
    QFETCH(int, delay2);
    QFETCH(QJsonValue, expected);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("multiactions.routine"));
    QJsonObject first = item(builtIn("system.text"), {}, "a");
    if (!stored.isUndefined())
        first.insert("MultiActionDelays", stored);
    tile->setMultiActionData({first, item(builtIn("system.hotkey"), {}, "b")});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();
    // The UUID has to go with the row: the key's own for -1, the text item's for 0.
    panel.onMultiActionCurrentItemChanged(row, row < 0 ? builtIn("multiactions.routine") : builtIn("system.text"));
    if (editorClosed)
        panel.onHideMultiActionConfigWidget();

    // Raised by the test itself, so what is checked is the panel's handling of the signal and not
    // the input fields of the delays editor.
    Q_EMIT panel.multiActionDelaysEditor()->sigDelaysChanged(delay1, delay2);

    const QJsonObject action = fixture.storedAction();
    const QJsonArray items = action.value("Actions").toArray();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).toObject().value("MultiActionDelays"), expected.isUndefined() ? stored : expected);
    // The item at index 1 and the key itself must stay without the entry, whichever row was
    // selected.
    QVERIFY(!items.at(1).toObject().contains("MultiActionDelays"));
    QVERIFY(!action.contains("MultiActionDelays"));
}

QTEST_MAIN(TstMultiActionItems)
#include "tst_multiactionitems.moc"
