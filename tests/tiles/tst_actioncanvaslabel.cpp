/*
 * Checks the key tile through its public interface: its style sheets, the record it holds in
 * memory and in manifest.json, the picture it makes for the device, and the worker that performs a
 * multi-action. A fresh device, scene and page are made before each test, and makeTile() places
 * tiles on them. Saved results are read straight from the manifest, so a setter that changed only
 * memory would be caught. The worker tests connect directly to the chat-message signal, so their
 * lambdas run on the worker thread and can count its steps or hold it at a known point.
 */
#include "appcore/languageutilities.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/callrecorder.h"
#include "support/installedplugins.h"
#include "support/testenvironment.h"
#include "tiles/tilequerydialog.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

const QString kModel = QStringLiteral("Velk-RV50");
// The action whose record holds a list of items. The tests of item setters, item reads and the
// worker put it on their tiles.
const QString kRoutine = QStringLiteral("com.corvel.vantor.multiactions.routine");

// A manifest that is missing or cannot be parsed gives an empty object, so to the callers it looks
// the same as one with nothing stored.
QJsonObject readManifest(const QString& folderPath)
{
    QFile file(QDir(folderPath).filePath(QStringLiteral("manifest.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The coordinates are the "column,row" key of the record. A missing link anywhere in the chain
// ends in an empty object, which the tests take as "not saved".
QJsonObject storedAction(const QString& folderPath, const QString& coordinates)
{
    return readManifest(folderPath).value(QLatin1String("Actions")).toObject().value(coordinates).toObject();
}

// An empty identifier leaves the key out altogether instead of storing an empty string, which lets
// the tests cover items that never got one.
QJsonObject item(const QString& actionID, const QString& uuid)
{
    QJsonObject object {{QStringLiteral("UUID"), uuid}, {QStringLiteral("Settings"), QJsonObject()}};
    if (!actionID.isEmpty())
        object.insert(QStringLiteral("ActionID"), actionID);
    return object;
}

// A multi-action item whose performing shows as the tile's chat-message signal, raised on the worker thread.
QJsonObject chatItem(const QString& message)
{
    return QJsonObject {{QStringLiteral("UUID"), QStringLiteral("com.corvel.vantor.youtube.chatmessage")},
        {QStringLiteral("Settings"), QJsonObject {{QStringLiteral("chatmessage"), message}}}};
}

// Both values are milliseconds. In the stop test the first is the long wait that a stop interrupts
// and the second the short pause before the next item.
QJsonObject delays(int delay1Ms, int delay2Ms)
{
    return {{QStringLiteral("Delay1"), delay1Ms}, {QStringLiteral("Delay2"), delay2Ms}};
}

} // namespace

// QtTest runs init() and cleanup() around every test function and around every row that a _data
// slot supplies, so rows cannot see each other's tiles.
class TstActionCanvasLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newTileIsEmptyAndUnplaced();
    void styles_data();
    void styles();
    void clickedStyleFlagFollowsOnlyTheClickAndReleaseCalls();
    void identityAccessorsDoNotSave();
    void currentPage_data();
    void currentPage();
    void settersSaveTheWholeRecord_data();
    void settersSaveTheWholeRecord();
    void itemReadsOutsideTheArrayAreEmpty();
    void buttonTileSavesIntoTheButtonProfile();
    void supportsWebIcon_data();
    void supportsWebIcon();
    void deleteRequest_data();
    void deleteRequest();
    void installingOnUnplacedAndPlacedTiles();
    void resetLeavesButtonTileAlone();
    void deviceRecordCarriesTheKeyPicture();
    void stopWakesAWaitingWorker();
    void stopKeepsAStuckWorkerAliveUntilItReturns();
    void destroyingTheTileWaitsForItsWorker();

private:
    VTActionCanvasLabel* makeTile(int location);
    // The tiles keep a plain pointer to this device, so it has to outlive them.
    std::unique_ptr<VTDevice> m_device;
    ProfileData m_scene;
    ProfileData m_page;
    // Owns the tiles from makeTile(). A tile that a test deletes itself must not be in this list,
    // or cleanup() would delete it a second time.
    QList<VTActionCanvasLabel*> m_tiles;
};

// The redirection comes first, so the profile folder made next lies in the temporary home.
void TstActionCanvasLabel::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QDir().mkpath(Utilities::getVantorProfilePath());
}

// The page is created inside the scene, so the scene must exist first. If a check fails here,
// QtTest skips the test function instead of running it on empty profiles.
void TstActionCanvasLabel::init()
{
    CallRecorder::instance()->clear();
    m_device = std::make_unique<VTDevice>(LanguageUtilities::instance());
    m_device->setCurrentDeviceUUID(kModel);
    m_scene = VTProfileManager::instance()->createProfile(kModel, QString());
    QVERIFY(!m_scene.isEmpty());
    m_page = VTProfileManager::instance()->createPageProfile(kModel, m_scene.folderName, QJsonObject());
    QVERIFY(!m_page.isEmpty());
}

// Tiles go before the device they point to. Clearing the list keeps the next cleanup from deleting
// the same pointers again.
void TstActionCanvasLabel::cleanup()
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_device.reset();
}

// Gives the tile its place and both profile levels before the reset, so its empty record starts on
// a tile that already knows where it belongs. A location of -1 makes an unplaced tile. The caller
// must not delete the result, since cleanup() does.
VTActionCanvasLabel* TstActionCanvasLabel::makeTile(int location)
{
    auto* tile = new VTActionCanvasLabel(m_device.get());
    m_tiles.append(tile);
    tile->setLocation(location);
    tile->setCurrentMainProfileName(m_scene.folderName);
    tile->setCurrentMainProfilePath(m_scene.folderPath);
    tile->setCurrentProfileName(m_page.folderName);
    tile->setCurrentProfilePath(m_page.folderPath);
    tile->resetActionData();
    return tile;
}

// Uses a bare tile rather than makeTile(), because the defaults are to be seen before any setter
// has run.
void TstActionCanvasLabel::newTileIsEmptyAndUnplaced()
{
    VTActionCanvasLabel tile(m_device.get());

    QCOMPARE(tile.getController(), QStringLiteral("Keypad"));
    QCOMPARE(tile.getSelectedItemIndex(), -1);
    QCOMPARE(tile.getSendImageState(), VTActionCanvasLabel::Send);
    QCOMPARE(tile.getLocation(), -1);
    QCOMPARE(tile.getColumn(), -1);
    QCOMPARE(tile.getRow(), -1);
    QVERIFY(!tile.isOnClickStyles());
    QVERIFY(!tile.haveAction());
    QVERIFY(tile.focusPolicy() == Qt::StrongFocus);
    QVERIFY(tile.acceptDrops());

    const ActionData record = tile.getActionData();
    QCOMPARE(record.coordinates, QStringLiteral("-1,-1"));
    QVERIFY(record.uuid.isEmpty());
    QVERIFY(record.actions.isEmpty());
    // Even without an action the record carries one state, so the title defaults checked below
    // have somewhere to live.
    QCOMPARE(record.states.size(), 1);
    const QJsonObject state = record.states.at(0).toObject();
    QVERIFY(state.value(QLatin1String("FontSize")).isDouble());
    QCOMPARE(state.value(QLatin1String("FontSize")).toInt(), 8);
    QCOMPARE(state.value(QLatin1String("TitleAlignment")).toString(), QStringLiteral("bottom"));
    QCOMPARE(state.value(QLatin1String("TitleColor")).toString(), QStringLiteral("#ffffff"));
    QCOMPARE(state.value(QLatin1String("ShowTitle")).toBool(), true);
    QCOMPARE(state.value(QLatin1String("FontFamily")).toString(), Utilities::getSoftwareDefaultFontFamily());
}

// Each row names the model, controller, location and width that together choose a sheet. The
// sheets are compared as whole strings, so a change of spacing in the tile's own text must be
// repeated here.
void TstActionCanvasLabel::styles_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<QString>("expected");

    // The first placeholder is the border colour and the second the radius, a quarter of the width
    // rounded down: 71 gives 17, 72 gives 18 and 100 gives 25.
    const QString keypad = QStringLiteral(
        "QLabel {    border-width: 3px;   border-style: solid;   border-color: rgb(%1);   border-radius: %2px;   "
        "background-color: rgb(35, 35, 35);}");
    // Here the first placeholder is the background and the radius is half the width, rounded down:
    // 72 gives 36 and 61 gives 30.
    const QString round = QStringLiteral("QLabel { border: none; background-color: rgb(%1); border-radius: %2px; }");
    const QString flatNormal = QStringLiteral("QLabel { border: none; background-color: rgb(20, 20, 20); }");
    const QString flatClicked = QStringLiteral("QLabel { border: none; background-color: rgb(0, 0, 0); }");

    QTest::newRow("keypad 71 wide rounds 71/4 down")
        << kModel << "Keypad" << 0 << 71 << false << keypad.arg(QStringLiteral("71, 71, 71")).arg(17);
    QTest::newRow("keypad clicked is blue")
        << kModel << "Keypad" << 0 << 100 << true << keypad.arg(QStringLiteral("0, 120, 255")).arg(25);
    QTest::newRow("knob 72 wide is a circle")
        << kModel << "Knob" << 0 << 72 << false << round.arg(QStringLiteral("20, 20, 20")).arg(36);
    QTest::newRow("knob clicked") << kModel << "Knob" << 0 << 72 << true
                                  << round.arg(QStringLiteral("0, 0, 0")).arg(36);
    QTest::newRow("hardware button like a knob")
        << kModel << "btn" << 0 << 61 << false << round.arg(QStringLiteral("20, 20, 20")).arg(30);
    QTest::newRow("information screen") << kModel << "Information" << 0 << 80 << false << flatNormal;
    QTest::newRow("information screen clicked") << kModel << "Information" << 0 << 80 << true << flatClicked;
    // Clicked is set on purpose: the expected sheet is transparent with no trace of the click.
    QTest::newRow("secondary screen never changes look")
        << kModel << "SecondaryScreen" << 0 << 80 << true
        << QStringLiteral("QLabel { border: none; background-color: transparent; }");
    // At this width the general rule would give 36; this model has a fixed radius for its knobs,
    // clicked or not, while its keypad keys still follow the quarter rule.
    QTest::newRow("Velk-RV70 knob radius is 10")
        << "Velk-RV70"
        << "Knob" << 0 << 72 << false << round.arg(QStringLiteral("20, 20, 20")).arg(10);
    QTest::newRow("Velk-RV70 clicked knob radius is 10")
        << "Velk-RV70"
        << "Knob" << 0 << 72 << true << round.arg(QStringLiteral("0, 0, 0")).arg(10);
    QTest::newRow("Velk-RV70 keypad keeps its own sheet")
        << "Velk-RV70"
        << "Keypad" << 0 << 72 << false << keypad.arg(QStringLiteral("71, 71, 71")).arg(18);
    // Together with the rows for 17 and 15 this pins the edge: location 15 is still an ordinary
    // key, and 16 is the first that is drawn flat although its controller is "Keypad".
    QTest::newRow("Velk-RV20 key 16 is flat") << "Velk-RV20"
                                              << "Keypad" << 16 << 80 << false << flatNormal;
    QTest::newRow("Velk-RV20 key 17 clicked is flat") << "Velk-RV20"
                                                      << "Keypad" << 17 << 80 << true << flatClicked;
    QTest::newRow("Velk-RV20 key 15 is a keypad")
        << "Velk-RV20"
        << "Keypad" << 15 << 80 << false << keypad.arg(QStringLiteral("71, 71, 71")).arg(20);
    // The empty model name makes styles() pass a null device to the tile, which must then fall
    // back to the general knob rule.
    QTest::newRow("no device: no model override")
        << QString() << "Knob" << 0 << 72 << false << round.arg(QStringLiteral("20, 20, 20")).arg(36);
}

// Builds its own device, because the model changes from row to row while the one from init() is
// fixed.
void TstActionCanvasLabel::styles()
{
    QFETCH(QString, model);
    QFETCH(QString, controller);
    QFETCH(int, location);
    QFETCH(int, width);
    QFETCH(bool, clicked);
    QFETCH(QString, expected);

    VTDevice device(LanguageUtilities::instance());
    device.setCurrentDeviceUUID(model);
    VTActionCanvasLabel tile(model.isEmpty() ? nullptr : &device);
    // The radius depends on the width, so the size is set before the sheet is asked for.
    tile.resize(width, width);
    tile.setLocation(location);
    tile.setController(controller);
    // A click goes through the call that also raises the clicked flag; the normal look is drawn
    // directly.
    if (clicked)
        tile.changeToClickStyles();
    else
        tile.changeStyles(false);
    QCOMPARE(tile.styleSheet(), expected);
}

// Separates the look from the flag: changeStyles() redraws either look without touching
// isOnClickStyles(), and only the click and release calls move it. Code that asks whether a key is
// held can therefore rely on the flag during a redraw.
void TstActionCanvasLabel::clickedStyleFlagFollowsOnlyTheClickAndReleaseCalls()
{
    VTActionCanvasLabel tile(m_device.get());
    tile.resize(80, 80);
    tile.changeStyles(true);
    QVERIFY(!tile.isOnClickStyles());
    tile.changeToClickStyles();
    QVERIFY(tile.isOnClickStyles());
    tile.changeStyles(false);
    QVERIFY(tile.isOnClickStyles());
    tile.changeToReleaseStyles();
    QVERIFY(!tile.isOnClickStyles());

    // A controller without a sheet of its own leaves the current one in place instead of clearing
    // it.
    const QString sheet = tile.styleSheet();
    tile.setController(QStringLiteral("Unknown"));
    QCOMPARE(tile.styleSheet(), sheet);
}

void TstActionCanvasLabel::identityAccessorsDoNotSave()
{
    VTActionCanvasLabel* tile = makeTile(2);
    // Taken after makeTile(), so whatever building the tile wrote is already in it, and any
    // difference at the end comes from the setters below.
    const QByteArray before = QJsonDocument(readManifest(m_page.folderPath)).toJson();

    tile->setColumn(4);
    tile->setRow(1);
    tile->setPluginFilePath(QStringLiteral("/plugins/a.vtPlugin"));
    tile->setPropertyInspectorContext(QStringLiteral("inspector"));
    tile->setSendImageState(VTActionCanvasLabel::DoNotSend);
    tile->onKeyDown(true);
    tile->setTmpDisplayString(QStringLiteral("run-time title"));
    tile->setController(QStringLiteral("Knob"));

    QCOMPARE(tile->getColumn(), 4);
    QCOMPARE(tile->getRow(), 1);
    QCOMPARE(tile->getPluginFilePath(), QStringLiteral("/plugins/a.vtPlugin"));
    QCOMPARE(tile->getPropertyInspectorContext(), QStringLiteral("inspector"));
    QCOMPARE(tile->getSendImageState(), VTActionCanvasLabel::DoNotSend);
    QVERIFY(tile->isKeyDown());
    QCOMPARE(tile->getController(), QStringLiteral("Knob"));
    QCOMPARE(tile->getCurrentDeviceUUID(), kModel);
    QCOMPARE(tile->getCurrentProfileName(), m_page.folderName);
    QCOMPARE(tile->getCurrentMainProfilePath(), m_scene.folderPath);
    // Compares the whole manifest, not single keys, so a stray save of any field would show.
    QCOMPARE(QJsonDocument(readManifest(m_page.folderPath)).toJson(), before);

    // A tile may lose its device; its model then reads as empty.
    tile->setCurrentDevice(nullptr);
    QVERIFY(tile->getCurrentDeviceUUID().isEmpty());
}

// Page numbers count from 1, and -1 means the profile is on no page. "MAIN" stands for the scene's
// folder name, which is known only once init() has created it.
void TstActionCanvasLabel::currentPage_data()
{
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("expected");

    const QStringList three {QStringLiteral("MAIN"), QStringLiteral("P2"), QStringLiteral("P3")};
    QTest::newRow("main scene is page 1") << three << "MAIN" << 1;
    QTest::newRow("third page") << three << "P3" << 3;
    QTest::newRow("folder child is on no page") << three << "CHILD" << -1;
    QTest::newRow("case matters") << three << "p3" << -1;
    // P2 sits at positions 2 and 3, and the later one is the answer.
    QTest::newRow("last match counts") << QStringList {"MAIN", "P2", "P2", "P4"} << "P2" << 3;
    QTest::newRow("empty page list") << QStringList() << "MAIN" << -1;
}

void TstActionCanvasLabel::currentPage()
{
    QFETCH(QStringList, pages);
    QFETCH(QString, profile);
    QFETCH(int, expected);

    QStringList names = pages;
    // This replaces the text wherever it occurs inside a name, so no other page name in the rows
    // may contain "MAIN".
    names.replaceInStrings(QStringLiteral("MAIN"), m_scene.folderName);
    // The list must be stored before the tile is asked for its page.
    VTProfileManager::instance()->saveProfilePages(
        {{QStringLiteral("Current"), m_scene.folderName}, {QStringLiteral("Pages"), QJsonArray::fromStringList(names)}},
        m_scene.folderName, m_scene.folderPath);

    VTActionCanvasLabel* tile = makeTile(0);
    // "CHILD" and "p3" pass through unchanged and match nothing in the list.
    tile->setCurrentProfileName(profile == QLatin1String("MAIN") ? m_scene.folderName : profile);
    QCOMPARE(tile->getCurrentPags(), expected);
}

// A selected index of -1 aims setActionID() at the tile itself, and one from 0 up aims it at an
// item. The other operations carry their own index, so their rows leave the selection at -1.
void TstActionCanvasLabel::settersSaveTheWholeRecord_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QJsonArray>("expectedItems");
    QTest::addColumn<QString>("expectedActionID");

    // The first item shares the identifier "a-1" with the tile, so a setter that changed both
    // would be noticed. The second has none, which covers adding the key.
    const QJsonArray items {
        item(QStringLiteral("a-1"), QStringLiteral("u.one")), item(QString(), QStringLiteral("u.two"))};
    // Builds the expected array the way the setters should: an index in range changes that item,
    // and one past the end appends a new object holding only the given key. With two items, index
    // 2 therefore yields a third.
    auto with = [&](int index, const QString& key, const QJsonValue& value) {
        QJsonArray changed = items;
        QJsonObject object = index < changed.size() ? changed.at(index).toObject() : QJsonObject();
        object.insert(key, value);
        if (index < changed.size())
            changed.replace(index, object);
        else
            changed.append(object);
        return changed;
    };

    QTest::newRow("own identifier") << -1 << "setActionID" << items << "new-id";
    QTest::newRow("identifier of an item without one") << 1 << "setActionID" << with(1, "ActionID", "new-id") << "a-1";
    // Index 5 leaves no gap: the new item lands at position 2, right after the existing two, and
    // the tile keeps "a-1".
    QTest::newRow("identifier of an item outside appends")
        << 5 << "setActionID" << with(2, "ActionID", "new-id") << "a-1";
    QTest::newRow("whole item array") << -1 << "setMultiActionData" << QJsonArray {item("z", "u.z")} << "a-1";
    QTest::newRow("item in range is replaced")
        << -1 << "setMultiActionItemData(1)" << QJsonArray {items.at(0), item("r", "u.r")} << "a-1";
    QTest::newRow("item outside is appended")
        << -1 << "setMultiActionItemData(7)" << QJsonArray {items.at(0), items.at(1), item("r", "u.r")} << "a-1";
    QTest::newRow("item settings") << -1 << "setMultiActionItemSettingsData(0)"
                                   << with(0, "Settings", QJsonObject {{"path", "/tmp/x"}}) << "a-1";
    // Only the second item gains delays; the first stays without the key.
    QTest::newRow("item delays") << -1 << "setMultiActionItemDelaysData(1)"
                                 << with(1, "MultiActionDelays", delays(200, 100)) << "a-1";
}

void TstActionCanvasLabel::settersSaveTheWholeRecord()
{
    QFETCH(int, selected);
    QFETCH(QString, operation);
    QFETCH(QJsonArray, expectedItems);
    QFETCH(QString, expectedActionID);

    VTActionCanvasLabel* tile = makeTile(2);
    ActionData record = tile->getActionData();
    record.actionID = QStringLiteral("a-1");
    record.uuid = kRoutine;
    record.name = QStringLiteral("Routine");
    record.actions
        = QJsonArray {item(QStringLiteral("a-1"), QStringLiteral("u.one")), item(QString(), QStringLiteral("u.two"))};
    tile->setActionData(record);
    // Read back from the tile, since the tile and not the record passed in decides the
    // coordinates.
    const QString key = tile->getActionData().coordinates;
    // setActionData() alone writes nothing, so whatever is found under this key later was put
    // there by the one setter under test.
    QVERIFY(storedAction(m_page.folderPath, key).isEmpty());

    tile->setSelectedItemIndex(selected);
    if (operation == QLatin1String("setActionID"))
        tile->setActionID(QStringLiteral("new-id"));
    else if (operation == QLatin1String("setMultiActionData"))
        tile->setMultiActionData(QJsonArray {item(QStringLiteral("z"), QStringLiteral("u.z"))});
    else if (operation == QLatin1String("setMultiActionItemData(1)"))
        tile->setMultiActionItemData(item(QStringLiteral("r"), QStringLiteral("u.r")), 1);
    else if (operation == QLatin1String("setMultiActionItemData(7)"))
        tile->setMultiActionItemData(item(QStringLiteral("r"), QStringLiteral("u.r")), 7);
    else if (operation == QLatin1String("setMultiActionItemSettingsData(0)"))
        tile->setMultiActionItemSettingsData({{QStringLiteral("path"), QStringLiteral("/tmp/x")}}, 0);
    else if (operation == QLatin1String("setMultiActionItemDelaysData(1)"))
        tile->setMultiActionItemDelaysData(delays(200, 100), 1);
    else
        QFAIL("unknown operation");

    QCOMPARE(tile->getMultiActionData(), expectedItems);
    QCOMPARE(tile->getActionData().actionID, expectedActionID);

    const QJsonObject stored = storedAction(m_page.folderPath, key);
    // The stored object must equal the full record, not just hold the changed field: a setter that
    // wrote only its own part would lose the name and the UUID.
    QCOMPARE(stored, Utilities::getActionDataObject(tile->getActionData()));
    QCOMPARE(stored.value(QLatin1String("Actions")).toArray(), expectedItems);
    QCOMPARE(stored.value(QLatin1String("Name")).toString(), QStringLiteral("Routine"));
    // The cache follows the file, so the next page switch reads the change.
    const ActionData cached = VTProfileManager::instance()->onGetAction(
        m_page.folderName, m_page.folderPath, tile->getColumn(), tile->getRow());
    QCOMPARE(cached.actionID, expectedActionID);
}

void TstActionCanvasLabel::itemReadsOutsideTheArrayAreEmpty()
{
    VTActionCanvasLabel* tile = makeTile(2);
    ActionData record = tile->getActionData();
    record.actionID = QStringLiteral("own");
    record.uuid = kRoutine;
    QJsonObject first = item(QString(), QStringLiteral("u.one"));
    record.actions = QJsonArray {first};
    tile->setActionData(record);

    // The item exists but has no identifier. The answer is empty and does not fall back to the
    // tile's "own", while the action UUID still comes from the tile.
    tile->setSelectedItemIndex(0);
    QVERIFY(tile->getActionID().isEmpty());
    QVERIFY(tile->getMultiActionItemSettingsData(0).isEmpty());
    QVERIFY(tile->getMultiActionItemDelaysData(0).isEmpty());
    QCOMPARE(tile->getThisActionUUID(), kRoutine);

    // The indexes lie just below the array, just past its one item and far beyond it.
    for (int index : {-1, 1, 100}) {
        QVERIFY(tile->getMultiActionItemData(index).isEmpty());
        QVERIFY(tile->getMultiActionItemSettingsData(index).isEmpty());
        QVERIFY(tile->getMultiActionItemDelaysData(index).isEmpty());
    }
    // A selection past the end also gives no identifier. Going back to -1 brings the tile's own
    // one back, so the reads in between changed nothing.
    tile->setSelectedItemIndex(3);
    QVERIFY(tile->getActionID().isEmpty());
    tile->setSelectedItemIndex(-1);
    QCOMPARE(tile->getActionID(), QStringLiteral("own"));
}

// A tile with the "btn" controller saves to the button profile instead of the current page,
// although makeTile() gave it that page's name and path.
void TstActionCanvasLabel::buttonTileSavesIntoTheButtonProfile()
{
    const QPair<QString, QString> buttons = VTProfileManager::instance()->createBtnProfile(kModel, QString());
    QVERIFY(!buttons.first.isEmpty());

    VTActionCanvasLabel* tile = makeTile(0);
    tile->setController(QStringLiteral("btn"));
    ActionData record = tile->getActionData();
    record.controller = QStringLiteral("btn");
    // The record carries the button profile's name in its icon field; without it the tile has only
    // the page's name and path.
    record.icon = buttons.first;
    record.uuid = QStringLiteral("com.corvel.vantor.system.hotkey");
    tile->setActionData(record);
    tile->setActionID(QStringLiteral("button-id"));

    QCOMPARE(
        storedAction(buttons.second, tile->getActionData().coordinates).value(QLatin1String("ActionID")).toString(),
        QStringLiteral("button-id"));
    // The page must stay empty, which rules out a save to both places.
    QVERIFY(readManifest(m_page.folderPath).value(QLatin1String("Actions")).toObject().isEmpty());
}

// The knob group and the hotkey share the prefix "com.corvel.vantor.system." yet differ in the
// result, so support cannot be decided by prefix. An empty tile has nothing to give an icon to.
void TstActionCanvasLabel::supportsWebIcon_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty tile") << "" << false;
    QTest::newRow("routine") << kRoutine << false;
    QTest::newRow("random") << "com.corvel.vantor.multiactions.random" << false;
    QTest::newRow("knob group") << "com.corvel.vantor.system.KnobOperatingGroup" << false;
    QTest::newRow("hotkey") << "com.corvel.vantor.system.hotkey" << true;
    QTest::newRow("plugin action") << "com.example.counter.action" << true;
}

void TstActionCanvasLabel::supportsWebIcon()
{
    QFETCH(QString, uuid);
    QFETCH(bool, expected);
    VTActionCanvasLabel* tile = makeTile(1);
    ActionData record = tile->getActionData();
    record.uuid = uuid;
    tile->setActionData(record);
    QCOMPARE(tile->haveAction(), !uuid.isEmpty());
    QCOMPARE(tile->isSupportGetWebIcon(), expected);
}

void TstActionCanvasLabel::deleteRequest_data()
{
    QTest::addColumn<bool>("askFirst");
    QTest::newRow("asking off: deleted without a dialog") << false;
    QTest::newRow("asking on: dialog first, declined") << true;
}

void TstActionCanvasLabel::deleteRequest()
{
    QFETCH(bool, askFirst);
    // Set for each row, because the setting outlives the row before it.
    Utilities::setShowQueryDeleteActionDialogFlag(askFirst);
    int asked = 0;
    // The hook answers in place of the dialog, which would otherwise block the test waiting for a
    // user, and counts how often it was asked.
    TileQueryDialog::setAnswerHook([&asked](const TileQueryDialog::Texts&) {
        ++asked;
        return TileQueryDialog::Answer {false, false};
    });
    VTActionCanvasLabel* tile = makeTile(1);
    ActionData record = tile->getActionData();
    record.uuid = QStringLiteral("com.example.counter.action");
    tile->setActionData(record);

    Q_EMIT tile->sigDeleteThisAction();
    // Removed before the first check: a failed check leaves the function at once, and the hook
    // would keep a reference to the local counter.
    TileQueryDialog::setAnswerHook({});
    QCOMPARE(asked, askFirst ? 1 : 0);
    // Declined, the key keeps its action.
    QCOMPARE(tile->haveAction(), askFirst);
}

// Shows which parts of a record the tile replaces when it is set: the coordinates come from the
// tile's place, and the title flag and plugin path from the plugin that lists the action, if there
// is one.
void TstActionCanvasLabel::installingOnUnplacedAndPlacedTiles()
{
    // The coordinates belong to neither tile, so if "9,9" came back it would have been copied from
    // the record. The title flag is the opposite of the plugin's for the same reason.
    ActionData record;
    record.coordinates = QStringLiteral("9,9");
    record.uuid = QStringLiteral("com.example.counter.action");
    record.userTitleEnabled = false;
    const QString folder = vt::test::installActionPlugin(record.uuid, {{QStringLiteral("UserTitleEnabled"), true}});

    VTActionCanvasLabel* unplaced = makeTile(-1);
    unplaced->setActionData(record);
    QCOMPARE(unplaced->getActionData().coordinates, QStringLiteral("-1,-1"));
    QCOMPARE(unplaced->getPluginFilePath(), QDir::toNativeSeparators(folder));
    QVERIFY(unplaced->getActionData().userTitleEnabled);

    // No plugin lists the UUID: the record keeps its own catalogue flags.
    ActionData unlisted = record;
    unlisted.uuid = QStringLiteral("com.example.unlisted.action");
    VTActionCanvasLabel* orphan = makeTile(-1);
    orphan->setActionData(unlisted);
    QVERIFY(!orphan->getActionData().userTitleEnabled);
    QVERIFY(orphan->getPluginFilePath().isEmpty());

    VTActionCanvasLabel* placed = makeTile(4);
    placed->setActionData(record);
    // Location 4 is turned into column and row for this model by the shared helper, so the test
    // does not depend on the model's grid width.
    const QPair<int, int> cell = Utilities::getCoordinatesByLocation(kModel, 4);
    QCOMPARE(placed->getActionData().coordinates, ActionData::coordinatesKey(cell.first, cell.second));
    QCOMPARE(placed->getColumn(), cell.first);
    QCOMPARE(placed->getRow(), cell.second);
}

// The controller alone decides here: the same tile ignores a reset as "btn", then loses its
// action, selection and inspector context once it is a "Keypad".
void TstActionCanvasLabel::resetLeavesButtonTileAlone()
{
    VTActionCanvasLabel* tile = makeTile(0);
    tile->setController(QStringLiteral("btn"));
    ActionData record = tile->getActionData();
    record.uuid = QStringLiteral("com.corvel.vantor.system.hotkey");
    record.actions = QJsonArray {item(QStringLiteral("i"), QStringLiteral("u"))};
    tile->setActionData(record);
    tile->setSelectedItemIndex(0);
    tile->setPropertyInspectorContext(QStringLiteral("inspector"));

    tile->resetActionData();
    QCOMPARE(tile->getSelectedItemIndex(), 0);
    QCOMPARE(tile->getThisActionUUID(), record.uuid);
    QCOMPARE(tile->getPropertyInspectorContext(), QStringLiteral("inspector"));

    tile->setController(QStringLiteral("Keypad"));
    tile->resetActionData();
    QCOMPARE(tile->getSelectedItemIndex(), -1);
    QVERIFY(!tile->haveAction());
    QVERIFY(tile->getPropertyInspectorContext().isEmpty());
}

void TstActionCanvasLabel::deviceRecordCarriesTheKeyPicture()
{
    VTActionCanvasLabel* tile = makeTile(4);
    QSignalSpy logs(tile, &VTActionCanvasLabel::sigPrintLog);
    // Without an action there is no picture to send.
    QVERIFY(tile->getThisImageDataStruct().data.isEmpty());

    ActionData record = tile->getActionData();
    record.uuid = QStringLiteral("com.corvel.vantor.system.hotkey");
    tile->setActionData(record);
    const ImageStruct image = tile->getThisImageDataStruct();
    QCOMPARE(image.type, int(ImageStructType::KeyImage));
    QCOMPARE(image.location, 4);
    QVERIFY(image.rect.isNull());
    QVERIFY(image.data.startsWith("\xff\xd8"));
    // The encoded picture, not its raw pixels, has to fit this limit.
    QVERIFY(image.data.size() <= 9000);
    QCOMPARE(logs.size(), 2);

    // The action is still set, so it is the controller that leaves the data empty.
    tile->setController(QStringLiteral("btn"));
    QVERIFY(tile->getThisImageDataStruct().data.isEmpty());
}

// Stops a two-item run while the worker sits in the wait after the first item, and checks that the
// stop cuts the wait short and the second item is never performed.
void TstActionCanvasLabel::stopWakesAWaitingWorker()
{
    VTActionCanvasLabel* tile = makeTile(3);
    ActionData record = tile->getActionData();
    record.uuid = kRoutine;
    QJsonObject first = chatItem(QStringLiteral("u.first"));
    // The wait in progress ends at the stop; the pause before the next item, begun after it, runs in full.
    first.insert(QStringLiteral("MultiActionDelays"), delays(60000, 1));
    record.actions = QJsonArray {first, chatItem(QStringLiteral("u.second"))};
    tile->setActionData(record);
    // The lambda appends on the worker while the test thread polls the size, so both sides take
    // this lock.
    QMutex lock;
    QStringList performed;
    connect(
        tile, &VTActionCanvasLabel::sigSendYouTubeChatMessage, tile,
        [&](const QString& message) {
            QMutexLocker locker(&lock);
            performed.append(message);
        },
        Qt::DirectConnection);

    tile->clearStopFlags();
    tile->startPerformMultiAction();
    QVERIFY(tile->isMultiActionRunning());
    QTRY_COMPARE(([&] {
        QMutexLocker locker(&lock);
        return performed.size();
    })(),
        1);
    // A stop that came before the wait began would let the wait run its full minute.
    QTRY_VERIFY(tile->isMultiActionWaiting());

    tile->stopPerformMultiAction();
    // The stop is raised for each item by its index, so the worker finds it whichever item it
    // turns to next.
    QVERIFY(tile->isStopRequested(0));
    QVERIFY(tile->isStopRequested(1));
    QVERIFY(!tile->isMultiActionPerforming());
    // Woken out of its minute-long wait, the worker has ended within the stop's own wait.
    QVERIFY(!tile->isMultiActionRunning());
    // The worker has ended by now, so the list can be read without the lock.
    QCOMPARE(performed, QStringList {QStringLiteral("u.first")});
}

void TstActionCanvasLabel::stopKeepsAStuckWorkerAliveUntilItReturns()
{
    // Starts without permits, so the worker blocks inside the signal until the test releases it,
    // as if an action never came back.
    QSemaphore gate;
    std::atomic<bool> entered {false};
    VTActionCanvasLabel* tile = makeTile(3);
    connect(
        tile, &VTActionCanvasLabel::sigSendYouTubeChatMessage, tile,
        [&](const QString&) {
            entered = true;
            gate.acquire();
        },
        Qt::DirectConnection);
    ActionData record = tile->getActionData();
    record.uuid = kRoutine;
    record.actions = QJsonArray {chatItem(QStringLiteral("u.stuck"))};
    tile->setActionData(record);
    tile->startPerformMultiAction();
    // Stopping earlier could end the worker before it reached the item, and nothing would be
    // stuck.
    QTRY_VERIFY(entered.load());

    tile->stopPerformMultiAction();
    // The stop returned although the worker is still blocked, so its wait is bounded and leaves
    // the thread running.
    QVERIFY(tile->isMultiActionRunning());
    // A thread object deleted while its worker runs would abort the program here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(tile->isMultiActionRunning());
    // A new start meanwhile leaves the stuck worker stopped: it never runs a second pass beside the new one.
    tile->clearStopFlags();
    tile->startPerformMultiAction();

    // Two permits, because the item may be performed twice: by the stuck worker and by the new
    // start. With one, the second would block and the check below would time out.
    gate.release();
    gate.release();
    QTRY_VERIFY(!tile->isMultiActionRunning());
    // Delivers the deletions due now that no worker runs, before the test's locals go out of
    // scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstActionCanvasLabel::destroyingTheTileWaitsForItsWorker()
{
    // Nothing releases this gate, so the timed acquire in the lambda is simply a delay of 1.5
    // seconds on the worker.
    QSemaphore gate;
    std::atomic<bool> entered {false};
    std::atomic<bool> returned {false};
    // Made by hand and kept out of m_tiles, since the test deletes it itself.
    auto* tile = new VTActionCanvasLabel(m_device.get());
    connect(
        tile, &VTActionCanvasLabel::sigSendYouTubeChatMessage, tile,
        [&](const QString&) {
            entered = true;
            // Longer than the stop's own wait, so the destructor finds the worker still running.
            gate.tryAcquire(1, 1500);
            returned = true;
        },
        Qt::DirectConnection);
    ActionData record = tile->getActionData();
    record.uuid = kRoutine;
    record.actions = QJsonArray {chatItem(QStringLiteral("u.stuck"))};
    tile->setActionData(record);
    tile->startPerformMultiAction();
    QTRY_VERIFY(entered.load());

    delete tile;
    // The flag is set only as the lambda returns, so it is true here only if the destructor
    // waited. The lambda also uses locals of this function, which must not be gone while it runs.
    QVERIFY(returned.load());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The tiles are widgets, so the tests need the application object this macro creates. The include
// below is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstActionCanvasLabel)
#include "tst_actioncanvaslabel.moc"
