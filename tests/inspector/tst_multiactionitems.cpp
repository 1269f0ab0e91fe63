#include "inspector/vtactionpropertyinspectorlabel.h"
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
};

void TstMultiActionItems::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TstMultiActionItems::itemEditsGoIntoTheItem()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("multiactions.routine"), QJsonObject {{"cycleNumber", 2}});
    tile->setMultiActionData(
        {item(builtIn("system.text"), {{"pastedText", "one"}}, "t1"), item(builtIn("network.udp"), {}, "t2")});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();

    panel.onMultiActionCurrentItemChanged(0, builtIn("system.text"));
    QVERIFY(!panel.systemPages().text->isHidden());
    QCOMPARE(panel.systemPages().textField->toPlainText(), QStringLiteral("one"));
    QCOMPARE(panel.titleEdit()->toPlainText(), QStringLiteral("t1"));
    panel.systemPages().textField->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel.systemPages().textField, "!");

    const QJsonObject stored = fixture.storedAction();
    QCOMPARE(stored.value("Actions").toArray().at(0).toObject().value("Settings").toObject().value("pastedText"),
        QJsonValue("one!"));
    QCOMPARE(stored.value("Settings").toObject(), QJsonObject({{"cycleNumber", 2}}));

    panel.onMultiActionCurrentItemChanged(1, builtIn("network.udp"));
    QVERIFY(panel.systemPages().text->isHidden());
    QVERIFY(!panel.systemPages().udp->isHidden());
}

void TstMultiActionItems::itemTitleIsSignalledNotDrawn()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("multiactions.routine"));
    tile->setMultiActionData({item(builtIn("system.text"), {}, "old")});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();
    panel.onMultiActionCurrentItemChanged(0, builtIn("system.text"));
    QSignalSpy titles(&panel, &VTPropertyInspectorWidget::sigMultiActionItemTitleChanged);

    panel.titleEdit()->setPlainText("new");

    QCOMPARE(titles.count(), 1);
    QCOMPARE(titles.at(0).at(0).toString(), QStringLiteral("new"));
    QCOMPARE(titles.at(0).at(1).toInt(), 0);
    const QJsonObject stored = fixture.storedAction();
    QCOMPARE(
        stored.value("Actions").toArray().at(0).toObject().value("States").toArray().at(0).toObject().value("Title"),
        QJsonValue("new"));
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
    panel.onMultiActionCurrentItemChanged(-1, uuid);

    QVERIFY(!panel.navigationPages().countRow->isHidden());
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
    connect(tile, &VTActionCanvasLabel::sigShowActionPropertyInspectorWidget, &panel,
        &VTPropertyInspectorWidget::showActionPropertyInspectorWidget);
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();
    panel.onMultiActionCurrentItemChanged(0, builtIn("system.text"));
    QCOMPARE(tile->getSelectedItemIndex(), 0);

    panel.onHideMultiActionConfigWidget();

    QCOMPARE(tile->getSelectedItemIndex(), -1);
    QVERIFY(!panel.isMultiActionEditing());
    QVERIFY(panel.systemPages().text->isHidden());
    QVERIFY(!panel.navigationPages().cycleArea->isHidden());
    QVERIFY(!panel.navigationPages().dirButton->isHidden());
}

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

    panel.clickedBoldButton(true);
    panel.clickedFontPositionButton(36);
    const QJsonObject state = fixture.storedAction().value("States").toArray().at(0).toObject();
    QCOMPARE(state.value("FontStyle").toString(), QStringLiteral("Bold"));
    QCOMPARE(state.value("TitleAlignment").toString(), QStringLiteral("top"));
}

void TstMultiActionItems::delayItemGetsItsDelayWritten()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("multiactions.routine"));
    tile->setMultiActionData({item(builtIn("system.text"), {}, "a"), item(builtIn("multiactions.delay"), {}, "")});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    panel.onShowMultiActionConfigWidget();
    panel.onMultiActionCurrentItemChanged(1, builtIn("multiactions.delay"));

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
    QCOMPARE(storedDelay(), QJsonValue(1000));
    QVERIFY(!panel.navigationPages().delay->isHidden());
    QCOMPARE(panel.navigationPages().delayField->text(), QStringLiteral("1000"));
    QVERIFY(!panel.getActionPropertyInspectorLabel()->isClickable());

    panel.navigationPages().delayField->selectAll();
    QTest::keyClicks(panel.navigationPages().delayField, "250");
    QCOMPARE(storedDelay(), QJsonValue(250));
}

QTEST_MAIN(TstMultiActionItems)
#include "tst_multiactionitems.moc"
