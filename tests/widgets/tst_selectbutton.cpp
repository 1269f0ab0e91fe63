/*
 * Drives the select button as a user would, with clicks and key presses on its popup menu, and
 * checks that item list, menu entries, current text and index agree. The helper pick() queues the
 * menu choice first and then clicks the button. sigIndexChanged is expected when a pick in the
 * menu changes the text, and not when code sets the default item. Picked positions are places in
 * the menu, with separators counted.
 */
#include "inspector/customselectbutton.h"
#include "widgets/vtbaseselectbutton.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Opens the button's menu with a click and picks the entry at position (or closes the menu with -1).
void pick(MenuSelectButton& button, int position)
{
    // Queued before the click because mouseClick does not return while the menu is open; the
    // lambda runs from the menu's own event loop. Queued after the click, it would come too late
    // to close the menu.
    QTimer::singleShot(0, &button, [&button, position] {
        QMenu* menu = button.menu();
        if (position < 0) {
            menu->close();
            return;
        }
        menu->setActiveAction(menu->actions().at(position));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
}

} // namespace

class TstSelectButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setItemsDropsLaterDuplicatesAndKeepsTheCurrentItem();
    void setDefaultItem_data();
    void setDefaultItem();
    void pickRaisesOnlyForAnotherText();
    void separatorsCountInThePickedPosition();
    void insertAndRemoveKeepListAndMenuInStep();
    void clearItemsLeavesAnInertButton();
    void menuWidensToItsLongestEntry();
    void customButtonKeepsTheButtonWidth();
};

void TstSelectButton::setItemsDropsLaterDuplicatesAndKeepsTheCurrentItem()
{
    VTBaseSelectButton button;
    button.setItems({"X", "Y"});
    button.setDefaultItem(1);
    // The later A and B are dropped and the first ones keep their places: A, B, D. Y is not in the
    // new list, yet the text Y and index 1 set before must survive, as replacing the list does not
    // reset the choice.
    button.setItems({"A", "B", "A", "D", "B"});

    QCOMPARE(button.getItems(), (QList<QString> {"A", "B", "D"}));
    QCOMPARE(button.menu()->actions().size(), 3);
    QCOMPARE(button.getDefaultItem(), QStringLiteral("Y"));
    QCOMPARE(button.getDefaultItemIndex(), 1);
}

// The choice column holds an int or a string, and the stored type selects the overload to call. A
// choice that matches no entry, such as 5, -1 or Z among three items, falls back to A at 0.
void TstSelectButton::setDefaultItem_data()
{
    QTest::addColumn<QVariant>("choice");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");

    QTest::newRow("index in range") << QVariant(2) << "C" << 2;
    QTest::newRow("index past the end") << QVariant(5) << "A" << 0;
    QTest::newRow("negative index") << QVariant(-1) << "A" << 0;
    QTest::newRow("text") << QVariant(QStringLiteral("B")) << "B" << 1;
    QTest::newRow("unknown text") << QVariant(QStringLiteral("Z")) << "A" << 0;
}

void TstSelectButton::setDefaultItem()
{
    QFETCH(QVariant, choice);
    QFETCH(QString, text);
    QFETCH(int, index);

    VTBaseSelectButton button;
    button.setItems({"A", "B", "C"});
    button.setDefaultItem(0);
    QSignalSpy spy(&button, &MenuSelectButton::sigIndexChanged);
    if (choice.typeId() == QMetaType::Int)
        button.setDefaultItem(choice.toInt());
    else
        button.setDefaultItem(choice.toString());

    QCOMPARE(button.getDefaultItem(), text);
    QCOMPARE(button.getDefaultItemIndex(), index);
    QCOMPARE(spy.count(), 0);
}

void TstSelectButton::pickRaisesOnlyForAnotherText()
{
    VTBaseSelectButton button;
    button.setItems({"A", "B", "C"});
    button.setDefaultItem(0);
    button.show();
    QSignalSpy spy(&button, &MenuSelectButton::sigIndexChanged);

    pick(button, 0);
    QCOMPARE(spy.count(), 0);
    pick(button, -1);
    QCOMPARE(spy.count(), 0);
    pick(button, 2);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QCOMPARE(button.getDefaultItem(), QStringLiteral("C"));
    // The default action marks the entry that was current when the menu opened, not the one just
    // picked: A while C is picked, then C while B is picked.
    QCOMPARE(button.menu()->defaultAction(), button.menu()->actions().at(0));
    pick(button, 1);
    QCOMPARE(button.menu()->defaultAction(), button.menu()->actions().at(2));
    QVERIFY(button.menu()->actions().at(0)->icon().isNull());
}

void TstSelectButton::separatorsCountInThePickedPosition()
{
    VTBaseSelectButton button;
    button.addItem("P");
    button.addItem("N");
    button.addSeparatorItem();
    button.addItem("S1");
    button.setItemIndexUUID({{3, "scene-1"}});
    button.setDefaultItem(1);
    button.show();
    QSignalSpy spy(&button, &MenuSelectButton::sigIndexChanged);

    pick(button, 3);

    // P is 0, N is 1, the separator is 2 and S1 is 3, so the signal reports 3. The separator and a
    // position past the end both read as an empty string.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 3);
    QCOMPARE(button.getItem(2), QString());
    QCOMPARE(button.getItem(9), QString());
    QCOMPARE(button.getItemIndexUUID().value(3), QStringLiteral("scene-1"));
}

void TstSelectButton::insertAndRemoveKeepListAndMenuInStep()
{
    VTBaseSelectButton button;
    button.setItems({"A", "B"});
    button.insertItem(1, "X");
    // Position 7 lies past the three entries, so Y is appended instead of being refused.
    button.insertItem(7, "Y");
    const auto menuTexts = [&button] {
        QList<QString> texts;
        for (QAction* action : button.menu()->actions())
            texts.append(action->text());
        return texts;
    };
    QCOMPARE(button.getItems(), (QList<QString> {"A", "X", "B", "Y"}));
    QCOMPARE(menuTexts(), button.getItems());

    button.removeItem("X");
    button.removeItem("nothing");
    QCOMPARE(button.getItems(), (QList<QString> {"A", "B", "Y"}));
    QCOMPARE(menuTexts(), button.getItems());
}

void TstSelectButton::clearItemsLeavesAnInertButton()
{
    VTBaseSelectButton button;
    button.setItems({"A", "B"});
    button.setDefaultItem(1);
    button.clearItems();
    // Clearing resets the index to 0, not -1, so only the empty text tells that nothing is chosen.
    QCOMPARE(button.getDefaultItem(), QString());
    QCOMPARE(button.getDefaultItemIndex(), 0);
    button.show();
    QSignalSpy spy(&button, &MenuSelectButton::sigIndexChanged);
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(spy.count(), 0);
}

void TstSelectButton::menuWidensToItsLongestEntry()
{
    VTBaseSelectButton button;
    const QString longest(40, QLatin1Char('W'));
    button.setItems({"A", longest, "B"});
    button.setFixedWidth(150);
    button.show();
    const int advance = QFontMetrics(button.menu()->font()).horizontalAdvance(longest);

    pick(button, -1);

    // The button's 150 is the lower limit. An advance of 400 would give 464, one of 60 would still
    // give 150. The longest entry sits in the middle, so measuring just the first or last one
    // would fail.
    QCOMPARE(button.menu()->minimumWidth(), qMax(150, advance + 64));
}

void TstSelectButton::customButtonKeepsTheButtonWidth()
{
    CustomSelectButton button;
    button.setItems({"NO", QString(40, QLatin1Char('W'))});
    button.setFixedWidth(170);
    button.show();
    QSignalSpy spy(&button, &MenuSelectButton::sigIndexChanged);

    pick(button, 1);

    // Unlike with VTBaseSelectButton, the 40 wide letters do not stretch this menu beyond the
    // button's 170.
    QCOMPARE(button.menu()->minimumWidth(), 170);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
}

QTEST_MAIN(TstSelectButton)
#include "tst_selectbutton.moc"
