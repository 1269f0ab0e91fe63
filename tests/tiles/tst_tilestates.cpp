/*
 * Drives a VTActionCanvasLabel through its setters and checks the outcome in up to three places:
 * the tile's own record, the action stored in a page folder, and the events that reach a listening
 * plugin. A test builds a TileFixture, takes a tile, usually edits a copy of its ActionData and
 * hands it back with setActionData before calling the method under test. Order matters: installing
 * a plugin before or after setActionData decides whether placing the action raises events, and
 * settle() comes before a count wherever earlier events could still be arriving. Fixtures are
 * local to a test, but the multi-action manifest folder is shared.
 */
#include "support/testenvironment.h"
#include "tilefixture.h"

#include <QSignalSpy>
#include <QTest>

using vt::test::PluginPeer;
using vt::test::TileFixture;

namespace {

// Default model for the fixtures. Rows that expect a model-dependent result, such as the font size
// fallback of 13 instead of 8, pass another model key.
const QString kModel = QStringLiteral("Velk-RV50");
const QString kRoutine = QStringLiteral("com.corvel.vantor.multiactions.routine");
const QString kHotkeySwitch = QStringLiteral("com.corvel.vantor.system.hotkeySwitch");
const QString kPluginAction = QStringLiteral("com.example.counter.action");
// One installed folder lists the multi-action for every test, so each test's manifest replaces the one before.
const QString kRoutineFolder = QStringLiteral("tilestates.routine.vtPlugin");
const QString kTitleEvent = QStringLiteral("titleParametersDidChange");
const QString kAppearEvent = QStringLiteral("willAppear");

// Gives an empty string when the device info has no textual "id", so a comparison against it means
// something only for a known model key.
QString deviceId(const QString& modelKey)
{
    return Utilities::getDeviceInfo(modelKey).value(QLatin1String("id")).toString();
}

// The UUID goes in last, so it replaces any "UUID" that extra might already hold.
QJsonObject uuidEntry(const QString& uuid, const QJsonObject& extra = {})
{
    QJsonObject entry = extra;
    entry.insert(QStringLiteral("UUID"), uuid);
    return entry;
}

// Builds one entry for a multi-action's item array. An empty actionID or states array leaves its
// key out altogether, which lets a test place an item that has no identifier or no states.
// Settings holds the item's UUID under "n", so the settings of differing items differ.
QJsonObject item(const QString& actionID, const QString& uuid, const QJsonArray& states = {})
{
    QJsonObject object {{QStringLiteral("UUID"), uuid}, {QStringLiteral("Settings"), QJsonObject {{"n", uuid}}}};
    if (!actionID.isEmpty())
        object.insert(QStringLiteral("ActionID"), actionID);
    if (!states.isEmpty())
        object.insert(QStringLiteral("States"), states);
    return object;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// rows for the slot of the same name, which then runs once per row and builds a fresh fixture each
// time. A new test must be declared in this section or it will not run.
class TstTileStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the environment is ready before any
    // fixture is built.
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    void stateAndSettingsFollowTheSelectedItem();
    void titleAlignmentCodes_data();
    void titleAlignmentCodes();
    void fontSizeBounds_data();
    void fontSizeBounds();
    void storedFontSizeReads_data();
    void storedFontSizeReads();
    void styleCombinesBoldAndItalic();
    void titleEventWithAndWithoutSelectedItem();
    void contextIsMadeOnceAndSaved();
    void itemEventsAndTheirTitleDefaults();
    void builtInPictureTables_data();
    void builtInPictureTables();
    void hotkeySwitchPhases_data();
    void hotkeySwitchPhases();
    void oldPictureDeletion_data();
    void oldPictureDeletion();
    void resetBackToCataloguePictures();
    void pageChangeKnobCopiedIntoItsOwnScene();
    void olderLayoutPictureIsMigrated();
    void runTimeDataAndSettingsAccessors();
    void installingRaisesTheAppearEventsOfTheActionAndItsItems();
    void removedPluginOnlyRedrawsWithoutNotice();
};

// With no item selected, state and settings belong to the multi-action itself; with one selected,
// the same calls read and write that item. The test gives the two levels different values, so a
// write landing on the wrong level shows up.
void TstTileStates::stateAndSettingsFollowTheSelectedItem()
{
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kRoutine;
    record.actionID = QStringLiteral("own");
    record.states = QJsonArray {TileFixture::state(QString()), TileFixture::state(QString())};
    record.settings = QJsonObject {{QStringLiteral("own"), true}};
    record.actions = QJsonArray {item("i-0", "u.zero"), item("i-1", "u.one")};
    tile->setActionData(record);
    // The coordinates are the key under which storedAction looks up this tile's action in the page
    // folder.
    const QString key = tile->getActionData().coordinates;

    tile->setState(1);
    QCOMPARE(fixture.storedAction(fixture.page.folderPath, key).value(QLatin1String("State")).toInt(), 1);

    // Item 1 has no "State" yet, so the read gives 0 although the multi-action itself is at 1. A 1
    // here would mean the selection was ignored.
    tile->setSelectedItemIndex(1);
    QCOMPARE(tile->getState(), 0);
    tile->setSettings({{QStringLiteral("item"), 2}});
    tile->setState(3);
    // getThisSettings stays with the multi-action whatever is selected, while getSettings follows
    // the selection.
    QCOMPARE(tile->getThisSettings(), (QJsonObject {{QStringLiteral("own"), true}}));
    QCOMPARE(tile->getSettings(), (QJsonObject {{QStringLiteral("item"), 2}}));
    const QJsonObject stored = fixture.storedAction(fixture.page.folderPath, key);
    const QJsonObject storedItem = stored.value(QLatin1String("Actions")).toArray().at(1).toObject();
    QCOMPARE(storedItem.value(QLatin1String("Settings")).toObject().value(QLatin1String("item")).toInt(), 2);
    QCOMPARE(storedItem.value(QLatin1String("State")).toInt(), 3);
    // The multi-action's own state must still be 1 after setState(3), which belongs to the item.
    QCOMPARE(stored.value(QLatin1String("State")).toInt(), 1);
    QVERIFY(tile->isInMultiAction());

    // Outside the array: reads are empty, a write appends an item holding only the written key.
    tile->setSelectedItemIndex(5);
    QCOMPARE(tile->getState(), 0);
    QVERIFY(tile->getStates().isEmpty());
    // The write does not pad the array up to index 5. With two items present, the new one lands at
    // index 2 and the size becomes 3.
    tile->setStates(QJsonArray {TileFixture::state("x")});
    QCOMPARE(tile->getMultiActionData().size(), 3);
    QCOMPARE(tile->getMultiActionItemData(2).keys(), QStringList {QStringLiteral("States")});
}

// The accepted codes are sums of Qt alignment flags: 32 + 4 = 36 for top and centre, 128 + 4 = 132
// for the middle, 64 + 4 = 68 for bottom and centre. The match is on the whole sum, so AlignTop
// alone (32) is not taken as top and becomes "middle", as does 1.
void TstTileStates::titleAlignmentCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stored");
    QTest::newRow("36 is top") << 36 << "top";
    QTest::newRow("132 is middle") << 132 << "middle";
    QTest::newRow("68 is bottom") << 68 << "bottom";
    QTest::newRow("1 is middle") << 1 << "middle";
    QTest::newRow("plain AlignTop is middle") << int(Qt::AlignTop) << "middle";
}

// A further state is appended so that the loop can show the setter writing the alignment to all
// states of the record, not just the first. Reading a state index that does not exist, here 7,
// gives "bottom" whatever was set.
void TstTileStates::titleAlignmentCodes()
{
    QFETCH(int, code);
    QFETCH(QString, stored);
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(0);
    ActionData record = tile->getActionData();
    record.states.append(TileFixture::state(QString()));
    tile->setActionData(record);
    tile->setTitleAlignment(code);
    for (const QJsonValue& state : tile->getActionData().states)
        QCOMPARE(state.toObject().value(QLatin1String("TitleAlignment")).toString(), stored);
    QCOMPARE(tile->getTitleAlignment(1), stored);
    QCOMPARE(tile->getTitleAlignment(7), QStringLiteral("bottom"));
}

// The accepted range is 6 to 42 with both ends included, so the rows sit on each limit and one
// step outside it.
void TstTileStates::fontSizeBounds_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("stored");
    QTest::newRow("5 refused") << 5 << false;
    QTest::newRow("6 stored") << 6 << true;
    QTest::newRow("42 stored") << 42 << true;
    QTest::newRow("43 refused") << 43 << false;
}

// A refused size must leave no trace: the read still gives the default of 8, no title event goes
// out and nothing is stored. An accepted size changes all three.
void TstTileStates::fontSizeBounds()
{
    QFETCH(int, size);
    QFETCH(bool, stored);
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(0);
    ActionData record = tile->getActionData();
    record.uuid = kPluginAction;
    tile->setActionData(record);
    // The plugin arrives after the action was placed, so placing it stored and announced nothing.
    PluginPeer* plugin = fixture.listen(fixture.plugin(kPluginAction, QJsonArray {}));
    QVERIFY(plugin);
    tile->setTitleFontSize(size);
    QCOMPARE(tile->getTitleFontSize(0), stored ? size : 8);
    QCOMPARE(plugin->takeAll(kTitleEvent).size(), stored ? 1 : 0);
    // The page has no stored action at this point because setActionData alone did not save it, so
    // an entry can only come from setTitleFontSize.
    QCOMPARE(fixture.storedAction(fixture.page.folderPath, tile->getActionData().coordinates).isEmpty(), !stored);
}

// A size may be stored as a number or as text. Zero, a missing key and text that does not parse
// all fall back to the model's default, 8 on the Velk-RV50 and 13 on the Velk-RV70. The limits of
// the setter do not apply on reading, so -3 comes back as it is.
void TstTileStates::storedFontSizeReads_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << kModel << QJsonValue(12) << 12;
    QTest::newRow("text number") << kModel << QJsonValue("20") << 20;
    QTest::newRow("text that is no number") << kModel << QJsonValue("big") << 8;
    QTest::newRow("zero") << kModel << QJsonValue(0) << 8;
    QTest::newRow("missing") << kModel << QJsonValue(QJsonValue::Undefined) << 8;
    QTest::newRow("negative kept") << kModel << QJsonValue(-3) << -3;
    QTest::newRow("zero on Velk-RV70") << "Velk-RV70" << QJsonValue(0) << 13;
}

// The value is put straight into the state rather than through setTitleFontSize, which would
// refuse several of these rows.
void TstTileStates::storedFontSizeReads()
{
    QFETCH(QString, model);
    QFETCH(QJsonValue, value);
    QFETCH(int, expected);
    TileFixture fixture(model);
    VTActionCanvasLabel* tile = fixture.tile(0);
    ActionData record = tile->getActionData();
    QJsonObject state = record.states.at(0).toObject();
    if (value.isUndefined())
        state.remove(QStringLiteral("FontSize"));
    else
        state.insert(QStringLiteral("FontSize"), value);
    record.states = QJsonArray {state};
    tile->setActionData(record);
    QCOMPARE(tile->getTitleFontSize(0), expected);
}

// Bold and italic share one "FontStyle" text, so changing one flag must keep the other. The calls
// walk through italic, both, bold and none, and none is stored as an empty text.
void TstTileStates::styleCombinesBoldAndItalic()
{
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(0);
    // Reads the record again on every call, so each comparison sees the result of the setter just
    // before it.
    const auto style = [tile] { return tile->getActionData().states.at(0).toObject().value("FontStyle").toString(); };
    tile->setTitleItalicState(true);
    QCOMPARE(style(), QStringLiteral("Italic"));
    tile->setTitleBoldState(true);
    QCOMPARE(style(), QStringLiteral("Bold Italic"));
    tile->setTitleItalicState(false);
    QCOMPARE(style(), QStringLiteral("Bold"));
    tile->setTitleBoldState(false);
    QCOMPARE(style(), QString());
    QVERIFY(!tile->getTitleBoldState(0) && !tile->getTitleItalicState(0));

    tile->setTitleColor(QColor(0, 128, 255));
    QCOMPARE(tile->getTitleColor(0), QColor(0, 128, 255));
    // The check state works in reverse: Qt::Checked reads back as a hidden title and
    // Qt::PartiallyChecked as a shown one.
    tile->setShowTitleState(Qt::PartiallyChecked);
    QVERIFY(tile->getShowTitleState(0));
    tile->setShowTitleState(Qt::Checked);
    QVERIFY(!tile->getShowTitleState(0));
    // An empty family is not an error; the getter answers with the software's default font family.
    tile->setTitleFontFramily(QString());
    QCOMPARE(tile->getTitleFontFramily(0), Utilities::getSoftwareDefaultFontFamily());
}

// Runs the same colour change with no item selected and then with item 0 selected. Action UUID,
// context and title follow the selection. The context is the identifier without its dashes, so
// "aaaa-bbbb" becomes "aaaabbbb" and "c-c" becomes "cc".
void TstTileStates::titleEventWithAndWithoutSelectedItem()
{
    TileFixture fixture(kModel);
    PluginPeer* plugin = fixture.listen(
        fixture.pluginWithActions(kRoutineFolder, QJsonArray {uuidEntry(kRoutine), uuidEntry("u.item")}));
    QVERIFY(plugin);
    VTActionCanvasLabel* tile = fixture.tile(2);
    ActionData record = tile->getActionData();
    record.uuid = kRoutine;
    record.actionID = QStringLiteral("aaaa-bbbb");
    QJsonObject own = TileFixture::state(QString(), QStringLiteral("Own"));
    // Bold is set on the own state alone, yet both rows expect it in the event. The event for a
    // selected item therefore takes its title from the item but its style from the own states.
    own.insert(QStringLiteral("FontStyle"), QStringLiteral("Bold"));
    record.states = QJsonArray {own};
    record.actions = QJsonArray {item("c-c", "u.item", QJsonArray {TileFixture::state(QString(), "Item")})};
    tile->setActionData(record);

    struct Row
    {
        int selected;
        QString uuid;
        QString context;
        QString title;
    };
    for (const Row& row : {Row {-1, kRoutine, "aaaabbbb", "Own"}, Row {0, "u.item", "cc", "Item"}}) {
        tile->setSelectedItemIndex(row.selected);
        // Clears events that selecting or placing the action may have raised, so that exactly one
        // title event can be expected from the colour change.
        plugin->settle();
        tile->setTitleColor(QColor(Qt::red));
        const QList<QJsonObject> events = plugin->takeAll(kTitleEvent);
        QCOMPARE(events.size(), 1);
        const QJsonObject event = events.at(0);
        const QJsonObject payload = event.value("payload").toObject();
        QCOMPARE(event.value("action").toString(), row.uuid);
        QCOMPARE(event.value("context").toString(), row.context);
        QCOMPARE(event.value("device").toString(), deviceId(kModel));
        QCOMPARE(payload.value("coordinates").toObject().value("column").toInt(), tile->getColumn());
        QCOMPARE(payload.value("title").toString(), row.title);
        const QJsonObject title = payload.value("titleParameters").toObject();
        QCOMPARE(title.value("fontStyle").toString(), QStringLiteral("Bold"));
        QCOMPARE(title.value("titleColor").toString(), QStringLiteral("#ff0000"));
    }
    // A colour change with an item selected still goes to the own states; the title to the item's.
    QCOMPARE(tile->getActionData().states.at(0).toObject().value("TitleColor").toString(), QStringLiteral("#ff0000"));
    // The item is still selected from the last row, so the new title goes to it. After
    // deselecting, the own title must read "Own" as before.
    tile->setTitle(QStringLiteral("Renamed"));
    QCOMPARE(tile->getTitle(0), QStringLiteral("Renamed"));
    tile->setSelectedItemIndex(-1);
    QCOMPARE(tile->getTitle(0), QStringLiteral("Own"));
}

// The action is placed while no plugin lists its UUID, so it starts without an identifier. The
// first willAppear makes one and saves it; the second has to reuse it, or the plugin would take
// the same key for two different ones.
void TstTileStates::contextIsMadeOnceAndSaved()
{
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(3);
    ActionData record = tile->getActionData();
    record.uuid = kPluginAction;
    tile->setActionData(record);
    QVERIFY(tile->getActionData().actionID.isEmpty());
    PluginPeer* plugin = fixture.listen(fixture.plugin(kPluginAction, QJsonArray {}));
    QVERIFY(plugin);

    tile->willAppear();
    tile->willAppear();
    const QList<QJsonObject> events = plugin->takeAll(kAppearEvent);
    QCOMPARE(events.size(), 2);
    const QString context = events.at(0).value("context").toString();
    // A UUID in text form has 36 characters, 4 of them dashes, which leaves 32 in the context.
    QCOMPARE(context.size(), 32);
    QVERIFY(!context.contains(QLatin1Char('-')));
    QCOMPARE(events.at(1).value("context").toString(), context);
    QCOMPARE(events.at(0).value("payload").toObject().value("isInMultiAction").toBool(), false);
    const QString stored = fixture.storedAction(fixture.page.folderPath, tile->getActionData().coordinates)
                               .value(QLatin1String("ActionID"))
                               .toString();
    // The dashes are removed from the stored identifier before comparing, since the context is
    // sent without them.
    QCOMPARE(QString(stored).remove(QLatin1Char('-')), context);
}

// Item events depend on the owning action being a multi-action and on a list of UUIDs that filters
// the items. Two items share "u.a" and one has no identifier, so the filter and the missing
// identifier are both covered.
void TstTileStates::itemEventsAndTheirTitleDefaults()
{
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(2);
    ActionData record = tile->getActionData();
    record.uuid = QStringLiteral("com.corvel.vantor.system.hotkey");
    QJsonObject styled = TileFixture::state(QString(), "T");
    styled.insert(QStringLiteral("FontStyle"), QStringLiteral("Bold Italic"));
    // The size is stored as text here, while the event is expected to carry it as the number 12.
    styled.insert(QStringLiteral("FontSize"), QStringLiteral("12"));
    record.actions = QJsonArray {item("a-1", "u.a", QJsonArray {styled}), item(QString(), "u.b"), item("c", "u.a")};
    PluginPeer* plugin = fixture.listen(fixture.pluginWithActions(
        QStringLiteral("tilestates.items.vtPlugin"), QJsonArray {uuidEntry("u.a"), uuidEntry("u.b")}));
    QVERIFY(plugin);
    tile->setActionData(record);

    plugin->settle();
    // The items are present and match the filter, but the owner is a plain hotkey action, so
    // nothing may be sent.
    tile->willAppearMultiActionItems({QStringLiteral("u.a")});
    QCOMPARE(plugin->takeAll(kAppearEvent).size(), 0);

    record.uuid = kRoutine;
    tile->setActionData(record);
    plugin->settle();
    // The filter "u.a" matches the first and third items and skips "u.b", which gives two events.
    tile->willAppearMultiActionItems({QStringLiteral("u.a")});
    const QList<QJsonObject> appear = plugin->takeAll(kAppearEvent);
    QCOMPARE(appear.size(), 2);
    QCOMPARE(appear.at(0).value("context").toString(), QStringLiteral("a1"));
    QCOMPARE(appear.at(0).value("payload").toObject().value("isInMultiAction").toBool(), true);

    // An empty list means no filter, so all three items get a title event, in the order of the
    // array.
    tile->titleParametersDidChangeMultiActionItems({});
    const QList<QJsonObject> titles = plugin->takeAll(kTitleEvent);
    QCOMPARE(titles.size(), 3);
    // Item with a styled first state: size 12, italic and bold.
    const QJsonObject styledTitle = titles.at(0).value("payload").toObject().value("titleParameters").toObject();
    QCOMPARE(styledTitle.value("fontSize").toInt(), 12);
    QCOMPARE(styledTitle.value("fontStyle").toString(), QStringLiteral("Bold Italic"));
    // Item without states: the defaults, and no identifier made for it.
    QCOMPARE(titles.at(1).value("context").toString(), QString());
    const QJsonObject plain = titles.at(1).value("payload").toObject();
    QCOMPARE(plain.value("title").toString(), QString());
    QCOMPARE(plain.value("titleParameters").toObject(),
        (QJsonObject {{"fontFamily", Utilities::getSoftwareDefaultFontFamily()}, {"fontSize", 8},
            {"fontStyle", "Regular"}, {"fontUnderline", false}, {"showTitle", true}, {"titleAlignment", "bottom"},
            {"titleColor", "#ffffff"}}));
}

// The names are compared exactly, including whether they carry ".png", and they depend on index,
// model and controller together. Media indexes -1, 19 and 23 and brightness index 2 have no
// picture and give an empty name.
void TstTileStates::builtInPictureTables_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    const QString media = QStringLiteral("com.corvel.vantor.system.multimedia");
    const QString bright = QStringLiteral("com.corvel.vantor.device.brightness");
    QTest::newRow("media 0 on a key") << kModel << "Keypad" << media << 0 << "Images/btn_media_prev_track";
    QTest::newRow("media 0 on an RV70 knob") << "Velk-RV70"
                                             << "Knob" << media << 0 << "Images/RV70_btn_media_volume.png";
    QTest::newRow("media 0 on another knob") << kModel << "Knob" << media << 0 << "Images/btn_media_volume";
    QTest::newRow("media 22 on a key") << kModel << "Keypad" << media << 22 << "Images/btn_media_play_pause";
    QTest::newRow("media 1 on an RV70 knob") << "Velk-RV70"
                                             << "Knob" << media << 1 << "Images/RV70_btn_media_play_pause";
    QTest::newRow("media 14") << kModel << "Keypad" << media << 14 << "Images/btn_media_rewind";
    QTest::newRow("media 17") << kModel << "Keypad" << media << 17 << "Images/btn_media_kbdbacklight";
    QTest::newRow("media 18 on RV70 key") << "Velk-RV70"
                                          << "Keypad" << media << 18 << "Images/RV70_btn_media_volume";
    QTest::newRow("media 18 elsewhere") << kModel << "Keypad" << media << 18 << "Images/btn_media_volume";
    QTest::newRow("media 19 none") << kModel << "Keypad" << media << 19 << "";
    QTest::newRow("media -1 none") << kModel << "Keypad" << media << -1 << "";
    QTest::newRow("media 23 none") << kModel << "Keypad" << media << 23 << "";
    QTest::newRow("brightness up, RV70 knob") << "Velk-RV70"
                                              << "Knob" << bright << 0 << "Images/RV70_btn_keybrightness_increase";
    // The trailing blank belongs to the model key; trimming it would turn this row into a
    // different case.
    QTest::newRow("brightness up, RV50 group knob with blank")
        << "Velk-RV50 "
        << "Knob" << bright << 0 << "Images/RV50_btn_keybrightness_increase";
    QTest::newRow("brightness up, key") << kModel << "Keypad" << bright << 0 << "Images/btn_keybrightness_increase";
    QTest::newRow("brightness down") << "Velk-RV70"
                                     << "Knob" << bright << 1 << "Images/btn_keybrightness_decrease";
    QTest::newRow("brightness 2 none") << kModel << "Keypad" << bright << 2 << "";
}

void TstTileStates::builtInPictureTables()
{
    QFETCH(QString, model);
    QFETCH(QString, controller);
    QFETCH(QString, uuid);
    QFETCH(int, index);
    QFETCH(QString, expected);
    TileFixture fixture(model);
    VTActionCanvasLabel* tile = fixture.tile(0, controller);
    // The UUID merely chooses which getter is called. It is not put into the tile's record, so the
    // answer rests on the model, the controller and the index.
    const QString name = uuid.endsWith(QLatin1String("multimedia")) ? tile->getMultimediaActionImage(index)
                                                                    : tile->getDeviceBrightnessActionImage(index);
    QCOMPARE(name, expected);
}

// The "Index" setting picks the key a new picture is written to. A missing Index counts as 0 and
// gives "Image0", 1 gives "Image1", -1 gives the plain "Image", and 2 matches none of them.
void TstTileStates::hotkeySwitchPhases_data()
{
    QTest::addColumn<QJsonValue>("index");
    QTest::addColumn<QString>("writtenKey");
    QTest::newRow("no Index writes Image0") << QJsonValue(QJsonValue::Undefined) << "Image0";
    QTest::newRow("Index 1 writes Image1") << QJsonValue(1) << "Image1";
    QTest::newRow("Index -1 writes Image") << QJsonValue(-1) << "Image";
    QTest::newRow("Index 2 writes nothing") << QJsonValue(2) << "";
}

void TstTileStates::hotkeySwitchPhases()
{
    QFETCH(QJsonValue, index);
    QFETCH(QString, writtenKey);
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kHotkeySwitch;
    record.states = QJsonArray {TileFixture::state(QStringLiteral("base.png"))};
    if (!index.isUndefined())
        record.settings.insert(QStringLiteral("Index"), index);
    tile->setActionData(record);

    tile->setImage(QStringLiteral("new.png"));
    const QJsonObject state = tile->getActionData().states.at(0).toObject();
    for (const QString& key : {QStringLiteral("Image"), QStringLiteral("Image0"), QStringLiteral("Image1")}) {
        // The written key must hold the new picture. "Image" keeps "base.png" unless it was the
        // written key, and the other keys stay absent, which reads as an empty text.
        const QString expected = key == writtenKey ? QStringLiteral("new.png")
            : key == QLatin1String("Image")        ? QStringLiteral("base.png")
                                                   : QString();
        QCOMPARE(state.value(key).toString(), expected);
    }
    // With Index 2 there is no picture for the phase, so the getter falls back to the plain
    // "Image".
    QCOMPARE(tile->getImage(0), writtenKey.isEmpty() ? QStringLiteral("base.png") : QStringLiteral("new.png"));
    // Saved in every case, even when nothing was written.
    QVERIFY(!fixture.storedAction(fixture.page.folderPath, tile->getActionData().coordinates).isEmpty());
}

// A picture file is deleted only when the state holds a plain file name and no other state names
// it. Names with a path in them are refused, whether they lead upwards, into a subfolder or to a
// plugin's picture.
void TstTileStates::oldPictureDeletion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("otherState");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("plain name in Images") << "ABC.png"
                                          << "" << true;
    QTest::newRow("name climbing out of Images") << "../victim.png"
                                                 << "" << false;
    QTest::newRow("name with a separator") << "sub/ABC.png"
                                           << "" << false;
    QTest::newRow("plugin-relative name") << "Images/ABC.png"
                                          << "" << false;
    QTest::newRow("still named by another state") << "ABC.png"
                                                  << "ABC.png" << false;
}

// Real files are placed where a careless path join would end up. "../victim.png" joined to the
// Images folder leads to the victim file in the page folder, and "sub/ABC.png" to the copy in the
// subfolder; both must survive every row.
void TstTileStates::oldPictureDeletion()
{
    QFETCH(QString, name);
    QFETCH(QString, otherState);
    QFETCH(bool, deleted);
    TileFixture fixture(kModel);
    const QString inside = fixture.customImage(QStringLiteral("ABC.png"));
    const QString victim = QDir(fixture.page.folderPath).filePath(QStringLiteral("victim.png"));
    TileFixture::writePicture(victim, Qt::blue);
    QDir().mkpath(QDir(fixture.page.folderPath).filePath(QStringLiteral("Images/sub")));
    TileFixture::writePicture(QDir(fixture.page.folderPath).filePath(QStringLiteral("Images/sub/ABC.png")), Qt::blue);

    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kPluginAction;
    record.states = QJsonArray {TileFixture::state(name), TileFixture::state(otherState)};
    tile->setActionData(record);

    tile->tryToRemoveOldImage();
    QCOMPARE(!QFileInfo::exists(inside), deleted);
    QVERIFY(QFileInfo::exists(victim));
    QVERIFY(QFileInfo::exists(QDir(fixture.page.folderPath).filePath(QStringLiteral("Images/sub/ABC.png"))));

    // Removing the key's pictures follows the same rule.
    fixture.customImage(QStringLiteral("ABC.png"));
    tile->removeCustomImages();
    // This depends on the name alone, not on the deleted column. In the row where two states share
    // "ABC.png" the earlier call kept the file, but here both states give up their pictures, so it
    // goes.
    QCOMPARE(!QFileInfo::exists(inside), name == QLatin1String("ABC.png"));
    QVERIFY(QFileInfo::exists(victim));
}

// Resetting is offered only while the picture differs from the catalogue entry. The tile's states
// start out equal to the manifest's, so the first check must say no.
void TstTileStates::resetBackToCataloguePictures()
{
    TileFixture fixture(kModel);
    fixture.plugin(kPluginAction, QJsonArray {QJsonObject {{"Image", "Images/one"}}, QJsonObject {{"Image", "x"}}});
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kPluginAction;
    record.states = QJsonArray {TileFixture::state("Images/one"), TileFixture::state("x")};
    tile->setActionData(record);
    QVERIFY(!tile->canResetImage());

    // The file is created before the state names it, so the reset has a real custom picture to
    // delete.
    const QString custom = fixture.customImage(QStringLiteral("MINE.png"));
    tile->setImage(QStringLiteral("MINE.png"));
    QVERIFY(tile->canResetImage());

    // A reset does three things: it puts the catalogue name back, deletes the custom file and
    // saves the action.
    tile->resetImage();
    QVERIFY(!tile->canResetImage());
    QVERIFY(!QFileInfo::exists(custom));
    QCOMPARE(fixture.storedAction(fixture.page.folderPath, tile->getActionData().coordinates)
                 .value("States")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("Image")
                 .toString(),
        QStringLiteral("Images/one"));
}

// A page change knob serves the whole scene, so its picture is written to the scene's folder as
// well as to the page the tile is on. The scene must be found from the tile itself, not from the
// device selected in the window.
void TstTileStates::pageChangeKnobCopiedIntoItsOwnScene()
{
    TileFixture fixture(kModel);
    const QString second = fixture.page.folderName;
    // The page list is saved before the tile is used, so the scene is on disk with both itself and
    // the tile's page listed under it.
    VTProfileManager::instance()->saveProfilePages(
        {{"Current", fixture.scene.folderName}, {"Pages", QJsonArray {fixture.scene.folderName, second}}},
        fixture.scene.folderName, fixture.scene.folderPath);
    // Another device is the current one in the window: its scene must stay untouched.
    Utilities::saveCurrentDevice(QStringLiteral("Velk-RV70"));

    VTActionCanvasLabel* tile = fixture.tile(7, QStringLiteral("Knob"));
    ActionData record = tile->getActionData();
    record.uuid = QStringLiteral("com.corvel.vantor.page.change");
    tile->setActionData(record);
    tile->setImage(QStringLiteral("KNOB.png"));

    const QString key = tile->getActionData().coordinates;
    // Reads the first state's picture for the knob's key from the given folder, so the same check
    // can be made on the scene and on the page.
    const auto image = [&](const QString& folder) {
        return fixture.storedAction(folder, key).value("States").toArray().at(0).toObject().value("Image").toString();
    };
    QCOMPARE(image(fixture.scene.folderPath), QStringLiteral("KNOB.png"));
    QCOMPARE(image(fixture.page.folderPath), QStringLiteral("KNOB.png"));

    // A key (not a knob) keeps the change on its own page.
    VTActionCanvasLabel* keyTile = fixture.tile(1);
    keyTile->setActionData(record);
    keyTile->setImage(QStringLiteral("KEY.png"));
    QVERIFY(fixture.storedAction(fixture.scene.folderPath, keyTile->getActionData().coordinates).isEmpty());
}

// Asking for the picture's path is what triggers the migration: getCustomImagesAbsolutePath moves
// the file from its older location, gives it a new name and saves that name in the action. The
// getter therefore changes both the disk and the record.
void TstTileStates::olderLayoutPictureIsMigrated()
{
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kPluginAction;
    record.states = QJsonArray {TileFixture::state(QStringLiteral("state0.png"))};
    tile->setActionData(record);
    const QString old = tile->getOldCustomImagesAbsolutePath(QStringLiteral("state0.png"));
    TileFixture::writePicture(old, Qt::green);

    const QString path = tile->getCustomImagesAbsolutePath(QStringLiteral("state0.png"));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(old));
    const QString name = tile->getImage(0);
    // The new name has 27 characters plus the 4 of ".png", so "state0.png" can no longer be what
    // the state holds.
    QCOMPARE(name.size(), 27 + 4);
    QVERIFY(path.endsWith(name));
    QCOMPARE(fixture.storedAction(fixture.page.folderPath, tile->getActionData().coordinates)
                 .value("States")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("Image")
                 .toString(),
        name);
}

// Missing settings and unusable ones differ: without "PageIndex" the page is 1, but with the text
// "x" it is 0. The browser flag counts as true until the settings say false.
void TstTileStates::runTimeDataAndSettingsAccessors()
{
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(1);
    QCOMPARE(tile->getPageIndex(), 1);
    QVERIFY(tile->getWebActionIsOpenInBrowser());
    ActionData record = tile->getActionData();
    record.uuid = kPluginAction;
    record.settings = {{"PageIndex", "x"}, {"openInBrowser", false}, {"ProfileUUID", "S1"}};
    tile->setActionData(record);
    QCOMPARE(tile->getPageIndex(), 0);
    QVERIFY(!tile->getWebActionIsOpenInBrowser());

    // The record already holds "S1", so setting it again must not save anything. The empty store
    // before the change to "S2" shows that the later entry comes from the real change.
    tile->setActionProfileUUID(QStringLiteral("S1"));
    QVERIFY(fixture.storedAction(fixture.page.folderPath, tile->getActionData().coordinates).isEmpty());
    tile->setActionProfileUUID(QStringLiteral("S2"));
    QCOMPARE(fixture.storedAction(fixture.page.folderPath, tile->getActionData().coordinates)
                 .value("Settings")
                 .toObject()
                 .value("ProfileUUID")
                 .toString(),
        QStringLiteral("S2"));

    QImage overlay(10, 10, QImage::Format_RGB32);
    overlay.fill(Qt::red);
    tile->setTmpBackgroundImage(overlay);
    tile->setTmpTopPictureImage(overlay);
    tile->setTmpDisplayString(QStringLiteral("run-time"));
    tile->setTmpDisplayImageData(QByteArray("x"));
    tile->setTarget(2);
    // The setter takes a QImage but the getter returns encoded bytes, which must begin with the
    // PNG signature.
    QVERIFY(tile->getTmpBackgroundImage().startsWith("\x89PNG"));
    // The reset clears the display text, the image data and the target. The background and top
    // overlays are kept on purpose and must still be there.
    tile->resetActionData();
    QVERIFY(tile->getTmpDisplayString().isEmpty());
    QVERIFY(tile->getTmpDisplayImageData().isEmpty());
    QCOMPARE(tile->getTarget(), 0);
    QVERIFY(!tile->getTmpBackgroundImage().isEmpty());
    QVERIFY(!tile->getTmpTopPictureImage().isEmpty());
}

// setActionData replaces the record's flags with those of the catalogue entry when a plugin lists
// the UUID, then announces the action and its items. The record says userTitleEnabled is false and
// the manifest leaves that key out, so the tile ends up with true.
void TstTileStates::installingRaisesTheAppearEventsOfTheActionAndItsItems()
{
    TileFixture fixture(kModel);
    PluginPeer* plugin = fixture.listen(fixture.pluginWithActions(kRoutineFolder,
        QJsonArray {
            uuidEntry(kRoutine, {{"SupportedInMultiActions", false}}), uuidEntry("u.one"), uuidEntry("u.two")}));
    QVERIFY(plugin);
    VTActionCanvasLabel* tile = fixture.tile(2);
    ActionData record;
    record.uuid = kRoutine;
    record.actionID = QStringLiteral("r-1");
    record.userTitleEnabled = false;
    record.actions = QJsonArray {item("i-1", "u.one"), item("i-2", "u.two")};
    // The spy has to exist before setActionData, since the signal is emitted while the action is
    // being placed.
    QSignalSpy privateAppear(tile, &VTActionCanvasLabel::sigWillAppearForPrivatePluginAction);
    plugin->settle();
    tile->setActionData(record);

    // The catalogue entry lacks "UserTitleEnabled": true, whatever the record said.
    QVERIFY(tile->getActionData().userTitleEnabled);
    QVERIFY(!tile->getActionData().supportedInMultiActions);
    QCOMPARE(privateAppear.size(), 1);
    QCOMPARE(privateAppear.at(0).at(1).toString(), QStringLiteral("r1"));
    QStringList appeared;
    int titles = 0;
    // settle() hands over the events of both kinds in order of arrival, so one pass can check that
    // the action appears before its items as well as count the titles.
    for (const QJsonObject& event : plugin->settle()) {
        if (event.value("event") == kAppearEvent)
            appeared.append(event.value("action").toString() + QLatin1Char(' ') + event.value("context").toString());
        else if (event.value("event") == kTitleEvent)
            ++titles;
    }
    QCOMPARE(appeared, (QStringList {kRoutine + " r1", "u.one i1", "u.two i2"}));
    // One title event for the action and one for each of its two items.
    QCOMPARE(titles, 3);

    // A UUID no plugin lists keeps the record's flags and raises nothing.
    ActionData unknown;
    unknown.uuid = QStringLiteral("com.example.gone");
    unknown.userTitleEnabled = false;
    tile->setActionData(unknown);
    QVERIFY(!tile->getActionData().userTitleEnabled);
    QCOMPARE(plugin->takeAll(kAppearEvent).size(), 0);
}

// The second argument decides whether the plugin is told: false sends no willDisappear, true sends
// exactly one. The plugin stays connected throughout, so a notice sent by mistake would be seen.
void TstTileStates::removedPluginOnlyRedrawsWithoutNotice()
{
    TileFixture fixture(kModel);
    PluginPeer* plugin = fixture.listen(fixture.plugin(kPluginAction, QJsonArray {}));
    QVERIFY(plugin);
    VTActionCanvasLabel* tile = fixture.tile(2);
    ActionData record;
    record.uuid = kPluginAction;
    record.actionID = QStringLiteral("p-1");
    tile->setActionData(record);
    // Both spies are set up after the action is placed, so redraws caused by placing it do not
    // count. One removal must then give exactly one of each signal.
    QSignalSpy follow(tile, &VTActionCanvasLabel::tryToUpdateChoosingLabelPixmap);
    QSignalSpy mirror(tile, &VTActionCanvasLabel::sigSendImageData);
    plugin->settle();

    tile->thePluginHaveBeenRemoved(true, false);
    QCOMPARE(plugin->takeAll(QStringLiteral("willDisappear")).size(), 0);
    QCOMPARE(follow.size(), 1);
    QCOMPARE(mirror.size(), 1);

    tile->thePluginHaveBeenRemoved(true, true);
    QCOMPARE(plugin->takeAll(QStringLiteral("willDisappear")).size(), 1);
}

// The Q_OBJECT class is defined in a source file rather than a header, so its moc code has to be
// included here, after the class definition.
QTEST_MAIN(TstTileStates)
#include "profiles/utilities.h"
#include "tst_tilestates.moc"
