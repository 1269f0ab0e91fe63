/*
 * Drives the scene editor against a real scene store and checks three things after each action:
 * what the list shows, which signals went out and what was stored. Most tests call makeEditor,
 * which stores named scenes, builds the scene panel and the editor, joins them and fills the list;
 * the tests then act on list rows, buttons or the binding value. Message boxes and file dialogs
 * are answered through hooks. The store and the hooks are shared by the whole process, so init and
 * cleanup reset them around each test.
 */
#include "editions/vtcoreconfiguration.h"
#include "mainwindow/vtsettingscenepage.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/dialogs/filedialogs.h"
#include "profiles/utilities.h"
#include "scenefixture.h"
#include "scenes/appidentifierselectbutton.h"
#include "scenes/desktopentryprogram.h"
#include "scenes/vtprofileconfigurator.h"
#include "scenes/vtprofileeditor.h"
#include "scenes/vtprofilelistwidget.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using vt::test::SceneHost;

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");

// The profile IDs in display order as stored, not names, so callers have to translate names to IDs
// before comparing.
QStringList storedOrder()
{
    return Utilities::getDisplayProfileList(VTCoreConfiguration::getSoftwareUUID(), kModel, {});
}

// Scenes named as given, in that order, in the store and the stored display order.
QList<ProfileInformation> makeScenes(const QStringList& names)
{
    QList<ProfileInformation> scenes;
    for (const QString& name : names) {
        ProfileInformation entry = SceneHost::createScene(kModel);
        // The name is set on the entry before the rename call, which takes the new name from it.
        // The same entry is then kept, so the returned list agrees with the store.
        entry.name = name;
        VTProfileManager::instance()->renameManifestProfileName(entry);
        scenes.append(entry);
    }
    return scenes;
}

// Reads the names from the item data in row order, so it shows the list's own state even where the
// store differs.
QStringList listedNames(const VTProfileListWidget* list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->data(VTProfileListWidget::NameRole).toString());
    return names;
}

// One value for each stored scene of the model, in the manifest's order; an empty string means the
// scene is bound to nothing.
QStringList storedAppIdentifiers()
{
    QStringList values;
    for (const ProfileInformation& entry : VTProfileManager::instance()->getManifestProfileNameList().value(kModel))
        values.append(entry.appIdentifier);
    return values;
}

} // namespace

// Holds the scene panel, the editor and the entries made for the running test. Tests that build
// their own page, configurator or chooser leave m_editor null, which cleanup accepts.
class TstProfileEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    void init();
    void cleanup();

    void dragReorder_data();
    void dragReorder();
    void renameKeepsTheOldNameWhenEmpty();
    void settingsWindowRenamesInItsEditor_data();
    void settingsWindowRenamesInItsEditor();
    void removalAsksFirst_data();
    void removalAsksFirst();
    void removalOfAnUnlistedSceneAsksNothing();
    void bindingClashUnbindsTheOtherScene_data();
    void bindingClashUnbindsTheOtherScene();
    void noneEntryIsStoredAsNoBinding();
    void defaultBoxFollowsTheValue();
    void chooserMovesTheShownValueSecond();
    void otherEntryBindsTheProgramOfADesktopEntry();
    void barControlsShowTheirPictures();

private:
    void makeEditor(const QStringList& names);

    SceneHost m_host;
    std::unique_ptr<VTProfileEditor> m_editor;
    QList<ProfileInformation> m_scenes;
};

// The scenes are cleared before each test because expected orders and bindings cover every stored
// scene of the model; one left over would shift them.
void TstProfileEditor::init()
{
    SceneHost::clearStoredScenes();
    Utilities::saveCurrentDevice(kModel);
}

// Also runs after a failed test. The hooks go first because they capture local variables of the
// test by reference, which are gone by now. The editor and the panel are destroyed before the
// store is released.
void TstProfileEditor::cleanup()
{
    CustomMessageBox::setAnswerHook({});
    FileDialogs::setAnswerHook({});
    m_editor.reset();
    m_host.panel.reset();
    VTProfileManager::release();
}

// The scenes must be stored before the panel and the editor are built, and the signal is connected
// before any test can move a row. The list is filled last, in an exposed window, so rows get real
// positions for mouse and drop points.
void TstProfileEditor::makeEditor(const QStringList& names)
{
    m_scenes = makeScenes(names);
    m_host.makePanel();
    m_editor = std::make_unique<VTProfileEditor>();
    // As the main window wires it: the page's reorder is stored by the scene panel.
    connect(m_editor.get(), &VTProfileEditor::sigProfileItemPositionChanged, m_host.panel.get(),
        &VTDeviceProfileManageWidget::onAdjustProfileDisplaySequence);
    m_editor->resize(320, 400);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    m_editor->initProfileListWidget(kModel);
}

void TstProfileEditor::dragReorder_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("from");
    // The drop point: a row and the height inside it, or row -1 for below the last row.
    QTest::addColumn<int>("dropRow");
    QTest::addColumn<int>("dropY");
    // The target row the signal must report, or -1 when the drop must change nothing and send no
    // signal.
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("order");

    const int h = VTProfileListWidget::rowHeight;
    QTest::newRow("P onto the lower half of R") << 3 << 0 << 2 << h - 5 << 2 << "QRP";
    QTest::newRow("R onto the upper half of P") << 3 << 2 << 0 << 5 << 0 << "RPQ";
    // A drop below the last row reports 3, the row count, while a drop on the lower half of R
    // reports 2; both end in the order QRP.
    QTest::newRow("P below the last row") << 3 << 0 << -1 << 0 << 3 << "QRP";
    QTest::newRow("P onto the upper half of Q") << 3 << 0 << 1 << 5 << -1 << "PQR";
    QTest::newRow("Q onto the lower half of P") << 3 << 1 << 0 << h - 5 << -1 << "PQR";
    QTest::newRow("R onto itself") << 3 << 2 << 2 << 5 << -1 << "PQR";
    QTest::newRow("the last row below the last row") << 3 << 2 << -1 << 0 << -1 << "PQR";
    // The target counts rows after the moved one is taken out: without P, R stands in row 1, so P
    // goes in at 1 and the order is QPR.
    QTest::newRow("P onto the upper half of R") << 3 << 0 << 2 << 5 << 1 << "QPR";
    // The next three rows pin down the exact middle line, where the outcome depends on the row
    // hit: S goes before Q, S stays put on its direct neighbour R, and R goes after the first row.
    QTest::newRow("S onto the middle line of Q") << 4 << 3 << 1 << h / 2 << 1 << "PSQR";
    QTest::newRow("S onto the middle line of R, just above") << 4 << 3 << 2 << h / 2 << -1 << "PQRS";
    QTest::newRow("R onto the middle line of the first row") << 3 << 2 << 0 << h / 2 << 1 << "PRQ";
    QTest::newRow("one row") << 1 << 0 << -1 << 0 << -1 << "P";
}

void TstProfileEditor::dragReorder()
{
    QFETCH(int, rows);
    QFETCH(int, from);
    QFETCH(int, dropRow);
    QFETCH(int, dropY);
    QFETCH(int, to);
    QFETCH(QString, order);
    const QStringList names = QStringList({"P", "Q", "R", "S"}).mid(0, rows);
    makeEditor(names);
    VTProfileListWidget* list = m_editor->profileList();
    // Rows are laid out later on their own; the drops below need their places now.
    list->doItemsLayout();
    QCOMPARE(list->visualItemRect(list->item(0)).height(), VTProfileListWidget::rowHeight);
    QSignalSpy moved(list, &VTProfileListWidget::sigProfileItemPositionChanged);

    // The click picks the row to move. The drop below is built by hand with empty mime data and
    // names no row itself, so without this click the list could not know which one is meant.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(from)).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(from)).center());
    const QRect last = list->visualItemRect(list->item(rows - 1));
    // Row -1 stands for a point 10 pixels under the last row. Otherwise the height is measured
    // from the top of the target row, so h - 5 lies in its lower half and 5 in its upper half.
    const QPoint dropPoint = dropRow < 0
        ? QPoint(last.center().x(), last.bottom() + 10)
        : QPoint(last.center().x(), list->visualItemRect(list->item(dropRow)).top() + dropY);
    QMimeData data;
    QDropEvent drop(QPointF(dropPoint), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Called directly instead of through a real drag, which would run its own event loop and
    // depend on the platform.
    list->handleItemDragAndDrop(&drop);

    QStringList expected;
    for (const QChar name : order)
        expected.append(QString(name));
    QCOMPARE(listedNames(list), expected);
    // Turns the expected letters into IDs by their place at creation: QRP becomes the IDs of
    // scenes 1, 2 and 0. This shows that the store was reordered too, not just the list.
    QStringList expectedIds;
    for (const QString& name : expected)
        expectedIds.append(m_scenes.at(names.indexOf(name)).profileID);
    QCOMPARE(storedOrder(), expectedIds);
    if (to < 0) {
        QCOMPARE(moved.count(), 0);
    } else {
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first(), (QList<QVariant> {from, to}));
        // The page lists the stored order again when it is rebuilt.
        m_editor->initProfileListWidget(kModel);
        QCOMPARE(listedNames(list), expected);
    }
}

void TstProfileEditor::renameKeepsTheOldNameWhenEmpty()
{
    makeEditor({"Work", "Play"});
    VTProfileListWidget* list = m_editor->profileList();
    QSignalSpy renamed(m_editor.get(), &VTProfileEditor::sigRenameProfile);
    // Row 1 is "Play". The delegate gets its text from a line edit owned by the test, so no
    // in-place editor has to be opened.
    const QModelIndex index = list->model()->index(1, 0);
    QAbstractItemDelegate* delegate = list->itemDelegate();
    QLineEdit editor;

    editor.setText(QString());
    delegate->setModelData(&editor, list->model(), index);
    QCOMPARE(renamed.count(), 0);
    QCOMPARE(list->item(1)->data(VTProfileListWidget::NameRole).toString(), QStringLiteral("Play"));

    // Blanks are a name as typed.
    editor.setText(QStringLiteral("  "));
    delegate->setModelData(&editor, list->model(), index);
    QCOMPARE(renamed.count(), 1);
    // The signal carries the whole entry: the new name together with the unchanged ID, by which
    // the scene can still be found.
    const auto entry = renamed.first().first().value<ProfileInformation>();
    QCOMPARE(entry.name, QStringLiteral("  "));
    QCOMPARE(entry.profileID, m_scenes.at(1).profileID);
    QCOMPARE(m_editor->entryOf(list->item(1)).name, QStringLiteral("  "));
}

void TstProfileEditor::settingsWindowRenamesInItsEditor_data()
{
    QTest::addColumn<bool>("pageBuiltFirst");
    QTest::newRow("scene page already built") << true;
    QTest::newRow("scene page built by the rename") << false;
}

// A rename reaching the settings window shows in its scene editor's list, whether or not the page was built yet.
void TstProfileEditor::settingsWindowRenamesInItsEditor()
{
    QFETCH(bool, pageBuiltFirst);
    m_scenes = makeScenes({"Work", "Play"});
    VTSettingScenePage page;
    // Asking for the editor is what builds the page here. In the other data row the rename comes
    // first, and the page is not asked for its editor until afterwards.
    if (pageBuiltFirst)
        QCOMPARE(listedNames(page.profileEditor()->profileList()), QStringList({"Work", "Play"}));

    ProfileInformation renamed = m_scenes.at(1);
    renamed.name = QStringLiteral("Games");
    // The rename enters through the VTSetting base type, not through the scene page's own type.
    VTSetting& window = page;
    window.renameProfile(renamed);

    VTProfileEditor* editor = page.profileEditor();
    QCOMPARE(listedNames(editor->profileList()), QStringList({"Work", "Games"}));
    QCOMPARE(editor->entryOf(editor->profileList()->item(1)).name, QStringLiteral("Games"));
}

void TstProfileEditor::removalAsksFirst_data()
{
    QTest::addColumn<int>("scenes");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("wasLast");

    QTest::newRow("yes, one of two") << 2 << int(QMessageBox::Yes) << true << false;
    QTest::newRow("yes, the only scene") << 1 << int(QMessageBox::Yes) << true << true;
    QTest::newRow("no") << 2 << int(QMessageBox::No) << false << false;
    // A box closed without an answer yields NoButton and has to count as a refusal, even for the
    // only scene.
    QTest::newRow("box closed") << 1 << int(QMessageBox::NoButton) << false << false;
}

void TstProfileEditor::removalAsksFirst()
{
    QFETCH(int, scenes);
    QFETCH(int, answer);
    QFETCH(bool, removed);
    QFETCH(bool, wasLast);
    makeEditor(QStringList({"Alpha", "Beta"}).mid(0, scenes));
    QStringList questions;
    // The answer is captured by value and the texts are collected by reference, so the test can
    // tell how often it was asked and about which scene.
    CustomMessageBox::setAnswerHook([&questions, answer](const CustomMessageBox::Request& request) {
        questions.append(request.text);
        return QMessageBox::StandardButton(answer);
    });
    QSignalSpy removals(m_editor.get(), &VTProfileEditor::sigRemoveProfile);
    VTProfileListWidget* list = m_editor->profileList();

    // Nothing current: the button is off and the request does nothing.
    QVERIFY(!m_editor->removeButton()->isEnabled());
    list->onTriggeredDeleteProfile();
    QVERIFY(questions.isEmpty());

    list->setCurrentRow(0);
    QVERIFY(m_editor->removeButton()->isEnabled());
    m_editor->removeButton()->click();
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions.first().contains(QStringLiteral("Alpha")));
    QCOMPARE(removals.count(), removed ? 1 : 0);
    QCOMPARE(list->count(), removed ? scenes - 1 : scenes);
    if (removed) {
        // The signal carries the removed entry and whether it was the only one: false for Alpha
        // with Beta left, true for Alpha alone.
        QCOMPARE(removals.first().at(0).value<ProfileInformation>(), m_scenes.first());
        QCOMPARE(removals.first().at(1).toBool(), wasLast);
        // No remaining row becomes current by itself, so both buttons go off and a further removal
        // needs a new selection.
        QVERIFY(!list->currentItem());
        QVERIFY(!m_editor->removeButton()->isEnabled());
        QVERIFY(!m_editor->renameButton()->isEnabled());
    }
}

void TstProfileEditor::removalOfAnUnlistedSceneAsksNothing()
{
    makeEditor({"Alpha"});
    bool asked = false;
    CustomMessageBox::setAnswerHook([&asked](const CustomMessageBox::Request&) {
        asked = true;
        return QMessageBox::Yes;
    });
    QSignalSpy removals(m_editor.get(), &VTProfileEditor::sigRemoveProfile);
    ProfileInformation other = m_scenes.first();
    // Only the ID differs from the listed scene; the name is still Alpha. The request must
    // therefore be matched by ID, or it would ask about the wrong scene.
    other.profileID = QStringLiteral("Elsewhere.vtProfile");
    m_editor->removeProfile(other);
    QVERIFY(!asked);
    QCOMPARE(removals.count(), 0);
    // The scene panel's delete request goes through the same question.
    m_editor->updateProfileListWidget(m_scenes.first(), true);
    QVERIFY(asked);
    QCOMPARE(removals.count(), 1);
}

void TstProfileEditor::bindingClashUnbindsTheOtherScene_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("an application") << QStringLiteral("/usr/bin/true");
    // The asterisk is the binding value of the default scene, and like an application it can
    // belong to just one scene at a time.
    QTest::newRow("the default scene") << QStringLiteral("*");
}

void TstProfileEditor::bindingClashUnbindsTheOtherScene()
{
    QFETCH(QString, value);
    makeEditor({"One", "Two", "Three", "Four"});
    VTProfileListWidget* list = m_editor->profileList();
    list->setCurrentRow(2);
    // The value goes to the current row, so "Three" holds it before "One" asks for it. The spies
    // are made after this step and count only the second binding.
    m_editor->onAppIdentifierChanged(value);
    list->setCurrentRow(0);
    QSignalSpy changes(m_editor.get(), &VTProfileEditor::sigProfileAppIdentifierChanged);
    QSignalSpy clashes(m_editor.get(), &VTProfileEditor::sigConflictReminder);

    m_editor->onAppIdentifierChanged(value);
    QCOMPARE(storedAppIdentifiers(), QStringList({value, QString(), QString(), QString()}));
    QCOMPARE(list->item(2)->data(VTProfileListWidget::AppIdentifierRole).toString(), QString());
    // Two changes: one empties the binding of "Three", the other binds "One".
    QCOMPARE(changes.count(), 2);
    QCOMPARE(clashes.count(), 1);
    const QString message = clashes.first().first().toString();
    // The message names the scene that lost its binding by its place counted from one, so row 2
    // appears as 3, and by its name.
    QVERIFY2(message.contains(QStringLiteral("3")) && message.contains(QStringLiteral("Three")), qPrintable(message));

    // The same value again changes and stores nothing.
    m_editor->onAppIdentifierChanged(value);
    QCOMPARE(changes.count(), 2);
}

void TstProfileEditor::noneEntryIsStoredAsNoBinding()
{
    makeEditor({"One", "Two"});
    VTProfileListWidget* list = m_editor->profileList();
    QSignalSpy clashes(m_editor.get(), &VTProfileEditor::sigConflictReminder);
    // This is the text shown in the chooser, not a value to store. Kept as it is, it would look
    // like a binding that both scenes share.
    const QString none = VTProfileConfigurator::noneEntryText();
    // Row 0 is bound to env and unbound again before row 1 takes the same program, so both scenes
    // end with empty values.
    for (int row : {0, 1}) {
        list->setCurrentRow(row);
        m_editor->onAppIdentifierChanged(QStringLiteral("/usr/bin/env"));
        m_editor->onAppIdentifierChanged(none);
    }
    QCOMPARE(storedAppIdentifiers(), QStringList({QString(), QString()}));
    // The first binding of the second scene took it from the first, which was unbound by then: no clash at all.
    QCOMPARE(clashes.count(), 0);
}

void TstProfileEditor::defaultBoxFollowsTheValue()
{
    VTProfileConfigurator configurator;
    configurator.initAppIdentifier({});
    QSignalSpy values(&configurator, &VTProfileConfigurator::sigAppIdentifierChanged);

    configurator.showProfileConfigurator(QStringLiteral("*"));
    QVERIFY(configurator.defaultCheckBox()->isChecked());
    // The configurator is never shown, so isVisible would be false for all its children;
    // isVisibleTo asks whether they would appear along with it.
    QVERIFY(configurator.panel()->isVisibleTo(&configurator));
    QVERIFY(!configurator.hintLabel()->isVisibleTo(&configurator));
    QCOMPARE(values.count(), 1);

    configurator.defaultCheckBox()->setChecked(false);
    // Clearing the box sends an empty value while the chooser shows the none entry; setting it
    // again sends the asterisk and puts it second in the chooser.
    QCOMPARE(values.last().first().toString(), QString());
    QCOMPARE(configurator.chooser()->currentValue(), VTProfileConfigurator::noneEntryText());
    configurator.defaultCheckBox()->setChecked(true);
    QCOMPARE(values.last().first().toString(), QStringLiteral("*"));
    QCOMPARE(configurator.chooser()->shownItems().at(1), QStringLiteral("*"));

    configurator.showSelectProfileTips();
    QVERIFY(!configurator.panel()->isVisibleTo(&configurator));
}

void TstProfileEditor::chooserMovesTheShownValueSecond()
{
    AppIdentifierSelectButton chooser;
    chooser.setItem({"None", "/usr/bin/env", "/usr/bin/true", "Other..."});
    QSignalSpy chosen(&chooser, &AppIdentifierSelectButton::sigOptionsChanged);

    chooser.setSelectedItem(QStringLiteral("/usr/bin/true"));
    // The first and last entries keep their places, the shown value moves up to second, and the
    // rest follow in the order given to setItem.
    QCOMPARE(chooser.shownItems(), QList<QString>({"None", "/usr/bin/true", "/usr/bin/env", "Other..."}));
    QCOMPARE(chooser.toolTip(), QStringLiteral("/usr/bin/true"));
    chooser.setSelectedItem(QStringLiteral("/opt/gone/app"));
    // A value that is not in the list is added while it is shown, and "/usr/bin/true" drops back
    // to its given place behind env.
    QCOMPARE(
        chooser.shownItems(), QList<QString>({"None", "/opt/gone/app", "/usr/bin/env", "/usr/bin/true", "Other..."}));
    QCOMPARE(chooser.text(), QStringLiteral("app"));
    chooser.setSelectedItem(QString());
    // An empty value is ignored and the former one stays; unbinding is done with the "None" entry.
    QCOMPARE(chooser.currentValue(), QStringLiteral("/opt/gone/app"));
    chooser.setSelectedItem(QStringLiteral("None"));
    // With "None" shown, the added path disappears again, since it was never part of the given
    // list.
    QCOMPARE(chooser.shownItems(), QList<QString>({"None", "/usr/bin/env", "/usr/bin/true", "Other..."}));
    QCOMPARE(chooser.toolTip(), QString());

    // Positions refer to the list as shown at that moment: 2 is "/usr/bin/true" here, and once
    // chosen it moves to 1, which is why the next call uses 1.
    chooser.chooseShownItem(2);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("/usr/bin/true"));
    // The shown value chosen again changes nothing.
    chooser.chooseShownItem(1);
    QCOMPARE(chosen.count(), 1);
}

void TstProfileEditor::otherEntryBindsTheProgramOfADesktopEntry()
{
    QTemporaryDir dir;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sh"));
    QVERIFY(!program.isEmpty());
    const QString entry = dir.filePath(QStringLiteral("shell.desktop"));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first Exec belongs to another group and must be passed over. From the right one only the
    // program counts: the quotes, the -c and the %U field are dropped, and "sh" has to be looked
    // up in the search path.
    file.write("[Desktop Action New]\nExec=/nonexistent --new\n[Desktop Entry]\nName=Shell\nExec=\"sh\" -c %U\n");
    file.close();
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(QFile(notes).open(QIODevice::WriteOnly));

    AppIdentifierSelectButton chooser;
    chooser.setItem({"None", "Other..."});
    chooser.setSelectedItem(QStringLiteral("None"));
    QSignalSpy chosen(&chooser, &AppIdentifierSelectButton::sigOptionsChanged);
    // Taken one by one, so each opening of the dialog uses up one answer and the order must match
    // the three choices below. The empty string becomes an empty list, as from a cancelled dialog.
    QStringList answers {QString(), notes, entry};
    FileDialogs::setAnswerHook([&answers](const FileDialogs::Request&) {
        const QString answer = answers.takeFirst();
        return answer.isEmpty() ? QStringList() : QStringList {answer};
    });
    QStringList warnings;
    CustomMessageBox::setAnswerHook([&warnings](const CustomMessageBox::Request& request) {
        warnings.append(request.text);
        return QMessageBox::Ok;
    });

    // Cancelled, then a file that is no program (told by name), then a desktop entry.
    chooser.chooseShownItem(1);
    QCOMPARE(chosen.count(), 0);
    QVERIFY(warnings.isEmpty());
    chooser.chooseShownItem(1);
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().contains(notes));
    // A refused file leaves the former value in place, so the third attempt starts from the same
    // two entries.
    QCOMPARE(chooser.currentValue(), QStringLiteral("None"));
    chooser.chooseShownItem(1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QFileInfo(program).absoluteFilePath());
    // The folder of the file picked last is remembered, with a slash at its end.
    QCOMPARE(Utilities::getOpenFilePath(), dir.path() + QLatin1Char('/'));
}

// The bar's controls are small boxes with no text: each is known by its picture, in its normal and hover form, which
// must be in the resources.
void TstProfileEditor::barControlsShowTheirPictures()
{
    makeEditor({QStringLiteral("One")});
    // Captures the resource path inside each url(...) of a style sheet: "url(:/a/b.png)" gives
    // ":/a/b.png". Paths outside the resources do not match and so would be missing from the
    // count.
    static const QRegularExpression picture(QStringLiteral("url\\((:/[^)]+)\\)"));
    const QList<QWidget*> controls {
        m_editor->removeButton(), m_editor->renameButton(), m_editor->importComboBox(), m_editor->exportComboBox()};
    for (QWidget* control : controls) {
        QStringList pictures;
        for (auto match = picture.globalMatch(control->styleSheet()); match.hasNext();)
            pictures.append(match.next().captured(1));
        // Exactly two, the normal and the hover picture. A style sheet naming a missing file
        // raises no error, so each path is also loaded as an image below; a null one means it
        // could not be read.
        QCOMPARE(pictures.size(), 2);
        for (const QString& path : std::as_const(pictures))
            QVERIFY2(!QImage(path).isNull(), qPrintable(control->toolTip() + QStringLiteral(": ") + path));
    }
}

// Widgets need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(TstProfileEditor)
#include "tst_profileeditor.moc"
