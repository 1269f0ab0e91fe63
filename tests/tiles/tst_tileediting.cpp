/*
 * Sends synthetic Qt drag, drop, mouse and key events to tiles and calls their copy, paste and
 * delete methods, then checks the record the tile holds and, in many tests, what the page's
 * manifest and image folder hold on disk. Each test works on scenes and pages built by a
 * TileFixture, and init() makes a fresh one before each test row. Dialogs are answered through
 * static hooks that read a shared Answers struct, so a test sets the answer first, triggers the
 * edit, and then looks at the counters. The hooks, the menu and drag runners, the two "ask" flags
 * and the clipboard outlive a single test, which is why init() and cleanup() reset them. The swap
 * test also opens a virtual keypad, to count the commands that reach a device.
 */
#include "actions/vtactiondragrecord.h"
#include "platform/dialogs/custommessagebox.h"
#include "support/testenvironment.h"
#include "tilefixture.h"
#include "tiles/tilequerydialog.h"
#include "virtualkeypad.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWidgetAction>

using vt::test::TileFixture;

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");
// Registered as a plugin action by init(). A plugin action dropped from the catalogue keeps the
// settings its record carries, while kHotkey below gets default settings instead, so the two are
// not interchangeable in these tests.
const QString kAction = QStringLiteral("com.example.editing.action");
const QString kHotkey = QStringLiteral("com.corvel.vantor.system.hotkey");
const QString kRoutine = QStringLiteral("com.corvel.vantor.multiactions.routine");
// An action of this kind names its child scene in the "ProfileUUID" setting; the child is a folder
// of that name under "profiles" in the scene's folder.
const QString kFolder = QStringLiteral("com.corvel.vantor.profile.openchild");
const QString kPageChange = QStringLiteral("com.corvel.vantor.page.change");

// What the drop saw of the confirmation dialog and the error boxes.
struct Answers
{
    // Counts the TileQueryDialog questions only. Message boxes do not raise it; their texts go to
    // errors.
    int asked = 0;
    // Read at the moment a question is asked, so a test can still change it after init() has
    // installed the hooks.
    bool confirm = true;
    bool askNoMore = false;
    QStringList errors;
};
// Not owned. It points at the test object's m_answers, which init() assigns in place, so the
// address stays the same from test to test.
Answers* g_answers = nullptr;

// The hooks capture nothing and reach the answers through g_answers, so the struct passed in must
// live until the hooks are cleared again.
void answerEverything(Answers& answers)
{
    g_answers = &answers;
    TileQueryDialog::setAnswerHook([](const TileQueryDialog::Texts&) {
        ++g_answers->asked;
        return TileQueryDialog::Answer {g_answers->confirm, g_answers->askNoMore};
    });
    CustomMessageBox::setAnswerHook([](const CustomMessageBox::Request& request) {
        g_answers->errors.append(request.text);
        return QMessageBox::Ok;
    });
}

// Starts from the tile's present record, so fields not set here, such as the coordinates, are
// kept. The record goes onto the tile first and is then read back for the profile manager, so the
// page stores what the tile holds. The returned copy is what tests alter and set again; such a
// later setActionData() is not followed by another insert here.
ActionData placed(VTActionCanvasLabel* tile, const QString& uuid, const QString& actionID)
{
    ActionData record = tile->getActionData();
    record.uuid = uuid;
    record.actionID = actionID;
    record.controller = tile->getController();
    record.states = QJsonArray {TileFixture::state(QString(), QStringLiteral("T"))};
    tile->setActionData(record);
    VTProfileManager::instance()->onInsertAction(
        tile->getCurrentProfileName(), tile->getCurrentProfilePath(), tile->getActionData());
    return tile->getActionData();
}

bool dragEnter(VTActionCanvasLabel* tile, QMimeData* data)
{
    // A move of the left button at (5, 5), a point inside the tile.
    QDragEnterEvent event(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    // Cleared before sending, so that a true result means a handler accepted the event and is not
    // just the event's starting value.
    event.setAccepted(false);
    QCoreApplication::sendEvent(tile, &event);
    return event.isAccepted();
}

// Follows the order of a real drag, in which a target that refuses the enter event gets no drop. A
// refused drop therefore ends silently here and shows only as a tile that has not changed.
void drop(VTActionCanvasLabel* tile, QMimeData* data)
{
    if (!dragEnter(tile, data))
        return;
    QDropEvent event(QPointF(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &event);
}

// Builds on extra, but the uuid and controllers arguments overwrite entries of the same name in
// it. A single state titled "New" is added only when extra brings no "States", which lets a test
// pass its own states. The callers take ownership of the result.
QMimeData* catalogueRecord(const QString& uuid, const QJsonArray& controllers = {}, const QJsonObject& extra = {})
{
    QJsonObject action = extra;
    action.insert(QStringLiteral("UUID"), uuid);
    action.insert(QStringLiteral("Controllers"), controllers);
    if (!action.contains(QLatin1String("States")))
        action.insert(QStringLiteral("States"), QJsonArray {TileFixture::state(QString(), QStringLiteral("New"))});
    return VTActionDragRecord::create(action, {}, QString(), QString());
}

// The source tile travels as the QObject parent of the data, next to a fixed text. Because the
// parent owns the data, callers that hold it in a unique_ptr release it once the drop is done.
QMimeData* tileRecord(VTActionCanvasLabel* source)
{
    auto* data = new QMimeData;
    data->setParent(source);
    data->setText(QStringLiteral("vtActionCanvasLabel"));
    return data;
}

// Reads the manifest from disk, not the tiles' memory, and returns one "coordinates=ActionID"
// string for each stored action. QJsonObject iterates in key order, so the list has a fixed order.
// If the manifest cannot be read, the parse gives an empty object and the list is empty.
QStringList pageIdentifiers(const ProfileData& page)
{
    QStringList ids;
    const QJsonObject actions = QJsonDocument::fromJson([&] {
        QFile file(QDir(page.folderPath).filePath(QStringLiteral("manifest.json")));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }())
                                    .object()
                                    .value(QLatin1String("Actions"))
                                    .toObject();
    for (auto it = actions.begin(); it != actions.end(); ++it)
        ids.append(it.key() + QLatin1Char('=') + it.value().toObject().value(QLatin1String("ActionID")).toString());
    return ids;
}

// Makes the fixture's scene the model's current one, its own page first and the fixture's page second and current.
void makeTwoPageSceneCurrent(const TileFixture& fixture, const QString& model)
{
    // Later calls such as getAllPageVTProfileNames() name neither a model nor a scene, so the
    // current device and its scene have to be recorded before the pages are used.
    Utilities::saveCurrentDevice(model);
    Utilities::saveDeviceConfig(model, fixture.scene.folderName, fixture.scene.folderPath);
    // The scene's own folder doubles as its first page, so it is listed in "Pages" beside the
    // fixture's page, and the page list then has two entries.
    VTProfileManager::instance()->saveProfilePages(
        QJsonObject {{"Current", fixture.page.folderName},
            {"Pages", QJsonArray {fixture.scene.folderName, fixture.page.folderName}}},
        fixture.scene.folderName, fixture.scene.folderPath);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init() and cleanup() run around each row, so a row cannot rely on what an
// earlier one left in the fixture.
class TstTileEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void dragEnterByControllerAndKind_data();
    void dragEnterByControllerAndKind();
    void droppedPathsAreDecodedAsUrls_data();
    void droppedPathsAreDecodedAsUrls();
    void replacingAsksAndStoresAskNoMoreOnlyOnReplace_data();
    void replacingAsksAndStoresAskNoMoreOnlyOnReplace();
    void catalogueDropWritesDefaultSettingsAndCurrentStateKeys();
    void folderDropMakesAChildSceneOrIsRefused();
    void pageChangeDropStandsOnEveryPage_data();
    void pageChangeDropStandsOnEveryPage();
    void pastesGiveNewIdentifiersToTheActionAndItsItems();
    void folderPasteRefusedOrFailed();
    void pastedPictureGoesToTheStateInSettings_data();
    void pastedPictureGoesToTheStateInSettings();
    void pastingOntoTheCopiedKeyKeepsItsPicture();
    void deleteOnEveryPageForPageChangeKnobs_data();
    void deleteOnEveryPageForPageChangeKnobs();
    void moveKeepsTheIdentifier();
    void swapSendsOneBatchToTheKeypad();
    void dragStartsAtTheDragDistance_data();
    void dragStartsAtTheDragDistance();
    void menuEntries_data();
    void menuEntries();
    void keys_data();
    void keys();
    void droppedFileBecomesAnOpenAction();
    void animationFramesAreKeptButNotSentToAClosedDevice();

private:
    // The hooks write here through g_answers, so it is a member and not a local of init().
    Answers m_answers;
    // Rebuilt by init(). Tests that need another model either replace it or build a second fixture
    // beside it.
    std::unique_ptr<TileFixture> m_fixture;
    // Kept for the whole run, because its path is put into the environment once and is later
    // handed to the virtual keypad as well.
    QTemporaryDir m_keypadFolder;
};

void TstTileEditing::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // Set before the first fixture exists, and to the same folder that the swap test passes to
    // VirtualKeypad::start().
    qputenv("VANTOR_VIRTUAL_DEVICES", m_keypadFolder.path().toLocal8Bit());
}

// The two flags are set again because tests turn them off: a confirmed replace with the box
// checked clears the first, and the delete test clears the second. The clipboard is emptied
// because a record copied by an earlier row would enable Paste in the menu rows that expect
// nothing to paste.
void TstTileEditing::init()
{
    m_answers = Answers();
    answerEverything(m_answers);
    Utilities::setShowQueryReplaceActionDialogFlag(true);
    Utilities::setShowQueryDeleteActionDialogFlag(true);
    QGuiApplication::clipboard()->clear();
    m_fixture = std::make_unique<TileFixture>(kModel);
    m_fixture->plugin(kAction, QJsonArray {});
}

// The fixture goes first, while the dialog hooks still stand. The menu and drag runners must be
// cleared too: tests install lambdas that capture their locals by reference, and those locals are
// gone once the test function has returned.
void TstTileEditing::cleanup()
{
    m_fixture.reset();
    TileQueryDialog::setAnswerHook({});
    CustomMessageBox::setAnswerHook({});
    VTActionCanvasLabel::setMenuRunner({});
    VTActionCanvasLabel::setDragRunner({});
}

void TstTileEditing::dragEnterByControllerAndKind_data()
{
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");
    // The rows fix these rules. A record without controllers fits a Keypad tile but not a Knob.
    // "Encoder" in a record fits a Knob. Files go to Keypad tiles only and have to exist. A tile
    // can be dragged only onto a tile of its own controller.
    const QList<std::tuple<QString, QString, bool>> rows {
        {"Keypad", "catalogue, no controllers", true},
        {"Knob", "catalogue, no controllers", false},
        {"Keypad", "catalogue, Keypad and Knob", true},
        {"Knob", "catalogue, Keypad and Knob", true},
        {"Information", "catalogue, Keypad and Knob", false},
        {"Knob", "catalogue, Encoder", true},
        {"Keypad", "catalogue, Encoder", false},
        {"btn", "catalogue, btn", true},
        {"Keypad", "file", true},
        {"Knob", "file", false},
        {"btn", "file", false},
        {"Keypad", "missing file", false},
        {"Keypad", "tile of the same controller", true},
        {"Knob", "tile of another controller", false},
        {"Keypad", "text without a tile", false},
    };
    for (const auto& [controller, kind, accepted] : rows)
        QTest::newRow(qPrintable(controller + QStringLiteral(": ") + kind)) << controller << kind << accepted;
}

void TstTileEditing::dragEnterByControllerAndKind()
{
    QFETCH(QString, controller);
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    VTActionCanvasLabel* tile = m_fixture->tile(1, controller);
    // Serves as the source in the "tile of another controller" row, where the target is a Knob and
    // this tile is not.
    VTActionCanvasLabel* keypadTile = m_fixture->tile(2, QStringLiteral("Keypad"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("notes.txt"));
    // Opening for writing creates the empty file, and the temporary QFile closes it again at the
    // end of the statement. The "missing file" row adds ".gone" to this path and so names a file
    // that does not exist.
    QFile(file).open(QIODevice::WriteOnly);

    std::unique_ptr<QMimeData> data;
    if (kind == QLatin1String("catalogue, no controllers"))
        data.reset(catalogueRecord(kAction));
    else if (kind == QLatin1String("catalogue, Keypad and Knob"))
        data.reset(catalogueRecord(kAction, QJsonArray {"Keypad", "Knob"}));
    else if (kind == QLatin1String("catalogue, Encoder"))
        data.reset(catalogueRecord(kAction, QJsonArray {"Encoder"}));
    else if (kind == QLatin1String("catalogue, btn"))
        data.reset(catalogueRecord(kAction, QJsonArray {"btn"}));
    else if (kind == QLatin1String("file") || kind == QLatin1String("missing file")) {
        // The path is given as URL text, not as a URL list, so these rows cover the text form of a
        // file drop.
        data = std::make_unique<QMimeData>();
        data->setText(
            QUrl::fromLocalFile(kind == QLatin1String("file") ? file : file + QStringLiteral(".gone")).toString());
    } else if (kind.startsWith(QLatin1String("tile"))) {
        // In the "same controller" row the source is a third tile made with the target's own
        // controller, so source and target differ but their controllers match.
        VTActionCanvasLabel* source
            = kind.contains(QLatin1String("same")) ? m_fixture->tile(3, controller) : keypadTile;
        data.reset(tileRecord(source));
        data->setParent(nullptr);
        data->setParent(source);
    } else {
        // The text of a tile drag without a parent. It has to be refused, since the text alone
        // does not say which tile is being moved.
        data = std::make_unique<QMimeData>();
        data->setText(QStringLiteral("vtActionCanvasLabel"));
    }
    QCOMPARE(dragEnter(tile, data.get()), accepted);
    // Data that has a parent belongs to that tile, so the unique_ptr must give it up;
    // deleteLater() leaves the deletion to the event loop. Data without a parent is deleted by the
    // unique_ptr.
    if (data->parent())
        data.release()->deleteLater();
}

void TstTileEditing::droppedPathsAreDecodedAsUrls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::newRow("blank") << "file:///tmp/my%20notes.txt"
                           << "/tmp/my notes.txt";
    QTest::newRow("UTF-8") << "file:///tmp/caf%C3%A9/%E9%9F%B3.png" << QStringLiteral("/tmp/caf\u00e9/\u97f3.png");
    // "%25" stands for a percent sign, so "100%25.txt" becomes "100%.txt".
    QTest::newRow("escaped percent decoded once") << "file:///tmp/100%25.txt"
                                                  << "/tmp/100%.txt";
    // One decoding turns "%253C" into "%3C" and must stop there. A second pass would read "%3C" as
    // "<" and give "/tmp/a<.txt", a different file.
    QTest::newRow("escaped percent before digits") << "file:///tmp/a%253C.txt"
                                                   << "/tmp/a%3C.txt";
    QTest::newRow("first of several files") << "file:///tmp/a.txt\nfile:///tmp/b.txt"
                                            << "/tmp/a.txt";
}

void TstTileEditing::droppedPathsAreDecodedAsUrls()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QMimeData asText;
    asText.setText(text);
    bool isFileDrop = false;
    QCOMPARE(VTActionCanvasLabel::droppedFilePath(&asText, &isFileDrop), path);
    QVERIFY(isFileDrop);
    // A file manager's URI list gives the same path.
    QMimeData asList;
    // Only the first line of the text becomes a URL, which keeps the expected path the same for
    // the row with two files.
    asList.setUrls({QUrl(text.section(QLatin1Char('\n'), 0, 0))});
    QCOMPARE(VTActionCanvasLabel::droppedFilePath(&asList, &isFileDrop), path);

    QMimeData other;
    other.setText(QStringLiteral("vtActionCanvasLabel"));
    // isFileDrop is still true from the calls above, so the next check proves that the call sets
    // it to false for a tile drag and does not merely leave it alone.
    QVERIFY(VTActionCanvasLabel::droppedFilePath(&other, &isFileDrop).isEmpty());
    QVERIFY(!isFileDrop);
}

void TstTileEditing::replacingAsksAndStoresAskNoMoreOnlyOnReplace_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("askNoMore");
    QTest::newRow("replace") << true << false;
    QTest::newRow("replace, don't ask again") << true << true;
    QTest::newRow("cancel") << false << false;
    QTest::newRow("cancel, box checked") << false << true;
}

// The box counts only together with a confirmed replace. With confirm false and askNoMore true the
// old action stays, the select-action hint is sent once, and the flag stays true, so the next
// replace asks again.
void TstTileEditing::replacingAsksAndStoresAskNoMoreOnlyOnReplace()
{
    QFETCH(bool, confirm);
    QFETCH(bool, askNoMore);
    m_answers.confirm = confirm;
    m_answers.askNoMore = askNoMore;
    VTActionCanvasLabel* tile = m_fixture->tile(1);
    placed(tile, kAction, QStringLiteral("old-id"));
    // The spy is made after placed(), so hints sent while the old action was being set up are not
    // counted.
    QSignalSpy hints(tile, &VTActionCanvasLabel::sigShowSelectActionTipsWidget);

    std::unique_ptr<QMimeData> record(catalogueRecord(kHotkey));
    drop(tile, record.get());
    QCOMPARE(m_answers.asked, 1);
    QCOMPARE(tile->getThisActionUUID(), confirm ? kHotkey : kAction);
    QCOMPARE(hints.count(), confirm ? 0 : 1);
    QCOMPARE(Utilities::getShowQueryReplaceActionDialogFlag(), !(confirm && askNoMore));

    // An empty key takes a drop without asking.
    VTActionCanvasLabel* empty = m_fixture->tile(2);
    // The same record is dropped a second time: a drop takes a copy of the action and leaves the
    // mime data usable. The count stays at 1 from the first drop.
    drop(empty, record.get());
    QCOMPARE(m_answers.asked, 1);
    QCOMPARE(empty->getThisActionUUID(), kHotkey);
}

// Covers two conversions made by a catalogue drop: a built-in action gets default settings in
// place of those in the record, and the state's older key names are rewritten. "TitleShow",
// "FSize" and "FFamily" become "ShowTitle", "FontSize" and "FontFamily", with the text "14"
// readable as the number 14.
void TstTileEditing::catalogueDropWritesDefaultSettingsAndCurrentStateKeys()
{
    VTActionCanvasLabel* tile = m_fixture->tile(1);
    QJsonObject legacy {{"Image", ""}, {"TitleShow", false}, {"FSize", "14"}, {"FFamily", "Serif"}};
    std::unique_ptr<QMimeData> record(
        catalogueRecord(kHotkey, {}, {{"Settings", QJsonObject {{"mine", 1}}}, {"States", QJsonArray {legacy}}}));
    drop(tile, record.get());
    const QJsonObject settings = tile->getThisSettings();
    QCOMPARE(settings.value("Coalesce").toBool(), true);
    QCOMPARE(settings.value("Hotkeys").toArray().size(), 3);
    QCOMPARE(settings.value("Hotkeys").toArray().at(2).toObject().value("KeyModifiers").toInt(), 65536);
    QVERIFY(!settings.contains("mine"));
    const QJsonObject state = tile->getStates().at(0).toObject();
    QCOMPARE(state.value("FontSize").toInt(), 14);
    // The default of true matters: if the key were missing, toBool(true) would give true and the
    // comparison with false would fail.
    QCOMPARE(state.value("ShowTitle").toBool(true), false);
    QCOMPARE(state.value("FontFamily").toString(), QStringLiteral("Serif"));
    // The old names must be gone and not just be doubled by the new ones.
    QVERIFY(!state.contains("FSize") && !state.contains("TitleShow") && !state.contains("FFamily"));
    // Saved with a fresh identifier.
    const QJsonObject stored = m_fixture->storedAction(m_fixture->page.folderPath, tile->getActionData().coordinates);
    QCOMPARE(stored.value("UUID").toString(), kHotkey);
    QVERIFY(!stored.value("ActionID").toString().isEmpty());

    // A plugin action keeps the settings its record carries.
    VTActionCanvasLabel* other = m_fixture->tile(2);
    std::unique_ptr<QMimeData> plugin(catalogueRecord(kAction, {}, {{"Settings", QJsonObject {{"mine", 1}}}}));
    drop(other, plugin.get());
    QCOMPARE(other->getThisSettings(), (QJsonObject {{"mine", 1}}));
}

void TstTileEditing::folderDropMakesAChildSceneOrIsRefused()
{
    // A second fixture beside m_fixture, since the refusal checked here belongs to this model.
    // Both share the same answers, so error boxes raised by either are counted together.
    TileFixture l716(QStringLiteral("Vantor[L716]"));
    std::unique_ptr<QMimeData> folder(catalogueRecord(kFolder));
    // Off the scene's first page this model takes no folder: the box, and the key stays as it was.
    VTActionCanvasLabel* onPage = l716.tile(1);
    drop(onPage, folder.get());
    QCOMPARE(m_answers.errors.size(), 1);
    QVERIFY(!onPage->haveAction());

    VTActionCanvasLabel* onFirst = l716.tile(2);
    // Name and path together decide which page a tile edits. Pointing both at the scene's folder
    // puts this tile on the scene's first page, where the folder is allowed.
    onFirst->setCurrentProfileName(l716.scene.folderName);
    onFirst->setCurrentProfilePath(l716.scene.folderPath);
    drop(onFirst, folder.get());
    QCOMPARE(onFirst->getThisActionUUID(), kFolder);
    const QString child = onFirst->getThisSettings().value("ProfileUUID").toString();
    QVERIFY(!child.isEmpty());
    QVERIFY(QFileInfo(l716.scene.folderPath + QStringLiteral("/profiles/") + child).isDir());

    // Replacing the folder deletes its child scene with it.
    std::unique_ptr<QMimeData> hotkey(catalogueRecord(kHotkey));
    // The replace is confirmed because m_answers.confirm is true by default. The child folder may
    // go only with a confirmed replace, since the action that named it is then gone.
    drop(onFirst, hotkey.get());
    QCOMPARE(onFirst->getThisActionUUID(), kHotkey);
    QVERIFY(!QFileInfo::exists(l716.scene.folderPath + QStringLiteral("/profiles/") + child));
}

void TstTileEditing::pageChangeDropStandsOnEveryPage_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<bool>("everyPage");
    QTest::newRow("knob of a page-change knob model") << "TRV21"
                                                      << "Knob" << true;
    QTest::newRow("key of that model") << "TRV21"
                                       << "Keypad" << false;
    QTest::newRow("knob of another model") << "Velk-RV20"
                                           << "Knob" << false;
}

// The tile stands on the fixture's page, which must store the action for all rows. The scene's
// folder is the other page, so a record found there at the same coordinates shows that the drop
// was repeated on every page.
void TstTileEditing::pageChangeDropStandsOnEveryPage()
{
    QFETCH(QString, model);
    QFETCH(QString, controller);
    QFETCH(bool, everyPage);
    TileFixture fixture(model);
    makeTwoPageSceneCurrent(fixture, model);
    VTActionCanvasLabel* tile = fixture.tile(1, controller);
    // Both controllers are listed because a record without any would be refused by the Knob tiles,
    // and the drop would never happen.
    std::unique_ptr<QMimeData> record(catalogueRecord(kPageChange, QJsonArray {"Keypad", "Knob"}));
    drop(tile, record.get());
    QCOMPARE(tile->getThisActionUUID(), kPageChange);
    const QString coordinates = tile->getActionData().coordinates;
    QVERIFY(!fixture.storedAction(fixture.page.folderPath, coordinates).isEmpty());
    QCOMPARE(!fixture.storedAction(fixture.scene.folderPath, coordinates).isEmpty(), everyPage);
}

void TstTileEditing::pastesGiveNewIdentifiersToTheActionAndItsItems()
{
    VTActionCanvasLabel* source = m_fixture->tile(1);
    ActionData record = placed(source, kRoutine, QStringLiteral("source-id"));
    // Two child actions with known identifiers, so that a paste which copied them unchanged would
    // be noticed below.
    record.actions = QJsonArray {QJsonObject {{"UUID", kAction}, {"ActionID", "child-1"}},
        QJsonObject {{"UUID", kAction}, {"ActionID", "child-2"}}};
    source->setActionData(record);
    source->myCopy();
    // The clipboard keeps the copied identifier.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->property("vtActionData").toJsonObject().value("ActionID"),
        QJsonValue("source-id"));

    // Starts with the three identifiers of the source. Each of the two pastes should add three
    // more, one for the action and two for its children: 3 + 2 x 3 = 9. A set drops duplicates, so
    // any identifier that was reused makes the final size smaller than 9.
    QSet<QString> identifiers {QStringLiteral("source-id"), QStringLiteral("child-1"), QStringLiteral("child-2")};
    for (int location : {2, 3}) {
        VTActionCanvasLabel* target = m_fixture->tile(location);
        QVERIFY(target->havePasteData());
        target->myPaste();
        QCOMPARE(target->getThisActionUUID(), kRoutine);
        identifiers.insert(target->getActionData().actionID);
        for (const QJsonValue& child : target->getMultiActionData())
            identifiers.insert(child.toObject().value("ActionID").toString());
    }
    // Nine identifiers, all different: no two keys answer to one plugin context.
    QCOMPARE(identifiers.size(), 9);
}

void TstTileEditing::folderPasteRefusedOrFailed()
{
    TileFixture l716(QStringLiteral("Vantor[L716]"));
    VTActionCanvasLabel* source = l716.tile(1);
    ActionData record = placed(source, kFolder, QStringLiteral("folder-id"));
    // Names a child scene that does not exist, so a paste that gets past the page check has
    // nothing to copy and must fail.
    record.settings = QJsonObject {{"ProfileUUID", "NO-SUCH-CHILD.vtProfile"}};
    source->setActionData(record);
    source->myCopy();

    // On a page other than the scene's first, the model keeps no folders: refused, the clipboard keeps the record.
    VTActionCanvasLabel* onPage = l716.tile(2);
    onPage->myPaste();
    QCOMPARE(m_answers.errors.size(), 1);
    QVERIFY(m_answers.errors.first().contains(QStringLiteral("CanNotAddDir")) || !m_answers.errors.first().isEmpty());
    QVERIFY(!onPage->haveAction());
    // This object name marks mime data that holds a copied tile. Finding it after the refusal
    // shows that the record can still be pasted elsewhere.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->objectName(), QStringLiteral("vtCopyAction"));

    // On the first page the paste is tried; the folder it names is gone: the clipboard is emptied.
    VTActionCanvasLabel* onFirst = l716.tile(3);
    onFirst->setCurrentProfileName(l716.scene.folderName);
    onFirst->setCurrentProfilePath(l716.scene.folderPath);
    // Taken just before the paste, so that a child folder created and then abandoned by the failed
    // copy would show up as a difference.
    const QStringList childrenBefore = QDir(l716.scene.folderPath + QStringLiteral("/profiles")).entryList(QDir::Dirs);
    onFirst->myPaste();
    QCOMPARE(m_answers.errors.size(), 2);
    QVERIFY(!onFirst->haveAction());
    // mimeData() may return null on an empty clipboard, so the pointer is tested before its object
    // name is read.
    QVERIFY(
        !QGuiApplication::clipboard()->mimeData() || QGuiApplication::clipboard()->mimeData()->objectName().isEmpty());
    // Nothing was left behind for the copy that failed.
    QCOMPARE(QDir(l716.scene.folderPath + QStringLiteral("/profiles")).entryList(QDir::Dirs), childrenBefore);
}

void TstTileEditing::pastedPictureGoesToTheStateInSettings_data()
{
    QTest::addColumn<int>("settingsState");
    QTest::addColumn<int>("changedState");
    QTest::newRow("state 1 of 2") << 1 << 1;
    // The index is out of range for two states. The expected -1 matches no index in the loop of
    // the test, so both states must keep their pictures.
    QTest::newRow("state 5 of 2: no state changes") << 5 << -1;
}

void TstTileEditing::pastedPictureGoesToTheStateInSettings()
{
    QFETCH(int, settingsState);
    QFETCH(int, changedState);
    VTActionCanvasLabel* source = m_fixture->tile(1);
    ActionData record = placed(source, kAction, QStringLiteral("pic-id"));
    m_fixture->customImage(QStringLiteral("MINE.png"), Qt::red);
    record.states
        = QJsonArray {TileFixture::state(QStringLiteral("MINE.png")), TileFixture::state(QStringLiteral("b"))};
    // The "State" setting counts from zero, so 1 selects the second of the two states above.
    record.settings = QJsonObject {{"State", settingsState}};
    source->setActionData(record);
    source->myCopy();

    VTActionCanvasLabel* target = m_fixture->tile(2);
    // Listed after the copy and before the paste, so the one extra file counted below comes from
    // the paste.
    const QStringList before = QDir(m_fixture->page.folderPath + QStringLiteral("/Images")).entryList(QDir::Files);
    target->myPaste();
    const QStringList after = QDir(m_fixture->page.folderPath + QStringLiteral("/Images")).entryList(QDir::Files);
    // The picture is copied into the page's folder under a new name either way.
    QCOMPARE(after.size(), before.size() + 1);
    const QJsonArray states = target->getStates();
    // With State 1, the second state must name the new file while the first still says "MINE.png".
    // With State 5, both keep their old names, "MINE.png" and "b", although the picture was
    // copied.
    for (int i = 0; i < 2; ++i) {
        const QString image = states.at(i).toObject().value("Image").toString();
        if (i == changedState)
            QVERIFY(after.contains(image) && !before.contains(image));
        else
            QCOMPARE(image, record.states.at(i).toObject().value("Image").toString());
    }
}

// Source and target are the same key here, so the paste replaces the very action whose picture it
// is copying. If the old picture went with the replaced action, this paste or the next one would
// have nothing to read.
void TstTileEditing::pastingOntoTheCopiedKeyKeepsItsPicture()
{
    VTActionCanvasLabel* tile = m_fixture->tile(1);
    ActionData record = placed(tile, kAction, QStringLiteral("self-id"));
    const QString picture = m_fixture->customImage(QStringLiteral("SELF.png"), Qt::red);
    record.states = QJsonArray {TileFixture::state(QStringLiteral("SELF.png"))};
    tile->setActionData(record);
    tile->myCopy();
    m_answers.confirm = true;
    tile->myPaste();
    const QString image = tile->getStates().at(0).toObject().value("Image").toString();
    // A new name alone could belong to a broken file, so the next check reads a pixel and expects
    // the red of the original.
    QVERIFY(image != QLatin1String("SELF.png"));
    QCOMPARE(QImage(m_fixture->page.folderPath + QStringLiteral("/Images/") + image).pixelColor(1, 1), QColor(Qt::red));
    // The clipboard's picture is still there for the next paste.
    QVERIFY(QFileInfo::exists(picture));
    VTActionCanvasLabel* other = m_fixture->tile(2);
    other->myPaste();
    QVERIFY(other->getStates().at(0).toObject().value("Image").toString() != QLatin1String("SELF.png"));
}

void TstTileEditing::deleteOnEveryPageForPageChangeKnobs_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("everyPage");
    QTest::newRow("page-change knob model") << "Velk-RV70" << true;
    QTest::newRow("other model") << "Velk-RV20" << false;
}

void TstTileEditing::deleteOnEveryPageForPageChangeKnobs()
{
    QFETCH(QString, model);
    QFETCH(bool, everyPage);
    TileFixture fixture(model);
    makeTwoPageSceneCurrent(fixture, model);
    // Read only after the scene has been made current, because the call returns the pages of
    // whatever scene is current.
    const QStringList names = VTProfileManager::instance()->getAllPageVTProfileNames();
    const QStringList paths = VTProfileManager::instance()->getAllPageVTProfilePaths();
    QCOMPARE(names.size(), 2);
    VTActionCanvasLabel* knob = fixture.tile(1, QStringLiteral("Knob"));
    ActionData record = placed(knob, kPageChange, QStringLiteral("pc-id"));
    // placed() stored the action on the knob's own page only. The loop puts the same record, with
    // the same identifier and coordinates, on both pages, so that the delete has something to
    // remove or spare on each.
    for (qsizetype i = 0; i < names.size(); ++i)
        VTProfileManager::instance()->onInsertAction(names.at(i), paths.at(i), record);
    // With the question switched off, requestDeleteAction() deletes without a dialog.
    Utilities::setShowQueryDeleteActionDialogFlag(false);

    knob->requestDeleteAction();
    QVERIFY(!knob->haveAction());
    for (qsizetype i = 0; i < names.size(); ++i) {
        // On a page-change knob model the record must be gone from both pages. On the other model
        // only the page the knob shows loses it: stored is false there and true on the other page.
        const bool shown = paths.at(i) == knob->getCurrentProfilePath();
        const bool stored = !fixture.storedAction(paths.at(i), record.coordinates).isEmpty();
        QCOMPARE(stored, !(everyPage || shown));
    }
}

void TstTileEditing::moveKeepsTheIdentifier()
{
    VTActionCanvasLabel* source = m_fixture->tile(1);
    VTActionCanvasLabel* target = m_fixture->tile(2);
    const ActionData record = placed(source, kHotkey, QStringLiteral("moving-id"));
    std::unique_ptr<QMimeData> data(tileRecord(source));
    drop(target, data.get());
    // The data is a child of the source tile, which will delete it.
    data.release();
    QCOMPARE(target->getActionData().actionID, QStringLiteral("moving-id"));
    QVERIFY(!source->haveAction());
    // The list must hold exactly this one entry, which proves both that the target was stored and
    // that the source's old entry was removed from the page.
    QCOMPARE(pageIdentifiers(m_fixture->page), QStringList {target->getActionData().coordinates + "=moving-id"});
    // The target was empty, so a move onto it replaces nothing and must not ask.
    QCOMPARE(m_answers.asked, 0);
}

void TstTileEditing::swapSendsOneBatchToTheKeypad()
{
    m_fixture = std::make_unique<TileFixture>(kModel);
    m_fixture->plugin(kAction, QJsonArray {});
    VirtualKeypad keypad(kModel, QStringLiteral("S1"));
    QVERIFY(keypad.start(m_keypadFolder.path()));
    VTDevice* device = m_fixture->device.get();
    // Created before the device is opened, because the write thread can report its start as soon
    // as that happens.
    QSignalSpy started(device, &VTDevice::sigWriteThreadHasStarted);
    const ModelCatalogue::Model* model = keypad.model();
    // The ids come from the virtual keypad's own catalogue entry, so the device opened here is the
    // one the keypad stands in for.
    device->openHidDevice(model->vendorId, model->productId, QString(), model->usagePage, model->usage);
    QVERIFY(device->isHidDeviceOpen() && started.wait(5000));

    VTActionCanvasLabel* first = m_fixture->tile(1);
    VTActionCanvasLabel* second = m_fixture->tile(2);
    placed(first, kAction, QStringLiteral("first"));
    placed(second, kAction, QStringLiteral("second"));
    QTRY_VERIFY_WITH_TIMEOUT(keypad.finishCount() >= 0, 1000);
    // The two placed() calls above may already have sent batches, so the swap is measured against
    // this count and not against zero.
    const int finishes = keypad.finishCount();
    // Listens to the second tile only, the one that receives the drop; the two signals expected
    // further down both come from it.
    QSignalSpy mirrored(second, &VTActionCanvasLabel::sigSendImageData);
    std::unique_ptr<QMimeData> data(tileRecord(first));
    drop(second, data.get());
    data.release();
    // The identifiers travel with their actions: after the swap each key holds the other's.
    QCOMPARE(second->getActionData().actionID, QStringLiteral("first"));
    QCOMPARE(first->getActionData().actionID, QStringLiteral("second"));
    // Both pictures, then one finish command.
    QTRY_COMPARE_WITH_TIMEOUT(keypad.finishCount(), finishes + 1, 5000);
    // No second batch follows: the device sends its commands in order, so one sent now arrives after anything the
    // swap still had queued (the events already posted have run first).
    QCoreApplication::processEvents();
    constexpr int markerBrightness = 37;
    device->addAdjustBrightnessPack(markerBrightness, false);
    QTRY_COMPARE_WITH_TIMEOUT(keypad.brightness(), markerBrightness, 5000);
    // Checked again after the marker has arrived. A second batch queued by the swap would have
    // been sent before the marker and would show here as finishes + 2.
    QCOMPARE(keypad.finishCount(), finishes + 1);
    QVERIFY(!keypad.keyImage(first->getLocation()).isEmpty());
    QVERIFY(!keypad.keyImage(second->getLocation()).isEmpty());
    QCOMPARE(mirrored.count(), 2);
    device->closeHidDevice();
}

void TstTileEditing::dragStartsAtTheDragDistance_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("drags");
    // The distance is the sum of both directions, not the straight line: 2 + 1 = 3 is below 4 and
    // starts nothing, while 3 + 1 = 4 in the next row just reaches it.
    QTest::newRow("2 right, 1 down: short of 4") << QPoint(2, 1) << false;
    QTest::newRow("3 right, 1 down: 4") << QPoint(3, 1) << true;
}

void TstTileEditing::dragStartsAtTheDragDistance()
{
    QFETCH(QPoint, move);
    QFETCH(bool, drags);
    // Set for the whole application, so the rows do not depend on the platform's default distance.
    QApplication::setStartDragDistance(4);
    VTActionCanvasLabel* tile = m_fixture->tile(1);
    placed(tile, kAction, QStringLiteral("drag-id"));
    QString text;
    QObject* parent = nullptr;
    // Takes the place of running the drag. Text and parent are copied out at once, so the checks
    // below do not touch the QDrag after the runner returns.
    VTActionCanvasLabel::setDragRunner([&](QDrag* drag) {
        text = drag->mimeData()->text();
        parent = drag->mimeData()->parent();
    });
    // The press gives the tile the start point from which the following move is measured.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), tile->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &press);
    // In a move event no single button is the cause, hence NoButton, but the left button is listed
    // as held down; without that this would be plain hovering.
    QMouseEvent moved(QEvent::MouseMove, QPointF(10, 10) + move, tile->mapToGlobal(QPointF(10, 10) + move),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &moved);
    // The runner is the only code that fills text, so it stays empty exactly when no drag was
    // started.
    QCOMPARE(!text.isEmpty(), drags);
    if (drags) {
        QCOMPARE(text, QStringLiteral("vtActionCanvasLabel"));
        QCOMPARE(parent, tile);
    }
}

void TstTileEditing::menuEntries_data()
{
    QTest::addColumn<bool>("holdsAction");
    QTest::addColumn<bool>("pasteData");
    QTest::addColumn<QStringList>("entries");
    // A leading "+" means enabled, "-" disabled, and "|" a separator. A tile without an action has
    // no Delete entry and no separator, while Copy stays visible but disabled.
    QTest::newRow("action, paste data") << true << true << QStringList {"+Copy", "+Paste", "|", "+Delete"};
    QTest::newRow("action, nothing to paste") << true << false << QStringList {"+Copy", "-Paste", "|", "+Delete"};
    QTest::newRow("empty, paste data") << false << true << QStringList {"-Copy", "+Paste"};
    QTest::newRow("empty, nothing to paste") << false << false << QStringList {"-Copy", "-Paste"};
}

void TstTileEditing::menuEntries()
{
    QFETCH(bool, holdsAction);
    QFETCH(bool, pasteData);
    QFETCH(QStringList, entries);
    // The entries' texts as the current language gives them (the Chinese texts without a pack), shortcut left off.
    const QHash<QString, QString> fallbacks {{"Copy", QStringLiteral("\u62f7\u8d1d        Ctrl+C")},
        {"Paste", QStringLiteral("\u7c98\u8d34        Ctrl+V")}, {"Delete", QStringLiteral("\u5220\u9664")}};
    // Keeps the sign in front, looks the rest up as a translation key, and cuts the result at the
    // first space, because the Copy and Paste texts carry their shortcut after a run of spaces.
    // The runner below cuts the menu's texts the same way, so both sides compare equal.
    for (QString& entry : entries) {
        if (entry != QLatin1String("|"))
            entry = entry.left(1)
                + LanguageUtilities::instance()
                      ->getTranslation(entry.mid(1), fallbacks.value(entry.mid(1)))
                      .section(' ', 0, 0);
    }
    if (pasteData) {
        // Copied from a tile at another location, so the tile under test can still be empty while
        // there is something to paste.
        VTActionCanvasLabel* copied = m_fixture->tile(5);
        placed(copied, kAction, QStringLiteral("clip-id"));
        copied->myCopy();
    }
    VTActionCanvasLabel* tile = m_fixture->tile(1);
    if (holdsAction)
        placed(tile, kAction, QStringLiteral("menu-id"));
    QStringList seen;
    QString sheet;
    // Reads the menu in place of showing it, so the test does not wait for a choice. The captured
    // lists are locals, and cleanup() removes the runner afterwards.
    VTActionCanvasLabel::setMenuRunner([&](QMenu* menu) {
        sheet = menu->styleSheet();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                seen.append(QStringLiteral("|"));
                continue;
            }
            // Some entries may be widget actions whose text sits in a QLabel and not in the action
            // itself, so both kinds are read.
            auto* widget = qobject_cast<QWidgetAction*>(action);
            const QString text = widget ? qobject_cast<QLabel*>(widget->defaultWidget())->text() : action->text();
            seen.append((action->isEnabled() ? QStringLiteral("+") : QStringLiteral("-")) + text.section(' ', 0, 0));
        }
    });
    QSignalSpy inspector(tile, &VTActionCanvasLabel::sigShowActionPropertyInspectorWidget);
    QSignalSpy hint(tile, &VTActionCanvasLabel::sigShowAddActionTipsWidget);
    QTest::mousePress(tile, Qt::RightButton);
    QTest::mouseRelease(tile, Qt::RightButton);
    QCOMPARE(seen, entries);
    QVERIFY(sheet.contains(QStringLiteral("rgb(71, 71, 71)")));
    // Opening the menu also selects the tile. What else the click announces depends on the tile:
    // the property inspector for one that holds an action, the add-action hint for an empty one.
    QVERIFY(tile->isOnClickStyles());
    QCOMPARE(inspector.count(), holdsAction ? 1 : 0);
    QCOMPARE(hint.count(), holdsAction ? 0 : 1);
}

void TstTileEditing::keys_data()
{
    QTest::addColumn<bool>("holdsAction");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // "asked" means the delete question appeared, "copied" and "pasted" that the clipboard or the
    // tile received the record, and "nothing" that neither happened. Delete and Backspace need the
    // tile to be selected and no modifier held; Ctrl+C and Ctrl+V work without a selection.
    QTest::addColumn<QString>("effect");
    QTest::newRow("Delete on the selected key") << true << true << int(Qt::Key_Delete) << 0 << "asked";
    QTest::newRow("Backspace on the selected key") << true << true << int(Qt::Key_Backspace) << 0 << "asked";
    QTest::newRow("Delete on a key not selected") << true << false << int(Qt::Key_Delete) << 0 << "nothing";
    QTest::newRow("Backspace with Shift")
        << true << true << int(Qt::Key_Backspace) << int(Qt::ShiftModifier) << "nothing";
    QTest::newRow("Delete on a selected empty key still asks") << false << true << int(Qt::Key_Delete) << 0 << "asked";
    QTest::newRow("Ctrl+C copies") << true << false << int(Qt::Key_C) << int(Qt::ControlModifier) << "copied";
    QTest::newRow("Ctrl+C on an empty key") << false << true << int(Qt::Key_C) << int(Qt::ControlModifier) << "nothing";
    QTest::newRow("Ctrl+Shift+C") << true << true << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << "nothing";
    QTest::newRow("Ctrl+V pastes") << false << false << int(Qt::Key_V) << int(Qt::ControlModifier) << "pasted";
}

void TstTileEditing::keys()
{
    QFETCH(bool, holdsAction);
    QFETCH(bool, selected);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    // The delete question is answered with no, so the key keeps its action and the last check can
    // expect the same content as before in the "asked" rows.
    m_answers.confirm = false;
    if (effect == QLatin1String("pasted")) {
        VTActionCanvasLabel* copied = m_fixture->tile(5);
        placed(copied, kAction, QStringLiteral("clip-id"));
        copied->myCopy();
    }
    VTActionCanvasLabel* tile = m_fixture->tile(1);
    if (holdsAction)
        placed(tile, kAction, QStringLiteral("key-id"));
    if (selected)
        tile->changeToClickStyles();
    QTest::keyClick(tile, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool copied = clipboard && clipboard->objectName() == QLatin1String("vtCopyAction");
    QCOMPARE(m_answers.asked, effect == QLatin1String("asked") ? 1 : 0);
    // In the "pasted" row the record was copied during the setup above, and a successful paste
    // leaves it on the clipboard.
    QCOMPARE(copied, effect == QLatin1String("copied") || effect == QLatin1String("pasted"));
    QCOMPARE(tile->haveAction(), holdsAction || effect == QLatin1String("pasted"));
}

void TstTileEditing::droppedFileBecomesAnOpenAction()
{
    VTActionCanvasLabel* tile = m_fixture->tile(1);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("my notes.txt"));
    // Creates the empty file, since a file that does not exist is refused on entering the tile.
    QFile(file).open(QIODevice::WriteOnly);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    drop(tile, &data);
    QCOMPARE(tile->getThisActionUUID(), QStringLiteral("com.corvel.vantor.system.open"));
    QCOMPARE(tile->getThisSettings().value("path").toString(), file);
    QVERIFY(!tile->getThisSettings().contains("isCmd"));
    const QJsonObject state = tile->getStates().at(0).toObject();
    // The title is the file name without its extension: "my notes.txt" gives "my notes".
    QCOMPARE(state.value("Title").toString(), QStringLiteral("my notes"));
    QCOMPARE(state.value("FontSize").toInt(), 8);
    QVERIFY(!m_fixture->storedAction(m_fixture->page.folderPath, tile->getActionData().coordinates).isEmpty());

    // A link whose target is gone: the link itself, run as a command, and no picture file left unnamed.
    const QString link = folder.filePath(QStringLiteral("dangling"));
    // QFile::link() takes the target first and the link's name second. The target "gone" was never
    // created, so the link exists but leads nowhere.
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone")), link));
    VTActionCanvasLabel* linked = m_fixture->tile(2);
    // Taken after the first drop, so it already holds any picture made for the first tile, and the
    // check below concerns the files added by the link.
    const QStringList before = QDir(m_fixture->page.folderPath + QStringLiteral("/Images")).entryList(QDir::Files);
    QMimeData linkData;
    linkData.setUrls({QUrl::fromLocalFile(link)});
    drop(linked, &linkData);
    QCOMPARE(linked->getThisSettings().value("path").toString(), link);
    QCOMPARE(linked->getThisSettings().value("isCmd").toBool(), true);
    QStringList named;
    for (const VTActionCanvasLabel* t : {tile, linked})
        named.append(t->getStates().at(0).toObject().value("Image").toString());
    const QStringList after = QDir(m_fixture->page.folderPath + QStringLiteral("/Images")).entryList(QDir::Files);
    // A picture in the folder must either have been there before or be named by one of the two
    // tiles. Any other file would be a leftover that no state refers to.
    for (const QString& picture : after)
        QVERIFY2(before.contains(picture) || named.contains(picture), qPrintable(picture));
}

void TstTileEditing::animationFramesAreKeptButNotSentToAClosedDevice()
{
    // On a model whose keys play their animated pictures.
    m_fixture = std::make_unique<TileFixture>(QStringLiteral("Velk-RV20"));
    m_fixture->plugin(kAction, QJsonArray {});
    // Two frames of one pixel, black then white, looping.
    const QByteArray frame = QByteArray::fromHex("21f904000a0000002c000000000100010000");
    const QByteArray gif = QByteArray::fromHex("474946383961010001008000000000"
                                               "00ffffff")
        + QByteArray::fromHex("21ff0b4e45545343415045322e300301000000") + frame + QByteArray::fromHex("0202440100")
        + frame + QByteArray::fromHex("02024c0100") + QByteArray::fromHex("3b");
    const QString path = QDir(m_fixture->page.folderPath).filePath(QStringLiteral("Images/ANIM.gif"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gif);
    file.close();

    VTActionCanvasLabel* tile = m_fixture->tile(1);
    // No device is opened in this test, so the frames must advance in the tile's own image while
    // this spy counts nothing.
    QSignalSpy mirrored(tile, &VTActionCanvasLabel::sigSendImageData);
    ActionData record = placed(tile, kAction, QStringLiteral("anim-id"));
    record.states = QJsonArray {TileFixture::state(QStringLiteral("ANIM.gif"))};
    tile->setActionData(record);
    // Frames arrive through the event loop, so the test polls for them and does not expect one
    // right after setActionData().
    QTRY_VERIFY(!tile->getTmpMotionGraphImage().isNull());
    const QRgb first = tile->getTmpMotionGraphImage().pixel(0, 0);
    // It does not matter which of the two frames was read first: they differ at this pixel and the
    // animation loops, so the colour has to change sooner or later.
    QTRY_VERIFY(tile->getTmpMotionGraphImage().pixel(0, 0) != first);
    QCOMPARE(mirrored.count(), 0);

    // A still picture stops the animation.
    m_fixture->customImage(QStringLiteral("STILL.png"));
    record.states = QJsonArray {TileFixture::state(QStringLiteral("STILL.png"))};
    tile->setActionData(record);
    // Checked without waiting: the frame must be dropped within setActionData() itself, not at
    // some later tick.
    QVERIFY(tile->getTmpMotionGraphImage().isNull());
}

// The test class is declared in this source file and not in a header, so the moc output for it is
// included at the end, after the class is complete.
QTEST_MAIN(TstTileEditing)
#include "profiles/utilities.h"
#include "tst_tileediting.moc"
