/*
 * Checks small input widgets by sending them key and mouse events and reading back their state.
 * The text edit takes hex digits, which it groups in pairs, and refuses other keys with an error
 * box. Where typing is tested, an answer hook on CustomMessageBox counts or records the requests
 * and replies Ok, so the tests can check how many boxes were asked for.
 */
#include "platform/dialogs/custommessagebox.h"
#include "widgets/vtradiobutton.h"
#include "widgets/vtspinbox.h"
#include "widgets/vttextedit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TstSmallControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void hexTyping_data();
    void hexTyping();
    void refusedKeysShowOneErrorEach_data();
    void refusedKeysShowOneErrorEach();
    void pasteFromTheKeyboardIsBlocked();
    void spinBoxDropsItsSelection();
    void radioButtonTogglesAnywhereInside();
};

void TstSmallControls::cleanup()
{
    // Runs after every test function and data row, also after a failed one. The hooks capture
    // locals of the test by reference, so one left installed would write to variables that are
    // gone.
    CustomMessageBox::setAnswerHook({});
}

void TstSmallControls::hexTyping_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");

    // The blank comes with the next digit and not right after a pair, so none trails the last one:
    // 010aF0 becomes 01 0a F0.
    QTest::newRow("pairs from an empty field") << ""
                                               << "010aF0"
                                               << "01 0a F0";
    QTest::newRow("a blank behind a pair gets a second one") << "01 "
                                                             << "a"
                                                             << "01  a";
    QTest::newRow("upper-case digits") << ""
                                       << "AB"
                                       << "AB";
}

void TstSmallControls::hexTyping()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, result);

    VTTextEdit edit;
    edit.setPlainText(start);
    // setPlainText leaves the cursor at the start, and the typed keys would land there.
    edit.moveCursor(QTextCursor::End);
    int boxes = 0;
    CustomMessageBox::setAnswerHook([&](const CustomMessageBox::Request&) {
        ++boxes;
        return QMessageBox::Ok;
    });
    QTest::keyClicks(&edit, keys);
    QCOMPARE(edit.toPlainText(), result);
    QCOMPARE(boxes, 0);
}

void TstSmallControls::refusedKeysShowOneErrorEach_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("return") << int(Qt::Key_Return) << "\r";
    QTest::newRow("blank") << int(Qt::Key_Space) << " ";
    QTest::newRow("letter g") << int(Qt::Key_G) << "g";
}

void TstSmallControls::refusedKeysShowOneErrorEach()
{
    QFETCH(int, key);
    QFETCH(QString, text);

    VTTextEdit edit;
    edit.setPlainText("01");
    edit.moveCursor(QTextCursor::End);
    QList<CustomMessageBox::Request> boxes;
    CustomMessageBox::setAnswerHook([&](const CustomMessageBox::Request& request) {
        boxes.append(request);
        return QMessageBox::Ok;
    });
    // Built by hand so that the row's key and text go in together. sendEvent delivers at once, so
    // the list of boxes is filled when it returns.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);

    QCOMPARE(edit.toPlainText(), QStringLiteral("01"));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).kind, CustomMessageBox::Kind::Error);
    QCOMPARE(boxes.at(0).title, QStringLiteral("错误"));
    QCOMPARE(boxes.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TstSmallControls::pasteFromTheKeyboardIsBlocked()
{
    VTTextEdit edit;
    edit.setPlainText("01 02");
    QApplication::clipboard()->setText("zz");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.toPlainText(), QStringLiteral("01 02"));
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit.textCursor().selectedText(), QStringLiteral("01 02"));
    // Moving the cursor drops the selection made by Ctrl+A; otherwise Backspace would delete the
    // whole text instead of the last digit.
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.toPlainText(), QStringLiteral("01 0"));
}

void TstSmallControls::spinBoxDropsItsSelection()
{
    VTSpinBox spin;
    spin.setRange(6, 42);
    spin.setValue(16);
    spin.show();
    QLineEdit* field = spin.findChild<QLineEdit*>();
    spin.enableDeselect(true);
    // A spin box normally selects its text after a step, so the missing selection shows that
    // enableDeselect works. Once it is disabled, the selection made by selectAll has to stay.
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(spin.value(), 17);
    QVERIFY(!field->hasSelectedText());
    spin.enableDeselect(false);
    field->selectAll();
    QVERIFY(field->hasSelectedText());
    QCOMPARE(spin.contextMenuPolicy(), Qt::NoContextMenu);
}

void TstSmallControls::radioButtonTogglesAnywhereInside()
{
    QWidget window;
    VTRadioButton button(&window);
    button.setText("A long text that wraps onto a second line of the button");
    button.setFixedSize(120, 72);
    window.show();
    QCOMPARE(button.text(), QStringLiteral("A long text that wraps onto a second line of the button"));
    QCOMPARE(button.sizeHint(), QSize(-1, -1));
    // The point lies near the bottom right corner of the 120 by 72 button, so the click must count
    // across the whole area and not just at the indicator.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(110, 60));
    QVERIFY(button.isChecked());
}

QTEST_MAIN(TstSmallControls)
#include "tst_smallcontrols.moc"
