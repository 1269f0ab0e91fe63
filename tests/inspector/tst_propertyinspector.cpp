#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "inspectorfixture.h"
#include "tiles/tilequerydialog.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

using vt::test::builtIn;

class TstPropertyInspector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void newPanelShowsOnlyTheSelectKeyTip();
    void tipsAndSelectionSwitchTheViews();
    void nullTileLeavesTheViewButClearsTheContext();
    void titleEditShowsTheFirstStateTitle();
    void deleteKey_data();
    void deleteKey();
    void backToParentHasNoDeleteButton();
};

void TstPropertyInspector::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TstPropertyInspector::newPanelShowsOnlyTheSelectKeyTip()
{
    VTPropertyInspectorWidget panel;
    QVERIFY(panel.isSelectActionTipsShown());
    QVERIFY(!panel.isAddActionTipsShown());
    QVERIFY(!panel.isInspectorAreaShown());
    QVERIFY(!panel.getActionPropertyInspectorLabel()->getActionCanvasLabel());
}

void TstPropertyInspector::tipsAndSelectionSwitchTheViews()
{
    vt::test::InspectorFixture fixture;
    QVERIFY(fixture.isValid());
    VTActionCanvasLabel* tile = fixture.tile(builtIn(QStringLiteral("system.multimedia")));
    VTPropertyInspectorWidget panel;

    panel.showActionPropertyInspectorWidget(tile);
    QVERIFY(panel.isInspectorAreaShown());
    QVERIFY(!panel.isSelectActionTipsShown());
    QVERIFY(!panel.isAddActionTipsShown());
    QCOMPARE(panel.getActionPropertyInspectorLabel()->getActionCanvasLabel(), tile);

    tile->setPropertyInspectorContext(QStringLiteral("ctx"));
    panel.showAddActionTipsWidget();
    QVERIFY(panel.isAddActionTipsShown());
    QVERIFY(!panel.isSelectActionTipsShown());
    QVERIFY(!panel.isInspectorAreaShown());
    QVERIFY(tile->getPropertyInspectorContext().isEmpty());
    QVERIFY(!panel.getActionPropertyInspectorLabel()->getActionCanvasLabel());

    panel.showSelectActionTipsWidget();
    QVERIFY(panel.isSelectActionTipsShown());
    QVERIFY(!panel.isAddActionTipsShown());
}

void TstPropertyInspector::nullTileLeavesTheViewButClearsTheContext()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn(QStringLiteral("system.multimedia")));
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    tile->setPropertyInspectorContext(QStringLiteral("ctx"));

    panel.showActionPropertyInspectorWidget(nullptr);

    QVERIFY(tile->getPropertyInspectorContext().isEmpty());
    QVERIFY(panel.isInspectorAreaShown());
    QCOMPARE(panel.getActionPropertyInspectorLabel()->getActionCanvasLabel(), tile);
}

void TstPropertyInspector::titleEditShowsTheFirstStateTitle()
{
    vt::test::InspectorFixture fixture;
    const QJsonArray states {QJsonObject {{QStringLiteral("Title"), QStringLiteral("first")}},
        QJsonObject {{QStringLiteral("Title"), QStringLiteral("second")}}};
    VTActionCanvasLabel* tile
        = fixture.tile(builtIn(QStringLiteral("system.multimedia")), {}, QStringLiteral("Keypad"), states);
    ActionData data = tile->getActionData();
    data.state = 1;
    tile->setActionData(data);
    VTPropertyInspectorWidget panel;

    panel.showActionPropertyInspectorWidget(tile);

    auto* titleEdit = panel.findChild<QTextEdit*>(QStringLiteral("titleEdit"));
    QVERIFY(titleEdit);
    QCOMPARE(titleEdit->toPlainText(), QStringLiteral("first"));
}

void TstPropertyInspector::deleteKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("clickedStyle");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true << true;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << true << true;
    QTest::newRow("shift+delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << true << false;
    QTest::newRow("tile not clicked") << int(Qt::Key_Delete) << int(Qt::NoModifier) << false << false;
    QTest::newRow("other key") << int(Qt::Key_A) << int(Qt::NoModifier) << true << false;
}

void TstPropertyInspector::deleteKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, clickedStyle);
    QFETCH(bool, deleted);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn(QStringLiteral("system.multimedia")));
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    if (clickedStyle)
        tile->changeToClickStyles();
    QSignalSpy spy(tile, &VTActionCanvasLabel::sigDeleteThisAction);
    // The tile asks before it deletes; the question is declined here, the request is what is looked at.
    TileQueryDialog::setAnswerHook([](const TileQueryDialog::Texts&) { return TileQueryDialog::Answer(); });

    QTest::keyClick(&panel, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    TileQueryDialog::setAnswerHook({});

    QCOMPARE(spy.count(), deleted ? 1 : 0);
}

void TstPropertyInspector::backToParentHasNoDeleteButton()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn(QStringLiteral("profile.backtoparent")));
    tile->changeToClickStyles();
    VTPropertyInspectorWidget panel;
    panel.show();
    panel.showActionPropertyInspectorWidget(tile);
    QSignalSpy spy(tile, &VTActionCanvasLabel::sigDeleteThisAction);

    QTest::keyClick(&panel, Qt::Key_Delete);

    QCOMPARE(spy.count(), 0);
    auto* deleteButton = panel.findChild<QPushButton*>(QStringLiteral("deleteActionButton"));
    QVERIFY(deleteButton);
    QVERIFY(deleteButton->isHidden());
}

QTEST_MAIN(TstPropertyInspector)
#include "tst_propertyinspector.moc"
