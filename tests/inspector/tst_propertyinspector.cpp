/*
 * Feeds tiles to the property inspector panel and checks which view, settings page and texts it
 * shows and what it writes back to the stored settings. Most tests take a tile from an
 * InspectorFixture, pass it to showActionPropertyInspectorWidget and then read the panel's
 * accessors or fixture.storedSettings(). Tests of multi-action items go two steps further: they
 * open the item view and select an item by index and UUID. Tests that change the saved language,
 * application font, edition override, desktop variable or answer hook put it back before they
 * compare. The loaded language pack stays, so the order of the slots matters.
 */
#include "editions/vtcoreconfiguration.h"
#include "inspector/customselectbutton.h"
#include "inspector/hotkeyselectbutton.h"
#include "inspector/listenhotkeyinputbutton.h"
#include "inspector/mouseeventpluginwidget.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "inspectorfixture.h"
#include "profiles/utilities.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/youtube/youtubepluginwidget.h"
#include "tiles/tilequerydialog.h"
#include "widgets/vtbaseselectbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

using vt::test::builtIn;

namespace {

// The names of the settings pages the panel shows.
QStringList shownPages(const VTPropertyInspectorWidget& panel)
{
    const auto& s = panel.systemPages();
    const auto& n = panel.navigationPages();
    // The order here is the order of the result, and QCOMPARE on string lists is sensitive to it.
    // Expected lists in the data tables must follow it: a routine gives cycle, count and a knob
    // group gives count, imageTip, not the other way round.
    const QList<QPair<const char*, QWidget*>> pages {{"hotkey", panel.hotkeyPage()},
        {"hotkeySwitch", panel.hotkeySwitchPage()}, {"mouse", panel.mouseEventPage()}, {"website", s.website},
        {"open", s.open}, {"text", s.text}, {"password", s.password}, {"udp", s.udp}, {"cycle", n.cycleArea},
        {"count", n.countRow}, {"scene", n.scene}, {"page", n.pageGoto}, {"brightness", n.brightness},
        {"microphone", n.microphone}, {"touchBar", n.touchBar}, {"delay", n.delay}, {"soundboard", s.soundboard},
        {"obs", panel.obsPage()}, {"youtube", panel.youTubePage()}, {"imageTip", panel.imageTipLabel()}};
    QStringList shown;
    for (const auto& page : pages) {
        // isHidden looks at the page's own flag, while isVisible would also need every ancestor to
        // be on screen. Several tests never show the panel, and with isVisible they would get an
        // empty list whatever the panel had chosen.
        if (!page.second->isHidden())
            shown.append(QString::fromLatin1(page.first));
    }
    return shown;
}

// Builds one entry for setMultiActionData: empty settings and a single state. The fixed title
// "item" is what itemDispatch expects to find in the title field once such an entry is selected.
QJsonObject item(const QString& uuid)
{
    return {{"UUID", uuid}, {"Name", "Item"}, {"Settings", QJsonObject()},
        {"States", QJsonArray {QJsonObject {{"Title", "item"}}}}};
}

using Caption = std::function<QString(const VTPropertyInspectorWidget&)>;

} // namespace

// A data column needs a registered type, and the macro has to stand outside any namespace, so it
// comes after the anonymous one is closed.
Q_DECLARE_METATYPE(Caption)

class TstPropertyInspector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots. It then takes them in the order declared and
    // calls a slot ending in _data to build the table before it runs its namesake once for each
    // row.
    void initTestCase();

    void newPanelShowsOnlyTheSelectKeyTip();
    void tipsAndSelectionSwitchTheViews();
    void nullTileLeavesTheViewButClearsTheContext();
    void titleEditShowsTheFirstStateTitle();
    void deleteKey_data();
    void deleteKey();
    void backToParentHasNoDeleteButton();
    void dispatch_data();
    void dispatch();
    void hotkeyRowsFollowTheController();
    void rowsShownLaterShowTheirWholeText();
    void repairWrites_data();
    void repairWrites();
    void sceneChooser_data();
    void sceneChooser();
    void pageChooserShowsTheStoredPage_data();
    void pageChooserShowsTheStoredPage();
    void styleSheetPerEdition_data();
    void styleSheetPerEdition();
    void hotkeySwitchRadioRow_data();
    void hotkeySwitchRadioRow();
    void emptyYouTubeMessageIsRefused();
    void touchBarShortcutsAndHeader_data();
    void touchBarShortcutsAndHeader();
    void touchBarActionThatDoesNothingHereSaysSo_data();
    void touchBarActionThatDoesNothingHereSaysSo();
    void microphoneRotateRowOnlyOnAKnob();
    void itemDispatch_data();
    void itemDispatch();
    void rotationCaptions_data();
    void rotationCaptions();
    void editionFormsOfThePages_data();
    void editionFormsOfThePages();
    void systemSettingsButtons();
    // Last: it leaves the English texts loaded.
    void captionsComeFromTheLanguagePack_data();
    void captionsComeFromTheLanguagePack();
};

void TstPropertyInspector::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

// No tile has been selected yet: one of the three views is up and the other two are not.
void TstPropertyInspector::newPanelShowsOnlyTheSelectKeyTip()
{
    VTPropertyInspectorWidget panel;
    QVERIFY(panel.isSelectActionTipsShown());
    QVERIFY(!panel.isAddActionTipsShown());
    QVERIFY(!panel.isInspectorAreaShown());
    // The label object exists from the start; it is the tile inside it that is null until a
    // selection is made.
    QVERIFY(!panel.getActionPropertyInspectorLabel()->getActionCanvasLabel());
}

void TstPropertyInspector::tipsAndSelectionSwitchTheViews()
{
    vt::test::InspectorFixture fixture;
    // Ends the test here if the fixture could not be set up, before a tile is asked of it.
    QVERIFY(fixture.isValid());
    VTActionCanvasLabel* tile = fixture.tile(builtIn(QStringLiteral("system.multimedia")));
    VTPropertyInspectorWidget panel;

    panel.showActionPropertyInspectorWidget(tile);
    QVERIFY(panel.isInspectorAreaShown());
    QVERIFY(!panel.isSelectActionTipsShown());
    QVERIFY(!panel.isAddActionTipsShown());
    QCOMPARE(panel.getActionPropertyInspectorLabel()->getActionCanvasLabel(), tile);

    // A marker value gives the panel something to clear. Without it the check for an empty context
    // below could pass on a tile that never had one.
    tile->setPropertyInspectorContext(QStringLiteral("ctx"));
    panel.showAddActionTipsWidget();
    QVERIFY(panel.isAddActionTipsShown());
    QVERIFY(!panel.isSelectActionTipsShown());
    QVERIFY(!panel.isInspectorAreaShown());
    QVERIFY(tile->getPropertyInspectorContext().isEmpty());
    // Going to the tips view also makes the panel let go of the tile. Passing a null tile behaves
    // differently: the panel keeps its pointer, as the next test shows.
    QVERIFY(!panel.getActionPropertyInspectorLabel()->getActionCanvasLabel());

    panel.showSelectActionTipsWidget();
    QVERIFY(panel.isSelectActionTipsShown());
    QVERIFY(!panel.isAddActionTipsShown());
}

// A null tile is not the same as deselecting. The context of the current tile is cleared, but the
// inspector area stays open and the label still points to that tile, so the tile remains in use by
// the panel afterwards.
void TstPropertyInspector::nullTileLeavesTheViewButClearsTheContext()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn(QStringLiteral("system.multimedia")));
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    // Set after the panel has taken the tile, so that the null call below is what has to clear it.
    tile->setPropertyInspectorContext(QStringLiteral("ctx"));

    panel.showActionPropertyInspectorWidget(nullptr);

    QVERIFY(tile->getPropertyInspectorContext().isEmpty());
    QVERIFY(panel.isInspectorAreaShown());
    QCOMPARE(panel.getActionPropertyInspectorLabel()->getActionCanvasLabel(), tile);
}

// The title field follows the first state even when another one is current. Here state 1, titled
// "second", is active and the field must still read "first".
void TstPropertyInspector::titleEditShowsTheFirstStateTitle()
{
    vt::test::InspectorFixture fixture;
    const QJsonArray states {QJsonObject {{QStringLiteral("Title"), QStringLiteral("first")}},
        QJsonObject {{QStringLiteral("Title"), QStringLiteral("second")}}};
    VTActionCanvasLabel* tile
        = fixture.tile(builtIn(QStringLiteral("system.multimedia")), {}, QStringLiteral("Keypad"), states);
    ActionData data = tile->getActionData();
    // Makes the second state current. If the panel took the title from the current state, the
    // final comparison would see "second" and fail.
    data.state = 1;
    tile->setActionData(data);
    VTPropertyInspectorWidget panel;

    panel.showActionPropertyInspectorWidget(tile);

    // Looked up by object name, so the name in the panel is part of what this test relies on. The
    // check after it stops the test before a null pointer is used.
    auto* titleEdit = panel.findChild<QTextEdit*>(QStringLiteral("titleEdit"));
    QVERIFY(titleEdit);
    QCOMPARE(titleEdit->toPlainText(), QStringLiteral("first"));
}

// A delete request needs three things together: the Delete or Backspace key, no modifier, and a
// tile in its clicked style. Each row that expects no request breaks exactly one of them. Key and
// modifiers travel as int and are cast back to the Qt types in the test.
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
    // The spy must be connected before the key press, as it records only what is emitted after its
    // creation.
    QSignalSpy spy(tile, &VTActionCanvasLabel::sigDeleteThisAction);
    // The tile asks before it deletes; the question is declined here, the request is what is looked at.
    TileQueryDialog::setAnswerHook([](const TileQueryDialog::Texts&) { return TileQueryDialog::Answer(); });

    // The key goes to the panel and not to the tile; the signal is then expected from the tile,
    // which shows that the panel passes the request on.
    QTest::keyClick(&panel, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Taken out before the comparison, because a failing QCOMPARE returns at once and would leave
    // the hook in place for the tests that follow.
    TileQueryDialog::setAnswerHook({});

    QCOMPARE(spy.count(), deleted ? 1 : 0);
}

// Both ways to delete are closed for this action: the key raises no request and the button is
// hidden.
void TstPropertyInspector::backToParentHasNoDeleteButton()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn(QStringLiteral("profile.backtoparent")));
    // With the clicked style the tile meets the condition under which Delete works in deleteKey,
    // so a count of 0 comes from the action and not from the style.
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

// Maps each action to the settings pages it opens. An empty list means that the inspector area is
// open without any settings page of its own, as for page.next.
void TstPropertyInspector::dispatch_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QStringList>("pages");

    // The row name is made from the identifier and the controller, for example "page.goto on
    // Knob", so a failure names the pair at once. builtIn turns the short form into the UUID that
    // the tile gets.
    const auto row = [](const char* uuid, const char* controller, const QStringList& pages) {
        QTest::addRow("%s on %s", uuid, controller) << builtIn(uuid) << controller << pages;
    };
    // These actions open the same pages on a key and on a knob. Brightness is the exception and
    // has its own two rows after the loop.
    for (const char* controller : {"Keypad", "Knob"}) {
        row("system.hotkey", controller, {"hotkey"});
        row("system.super.hotkey", controller, {"hotkey"});
        row("system.hotkeySwitch", controller, {"hotkeySwitch"});
        row("mouse.event", controller, {"mouse"});
        row("system.website", controller, {"website"});
        row("system.open", controller, {"open"});
        row("system.text", controller, {"text"});
        row("hardware.system.password", controller, {"password"});
        row("network.udp", controller, {"udp"});
        row("multiactions.routine", controller, {"cycle", "count"});
        row("system.KnobOperatingGroup", controller, {"count", "imageTip"});
        row("profile.openchild", controller, {"count"});
        row("profile.rotate", controller, {"scene"});
        row("page.goto", controller, {"page"});
        row("page.next", controller, {});
        row("system.multimedia", controller, {});
        row("profile.backtoparent", controller, {});
        row("quickcontrol.microphone", controller, {"microphone"});
        row("touchbar.screenlock", controller, {"touchBar"});
        row("touchbar.siri", controller, {});
        row("soundboard.playaudio", controller, {"soundboard"});
        row("soundboard.stopaudioplay", controller, {});
        row("obsstudio.transition", controller, {"obs"});
        row("youtube.viewers", controller, {"youtube"});
    }
    // The controller decides here: a key gets the brightness page, a knob gets no page.
    row("device.brightness", "Keypad", {"brightness"});
    row("device.brightness", "Knob", {});
}

void TstPropertyInspector::dispatch()
{
    QFETCH(QString, uuid);
    QFETCH(QString, controller);
    QFETCH(QStringList, pages);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(uuid, {}, controller);
    VTPropertyInspectorWidget panel;
    // Opens the text page first, so that the second call has a page to close. If the panel left
    // the earlier page open, "text" would turn up in the list of a row that does not expect it.
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.text"), {}, "Keypad", {}, 1, 0));
    panel.showActionPropertyInspectorWidget(tile);

    QCOMPARE(shownPages(panel), pages);
    QVERIFY(panel.isInspectorAreaShown());
}

// A knob has three hotkey rows, for turning either way and for pressing; a key has just the main
// one. The main row changes its caption along with that.
void TstPropertyInspector::hotkeyRowsFollowTheController()
{
    vt::test::InspectorFixture fixture;
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.hotkey"), {}, "Knob"));
    QVERIFY(!panel.hotkeyRowWidget(VTPropertyInspectorWidget::CounterClockwiseRow)->isHidden());
    QVERIFY(!panel.hotkeyRowWidget(VTPropertyInspectorWidget::ClockwiseRow)->isHidden());
    QCOMPARE(panel.hotkeyRowLabel(VTPropertyInspectorWidget::MainRow)->text(), QStringLiteral("按下："));

    // The same panel goes from knob to key, so the two rotation rows have to be hidden again and
    // the main caption set again. A fresh panel would not show whether that happens.
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.hotkey"), {}, "Keypad", {}, 1, 0));
    QVERIFY(panel.hotkeyRowWidget(VTPropertyInspectorWidget::CounterClockwiseRow)->isHidden());
    QVERIFY(panel.hotkeyRowWidget(VTPropertyInspectorWidget::ClockwiseRow)->isHidden());
    QCOMPARE(panel.hotkeyRowLabel(VTPropertyInspectorWidget::MainRow)->text(), QStringLiteral("热键："));
    QCOMPARE(
        panel.hotkeyField(VTPropertyInspectorWidget::MainRow)->toolTip(), QStringLiteral("点击通过键盘输入进行分配"));
}

// Covers fields that are hidden during the first layout and appear later. The key is shown first,
// which keeps the rotation rows out of that layout, and the knob then brings them in.
void TstPropertyInspector::rowsShownLaterShowTheirWholeText()
{
    vt::test::InspectorFixture fixture;
    VTPropertyInspectorWidget panel;
    panel.resize(700, 300);
    panel.show();
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.hotkey"), {}, "Keypad"));
    // Waits until the window is really on screen, so that the first layout is over before the rows
    // appear.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.hotkey"), {}, "Knob", {}, 1, 0));

    for (const auto row : {VTPropertyInspectorWidget::CounterClockwiseRow, VTPropertyInspectorWidget::ClockwiseRow}) {
        const ListenHotKeyInputButton* field = panel.hotkeyField(row);
        QCOMPARE(field->toolTip(), QStringLiteral("点击通过键盘输入进行分配"));
        // The tooltip holds the full prompt at once, while the button text may settle only after
        // the event loop has laid out the new row. QTRY_COMPARE therefore polls instead of
        // comparing a single time.
        QTRY_COMPARE(field->text(), field->toolTip());
    }
}

// Selecting a tile can by itself change its stored settings. The rows fix which values are
// corrected or filled in and which are left alone.
void TstPropertyInspector::repairWrites_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QJsonObject>("stored");

    // Only the bad value is replaced: -3 becomes 1, while cycleDelay keeps its 5.
    QTest::newRow("negative cycle number saved as 1")
        << builtIn("multiactions.routine") << QJsonObject {{"cycleNumber", -3}, {"cycleDelay", 5}}
        << QJsonObject {{"cycleNumber", 1}, {"cycleDelay", 5}};
    // An absent cycle number is not filled in, so an empty object stays empty. The mouse page
    // below does the opposite and stores a 0 for each missing index.
    QTest::newRow("missing cycle key not written") << builtIn("multiactions.random") << QJsonObject() << QJsonObject();
    QTest::newRow("missing mouse indices written as 0") << builtIn("mouse.event") << QJsonObject {{"xCoordinate", 0}}
                                                        << QJsonObject {{"xCoordinate", 0}, {"mouseEventIndex", 0},
                                                               {"mouseButtonIndex", 0}, {"mouseRadioButtonIndex", 0}};
    // Indices that are present must survive the fill-in that the row above relies on.
    QTest::newRow("stored mouse indices kept")
        << builtIn("mouse.event")
        << QJsonObject {{"mouseEventIndex", 3}, {"mouseButtonIndex", 1}, {"mouseRadioButtonIndex", 2}}
        << QJsonObject {{"mouseEventIndex", 3}, {"mouseButtonIndex", 1}, {"mouseRadioButtonIndex", 2}};
}

void TstPropertyInspector::repairWrites()
{
    QFETCH(QString, uuid);
    QFETCH(QJsonObject, settings);
    QFETCH(QJsonObject, stored);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(uuid, settings);
    VTPropertyInspectorWidget panel;
    // Nothing is edited in this test; this call alone causes the write.
    panel.showActionPropertyInspectorWidget(tile);
    // The entire object is compared, so a key written in addition fails the test just as a wrong
    // value does.
    QCOMPARE(fixture.storedSettings(), stored);
}

// The chooser begins with three fixed items: 0 is the previous scene, 1 the next scene and 2 an
// entry with empty text. Scenes follow from index 3.
void TstPropertyInspector::sceneChooser_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("withScenes");
    QTest::addColumn<int>("current");

    // -1: the later of the two scenes added by the test.
    QTest::newRow("previous scene") << "PreviousScene" << true << 0;
    QTest::newRow("next scene") << "" << true << 1;
    // Both added identifiers begin with AB12, and the later match wins.
    QTest::newRow("the later of two matching scenes") << "AB12" << true << -1;
    // With no scenes to match, the stored identifier is not found and the chooser falls back to
    // item 1, the next scene.
    QTest::newRow("no scene panel") << "AB12" << false << 1;
}

void TstPropertyInspector::sceneChooser()
{
    QFETCH(QString, stored);
    QFETCH(bool, withScenes);
    QFETCH(int, current);

    vt::test::InspectorFixture fixture;
    // Declared before the panel, which is handed its address, so that the panel is destroyed
    // first.
    VTDeviceProfileManageWidget scenes;
    scenes.initProfileWidgetDisplay("Velk-RV50");
    scenes.onAddProfile(ProfileInformation("AB12-one.vtProfile", "/p/1", "Velk-RV50", "One", ""));
    scenes.onAddProfile(ProfileInformation("AB12-two.vtProfile", "/p/2", "Velk-RV50", "Two", ""));
    const QList<ProfileInformation> list = scenes.getProfileInformationList();
    // The list may hold more than the two scenes added here, so the positions below are counted
    // from its end.
    QVERIFY(list.size() >= 2);
    // Turns the placeholder into the index of the last scene: its place in the list plus the three
    // fixed items. With two scenes that is 2 - 1 + 3 = 4.
    if (current == -1)
        current = int(list.size()) - 1 + 3;
    VTPropertyInspectorWidget panel;
    // Given before the tile is shown. In the row without it the chooser must hold just the three
    // fixed items.
    if (withScenes)
        panel.setVTDeviceProfileManageWidget(&scenes);
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("profile.rotate"), {{"ProfileUUID", stored}}));

    VTBaseSelectButton* chooser = panel.navigationPages().sceneChooser;
    QCOMPARE(chooser->getDefaultItemIndex(), current);
    QCOMPARE(chooser->getItems().size(), withScenes ? int(list.size()) + 3 : 3);
    QCOMPARE(chooser->getItem(2), QString());
    // value() returns an empty string for an index out of range, so a list that is too short fails
    // the comparison instead of stopping the program.
    QCOMPARE(chooser->getItemIndexUUID().value(0), QStringLiteral("PreviousScene.vtProfile"));
    if (!withScenes)
        return;
    // The first of the two added scenes, one before the last: with two scenes in the list, 2 - 2 +
    // 3 = 3.
    const int first = int(list.size()) - 2 + 3;
    QCOMPARE(chooser->getItemIndexUUID().value(first), QStringLiteral("AB12-one.vtProfile"));
    // A pick stores the identifier without its folder suffix.
    panel.onSwitchProfileItemChanged(first);
    QCOMPARE(fixture.storedSettings().value("ProfileUUID").toString(), QStringLiteral("AB12-one"));
}

// The stored page counts from 1 and the chooser items from 0, so a stored 3 selects item 2. A
// missing value and a stored 0 both select the first item.
void TstPropertyInspector::pageChooserShowsTheStoredPage_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<int>("item");
    QTest::newRow("missing") << QJsonObject() << 0;
    QTest::newRow("stored 0") << QJsonObject {{"PageIndex", 0}} << 0;
    QTest::newRow("stored 3") << QJsonObject {{"PageIndex", 3}} << 2;
}

void TstPropertyInspector::pageChooserShowsTheStoredPage()
{
    QFETCH(QJsonObject, settings);
    QFETCH(int, item);
    vt::test::InspectorFixture fixture;
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("page.goto"), settings));
    QCOMPARE(panel.navigationPages().pageChooser->getDefaultItemIndex(), item);
    // Showing the page must not write anything: a missing index stays missing and a 0 stays 0,
    // unlike the cycle number in repairWrites.
    QCOMPARE(fixture.storedSettings(), settings);
}

// The edition name is matched with its exact case. Any name without a sheet of its own, including
// one that differs only in case, gets the common sheet.
void TstPropertyInspector::styleSheetPerEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("resource");
    QTest::newRow("VOSKAR_DECK") << "VOSKAR_DECK"
                                 << ":/qss/PropertyInspectorWidget_VOSKAR_DECK.qss";
    QTest::newRow("Zephlume") << "Zephlume"
                              << ":/qss/PropertyInspectorWidget_Zephlume.qss";
    QTest::newRow("other case") << "zephlume"
                                << ":/qss/PropertyInspectorWidget.qss";
    QTest::newRow("default edition") << "Corvel"
                                     << ":/qss/PropertyInspectorWidget.qss";
}

void TstPropertyInspector::styleSheetPerEdition()
{
    QFETCH(QString, edition);
    QFETCH(QString, resource);
    QCOMPARE(VTPropertyInspectorWidget::styleSheetResource(edition), resource);
    // The function merely returns a name; this makes sure that a resource is compiled in under it.
    QVERIFY(QFile::exists(resource));
}

// Index picks one of two radio buttons. A value outside 0 and 1 checks neither of them, rather
// than falling back to the first.
void TstPropertyInspector::hotkeySwitchRadioRow_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::newRow("index 0") << QJsonObject {{"Index", 0}} << true << false;
    QTest::newRow("index 1") << QJsonObject {{"Index", 1}} << false << true;
    QTest::newRow("index 2 leaves both") << QJsonObject {{"Index", 2}} << false << false;
}

void TstPropertyInspector::hotkeySwitchRadioRow()
{
    QFETCH(QJsonObject, settings);
    QFETCH(bool, first);
    QFETCH(bool, second);

    vt::test::InspectorFixture fixture;
    VTPropertyInspectorWidget panel;
    // On screen because a radio button is clicked with the mouse below.
    panel.show();
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.hotkeySwitch"), settings));
    QVERIFY(!panel.hotkeySwitchRadioRow()->isHidden());
    QCOMPARE(panel.hotkeySwitchRadio(0)->isChecked(), first);
    QCOMPARE(panel.hotkeySwitchRadio(1)->isChecked(), second);

    QTest::mouseClick(panel.hotkeySwitchRadio(1), Qt::LeftButton);
    // toInt() gives 0 for a missing key, so a click that stored nothing would not pass as 1,
    // except in the row that starts with 1.
    QCOMPARE(fixture.storedSettings().value("Index").toInt(), 1);

    // The radio row belongs to the switch action, so a plain hotkey shown in the same panel has to
    // hide it.
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.hotkey"), {}, "Keypad", {}, 1, 0));
    QVERIFY(panel.hotkeySwitchRadioRow()->isHidden());
}

void TstPropertyInspector::emptyYouTubeMessageIsRefused()
{
    VTPropertyInspectorWidget panel;
    // Has to come before the call. Qt Test then swallows the message and fails the test if it
    // never arrives, which makes the message itself the thing being checked. The text must match
    // exactly.
    QTest::ignoreMessage(QtCriticalMsg, "无法将空的消息发送到YouTube");
    panel.sendYouTubeChatMessage(QString());
}

// An empty shortcut stands for an action that has no Touch Bar page at all.
void TstPropertyInspector::touchBarShortcutsAndHeader_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("screen lock") << builtIn("touchbar.screenlock") << "⌃⌘Q";
    QTest::newRow("focus on search") << builtIn("touchbar.focusonsearch") << "⌘空格键";
    QTest::newRow("show desktop") << builtIn("touchbar.showdesktop") << "F11";
    QTest::newRow("volume up has no page") << builtIn("touchbar.volumeup") << "";
}

void TstPropertyInspector::touchBarShortcutsAndHeader()
{
    QFETCH(QString, uuid);
    QFETCH(QString, shortcut);
    vt::test::InspectorFixture fixture;
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(fixture.tile(uuid));
    // Both sides are reduced to a bool: the page is open exactly when the row expects a shortcut.
    QCOMPARE(!panel.navigationPages().touchBar->isHidden(), !shortcut.isEmpty());
    if (!shortcut.isEmpty())
        QCOMPARE(panel.navigationPages().touchBarShortcut->text(), shortcut);
    // The header is searched by its text among all labels. Only its existence is checked, not
    // whether it can be seen, so the row without a page passes as well.
    bool header = false;
    for (QLabel* label : panel.findChildren<QLabel*>())
        header = header || label->text() == QStringLiteral("Touchbar：");
    QVERIFY(header);
}

// The desktop column becomes XDG_CURRENT_DESKTOP. Do not disturb depends on it: it works on GNOME
// and is reported as having no effect on LXDE. Siri is reported even on GNOME.
void TstPropertyInspector::touchBarActionThatDoesNothingHereSaysSo_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<bool>("saysSo");
    QTest::newRow("Siri") << builtIn("touchbar.siri") << "Keypad" << QByteArray("GNOME") << true;
    QTest::newRow("Launchpad") << builtIn("touchbar.launchpad") << "Keypad" << QByteArray() << true;
    QTest::newRow("screen lock") << builtIn("touchbar.screenlock") << "Keypad" << QByteArray() << false;
    QTest::newRow("show desktop") << builtIn("touchbar.showdesktop") << "Keypad" << QByteArray() << false;
    QTest::newRow("do not disturb on GNOME") << builtIn("touchbar.dndmode") << "Keypad" << QByteArray("GNOME") << false;
    QTest::newRow("do not disturb elsewhere") << builtIn("touchbar.dndmode") << "Keypad" << QByteArray("LXDE") << true;
    QTest::newRow("knob volume") << builtIn("touchbar.volume") << "Knob" << QByteArray() << false;
}

void TstPropertyInspector::touchBarActionThatDoesNothingHereSaysSo()
{
    QFETCH(QString, uuid);
    QFETCH(QString, controller);
    QFETCH(QByteArray, desktop);
    QFETCH(bool, saysSo);
    const QByteArray before = qgetenv("XDG_CURRENT_DESKTOP");
    // Set before the tiles are shown, because the panel decides at that moment whether the action
    // has an effect.
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    vt::test::InspectorFixture fixture;
    VTPropertyInspectorWidget panel;
    // Shown after an action that says so, the line must go again.
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("touchbar.siri"), {}, "Keypad", {}, 1, 0));
    panel.showActionPropertyInspectorWidget(fixture.tile(uuid, {}, controller));
    QLabel* line = panel.navigationPages().touchBarNothingHere;
    // Put back before the comparisons, since a failing one leaves the function at once and the
    // next tests would run with the wrong desktop.
    qputenv("XDG_CURRENT_DESKTOP", before);
    QCOMPARE(!line->isHidden(), saysSo);
    QCOMPARE(line->text(), QStringLiteral("此操作在当前桌面上没有作用。"));
    // An item of a multi-action says so as well.
    if (saysSo && controller == QLatin1String("Keypad")) {
        VTActionCanvasLabel* routine = fixture.tile(builtIn("multiactions.routine"), {}, "Keypad", {}, 2, 0);
        routine->setMultiActionData({item(builtIn("system.text")), item(uuid)});
        panel.showActionPropertyInspectorWidget(routine);
        // The routine itself does have an effect, so the line left over from the previous tile
        // must go, even though one of its items will bring it back.
        QVERIFY(line->isHidden());
        panel.onShowMultiActionConfigWidget();
        // Needed a second time, as the choice for an item is made when that item is selected.
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        panel.onMultiActionCurrentItemChanged(1, uuid);
        qputenv("XDG_CURRENT_DESKTOP", before);
        QVERIFY(!line->isHidden());
    }
}

// The page is the same on both controllers; only the row about turning depends on the knob. Going
// from knob to key in one panel also shows that the row is hidden again.
void TstPropertyInspector::microphoneRotateRowOnlyOnAKnob()
{
    vt::test::InspectorFixture fixture;
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("quickcontrol.microphone"), {}, "Knob"));
    QVERIFY(!panel.navigationPages().microphoneRotateRow->isHidden());
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("quickcontrol.microphone"), {}, "Keypad", {}, 1, 0));
    QVERIFY(panel.navigationPages().microphoneRotateRow->isHidden());
}

// The pages for an action inside a multi-action or knob group. They differ in places from the
// pages the same action opens on a key of its own.
void TstPropertyInspector::itemDispatch_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QStringList>("pages");

    const auto row = [](const char* holder, const char* controller, const char* uuid, const QStringList& pages) {
        QTest::addRow("%s in %s on %s", uuid, holder, controller)
            << builtIn(holder) << controller << builtIn(uuid) << pages;
    };
    row("multiactions.routine", "Keypad", "device.brightness", {"brightness"});
    row("system.KnobOperatingGroup", "Knob", "device.brightness", {});
    // Unlike a key, an item shows the brightness page on every controller but a knob.
    row("multiactions.routine", "Touchbar", "device.brightness", {"brightness"});
    row("system.KnobOperatingGroup", "Knob", "system.hotkey", {"hotkey"});
    row("system.KnobOperatingGroup", "Knob", "quickcontrol.microphone", {"microphone"});
    // As items these three actions open no page, although on their own they open count, scene and
    // page in dispatch_data.
    row("multiactions.routine", "Keypad", "profile.openchild", {});
    row("multiactions.routine", "Keypad", "profile.rotate", {});
    row("multiactions.routine", "Keypad", "page.goto", {});
    row("multiactions.routine", "Keypad", "touchbar.dndmode", {"touchBar"});
}

void TstPropertyInspector::itemDispatch()
{
    QFETCH(QString, holder);
    QFETCH(QString, controller);
    QFETCH(QString, uuid);
    QFETCH(QStringList, pages);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(holder, {}, controller);
    // Two items are needed so that the selection can move from one to the other.
    tile->setMultiActionData({item(builtIn("system.text")), item(uuid)});
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    // The order follows the use of the panel: the holder is shown, its item view is opened, and
    // then items are selected.
    panel.onShowMultiActionConfigWidget();
    // Opens the text page first, for the same purpose as the first tile in dispatch: the next
    // selection must close it.
    panel.onMultiActionCurrentItemChanged(0, builtIn("system.text"));
    panel.onMultiActionCurrentItemChanged(1, uuid);

    QCOMPARE(shownPages(panel), pages);
    // The title now comes from the first state of the selected item and not from the tile that
    // holds it.
    QCOMPARE(panel.titleEdit()->toPlainText(), QStringLiteral("item"));
}

// The short captions need both the exact edition name and Japanese as the saved language. Each of
// the other rows changes one of these and gets the usual captions.
void TstPropertyInspector::rotationCaptions_data()
{
    QTest::addColumn<QString>("edition");
    // The saved language, an index into the edition's language list: 1 English, 7 Japanese.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("counterClockwise");
    QTest::addColumn<QString>("clockwise");

    QTest::newRow("TALDO in Japanese") << "TALDO" << 7 << "左旋转"
                                       << "右旋转";
    QTest::newRow("TALDO in English") << "TALDO" << 1 << "旋转 CCW："
                                      << "旋转 CW：";
    QTest::newRow("another edition in Japanese") << "ZORI" << 7 << "旋转 CCW："
                                                 << "旋转 CW：";
    QTest::newRow("edition name in other case") << "taldo" << 7 << "旋转 CCW："
                                                << "旋转 CW：";
}

void TstPropertyInspector::rotationCaptions()
{
    QFETCH(QString, edition);
    QFETCH(int, language);
    QFETCH(QString, counterClockwise);
    QFETCH(QString, clockwise);

    const int saved = Utilities::getLanguage(QStringLiteral("TALDO"));
    Utilities::saveLanguage(language);
    const QString left = VTPropertyInspectorWidget::rotationCaption(edition, false);
    const QString right = VTPropertyInspectorWidget::rotationCaption(edition, true);
    // Restored before the comparisons, because the saved language outlives this test and a failing
    // QCOMPARE would skip the restore.
    Utilities::saveLanguage(saved);
    QCOMPARE(left, counterClockwise);
    QCOMPARE(right, clockwise);
}

// Two things vary with the edition: how many check boxes the password page shows, and whether the
// loop caption uses the small type.
void TstPropertyInspector::editionFormsOfThePages_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("passwordBoxes");
    QTest::addColumn<bool>("smallLoopCaption");
    QTest::newRow("Corvel") << "Corvel" << 2 << false;
    QTest::newRow("ZORI") << "ZORI" << 1 << true;
}

void TstPropertyInspector::editionFormsOfThePages()
{
    QFETCH(QString, edition);
    QFETCH(int, passwordBoxes);
    QFETCH(bool, smallLoopCaption);

    vt::test::InspectorFixture fixture;
    // A type unlike the small one, so that the edition's own size shows.
    const QFont applicationFont = QApplication::font();
    QFont large = applicationFont;
    large.setPointSize(14);
    QApplication::setFont(large);
    // The edition matters while the panel is built. The override can therefore be removed right
    // after the constructor, and the panel must keep the form it was given.
    VTCoreConfiguration::setEditionFolderOverride(edition);
    auto panel = std::make_unique<VTPropertyInspectorWidget>();
    VTCoreConfiguration::setEditionFolderOverride({});
    // The application font goes back before the caption is read, so the 14 points expected below
    // have to be kept by the caption itself.
    QApplication::setFont(applicationFont);
    panel->show();
    panel->showActionPropertyInspectorWidget(fixture.tile(builtIn("system.password")));

    const QWidget* page = panel->systemPages().password;
    // Counts boxes that are really on screen, which is why the panel was shown first. A box hidden
    // through a parent does not count.
    int shownBoxes = 0;
    for (const QCheckBox* box : page->findChildren<QCheckBox*>())
        shownBoxes += box->isVisible() ? 1 : 0;
    QCOMPARE(shownBoxes, passwordBoxes);
    QVERIFY(panel->systemPages().passwordEnter->isVisible());
    // This caption is on a page the password action does not open. Its font can be read all the
    // same, since that does not depend on being visible.
    const QLabel* loopCaption = panel->navigationPages().cycleEnablingCaption;
    QCOMPARE(loopCaption->font().pointSize(), smallLoopCaption ? 9 : 14);
}

void TstPropertyInspector::systemSettingsButtons()
{
    vt::test::InspectorFixture fixture;
    VTPropertyInspectorWidget panel;
    panel.show();
    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("system.hotkey")));
    // The text is filled in even though the row stays hidden on this desktop, so it can be checked
    // without being seen.
    QVERIFY(panel.accessibilityTip()->text().startsWith(VTCoreConfiguration::getSoftwareName() + "需要访问辅助功能"));
    QPushButton* accessibility = panel.findChild<QPushButton*>("accessibilityButtonHotkey");
    QVERIFY(accessibility);
    // This desktop asks no permission of the hotkey hook: the rows about it stay out of sight, and the button, were
    // it pressed, starts nothing.
    QVERIFY(panel.hotkeyPage()->isVisible());
    QVERIFY(!panel.accessibilityTip()->isVisible());
    QVERIFY(!accessibility->isVisible());
    // click() works on a hidden button too. The expected log line shows that the handler ran and
    // took the branch that opens nothing; it has to be announced before the click.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no accessibility settings to open"));
    accessibility->click();

    panel.showActionPropertyInspectorWidget(fixture.tile(builtIn("touchbar.focusonsearch"), {}, "Keypad", {}, 1, 0));
    QPushButton* keyboard = panel.findChild<QPushButton*>("keyboardButton");
    QVERIFY(keyboard);
    // Again the page comes first, so that the tip and the button are known to be hidden on their
    // own account.
    QVERIFY(panel.navigationPages().touchBar->isVisible());
    QVERIFY(!panel.navigationPages().touchBarPermissionTip->isVisible());
    QVERIFY(!keyboard->isVisible());
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no keyboard settings pane to open"));
    keyboard->click();
}

// The table is built before any panel exists, so a column holds a function that fetches a caption
// instead of the caption itself. The test calls it on the panel it creates after loading the pack.
void TstPropertyInspector::captionsComeFromTheLanguagePack_data()
{
    QTest::addColumn<Caption>("caption");
    QTest::addColumn<QString>("english");

    using Panel = VTPropertyInspectorWidget;
    // The row is captured by value because the function is stored in the table and called after
    // this slot has returned.
    const auto rowLabel = [](Panel::HotkeyRow row) {
        return Caption([row](const Panel& panel) { return panel.hotkeyRowLabel(row)->text(); });
    };
    const QString name = VTCoreConfiguration::getSoftwareName();
    QTest::newRow("counter-clockwise row") << rowLabel(Panel::CounterClockwiseRow) << "Rotate CCW：";
    QTest::newRow("clockwise row") << rowLabel(Panel::ClockwiseRow) << "Rotate CW：";
    QTest::newRow("first switch row") << rowLabel(Panel::FirstSwitchRow) << "Hotkey:1";
    QTest::newRow("second switch row") << rowLabel(Panel::SecondSwitchRow) << "Hotkey:2";
    // The product name and the English text are joined without a space, and the expected string
    // has to repeat that.
    QTest::newRow("accessibility tip") << Caption([](const Panel& panel) { return panel.accessibilityTip()->text(); })
                                       << name + "Accessibility Is Required To Properly Use Hotkey Functionality.";
    QTest::newRow("accessibility button")
        << Caption([](const Panel& panel) { return panel.accessibilityButton()->text(); }) << "Open System Preferences";
    QTest::newRow("Touch Bar tip") << Caption([](const Panel& panel) {
        return panel.navigationPages().touchBarPermissionTip->text();
    }) << name + "AppleScripts Are Required To Use Full Touch Bar Functionality.";
    QTest::newRow("keyboard button") << Caption([](const Panel& panel) {
        return panel.navigationPages().keyboardButton->text();
    }) << "Open Keyboard Settings";
}

void TstPropertyInspector::captionsComeFromTheLanguagePack()
{
    QFETCH(Caption, caption);
    QFETCH(QString, english);
    // Loaded before the panel is built, so that its captions are made from the English texts. The
    // check ends the test if the pack cannot be loaded.
    QVERIFY(LanguageUtilities::instance()->loadLanguagePack("Corvel", "en"));
    VTPropertyInspectorWidget panel;
    QCOMPARE(caption(panel), english);
}

// Supplies main with a QApplication, which must exist before the first widget. The class with
// Q_OBJECT is defined in a source file, so the moc output has to be included after it.
QTEST_MAIN(TstPropertyInspector)
#include "tst_propertyinspector.moc"
