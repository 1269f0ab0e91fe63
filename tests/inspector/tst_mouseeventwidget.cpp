/*
 * Drives the mouse event editor through simulated key presses and direct calls, then checks field
 * texts, emitted signals and visible parts. Each test function builds its own editor, so the rows
 * of a data table don't affect one another. The typing tests send keys one by one and read the
 * last signal raised, while the setter test checks that changes made by the program stay silent.
 * The layout test first puts the editor into its wheel layout and then switches, because what a
 * layout keeps from the previous one is part of what is checked.
 */
#include "inspector/customselectbutton.h"
#include "inspector/mouseeventpluginwidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// Fields are found by their order among the editor's children: 0 is X and 2 is the wheel amount.
// Adding or reordering line edits in the editor shifts these numbers, and at() asserts on a
// position past the end.
QLineEdit* fieldAt(MouseEventPluginWidget& editor, int position)
{
    return editor.findChildren<QLineEdit*>().at(position);
}

} // namespace

class TstMouseEventWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typing_data();
    void typing();
    void wheelTyping_data();
    void wheelTyping();
    void settersRaiseNothing();
    void layouts_data();
    void layouts();
    void positionLine();
};

void TstMouseEventWidget::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("lastX");

    QTest::newRow("single digit is reported") << "7"
                                              << "7" << 7;
    // A refused key leaves the text and the last report as they were: of "01" only the 0 is taken.
    QTest::newRow("leading zero refuses more digits") << "01"
                                                      << "0" << 0;
    QTest::newRow("five digits") << "99999"
                                 << "99999" << 99999;
    QTest::newRow("sixth digit refused") << "123456"
                                         << "12345" << 12345;
    QTest::newRow("sign refused") << "-5"
                                  << "5" << 5;
}

void TstMouseEventWidget::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, lastX);

    MouseEventPluginWidget editor;
    // The signal carries both coordinates, so Y gets a known value to show that typing in X passes
    // it on unchanged.
    editor.setYCoordinate(300);
    QSignalSpy spy(&editor, &MouseEventPluginWidget::sigCoordinateChanged);
    QLineEdit* x = fieldAt(editor, 0);
    QTest::keyClicks(x, keys);

    QCOMPARE(x->text(), shown);
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).toInt(), lastX);
    QCOMPARE(spy.last().at(1).toInt(), 300);

    // An emptied field is reported as -1, which keeps it apart from a typed 0.
    x->selectAll();
    QTest::keyClick(x, Qt::Key_Backspace);
    QCOMPARE(spy.last().at(0).toInt(), -1);
    QCOMPARE(spy.last().at(1).toInt(), 300);
}

void TstMouseEventWidget::wheelTyping_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("reported");

    // A minus alone isn't a number yet, so 0 is reported while the field goes on showing the sign.
    QTest::newRow("lone minus reports 0") << "-"
                                          << "-" << 0;
    QTest::newRow("minus twelve") << "-12"
                                  << "-12" << -12;
    QTest::newRow("fourth digit refused") << "1234"
                                          << "123" << 123;
    QTest::newRow("minus zero refused") << "-0"
                                        << "-" << 0;
}

void TstMouseEventWidget::wheelTyping()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, reported);

    MouseEventPluginWidget editor;
    QSignalSpy spy(&editor, &MouseEventPluginWidget::sigAmountOfWheelMovementChanged);
    QLineEdit* wheel = fieldAt(editor, 2);
    QTest::keyClicks(wheel, keys);

    QCOMPARE(wheel->text(), shown);
    QCOMPARE(spy.last().at(0).toInt(), reported);
}

void TstMouseEventWidget::settersRaiseNothing()
{
    MouseEventPluginWidget editor;
    QSignalSpy coordinates(&editor, &MouseEventPluginWidget::sigCoordinateChanged);
    QSignalSpy events(&editor, &MouseEventPluginWidget::sigEventChanged);
    editor.setXCoordinate(250);
    editor.setDefaultMouseEvent(2);
    QCOMPARE(fieldAt(editor, 0)->text(), QStringLiteral("250"));
    QCOMPARE(editor.eventChooser()->getDefaultItemIndex(), 2);
    editor.clearLineEdit();
    QVERIFY(fieldAt(editor, 0)->text().isEmpty());
    // The spies were attached before the setters ran, so a signal from any of the three calls
    // would be counted here.
    QCOMPARE(coordinates.count(), 0);
    QCOMPARE(events.count(), 0);
}

void TstMouseEventWidget::layouts_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("buttonIndex");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("buttonShown");
    QTest::addColumn<bool>("coordinatesShown");
    QTest::addColumn<bool>("wheelShown");
    QTest::addColumn<int>("currentButton");

    QTest::newRow("click") << 0 << 1 << 6 << true << true << false << 1;
    QTest::newRow("double click") << 1 << 5 << 6 << true << true << false << 5;
    // The move layout hides the button chooser but leaves it as the wheel layout set it up: 2
    // entries with entry 1 current. The buttonIndex of 0 isn't passed on for this event.
    QTest::newRow("move keeps the list") << 2 << 0 << 2 << false << true << false << 1;
    // Index 4 doesn't fit a list of 2 entries, so entry 1 from the first wheel layout stays
    // current.
    QTest::newRow("wheel, index kept when out of range") << 3 << 4 << 2 << true << false << true << 1;
}

void TstMouseEventWidget::layouts()
{
    QFETCH(int, event);
    QFETCH(int, buttonIndex);
    QFETCH(int, buttons);
    QFETCH(bool, buttonShown);
    QFETCH(bool, coordinatesShown);
    QFETCH(bool, wheelShown);
    QFETCH(int, currentButton);

    MouseEventPluginWidget editor;
    // isVisible() is false for children of a window that isn't shown, so the checks below need
    // this call.
    editor.show();
    editor.showMouseWheelRollWidget(1);
    switch (event) {
    case 0:
        editor.showMouseClickWidget(buttonIndex);
        break;
    case 1:
        editor.showMouseDoubleClickWidget(buttonIndex);
        break;
    case 2:
        editor.showMouseMoveWidget();
        break;
    default:
        editor.showMouseWheelRollWidget(buttonIndex);
    }
    QCOMPARE(editor.buttonChooser()->getItems().size(), buttons);
    QCOMPARE(editor.buttonChooser()->isVisible(), buttonShown);
    QCOMPARE(fieldAt(editor, 0)->isVisible(), coordinatesShown);
    QCOMPARE(fieldAt(editor, 1)->isVisible(), coordinatesShown);
    QCOMPARE(fieldAt(editor, 2)->isVisible(), wheelShown);
    QCOMPARE(editor.buttonChooser()->getDefaultItemIndex(), currentButton);
}

void TstMouseEventWidget::positionLine()
{
    MouseEventPluginWidget editor;
    editor.updateCurrentCoordinateDisplay(1440, 900);
    bool found = false;
    for (QLabel* label : editor.findChildren<QLabel*>())
        found = found || label->text() == QStringLiteral("当前鼠标位置：X: 1440 Y: 900");
    QVERIFY(found);
}

QTEST_MAIN(TstMouseEventWidget)
#include "tst_mouseeventwidget.moc"
