/*
 * Exercises the controller tab row, the search box and the search widget that holds both, mostly
 * by counting signals with QSignalSpy. The tab row is driven by code and by mouse clicks, the
 * search box by keys, by code and by its cancel button. The later tests go through the search
 * widget: a device's model key decides which tabs are shown and which one is selected, and the
 * choice comes out again as a signal. Each test builds its own objects, so expected counts start
 * from zero when the spy is created.
 */
#include "catalogue/vtcontrollerbutton.h"
#include "catalogue/vtcontrollerselectioninterface.h"
#include "catalogue/vtsearchwidget.h"
#include "support/testenvironment.h"
#include "widgets/vtsearchbox.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// "K", "I", "S", "N": which of Keypad, Information, SecondaryScreen and Knob are shown.
QString shownTabs(const VTControllerSelectionInterface* tabs)
{
    // The letters are appended in a fixed order, so a result can be compared with a plain string:
    // with only SecondaryScreen and Knob shown it is "SN", never "NS".
    QString shown;
    if (!tabs->isKeypadControllerHidden())
        shown += QLatin1Char('K');
    if (!tabs->isInformationControllerHidden())
        shown += QLatin1Char('I');
    if (!tabs->isSecondaryScreenControllerHidden())
        shown += QLatin1Char('S');
    if (!tabs->isKnobControllerHidden())
        shown += QLatin1Char('N');
    return shown;
}

} // namespace

class TstSearchWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    void tabSelectionAndSignals();
    void tabNamesAndDefaults();
    void searchBoxSignalsAndCancelButton();
    void clearSearchInputCancelsOnce();
    // Qt Test pairs this by name with tabsPerModel() and runs that test once per row added here,
    // so the two names must change together.
    void tabsPerModel_data();
    void tabsPerModel();
    void hiddenTabRowStillFollowsTheDevice();
    void tileControllerSelectsTheTab();
};

void TstSearchWidget::tabSelectionAndSignals()
{
    VTControllerSelectionInterface tabs;
    QSignalSpy changed(&tabs, &VTControllerSelectionInterface::sigControllerChanged);

    // Selecting by code announces the tab even when it is already current, which is why two
    // identical calls give two signals. onclickController() differs: it stays silent for the
    // current tab.
    tabs.setCurrentController(QStringLiteral("Keypad"));
    tabs.setCurrentController(QStringLiteral("Keypad"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("Keypad"));

    // Selecting the current tab as a click would emits nothing; the function-button controller is no tab.
    tabs.onclickController(QStringLiteral("Keypad"));
    tabs.onclickController(QStringLiteral("btn"));
    QCOMPARE(changed.count(), 2);

    // Knob differs from the current Keypad, so this call does emit, taking the count from 2 to 3.
    tabs.onclickController(QStringLiteral("Knob"));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("Knob"));
    QCOMPARE(tabs.getCurrentController(), QStringLiteral("Knob"));

    // Exactly one tab wears the selected style.
    const QList<VTControllerButton*> buttons = tabs.findChildren<VTControllerButton*>();
    // The checks below pick buttons by position, with Information at 1 and Knob at 3. Adding a
    // button or changing the order of the children means adapting these indexes.
    QCOMPARE(buttons.size(), 4);
    int selected = 0;
    for (VTControllerButton* button : buttons)
        selected += button->isOnClickStyles() ? 1 : 0;
    QCOMPARE(selected, 1);
    QVERIFY(buttons.at(3)->isOnClickStyles());
    // The style is compared as literal text, so even a change of spacing in the style sheet fails
    // here.
    QVERIFY(buttons.at(3)->styleSheet().contains(QStringLiteral("border-bottom: 3px solid rgb(0,120,255)")));

    // A click on the current tab emits nothing, a click on another one its controller.
    QTest::mouseClick(buttons.at(3), Qt::LeftButton);
    QCOMPARE(changed.count(), 3);
    // Moving from Knob to Information by a real mouse click must emit once, with the controller
    // name as the argument, just as onclickController() does.
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("Information"));
}

void TstSearchWidget::tabNamesAndDefaults()
{
    VTControllerSelectionInterface tabs;
    QSignalSpy changed(&tabs, &VTControllerSelectionInterface::sigControllerChanged);
    // Keypad is current straight after construction, before anything has been selected.
    QCOMPARE(tabs.getCurrentController(), QStringLiteral("Keypad"));

    // The second tab is shown as the information board but stands for the controller "Information".
    tabs.setCurrentController(QStringLiteral("InfoBoard"));
    // "InfoBoard" is no controller name, so the call is ignored without a signal. Only
    // "Information" reaches the second tab.
    QCOMPARE(changed.count(), 0);
    tabs.setCurrentController(QStringLiteral("Information"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(tabs.getCurrentController(), QStringLiteral("Information"));
    const QList<VTControllerButton*> buttons = tabs.findChildren<VTControllerButton*>();
    QVERIFY(buttons.at(1)->isOnClickStyles());
    QCOMPARE(buttons.at(1)->displayText(), QStringLiteral("信息看板"));

    // A hidden tab can still be selected.
    tabs.setKnobControllerHidden(true);
    tabs.setCurrentController(QStringLiteral("Knob"));
    QCOMPARE(tabs.getCurrentController(), QStringLiteral("Knob"));
    // Information gave the first signal. Hiding the Knob tab and then selecting it together add
    // just one more.
    QCOMPARE(changed.count(), 2);
}

void TstSearchWidget::searchBoxSignalsAndCancelButton()
{
    VTSearchBox box;
    QSignalSpy content(&box, &VTSearchBox::sigSearchContentChanged);
    QSignalSpy cancel(&box, &VTSearchBox::sigCancelSearch);
    // isHidden() tells whether the button itself was hidden. isVisible() would be of no use here,
    // because the box is never shown and so none of its children are visible.
    QVERIFY(box.cancelButton()->isHidden());

    QTest::keyClicks(&box, QStringLiteral("o"));
    QCOMPARE(content.count(), 1);
    QCOMPARE(content.at(0).at(0).toString(), QStringLiteral("o"));
    QVERIFY(!box.cancelButton()->isHidden());
    // While the button is shown, the right text margin equals its width, which keeps typed text
    // from running underneath it.
    QCOMPARE(box.textMargins().right(), box.cancelButton()->width());

    // Removing the last character counts as cancelling the search, not as a change of content:
    // cancel goes to 1 and content stays at 1.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(cancel.count(), 1);
    QVERIFY(box.cancelButton()->isHidden());

    // Text set by code reports the same way, and the cancel button empties the box.
    box.setText(QStringLiteral("obs"));
    // The three letters arrive as one change, so the count goes from 1 to 2. This also confirms
    // that the Backspace above added no content signal.
    QCOMPARE(content.count(), 2);
    QCOMPARE(content.last().at(0).toString(), QStringLiteral("obs"));
    box.cancelButton()->click();
    QCOMPARE(box.text(), QString());
    QCOMPARE(cancel.count(), 2);
}

void TstSearchWidget::clearSearchInputCancelsOnce()
{
    VTSearchWidget widget;
    QSignalSpy cancel(&widget, &VTSearchWidget::sigCancelSearch);
    QSignalSpy content(&widget, &VTSearchWidget::sigSearchContentChanged);

    // The box is already empty, so no text changes, yet the caller must still get one cancel
    // signal.
    widget.clearSearchInput();
    QCOMPARE(cancel.count(), 1);

    widget.searchBox()->setText(QStringLiteral("x"));
    QCOMPARE(content.count(), 1);
    // Emptying a filled box makes the box itself report a cancel. The widget must pass on one
    // signal in total, so the count goes from 1 to 2 and not to 3.
    widget.clearSearchInput();
    QCOMPARE(cancel.count(), 2);
    QCOMPARE(widget.searchBox()->text(), QString());
}

void TstSearchWidget::tabsPerModel_data()
{
    // "shown" uses the letters of shownTabs(). An empty "selected" makes the test expect no signal
    // at all.
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("selected");

    QTest::newRow("keypad only") << "Vantor[L714]"
                                 << "K"
                                 << "Keypad";
    QTest::newRow("keypad only, last of its group") << "Vantor-L760"
                                                    << "K"
                                                    << "Keypad";
    // This key differs from the first row's by a single letter inside the brackets and gains the
    // Information tab, so keys must be matched whole and not by their beginning.
    QTest::newRow("keypad and information") << "Vantor[L714S]"
                                            << "KI"
                                            << "Keypad";
    QTest::newRow("keypad and knob") << "Velk-RV50"
                                     << "KN"
                                     << "Keypad";
    QTest::newRow("trailing blank is a model of its own") << "Velk-RV50 "
                                                          << "KN"
                                                          << "Keypad";
    QTest::newRow("secondary screen only") << "Vantor[L717]"
                                           << "S"
                                           << "SecondaryScreen";
    QTest::newRow("second secondary-screen model") << "OPTERAX_HOME"
                                                   << "S"
                                                   << "SecondaryScreen";
    // A key in no group keeps the tabs as they were: all four shown, none selected.
    QTest::newRow("letter case differs") << "velk-rv50"
                                         << "KISN"
                                         << "";
    QTest::newRow("unknown model") << "UnknownDevice"
                                   << "KISN"
                                   << "";
}

void TstSearchWidget::tabsPerModel()
{
    QFETCH(QString, modelKey);
    QFETCH(QString, shown);
    QFETCH(QString, selected);

    VTSearchWidget widget;
    // The spy is in place before the device change, because the selection is announced during that
    // call.
    QSignalSpy changed(&widget, &VTSearchWidget::sigControllerChanged);
    widget.onCurrentDeviceChanged(modelKey);
    QCOMPARE(shownTabs(widget.controllerTabs()), shown);
    if (selected.isEmpty()) {
        // With no matching group nothing is announced, and the remaining checks need a signal, so
        // the row ends here.
        QCOMPARE(changed.count(), 0);
        return;
    }
    // Several tabs may be hidden in one device change, but listeners must hear of a single
    // selection.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), selected);
    QCOMPARE(widget.getCurrentController(), selected);

    // The same model again still announces its tab, so the catalogue filters anew after every device change.
    widget.onCurrentDeviceChanged(modelKey);
    QCOMPARE(changed.count(), 2);
}

void TstSearchWidget::hiddenTabRowStillFollowsTheDevice()
{
    VTSearchWidget widget;
    // Only the row as a whole is hidden. The state of the single tabs is kept apart from it and
    // must go on changing with the device.
    widget.setControllerInterfaceHidden(true);
    QVERIFY(widget.controllerTabs()->isHidden());
    widget.onCurrentDeviceChanged(QStringLiteral("Vantor[L717]"));
    QCOMPARE(shownTabs(widget.controllerTabs()), QStringLiteral("S"));
    QCOMPARE(widget.getCurrentController(), QStringLiteral("SecondaryScreen"));

    widget.setControllerHidden(QStringLiteral("Knob"), false);
    // Tabs are addressed by controller name, so "InfoBoard" matches none. From "S", showing Knob
    // gives "SN", with no "I" added.
    widget.setControllerHidden(QStringLiteral("InfoBoard"), false);
    QCOMPARE(shownTabs(widget.controllerTabs()), QStringLiteral("SN"));
}

void TstSearchWidget::tileControllerSelectsTheTab()
{
    VTSearchWidget widget;
    // The device is set before the spy exists, so its own announcement is not counted. It leaves
    // Keypad selected, which makes Knob a real change below.
    widget.onCurrentDeviceChanged(QStringLiteral("Velk-RV50"));
    QSignalSpy changed(&widget, &VTSearchWidget::sigControllerChanged);
    // Qt signals are public, so the test can emit this one itself in place of a tile. The widget
    // has to route it to the tab selection.
    Q_EMIT widget.sigOnclickController(QStringLiteral("Knob"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Knob"));
    // "btn" belongs to no tab, so the selection stays as it is and the count remains 1.
    Q_EMIT widget.sigOnclickController(QStringLiteral("btn"));
    QCOMPARE(changed.count(), 1);
}

// The test class is declared in this source file, so the moc output must be included after it for
// the slots to be found.
QTEST_MAIN(TstSearchWidget)
#include "tst_searchwidget.moc"
