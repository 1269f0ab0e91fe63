// The multi-action editor on real keys of a scene in the test's own profiles folder: every change the item list makes
// is read back from the page's manifest on disk.

#include "actions/vtactiondragrecord.h"
#include "catalogue/vtmultiactionconfigwidget.h"
#include "catalogue/vtmultiactionlistwidget.h"
#include "inspector/inspectorfixture.h"
#include "inspector/vtmultiactiondelaysconfigwidget.h"
#include "support/installedplugins.h"
#include "widgets/vtspinbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

#include <memory>

using vt::test::builtIn;
using vt::test::InspectorFixture;

namespace {

const QString kRoutine = builtIn("multiactions.routine");
const QString kKnobGroup = builtIn("system.KnobOperatingGroup");
const QString kText = builtIn("system.text");
const QString kHotkey = builtIn("system.hotkey");
const QString kOnlyInMultiActions = QStringLiteral("com.example.editor.only");
const QString kNeverInMultiActions = QStringLiteral("com.example.editor.never");

// The UUID and name given here replace those in extra, while "States" in extra is kept. Without it
// the item gets one state with an empty title. No "ActionID" is added, so a test that needs one
// passes it in extra.
QJsonObject child(const QString& uuid, const QString& name, const QJsonObject& extra = {})
{
    QJsonObject object = extra;
    object.insert("UUID", uuid);
    object.insert("Name", name);
    if (!object.contains("States"))
        object.insert("States", QJsonArray {QJsonObject {{"Title", QString()}}});
    return object;
}

// The names of the items in the order the list shows them and in the order the manifest on disk holds them.
QString rowNames(const VTMultiActionListWidget& list)
{
    // Takes what follows the last full-width colon of each row, so "Tests：Hot" gives "Hot". The
    // names are run together without a separator, which is why the tests use single letters: five
    // rows read as "PQRST".
    QString names;
    for (int row = 0; row < list.count(); ++row)
        names += list.item(row)->data(VTMultiActionListWidget::TextRole).toString().section(QChar(0xFF1A), -1);
    return names;
}

// Reads the names from the JSON on disk; an action without items gives an empty string, just as an
// empty list does in rowNames().
QString storedNames(const QJsonObject& action)
{
    QString names;
    for (const QJsonValue& item : action.value("Actions").toArray())
        names += item.toObject().value("Name").toString();
    return names;
}

// Compared as part of a whole settings object, so each field and value counts, the -1 entries
// included.
QJsonObject emptyHotkey()
{
    return {{"KeyModifiers", 65536}, {"KeyCmd", false}, {"RKeyCmd", false}, {"KeyCtrl", false}, {"RKeyCtrl", false},
        {"KeyOption", false}, {"RKeyOption", false}, {"KeyShift", false}, {"RKeyShift", false}, {"NativeCode", -1},
        {"QTKeyCode", -1}, {"VKeyCode", -1}};
}

// The entry of a built-in action as the catalogue drags it, with the record's plugin folder.
QMimeData* catalogueRecord(const QString& uuid)
{
    // The record wants the folder split in two: for a plugin folder "/a/x.vtPlugin",
    // absolutePath() gives "/a" and fileName() gives "x.vtPlugin". The caller owns the result;
    // drop() takes it over.
    const QString folder = VTPluginManager::instance()->findPluginPathByUUID(uuid);
    const QFileInfo info(folder);
    return VTActionDragRecord::create(VTPluginManager::instance()->findActionDataFromPluginByUUID(uuid),
        Utilities::getManifestJsonData(folder), info.absolutePath(), info.fileName());
}

// Needs no installed plugin: the folder does not exist, and the category "Tests" and the path
// "/nowhere/x.vtPlugin" can be recognised in the row that results. The caller owns the result.
QMimeData* fabricatedRecord(const QJsonObject& entry)
{
    return VTActionDragRecord::create(
        entry, QJsonObject {{"Category", "Tests"}}, QStringLiteral("/nowhere"), QStringLiteral("x.vtPlugin"));
}

} // namespace

// A slot ending in _data fills the table for the test of the same name. Qt Test calls init() and
// cleanup() around each row of such a table, so each row starts with its own fixture, editor and
// empty clipboard.
class TstMultiActionEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void titleFollowsTheTextIndex();
    void backButtonAndEmptyPointer();
    void delaysAreClamped_data();
    void delaysAreClamped();
    void delaysAreReportedOnlyFromTheBoxes();
    void delaysEditorFollowsTheSelection_data();
    void delaysEditorFollowsTheSelection();

    void newItemGetsTheDefaultsOfItsAction_data();
    void newItemGetsTheDefaultsOfItsAction();
    void dropsAreAcceptedOrRefused_data();
    void dropsAreAcceptedOrRefused();
    void dropLandsAtTheRowUnderIt();
    void catalogueActionShowsCategoryAndName();
    void knobGroupIndexStaysUsable_data();
    void knobGroupIndexStaysUsable();
    void knobGroupHotkeyGetsTheModelsPicture_data();
    void knobGroupHotkeyGetsTheModelsPicture();
    void rebuildShowsEveryItem();

    void pressesChooseTheItem();
    void rowsAreReordered_data();
    void rowsAreReordered();
    void pasteIsAcceptedOrRefused_data();
    void pasteIsAcceptedOrRefused();
    void pastedItemsGetIdentifiersOfTheirOwn();
    void pasteGoesAboveTheCurrentRow();
    void pasteKeepsTheInspectorOnTheCurrentItem();
    void oneActionHasOneLabel();
    void keysDeleteAndCopy_data();
    void keysDeleteAndCopy();
    void itemTitleChangesTheSecondLine();

private:
    // Makes a key with the given items and opens it in the editor. A second call within a test
    // moves the editor on to another key.
    VTActionCanvasLabel* openKey(const QString& uuid, const QJsonArray& children, const QJsonObject& settings = {},
        const QString& controller = QStringLiteral("Keypad"));
    // Sends the drag's enter and drop to the list; returns whether the drop was taken.
    bool drop(QMimeData* record, QPoint position, bool* entered = nullptr);
    // A point in viewport coordinates, offset pixels below the top of the row; by default the
    // middle of the row.
    QPoint rowPoint(int row, int offset = VTMultiActionListWidget::kRowHeight / 2) const;
    VTMultiActionListWidget* list() const { return m_editor->listWidget(); }

    std::unique_ptr<InspectorFixture> m_fixture;
    // Points at a key obtained from m_fixture, so it is declared after it and destroyed before it.
    std::unique_ptr<VTMultiActionConfigWidget> m_editor;
};

void TstMultiActionEditor::initTestCase()
{
    // Has to come before the plugin is installed, so that the plugin lands in the test's own
    // folders.
    vt::test::prepareTestEnvironment();
    // Both actions have "SupportedInMultiActions" false and differ in the other flag alone, so a
    // different outcome when pasting can come only from "OnlySupportedInMultiActions".
    vt::test::installPlugin(QStringLiteral("com.example.editor.vtPlugin"),
        QJsonObject {{"Name", "Editor tests"},
            {"Actions",
                QJsonArray {QJsonObject {{"UUID", kOnlyInMultiActions}, {"Name", "Only"},
                                {"SupportedInMultiActions", false}, {"OnlySupportedInMultiActions", true}},
                    QJsonObject {{"UUID", kNeverInMultiActions}, {"Name", "Never"}, {"SupportedInMultiActions", false},
                        {"OnlySupportedInMultiActions", false}}}}});
}

void TstMultiActionEditor::init()
{
    m_fixture = std::make_unique<InspectorFixture>();
    QVERIFY(m_fixture->isValid());
    m_editor = std::make_unique<VTMultiActionConfigWidget>();
    // The size is fixed because tests use fixed points such as (60, 600) for the empty area below
    // the rows; in a smaller list they could fall outside the viewport.
    m_editor->resize(900, 700);
    m_editor->show();
    // The clipboard outlives a test. Without this, the copy made in the "Control+C" row would
    // still be there in the "Control+Shift+C" row, which expects none.
    QApplication::clipboard()->clear();
}

void TstMultiActionEditor::cleanup()
{
    // The editor goes first, as it may still point at a key of the fixture.
    m_editor.reset();
    m_fixture.reset();
}

VTActionCanvasLabel* TstMultiActionEditor::openKey(
    const QString& uuid, const QJsonArray& children, const QJsonObject& settings, const QString& controller)
{
    VTActionCanvasLabel* tile = m_fixture->tile(uuid, settings, controller);
    // The items are set before the editor is pointed at the key, because the editor fills its list
    // from the key at that moment.
    tile->setMultiActionData(children);
    m_editor->setMultiActionPointer(tile);
    return tile;
}

bool TstMultiActionEditor::drop(QMimeData* record, QPoint position, bool* entered)
{
    // Frees the record when the function returns, so the list may not hold on to it and the test
    // may not use it afterwards.
    std::unique_ptr<QMimeData> owned(record);
    QDragEnterEvent enter(position, Qt::CopyAction, record, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so that an accepted event can only be the doing of the list.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(list()->viewport(), &enter);
    if (entered)
        *entered = enter.isAccepted();
    // Sent even when the enter event was refused, which a real drag would not do: the drop handler
    // has to refuse by itself.
    QDropEvent dropped(QPointF(position), Qt::CopyAction, record, Qt::LeftButton, Qt::NoModifier);
    dropped.setAccepted(false);
    QCoreApplication::sendEvent(list()->viewport(), &dropped);
    return dropped.isAccepted();
}

QPoint TstMultiActionEditor::rowPoint(int row, int offset) const
{
    // The row must exist. The rectangle is relative to the viewport, which is also where the
    // events are sent.
    const QRect rect = list()->visualItemRect(list()->item(row));
    return QPoint(rect.left() + 60, rect.top() + offset);
}

void TstMultiActionEditor::titleFollowsTheTextIndex()
{
    // The expected texts come from the translation lookup and not from literals, so the test does
    // not depend on the language in use.
    const QString multiAction
        = LanguageUtilities::instance()->getTranslation(QStringLiteral("Multiaction"), QStringLiteral("操作流"));
    const QString knobGroup = LanguageUtilities::instance()->getTranslation(
        QStringLiteral("KnobOperationGroup"), QStringLiteral("旋钮操作组"));
    QCOMPARE(m_editor->backButton()->text(), multiAction);
    m_editor->setTextIndex(1);
    QCOMPARE(m_editor->backButton()->text(), knobGroup);
    // Index 2 has the same title as index 1, and index 0 has to bring the first title back.
    m_editor->setTextIndex(2);
    QCOMPARE(m_editor->backButton()->text(), knobGroup);
    m_editor->setTextIndex(0);
    QCOMPARE(m_editor->backButton()->text(), multiAction);
}

void TstMultiActionEditor::backButtonAndEmptyPointer()
{
    openKey(kRoutine, {child(kText, "A"), child(kText, "B")});
    QCOMPARE(list()->count(), 2);
    m_editor->setTextIndex(1);
    const QString title = m_editor->backButton()->text();
    // A null key empties the list but leaves the title as the text index set it. The back button
    // has to work without an open key as well.
    m_editor->setMultiActionPointer(nullptr);
    QCOMPARE(list()->count(), 0);
    QCOMPARE(m_editor->backButton()->text(), title);
    QSignalSpy completed(m_editor.get(), &VTMultiActionConfigWidget::sigMultiActionConfigCompleted);
    m_editor->backButton()->click();
    QCOMPARE(completed.count(), 1);
}

void TstMultiActionEditor::delaysAreClamped_data()
{
    QTest::addColumn<int>("delay1");
    QTest::addColumn<int>("delay2");
    QTest::addColumn<int>("shown1");
    QTest::addColumn<int>("shown2");
    // The boxes hold 1 to 5000: 0 is raised to 1 and 6000 is lowered to 5000, each box on its own.
    QTest::newRow("below and above the range") << 0 << 6000 << 1 << 5000;
    QTest::newRow("the two ends") << 5000 << 1 << 5000 << 1;
    QTest::newRow("inside the range") << 250 << 40 << 250 << 40;
}

void TstMultiActionEditor::delaysAreClamped()
{
    QFETCH(int, delay1);
    QFETCH(int, delay2);
    QFETCH(int, shown1);
    QFETCH(int, shown2);
    VTMultiActionDelaysConfigWidget delays;
    // The values before anything is set: 1 for the click delay and 100 between actions.
    QCOMPARE(delays.clickDelayBox()->value(), 1);
    QCOMPARE(delays.betweenActionsDelayBox()->value(), 100);
    QSignalSpy changed(&delays, &VTMultiActionDelaysConfigWidget::sigDelaysChanged);
    delays.setMultiActionDelays(delay1, delay2);
    QCOMPARE(delays.clickDelayBox()->value(), shown1);
    QCOMPARE(delays.betweenActionsDelayBox()->value(), shown2);
    // How many signals come is left open; what counts is that the last one carries both values as
    // shown, after the clamping.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last(), (QVariantList {shown1, shown2}));
}

void TstMultiActionEditor::delaysAreReportedOnlyFromTheBoxes()
{
    VTMultiActionDelaysConfigWidget delays;
    delays.show();
    QSignalSpy changed(&delays, &VTMultiActionDelaysConfigWidget::sigDelaysChanged);
    // Called directly and not through one of the boxes, so nothing may be reported.
    delays.onDelaysChanged(7);
    QCOMPARE(changed.count(), 0);

    VTSpinBox* box = delays.betweenActionsDelayBox();
    box->setFocus();
    // Selected first so that the typed digits replace the 100 instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, "250");
    // Typing alone reports nothing. Return then reports once, not once for each digit.
    QCOMPARE(changed.count(), 0);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    // Both delays are reported together: the untouched click delay of 1 and the new 250.
    QCOMPARE(changed.first(), (QVariantList {1, 250}));
}

void TstMultiActionEditor::delaysEditorFollowsTheSelection_data()
{
    QTest::addColumn<QString>("keyUuid");
    QTest::addColumn<QString>("itemUuid");
    QTest::addColumn<bool>("shown");
    // An editor for delays is offered for an item of a multi-action unless the item is itself a
    // delay; items of a knob group have none.
    QTest::newRow("an item of a multi-action") << kRoutine << kText << true;
    QTest::newRow("a delay item") << kRoutine << builtIn("multiactions.delay") << false;
    QTest::newRow("an item of a knob group") << kKnobGroup << kHotkey << false;
}

void TstMultiActionEditor::delaysEditorFollowsTheSelection()
{
    QFETCH(QString, keyUuid);
    QFETCH(QString, itemUuid);
    QFETCH(bool, shown);
    openKey(keyUuid, {child(itemUuid, "A")});
    QSignalSpy show(m_editor.get(), &VTMultiActionConfigWidget::sigShowMultiActionDelaysConfigWidget);
    QSignalSpy hide(m_editor.get(), &VTMultiActionConfigWidget::sigHideMultiActionDelaysConfigWidget);
    // Each choice raises exactly one of the two signals. For the text item that is one show and no
    // hide, and the click below the rows then adds the first hide; for the other two cases that
    // click brings the second hide.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(0));
    QCOMPARE(show.count(), shown ? 1 : 0);
    QCOMPARE(hide.count(), shown ? 0 : 1);
    // The key's own action has no delays.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(60, 400));
    QCOMPARE(hide.count(), shown ? 1 : 2);
}

void TstMultiActionEditor::newItemGetsTheDefaultsOfItsAction_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QJsonObject>("settings");
    // A new hotkey item starts with three empty hotkeys, and the three hotkey actions below share
    // the same settings.
    const QJsonArray hotkeys {emptyHotkey(), emptyHotkey(), emptyHotkey()};
    const QJsonObject hotkey {{"Coalesce", true}, {"Hotkeys", hotkeys}, {"hotkeyRadioButtonIndex", 0}};
    const QJsonObject text {{"isSendingEnter", false}, {"pastedText", ""}};
    QTest::newRow("website") << builtIn("system.website") << QJsonObject {{"openInBrowser", true}, {"path", ""}};
    QTest::newRow("hotkey") << kHotkey << hotkey;
    QTest::newRow("super hotkey") << builtIn("system.super.hotkey") << hotkey;
    QTest::newRow("hardware hotkey") << builtIn("hardware.system.hotkey") << hotkey;
    // Same three hotkeys as above, but the switch keeps an "Index" in place of the radio button's
    // index.
    QTest::newRow("hotkey switch") << builtIn("system.hotkeySwitch")
                                   << QJsonObject {{"Coalesce", true}, {"Index", 0}, {"Hotkeys", hotkeys}};
    QTest::newRow("open") << builtIn("system.open") << QJsonObject {{"path", ""}};
    QTest::newRow("text") << kText << text;
    QTest::newRow("hardware text") << builtIn("hardware.system.text") << text;
    QTest::newRow("password") << builtIn("system.password") << text;
    QTest::newRow("hardware password") << builtIn("hardware.system.password") << text;
    QTest::newRow("multimedia") << builtIn("system.multimedia") << QJsonObject {{"actionIdx", 0}};
    QTest::newRow("volume") << builtIn("system.volume") << QJsonObject {{"actionIdx", 0}};
    QTest::newRow("play audio") << builtIn("soundboard.playaudio")
                                << QJsonObject {{"actionType", 0}, {"outputType", ""}, {"path", ""}, {"volume", 50}};
    QTest::newRow("OBS scene") << builtIn("obsstudio.scene") << QJsonObject {{"sceneCollection", ""}, {"scene", ""}};
    QTest::newRow("OBS source") << builtIn("obsstudio.source")
                                << QJsonObject {{"sceneCollection", ""}, {"sceneId", ""}, {"sceneItemId", ""},
                                       {"sourceId", ""}, {"groupSourceId", ""}};
    QTest::newRow("OBS mixer") << builtIn("obsstudio.mixeraudio")
                               << QJsonObject {{"sceneCollection", ""}, {"mixerSourceId", ""}};
    QTest::newRow("vMix") << builtIn("vmix.shortcut") << QJsonObject {{"shortcutIdx", 0}};
    QTest::newRow("YouTube chat") << builtIn("youtube.chatmessage") << QJsonObject {{"chatmessage", ""}};
    // Actions without defaults of their own start with an empty settings object, whether they
    // belong to a plugin or are built in.
    QTest::newRow("a plugin's action") << QStringLiteral("com.example.plugin.action") << QJsonObject();
    QTest::newRow("an unlisted built-in") << builtIn("mouse.event") << QJsonObject();
}

void TstMultiActionEditor::newItemGetsTheDefaultsOfItsAction()
{
    QFETCH(QString, uuid);
    QFETCH(QJsonObject, settings);
    openKey(kRoutine, {});
    // Whatever the catalogue entry holds as settings, the item starts with its action's defaults.
    QVERIFY(drop(
        fabricatedRecord({{"UUID", uuid}, {"Name", "N"}, {"Settings", QJsonObject {{"junk", 1}}}}), QPoint(60, 300)));
    // Read back from disk, so the item must have been saved by the drop itself.
    const QJsonArray stored = m_fixture->storedAction().value("Actions").toArray();
    QCOMPARE(stored.size(), 1);
    const QJsonObject item = stored.first().toObject();
    // Compares the whole object: a leftover "junk", a missing default or an extra key would each
    // fail.
    QCOMPARE(item.value("Settings").toObject(), settings);
    QCOMPARE(item.value("UUID").toString(), uuid);
    // The catalogue entry has no identifier, so the drop must have given the item one.
    QVERIFY(!item.value("ActionID").toString().isEmpty());
}

void TstMultiActionEditor::dropsAreAcceptedOrRefused_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<bool>("catalogueRecord");
    QTest::addColumn<bool>("taken");
    // A missing flag counts as supported.
    QTest::newRow("entry without the flag") << QJsonObject {{"UUID", kText}, {"Name", "T"}} << true << true;
    QTest::newRow("flag set") << QJsonObject {{"UUID", kText}, {"SupportedInMultiActions", true}} << true << true;
    // A drop looks at "SupportedInMultiActions" alone. Pasting differs: it accepts an action with
    // this same pair of flags.
    QTest::newRow("not in multi-actions though only in them")
        << QJsonObject {{"UUID", kText}, {"SupportedInMultiActions", false}, {"OnlySupportedInMultiActions", true}}
        << true << false;
    // The entry's controllers do not matter for a drop, whereas a paste compares controllers.
    QTest::newRow("a knob action into a keypad key")
        << QJsonObject {{"UUID", kHotkey}, {"Controllers", QJsonArray {"Knob"}}} << true << true;
    QTest::newRow("not a catalogue record") << QJsonObject {{"UUID", kText}} << false << false;
}

void TstMultiActionEditor::dropsAreAcceptedOrRefused()
{
    QFETCH(QJsonObject, entry);
    QFETCH(bool, catalogueRecord);
    QFETCH(bool, taken);
    openKey(kRoutine, {child(kText, "A")});
    QMimeData* record = fabricatedRecord(entry);
    // The object name is what marks the data as a catalogue record; under another name the same
    // contents must be refused.
    if (!catalogueRecord)
        record->setObjectName(QStringLiteral("somethingElse"));
    bool entered = false;
    QCOMPARE(drop(record, QPoint(60, 300), &entered), taken);
    // Enter and drop must agree: a drag that looks welcome may not be turned away at the end, nor
    // the reverse.
    QCOMPARE(entered, taken);
    QCOMPARE(list()->count(), taken ? 2 : 1);
    QCOMPARE(m_fixture->storedAction().value("Actions").toArray().size(), taken ? 2 : 1);
}

void TstMultiActionEditor::dropLandsAtTheRowUnderIt()
{
    VTActionCanvasLabel* tile = openKey(
        kRoutine, {child(kText, "P"), child(kText, "Q"), child(kText, "R"), child(kText, "S"), child(kText, "T")});
    QSignalSpy current(list(), &VTMultiActionListWidget::sigMultiActionCurrentItemChanged);
    // Dropped on the middle of row 2, which holds R: the new item takes that row and R, S and T
    // move down by one, giving "PQNRST".
    QVERIFY(drop(fabricatedRecord({{"UUID", kHotkey}, {"Name", "N"}}), rowPoint(2)));
    QCOMPARE(rowNames(*list()), QStringLiteral("PQNRST"));
    QCOMPARE(storedNames(m_fixture->storedAction()), QStringLiteral("PQNRST"));
    // The new item becomes the current one in three places that must agree: the list, the key's
    // selected index and the signal for the inspector.
    QCOMPARE(list()->currentRow(), 2);
    QCOMPARE(tile->getSelectedItemIndex(), 2);
    QCOMPARE(current.last(), (QVariantList {2, kHotkey}));

    // The point lies below the six rows, so the item is added at the end, at index 6.
    QVERIFY(drop(fabricatedRecord({{"UUID", kHotkey}, {"Name", "E"}}), QPoint(60, 600)));
    QCOMPARE(storedNames(m_fixture->storedAction()), QStringLiteral("PQNRSTE"));
    QCOMPARE(list()->currentRow(), 6);
    QCOMPARE(current.last(), (QVariantList {6, kHotkey}));
}

void TstMultiActionEditor::catalogueActionShowsCategoryAndName()
{
    openKey(kRoutine, {});
    QVERIFY(drop(catalogueRecord(kText), QPoint(60, 300)));
    const QJsonObject entry = VTPluginManager::instance()->findActionDataFromPluginByUUID(kText);
    const QString folder = VTPluginManager::instance()->findPluginPathByUUID(kText);
    // The built-in actions' category as the catalogue groups them, not their manifest's own "Category".
    const QString category = LanguageUtilities::instance()->getTranslation("Toolbox", "工具箱");
    // Guards the next check: if the two categories read alike, the label could not tell which one
    // was used.
    QVERIFY(category != Utilities::getManifestJsonData(folder).value("Category").toString());
    QCOMPARE(list()->item(0)->data(VTMultiActionListWidget::TextRole).toString(),
        category + QChar(0xFF1A) + entry.value("Name").toString());
    // The row's picture is the first state's "MultiActionImage", joined to the plugin's folder.
    QCOMPARE(list()->item(0)->data(VTMultiActionListWidget::IconPathRole).toString(),
        folder + "/" + entry.value("States").toArray().first().toObject().value("MultiActionImage").toString());
    QCOMPARE(list()->item(0)->data(VTMultiActionListWidget::TitleRole).toString(), QString());
    QCOMPARE(list()->item(0)->data(VTMultiActionListWidget::HandleIconRole).toString(),
        QStringLiteral(":/images/menu_icon_24.png"));
    // The states of the catalogue entry are stored with the item unchanged.
    QCOMPARE(
        m_fixture->storedAction().value("Actions").toArray().first().toObject().value("States"), entry.value("States"));
}

void TstMultiActionEditor::knobGroupIndexStaysUsable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("items");
    // -1: drop a new item below the rows; otherwise the row deleted.
    QTest::addColumn<int>("deletedRow");
    QTest::addColumn<int>("expected");
    // "Index" names the item the knob drives, and it has to stay within the items whenever they
    // change. Here the group starts at -1, and the first drop makes it usable.
    QTest::newRow("drop raises -1 to 0") << -1 << 1 << -1 << 0;
    QTest::newRow("drop keeps 2") << 2 << 3 << -1 << 2;
    QTest::newRow("deleting the only item") << 0 << 1 << 0 << 0;
    // The driven item C moves from row 2 to row 1 when A goes, so the index follows it. Deleting
    // below the driven item, as in the next row, changes nothing.
    QTest::newRow("deleting an item above the driven one") << 2 << 3 << 0 << 1;
    QTest::newRow("deleting an item below the driven one") << 0 << 3 << 2 << 0;
    // With the driven item itself gone from the end, the index falls back to the new last row, 1.
    QTest::newRow("deleting the driven last item") << 2 << 3 << 2 << 1;
    // An index that was already beyond the items must end at 0 and not merely drop by one to 4.
    QTest::newRow("deleting the only item of an index beyond") << 5 << 1 << 0 << 0;
}

void TstMultiActionEditor::knobGroupIndexStaysUsable()
{
    QFETCH(int, index);
    QFETCH(int, items);
    QFETCH(int, deletedRow);
    QFETCH(int, expected);
    QJsonArray children;
    for (int i = 0; i < items; ++i)
        children.append(child(kHotkey, QString(QChar('A' + i))));
    openKey(kKnobGroup, children, {{"Index", index}}, QStringLiteral("Knob"));
    if (deletedRow < 0) {
        QVERIFY(drop(fabricatedRecord({{"UUID", kHotkey}, {"Name", "N"}}), QPoint(60, 400)));
    } else {
        // Deleting works on the current row, so the row is chosen first.
        list()->setCurrentRow(deletedRow);
        list()->onTriggeredDeleteItemAction();
    }
    QCOMPARE(m_fixture->storedSettings().value("Index").toInt(), expected);
}

void TstMultiActionEditor::knobGroupHotkeyGetsTheModelsPicture_data()
{
    QTest::addColumn<bool>("entryHasStates");
    QTest::newRow("entry with states") << true;
    QTest::newRow("entry without states") << false;
}

void TstMultiActionEditor::knobGroupHotkeyGetsTheModelsPicture()
{
    QFETCH(bool, entryHasStates);
    // The touch-strip model shows its own knob picture for a hotkey of a knob group.
    m_fixture = std::make_unique<InspectorFixture>(QStringLiteral("Velk-RV70"));
    openKey(kKnobGroup, {}, {}, QStringLiteral("Knob"));
    QJsonObject entry {{"UUID", kHotkey}, {"Name", "Hot"}, {"Icon", "Images/hot_icon.png"}};
    if (entryHasStates)
        entry.insert("States",
            QJsonArray {
                QJsonObject {{"Image", "a.png"}, {"MultiActionImage", "m.png"}}, QJsonObject {{"Image", "b.png"}}});
    QVERIFY(drop(fabricatedRecord(entry), QPoint(60, 300)));
    const QJsonArray states
        = m_fixture->storedAction().value("Actions").toArray().first().toObject().value("States").toArray();
    // The number of states is kept when the entry has some, here two; an entry without states gets
    // one to carry the picture.
    QCOMPARE(states.size(), entryHasStates ? 2 : 1);
    // The first state is replaced as a whole: the "MultiActionImage" of the entry is gone too.
    // That is why the row below shows the entry's "Icon" and not "m.png".
    QCOMPARE(states.first().toObject(), QJsonObject({{"Image", "Images/RV70_Knob_btn_custom_trigger_hotkey"}}));
    QCOMPARE(list()->item(0)->data(VTMultiActionListWidget::IconPathRole).toString(),
        QStringLiteral("/nowhere/x.vtPlugin/Images/hot_icon.png"));
    QCOMPARE(list()->item(0)->data(VTMultiActionListWidget::TextRole).toString(), QStringLiteral("Tests：Hot"));
}

void TstMultiActionEditor::rebuildShowsEveryItem()
{
    const QJsonObject textEntry = VTPluginManager::instance()->findActionDataFromPluginByUUID(kText);
    const QString textFolder = VTPluginManager::instance()->findPluginPathByUUID(kText);
    // One item for each case: a state index of 3 with only two states, a state with a title and a
    // name of its own, and an action that no plugin has.
    openKey(kRoutine,
        {child(kText, "Typed",
             {{"State", 3},
                 {"States",
                     QJsonArray {
                         QJsonObject {{"Title", "x"}, {"MultiActionImage", "m.png"}}, QJsonObject {{"Title", "y"}}}}}),
            child(kText, "Titled", {{"States", QJsonArray {QJsonObject {{"Title", "t1"}, {"Name", "Own"}}}}}),
            child(QStringLiteral("com.example.gone.action"), "Gone")});
    QCOMPARE(list()->count(), 3);
    // Filling the list chooses no row, so the key's own action stays the chosen one.
    QCOMPARE(list()->currentRow(), -1);
    // A state index beyond the states: the catalogue's icon and the item's own name, no title.
    QCOMPARE(list()->item(0)->data(VTMultiActionListWidget::IconPathRole).toString(),
        QDir::toNativeSeparators(textFolder + "/" + textEntry.value("Icon").toString()));
    QVERIFY(list()->item(0)->data(VTMultiActionListWidget::TextRole).toString().endsWith(QStringLiteral("：Typed")));
    QCOMPARE(list()->item(0)->data(VTMultiActionListWidget::TitleRole).toString(), QString());
    // The name in the state, "Own", wins over the item's name "Titled", and the state's title
    // becomes the second line.
    QVERIFY(list()->item(1)->data(VTMultiActionListWidget::TextRole).toString().endsWith(QStringLiteral("：Own")));
    QCOMPARE(list()->item(1)->data(VTMultiActionListWidget::TitleRole).toString(), QStringLiteral("t1"));
    // An action no plugin offers any more keeps its row, marked, and its data.
    QCOMPARE(list()->item(2)->data(VTMultiActionListWidget::IconPathRole).toString(),
        QStringLiteral(":/images/question_icon.png"));
    QCOMPARE(list()->item(2)->data(VTMultiActionListWidget::TextRole).toString(),
        LanguageUtilities::instance()->getTranslation("Custom", "自定义") + QStringLiteral("：Gone"));
    // Showing the items must not change them: the second is still stored as "Titled" although its
    // row reads "Own".
    QCOMPARE(storedNames(m_fixture->storedAction()), QStringLiteral("TypedTitledGone"));

    // Opening a key without items has to remove the three rows of the previous one.
    openKey(kRoutine, {});
    QCOMPARE(list()->count(), 0);
    QCOMPARE(list()->currentRow(), -1);
}

void TstMultiActionEditor::pressesChooseTheItem()
{
    VTActionCanvasLabel* tile = openKey(kRoutine, {child(kText, "A"), child(kHotkey, "B")});
    QSignalSpy current(list(), &VTMultiActionListWidget::sigMultiActionCurrentItemChanged);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(1));
    QCOMPARE(current.last(), (QVariantList {1, kHotkey}));
    QCOMPARE(list()->currentRow(), 1);
    // A press below the rows chooses the key's own action, reported as row -1 with the key's UUID,
    // and clears the selection in both the list and the key.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(60, 400));
    QCOMPARE(current.last(), (QVariantList {-1, kRoutine}));
    QCOMPARE(list()->currentRow(), -1);
    QCOMPARE(tile->getSelectedItemIndex(), -1);
}

void TstMultiActionEditor::rowsAreReordered_data()
{
    QTest::addColumn<int>("from");
    // -1: below the last row.
    QTest::addColumn<int>("onto");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("currentKept");
    // The upper half of a row means above it, the lower half below it. P leaves row 0 first, and
    // the others close up: below S gives "QRSPT", above S gives "QRPST".
    QTest::newRow("P onto the lower half of S") << 0 << 3 << 30 << "QRSPT" << false;
    QTest::newRow("P onto the upper half of S") << 0 << 3 << 10 << "QRPST" << false;
    // Above the next row is where Q already stands, so nothing moves and the row stays current.
    // The lower half of the previous row, as for R onto Q, is the same case.
    QTest::newRow("Q onto the upper half of R") << 1 << 2 << 10 << "PQRST" << true;
    QTest::newRow("Q onto the lower half of S") << 1 << 3 << 30 << "PRSQT" << false;
    QTest::newRow("R onto the lower half of Q") << 2 << 1 << 30 << "PQRST" << true;
    QTest::newRow("R onto the upper half of Q") << 2 << 1 << 10 << "PRQST" << false;
    // The order is unchanged here too, but the current row is cleared, unlike in the two rows
    // where it is kept. The last entry of the table behaves in the same way.
    QTest::newRow("Q onto the lower half of P") << 1 << 0 << 30 << "PQRST" << false;
    QTest::newRow("T onto the upper half of P") << 4 << 0 << 10 << "TPQRS" << false;
    QTest::newRow("T onto the lower half of P") << 4 << 0 << 30 << "PTQRS" << false;
    QTest::newRow("S onto the upper half of Q") << 3 << 1 << 10 << "PSQRT" << false;
    QTest::newRow("S onto the lower half of P") << 3 << 0 << 30 << "PSQRT" << false;
    // Offset 0 is the first line of a row and 39 the last. The first line of R and the last line
    // of Q touch each other, and both must give the place between Q and R.
    QTest::newRow("T onto the first line of R lands above R") << 4 << 2 << 0 << "PQTRS" << false;
    QTest::newRow("T onto the last line of Q lands below Q") << 4 << 1 << 39 << "PQTRS" << false;
    QTest::newRow("P below the last row") << 0 << -1 << 0 << "QRSTP" << false;
    QTest::newRow("T below the last row") << 4 << -1 << 0 << "PQRST" << false;
}

void TstMultiActionEditor::rowsAreReordered()
{
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(int, offset);
    QFETCH(QString, order);
    QFETCH(bool, currentKept);
    openKey(kRoutine, {child(kText, "P"), child(kText, "Q"), child(kText, "R"), child(kText, "S"), child(kText, "T")});
    // A full press and release makes the row current first; the move below takes the current row
    // as the one being dragged.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, rowPoint(from));
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, rowPoint(from));
    QCOMPARE(list()->currentRow(), from);
    const QPoint target = onto < 0 ? QPoint(60, 600) : rowPoint(onto, offset);
    // The event carries no data at all, so the handler has to find out what is moved from the list
    // itself.
    QDropEvent event(QPointF(target), Qt::MoveAction, nullptr, Qt::LeftButton, Qt::NoModifier);
    // Called directly, because a real drag runs its own event loop and cannot be played out with
    // sent events.
    list()->handleItemDragAndDrop(&event);
    QCOMPARE(rowNames(*list()), order);
    QCOMPARE(storedNames(m_fixture->storedAction()), order);
    // After a real move no row is current; keeping the old number would name a different item.
    QCOMPARE(list()->currentRow(), currentKept ? from : -1);
}

void TstMultiActionEditor::pasteIsAcceptedOrRefused_data()
{
    QTest::addColumn<QString>("sourceController");
    QTest::addColumn<QJsonObject>("copied");
    QTest::addColumn<QString>("targetUuid");
    QTest::addColumn<QString>("targetController");
    QTest::addColumn<bool>("accepted");
    const QJsonObject noController = child(kHotkey, "H");
    // The copied item names no controller itself, so that of the key it was copied from is
    // compared with that of the target key.
    QTest::newRow("knob item into another knob group") << "Knob" << noController << kKnobGroup << "Knob" << true;
    QTest::newRow("knob item into a keypad multi-action") << "Knob" << noController << kRoutine << "Keypad" << false;
    // This pair of flags is refused when dropped from the catalogue but accepted when pasted.
    QTest::newRow("only in multi-actions")
        << "Keypad" << child(kOnlyInMultiActions, "O") << kRoutine << "Keypad" << true;
    QTest::newRow("not in multi-actions")
        << "Keypad" << child(kNeverInMultiActions, "N") << kRoutine << "Keypad" << false;
    // Without a catalogue entry there are no flags to refuse by, so the item is accepted.
    QTest::newRow("an action no catalogue lists")
        << "Keypad" << child(QStringLiteral("com.example.unknown"), "U") << kRoutine << "Keypad" << true;
    // The source key is a keypad key like the target, yet the item's own "Controller" says "Knob",
    // and that decides.
    QTest::newRow("the item's own controller wins")
        << "Keypad" << child(kText, "T", {{"Controller", "Knob"}}) << kRoutine << "Keypad" << false;
    QTest::newRow("controllers compared case-sensitively")
        << "keypad" << child(kText, "T") << kRoutine << "Keypad" << false;
}

void TstMultiActionEditor::pasteIsAcceptedOrRefused()
{
    QFETCH(QString, sourceController);
    QFETCH(QJsonObject, copied);
    QFETCH(QString, targetUuid);
    QFETCH(QString, targetController);
    QFETCH(bool, accepted);
    // The item is copied from a key of the fitting kind, because its controller is recorded in the
    // copy.
    openKey(sourceController == "Knob" ? kKnobGroup : kRoutine, {copied}, {}, sourceController);
    list()->setCurrentRow(0);
    list()->onTriggeredCopyItemAction();
    QCOMPARE(QApplication::clipboard()->mimeData()->objectName(), QStringLiteral("vtCopyAction"));

    // Opening another key must leave the clipboard alone; the target starts with one item, so the
    // count tells whether the paste went through.
    openKey(targetUuid, {child(kText, "A")}, {}, targetController);
    QCOMPARE(list()->havePasteData(), accepted);
    for (bool overItem : {true, false}) {
        list()->fillMenu(overItem);
        const QList<QAction*> entries = list()->contextMenu()->actions();
        // The menu is filled twice in this loop and must have four entries each time, so filling
        // replaces the old entries.
        QCOMPARE(entries.size(), 4);
        // An entry that cannot be used is a QWidgetAction, a usable one a plain QAction; the cast
        // therefore tells the two apart. Entry 1 is paste.
        auto* label = qobject_cast<QWidgetAction*>(entries.at(1));
        QCOMPARE(label == nullptr, accepted);
        QCOMPARE(entries.at(1)->isEnabled(), accepted);
        // Copy and delete need an item under the pointer.
        QCOMPARE(qobject_cast<QWidgetAction*>(entries.at(0)) == nullptr, overItem);
        QCOMPARE(qobject_cast<QWidgetAction*>(entries.at(3)) == nullptr, overItem);
    }
    // Called even when the menu offers no paste, so the slot has to refuse by itself.
    list()->onTriggeredPasteItemAction();
    QCOMPARE(list()->count(), accepted ? 2 : 1);
    QCOMPARE(m_fixture->storedAction().value("Actions").toArray().size(), accepted ? 2 : 1);
}

void TstMultiActionEditor::pastedItemsGetIdentifiersOfTheirOwn()
{
    // The original has a fixed identifier, so a paste that copied it along would show up as a
    // duplicate.
    openKey(kRoutine, {child(kText, "A", {{"ActionID", "aaaaaaaa-0000-0000-0000-000000000000"}})});
    list()->setCurrentRow(0);
    list()->onTriggeredCopyItemAction();
    // With no current row the pasted item goes to the end, which leaves the original at index 0
    // and the first copy at index 1.
    list()->setCurrentRow(-1);
    list()->onTriggeredPasteItemAction();
    list()->setCurrentRow(-1);
    list()->onTriggeredPasteItemAction();
    const QJsonArray stored = m_fixture->storedAction().value("Actions").toArray();
    QCOMPARE(stored.size(), 3);
    QSet<QString> identifiers;
    for (const QJsonValue& item : stored)
        identifiers.insert(item.toObject().value("ActionID").toString());
    QCOMPARE(identifiers.size(), 3);
    // Needed beside the count: one empty identifier would still count as a different one.
    QVERIFY(!identifiers.contains(QString()));
    QCOMPARE(storedNames(m_fixture->storedAction()), QStringLiteral("AAA"));
    // The copy carries the key's controller.
    QCOMPARE(stored.at(1).toObject().value("Controller").toString(), QStringLiteral("Keypad"));
}

void TstMultiActionEditor::pasteGoesAboveTheCurrentRow()
{
    VTActionCanvasLabel* tile
        = openKey(kRoutine, {child(kText, "P"), child(kText, "Q"), child(kText, "R"), child(kText, "S")});
    // S is copied from row 3, then R in row 2 is made current. The paste goes above R, giving
    // "PQSRS", and R moves to row 3.
    list()->setCurrentRow(3);
    list()->onTriggeredCopyItemAction();
    QSignalSpy current(list(), &VTMultiActionListWidget::sigMultiActionCurrentItemChanged);
    list()->setCurrentRow(2);
    list()->onTriggeredPasteItemAction();
    // The stored name stays that of the copied item, while the row shows the catalogue's name, so
    // the two are compared with different strings.
    QCOMPARE(storedNames(m_fixture->storedAction()), QStringLiteral("PQSRS"));
    // A pasted row is named as the catalogue names its action.
    QCOMPARE(rowNames(*list()),
        QStringLiteral("PQ%1RS").arg(
            VTPluginManager::instance()->findActionDataFromPluginByUUID(kText).value("Name").toString()));
    // The list, the key and the inspector still name the item that was current.
    QCOMPARE(list()->currentRow(), 3);
    // Still R, now one row further down; had the number stayed 2, the key would point at the
    // pasted item.
    QCOMPARE(tile->getSelectedItemIndex(), 3);
    QCOMPARE(current.last(), (QVariantList {3, kText}));
}

// Pasting above the current item leaves it current: what the inspector is told names that item, not the pasted one.
void TstMultiActionEditor::pasteKeepsTheInspectorOnTheCurrentItem()
{
    // Two different actions, so the UUID in the signal tells the current item from the pasted one;
    // with the same action for both, the row number would be the only evidence.
    VTActionCanvasLabel* tile = openKey(kRoutine, {child(kText, "W"), child(kHotkey, "H")});
    list()->setCurrentRow(0);
    list()->onTriggeredCopyItemAction();
    list()->setCurrentRow(1);
    QSignalSpy current(list(), &VTMultiActionListWidget::sigMultiActionCurrentItemChanged);
    list()->onTriggeredPasteItemAction();
    // The pasted row carries the catalogue's name, whose length is not fixed here, so only the
    // last letter is compared.
    QCOMPARE(rowNames(*list()).right(1), QStringLiteral("H"));
    QCOMPARE(list()->currentRow(), 2);
    QCOMPARE(tile->getSelectedItemIndex(), 2);
    QCOMPARE(current.last(), (QVariantList {2, kHotkey}));
}

// An action's row reads the same however it came into the list: dropped from the catalogue, pasted, or shown again
// when the editor is opened anew.
void TstMultiActionEditor::oneActionHasOneLabel()
{
    VTActionCanvasLabel* tile = openKey(kRoutine, {});
    QVERIFY(drop(catalogueRecord(kText), QPoint(60, 300)));
    list()->setCurrentRow(0);
    list()->onTriggeredCopyItemAction();
    list()->setCurrentRow(-1);
    list()->onTriggeredPasteItemAction();
    QCOMPARE(list()->count(), 2);
    const QString dropped = list()->item(0)->data(VTMultiActionListWidget::TextRole).toString();
    QCOMPARE(list()->item(1)->data(VTMultiActionListWidget::TextRole).toString(), dropped);

    // Opening the same key again rebuilds the rows from the stored items, the third way a row can
    // come about.
    m_editor->setMultiActionPointer(tile);
    QCOMPARE(list()->count(), 2);
    for (int row = 0; row < 2; ++row)
        QCOMPARE(list()->item(row)->data(VTMultiActionListWidget::TextRole).toString(), dropped);
}

void TstMultiActionEditor::keysDeleteAndCopy_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("deletes");
    QTest::addColumn<bool>("copies");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << true << false;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true << false;
    // Shift makes no difference to Delete, whereas Control+C has to come without any other
    // modifier.
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << true << false;
    QTest::newRow("Control+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << false << true;
    QTest::newRow("Control+Shift+C") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier) << false
                                     << false;
    QTest::newRow("Option+C") << int(Qt::Key_C) << int(Qt::AltModifier) << false << false;
}

void TstMultiActionEditor::keysDeleteAndCopy()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, deletes);
    QFETCH(bool, copies);
    VTActionCanvasLabel* tile = openKey(kRoutine, {child(kText, "A"), child(kHotkey, "B")});
    list()->setCurrentRow(1);
    // Set by hand so that the -1 expected after deleting proves a reset and not just a value that
    // was never changed.
    tile->setSelectedItemIndex(1);
    QSignalSpy current(list(), &VTMultiActionListWidget::sigMultiActionCurrentItemChanged);
    QTest::keyClick(list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(storedNames(m_fixture->storedAction()), deletes ? QStringLiteral("A") : QStringLiteral("AB"));
    QCOMPARE(rowNames(*list()), deletes ? QStringLiteral("A") : QStringLiteral("AB"));
    if (deletes) {
        // After deleting, the remaining item is not chosen in place of the deleted one: the key's
        // own action is.
        QCOMPARE(current.last(), (QVariantList {-1, kRoutine}));
        QCOMPARE(list()->currentRow(), -1);
        QCOMPARE(tile->getSelectedItemIndex(), -1);
    }
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    // Also shows that deleting does not put the item on the clipboard, which init() has emptied.
    QCOMPARE(clipboard && clipboard->objectName() == QLatin1String("vtCopyAction"), copies);
}

void TstMultiActionEditor::itemTitleChangesTheSecondLine()
{
    openKey(kRoutine, {child(kText, "A"), child(kText, "B")});
    m_editor->setMultiActionTitle(QStringLiteral("second"), 1);
    // There is no row 5, so this call must do nothing, neither fail nor change another row.
    m_editor->setMultiActionTitle(QStringLiteral("none"), 5);
    QCOMPARE(list()->item(1)->data(VTMultiActionListWidget::TitleRole).toString(), QStringLiteral("second"));
    QCOMPARE(list()->item(0)->data(VTMultiActionListWidget::TitleRole).toString(), QString());
}

QTEST_MAIN(TstMultiActionEditor)
#include "profiles/utilities.h"
#include "tst_multiactioneditor.moc"
