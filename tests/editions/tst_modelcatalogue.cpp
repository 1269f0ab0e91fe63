/*
 * Exercises the keypad model catalogue, and the Utilities functions that take the same model keys,
 * as a Qt Test program. Data functions turn catalogue keys into one row per model; each test then
 * fetches its row, reads the model and compares it with expectations held in constants here, often
 * going through Utilities in both directions. The tests share one catalogue instance, which they
 * only read, and two pieces of stored state which they do change: the large-icon flag and the
 * settings file. Qt Test runs initTestCase before any data function, so the environment is ready
 * and the table known to be consistent before rows are built.
 */
#include "editions/modelcatalogue.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent>
#include <QtTest>

namespace {

using Model = ModelCatalogue::Model;

// Hands out the one shared instance by reference, so pointers and references taken from it by
// modelOf stay usable across a whole test. The consistency tests build separate catalogues from
// small JSON tables and do not touch this one.
const ModelCatalogue& catalogue()
{
    return ModelCatalogue::instance();
}

// Precondition: the key exists. Q_ASSERT is compiled out of release builds, where an unknown key
// would dereference null, so callers pass keys taken from modelKeys(), or check model(key) first
// as tableIsComplete does. For keys that may be unknown use model() or modelOrBlank() instead.
const Model& modelOf(const QString& key)
{
    const Model* model = catalogue().model(key);
    Q_ASSERT(model);
    return *model;
}

// The tables below are the product's own rules, written out once more so the catalogue is checked against them
// rather than against itself.
const QStringList kDirection3
    = {"JN6IN1-1", "JN-2", "ZORI-STREAM", "TapfleetV2", "QM-617", "VQR-ONE", "HL270", "NoduraVision01", "SVZ-K6730C",
        "TRV60", "TRV60E", "TRV60R", "WQ362", "WM07", "EVAQ_JX42", "Quorel_JX42", "KV714S-ARA"};
// Models whose direction is -1. The same seven are absent from kLayouts, so tableIsComplete also
// expects them to have no tiles. RV50E here is a different key from Velk-RV50E, which is a full
// three-knob keypad.
const QStringList kNoDirection
    = {"Vantor[L717]", "OPTERAX_HOME", "Vantor-L760", "K6720C", "VantorL7171", "Kiln_Max", "RV50E"};

// Expected family per model, inverted for readability. A key may stand in one list only:
// modelFacts keeps whichever match it meets last, and QHash has no fixed order. A key in no list,
// such as PRUVANT, is expected to have an empty family. The order inside "display" matters,
// because behaviourLists_data takes its first three entries.
const QHash<QString, QStringList> kFamilies = {
    {"catalogueMappedPressOnly", {"Vantor[L714]", "SVZ-K6710", "LIRU", "JN6IN1", "RB48", "Vantor[L716]"}},
    {"catalogueMappedPressRelease",
        {"Vantor[L714V2]", "Tapfleet", "PV-480", "NoduraVision02", "OrbilaneOne", "TQ9", "KV714-ARA", "KV714_O"}},
    {"locationCoded",
        {"Vantor[L714S]", "JN6IN1-1", "JN-2", "ZORI-STREAM", "TapfleetV2", "QM-617", "VQR-ONE", "HL270",
            "NoduraVision01", "KV714S-ARA", "SVZ-K6730C", "TRV60", "TRV60E", "TRV60R", "WQ362", "WM07", "EVAQ_JX42",
            "Quorel_JX42", "R-461"}},
    {"fifteenKey", {"Vantor[L719]", "vantorl719", "KV719_UVQ", "TRV94", "Y-Tesk", "JN-1", "WQ529"}},
    {"threeKnobPressOnly",
        {"Velk-RV50", "WQ74K8", "VQR-TWO", "Velk-RV50E", "TRV21", "TRV21E", "TRV21R", "TapfleetKB", "RB72"}},
    {"threeKnobPressRelease", {"Velk-RV50 "}},
    {"touchStrip", {"Velk-RV70"}},
    {"fourKnob", {"VL_K380"}},
    {"sixKnob", {"Velk-RV90"}},
    {"oneKnob", {"Velk-RV20"}},
    {"display", {"Vantor[L046D]", "WQ35H6", "QM-6184", "Vantor[L583D]", "ZT5"}},
};

// Expected layout per model. The lists hold 60 distinct keys, and a catalogue key missing here
// must have no tiles, so a new model with tiles has to be added. The first key of each list also
// stands for its layout when layoutSpecifics counts tiles.
const QHash<QString, QStringList> kLayouts = {
    {"Layout1",
        {"Vantor[L714]", "SVZ-K6710", "Vantor[L714V2]", "Tapfleet", "PV-480", "NoduraVision02", "OrbilaneOne", "TQ9",
            "RB48", "KV714-ARA", "KV714_O", "Vantor[L716]", "LIRU", "JN6IN1"}},
    {"Layout2",
        {"Vantor[L714S]", "ZORI-STREAM", "TapfleetV2", "QM-617", "VQR-ONE", "HL270", "NoduraVision01", "SVZ-K6730C",
            "TRV60", "TRV60E", "TRV60R", "WQ362", "WM07", "EVAQ_JX42", "Quorel_JX42", "KV714S-ARA"}},
    {"Layout3", {"JN6IN1-1"}},
    {"Layout4", {"JN-2"}},
    // RB72 is routed and laid out as a three-knob keypad.
    {"Layout5",
        {"Velk-RV50", "Velk-RV50 ", "WQ74K8", "VQR-TWO", "Velk-RV50E", "TRV21", "TRV21E", "TRV21R", "TapfleetKB",
            "RB72"}},
    {"Layout6", {"R-461"}},
    {"Layout7", {"Velk-RV70"}},
    {"Layout8", {"VL_K380"}},
    {"Layout9", {"Velk-RV90"}},
    {"Layout10", {"Vantor[L719]", "vantorl719", "TRV94", "Y-Tesk", "JN-1", "WQ529", "KV719_UVQ"}},
    {"Layout11", {"Velk-RV20"}},
    {"Layout12", {"Vantor[L046D]", "WQ35H6", "QM-6184", "Vantor[L583D]", "ZT5"}},
    {"Layout13", {"PRUVANT"}},
};

// Tiles per controller, as each layout creates them.
const QHash<QString, QHash<QString, int>> kTileCounts = {
    {"Layout1", {{"Keypad", 15}}},
    {"Layout2", {{"Keypad", 15}, {"Information", 3}}},
    {"Layout3", {{"Keypad", 15}, {"Information", 3}}},
    {"Layout4", {{"Keypad", 15}, {"Information", 3}}},
    {"Layout5", {{"Keypad", 6}, {"Knob", 3}}},
    {"Layout6", {{"Keypad", 6}}},
    {"Layout7", {{"Keypad", 10}, {"Knob", 4}}},
    {"Layout8", {{"Keypad", 10}, {"Knob", 4}}},
    {"Layout9", {{"Keypad", 12}, {"Knob", 6}, {"btn", 7}}},
    {"Layout10", {{"Keypad", 15}}},
    {"Layout11", {{"Keypad", 17}, {"Knob", 1}}},
    {"Layout12", {{"Keypad", 12}}},
    {"Layout13", {{"Keypad", 60}, {"Knob", 5}}},
};

// The Layout5 models without RB72, plus R-461. These expect usage page 0xFFA0, in the HID range
// reserved for vendor-defined pages, with usage 1; every other model expects -1 for both.
const QStringList kUsagePageModels = {
    "Velk-RV50", "Velk-RV50 ", "Velk-RV50E", "TRV21", "TRV21E", "TRV21R", "WQ74K8", "TapfleetKB", "VQR-TWO", "R-461"};

// Logo size as width by height, so {480, 854} is a portrait picture and {854, 480} a landscape
// one. A key belongs in one entry at most. Models in none, among them the display keypads of
// Layout12, are expected to have a size of -1 by -1 and no conversion.
const QList<QPair<QSize, QStringList>> kLogoResolutions = {
    {{800, 480},
        {"Vantor[L714]", "SVZ-K6710", "Vantor[L714V2]", "Tapfleet", "Velk-RV70", "VL_K380", "PV-480", "NoduraVision02",
            "KV714_O", "KV714-ARA", "OrbilaneOne", "TQ9", "Vantor[L716]"}},
    {{272, 480}, {"RB48"}},
    {{320, 240},
        {"Velk-RV50", "Velk-RV50 ", "WQ74K8", "VQR-TWO", "Velk-RV50E", "RB72", "TRV21", "TRV21E", "TRV21R",
            "TapfleetKB", "R-461"}},
    {{480, 800}, {"KV719_UVQ"}},
    {{480, 854}, {"TRV94", "Y-Tesk", "Vantor[L719]", "vantorl719", "JN-1", "WQ529", "Velk-RV20", "JN-2"}},
    {{854, 480},
        {"Vantor[L714S]", "JN6IN1", "JN6IN1-1", "ZORI-STREAM", "TapfleetV2", "QM-617", "VQR-ONE", "HL270",
            "NoduraVision01", "KV714S-ARA", "SVZ-K6730C", "TRV60", "TRV60E", "TRV60R", "WQ362", "WM07", "EVAQ_JX42",
            "Quorel_JX42", "Velk-RV90", "LIRU"}},
};

// Order counts: capabilityLists compares this list as a whole with what Utilities returns, so an
// entry moved on one side alone fails the test even though the members agree.
const QStringList kBrightness
    = {"Vantor[L714V2]", "Tapfleet", "Velk-RV70", "VL_K380", "PV-480", "NoduraVision02", "OrbilaneOne", "TQ9", "RB48",
        "KV714-ARA", "KV714_O", "Vantor[L714S]", "JN6IN1-1", "JN-2", "ZORI-STREAM", "TapfleetV2", "QM-617", "K6720C",
        "VantorL7171", "VQR-ONE", "HL270", "NoduraVision01", "SVZ-K6730C", "TRV60", "TRV60E", "TRV60R", "WQ362", "WM07",
        "EVAQ_JX42", "Quorel_JX42", "KV714S-ARA", "Vantor[L719]", "Velk-RV20", "vantorl719", "TRV94", "Y-Tesk", "JN-1",
        "WQ529", "LIRU", "JN6IN1", "KV719_UVQ", "Kiln_Max", "Velk-RV50", "Velk-RV50 ", "RV50E", "WQ74K8", "VQR-TWO",
        "Velk-RV50E", "TRV21", "TRV21E", "TRV21R", "TapfleetKB", "R-461", "RB72", "Velk-RV90"};

// For display only; the row data keeps the raw key. Without the quotes the rows of "Velk-RV50" and
// "Velk-RV50 " would look the same in a failure report.
QString rowName(const QString& key)
{
    // Makes the trailing blank of "Velk-RV50 " visible in test output.
    return key.endsWith(QLatin1Char(' ')) ? QStringLiteral("\"%1\"").arg(key) : key;
}

// Shared body of several data functions. The column has to be declared before the first row, as Qt
// Test requires. With the filter on, models without tiles are dropped, leaving 60 of the 67 rows;
// the layout tests need that because an empty tile list would let their loops pass without
// checking anything.
void addModelRows(bool withLayoutOnly)
{
    QTest::addColumn<QString>("modelKey");
    for (const QString& key : catalogue().modelKeys()) {
        if (!withLayoutOnly || !modelOf(key).tiles.isEmpty())
            QTest::newRow(qPrintable(rowName(key))) << key;
    }
}

} // namespace

// Qt Test finds the tests through the meta-object, so each has to be a private slot, and a data
// function is tied to its test purely by the suffix _data. Renaming one without the other leaves
// the test without its rows, and QFETCH then has nothing to fetch.
class TestModelCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void tableIsComplete();
    void layoutRoundTrips_data() { addModelRows(true); }
    void layoutRoundTrips();
    void codesDoNotOverlap_data() { addModelRows(true); }
    void codesDoNotOverlap();
    void modelFacts_data() { addModelRows(false); }
    void modelFacts();
    void knobCodes_data();
    void knobCodes();
    void layoutSpecifics();
    void tileLooks();
    void lookupsRejectOtherKeys_data();
    void lookupsRejectOtherKeys();

    void keyImageSizes_data() { addModelRows(false); }
    void keyImageSizes();
    void largeIconSetting_data();
    void largeIconSetting();

    void deviceInfoByModel_data();
    void deviceInfoByModel();
    void deviceInfoByVendorAndProduct_data();
    void deviceInfoByVendorAndProduct();
    void deviceInfoKeepsDevicesOfOnePairApart();
    void deviceInfoIdsAreUniqueAndStableAcrossThreads();

    void supportFilters_data();
    void supportFilters();
    void capabilityLists();
    void behaviourLists_data();
    void behaviourLists();
    void listsNameOnlyKnownModels_data();
    void listsNameOnlyKnownModels();

    void deviceConfigRoundTrip_data();
    void deviceConfigRoundTrip();
    void deviceConfigRefusesUnknownModels();
};

// A failure here makes Qt Test skip all the other test functions, which is wanted: with a broken
// table, every later comparison would only repeat the same problem in a less readable form.
void TestModelCatalogue::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY2(catalogue().loadError().isEmpty(), qPrintable(catalogue().loadError()));
}

// Compares kLayouts with the catalogue in both directions, so neither a model missing from the
// catalogue nor one missing from the expectations goes unnoticed.
void TestModelCatalogue::tableIsComplete()
{
    // 60 keys with a layout plus the seven of kNoDirection make 67. Adding a model means raising
    // this number and entering the key in the tables above.
    QCOMPARE(catalogue().modelKeys().size(), 67);
    // The virtual keypad poses as a three-knob keypad unless told otherwise.
    QCOMPARE(catalogue().virtualKeypadModel(), QStringLiteral("Velk-RV50"));
    QSet<QString> laidOut;
    for (auto it = kLayouts.begin(); it != kLayouts.end(); ++it) {
        for (const QString& key : it.value()) {
            // Has to come before modelOf, which would assert and end the whole run on an unknown
            // key instead of reporting a single failure.
            QVERIFY2(catalogue().model(key), qPrintable(key));
            QCOMPARE(modelOf(key).layout, it.key());
            laidOut.insert(key);
        }
    }
    // The reverse direction: a model that nobody listed may exist, but not with tiles, since the
    // tests that pick models by layout would then pass it by.
    for (const QString& key : catalogue().modelKeys()) {
        if (!laidOut.contains(key))
            QVERIFY2(modelOf(key).tiles.isEmpty(), qPrintable(key));
    }
}

// Follows each tile through all the conversions between index, location, cell and hardware code.
// The conversions can only be undone if locations and cells are unique within a model, which is
// why duplicates are looked for first.
void TestModelCatalogue::layoutRoundTrips()
{
    QFETCH(QString, modelKey);
    const Model& model = modelOf(modelKey);

    QSet<int> locations;
    QSet<QPair<int, int>> cells;
    for (const ModelCatalogue::Tile& tile : model.tiles) {
        // Prefix for the failure messages below. A model has up to 65 tiles, so a message without
        // controller and location would not tell which one is wrong.
        const QString where = QStringLiteral("%1 location %2").arg(tile.controller).arg(tile.location);
        QVERIFY2(!locations.contains(tile.location), qPrintable(where + " is used twice"));
        locations.insert(tile.location);
        QVERIFY2(!cells.contains({tile.column, tile.row}), qPrintable(where + " shares its cell"));
        cells.insert({tile.column, tile.row});
        // Cells count from zero, so a model with 5 columns accepts columns 0 to 4. Together with
        // the exact grid check at the end, this pins the grid size from both sides.
        QVERIFY2(tile.column >= 0 && tile.column < model.columns && tile.row >= 0 && tile.row < model.rows,
            qPrintable(where + " lies outside the grid"));

        // Index to location, as the layouts place their tiles.
        if (tile.index >= 0) {
            // A negative index marks a tile that is not placed through the index mapping, so there
            // is nothing to compare for it. For the others the device location is normally the
            // tile's location itself.
            const int mapped = Utilities::mapToDeviceLocation(modelKey, tile.index);
            // Under this rule the tile numbers run against the device's: a mapped value of 3
            // belongs to the tile at location 13, and 15 to location 1. mapToDeviceLocation
            // returns the value before the subtraction, so it must be done here.
            const int expected = model.locationRule == QLatin1String("sixteenMinusMapped") ? 16 - mapped : mapped;
            QCOMPARE(tile.location, expected);
        }
        // Location to coordinates and back, in both forms of the coordinates.
        QCOMPARE(Utilities::getCoordinatesByLocation(modelKey, tile.location), qMakePair(tile.column, tile.row));
        // Both overloads are checked, the one with two numbers and the one with text such as
        // "3,0", since a caller may use either and they have to agree.
        QCOMPARE(Utilities::getLocationByCoordinates(modelKey, tile.column, tile.row), tile.location);
        QCOMPARE(Utilities::getLocationByCoordinates(modelKey, QStringLiteral("%1,%2").arg(tile.column).arg(tile.row)),
            tile.location);
        // Hardware code to location, as the routing finds a key's tile.
        if (tile.code >= 0)
            QCOMPARE(Utilities::mapToSoftwareLocation(modelKey, tile.code), tile.location);
    }
    // Valid indices run from 0 to mapped.size() - 1. The first index past the end and -1 are the
    // two nearest wrong values, and both must give -1 rather than read outside the list.
    QCOMPARE(Utilities::mapToDeviceLocation(modelKey, model.mapped.size()), -1);
    QCOMPARE(Utilities::mapToDeviceLocation(modelKey, -1), -1);
    // The failure value is a pair of -1, not (0, 0), because (0, 0) is a real cell and a caller
    // could not tell the two apart.
    QCOMPARE(Utilities::getCoordinatesByLocation(modelKey, -1), qMakePair(-1, -1));

    // The device information grid is the smallest one that holds every tile.
    int columns = 0;
    int rows = 0;
    // Columns and rows are one more than the highest used position: a tile at (3, 0) forces at
    // least 4 columns. A grid declared too large passes the bounds check in the first loop and is
    // caught only here.
    for (const ModelCatalogue::Tile& tile : model.tiles) {
        columns = qMax(columns, tile.column + 1);
        rows = qMax(rows, tile.row + 1);
    }
    QCOMPARE(model.columns, columns);
    QCOMPARE(model.rows, rows);
}

// A code arriving from the device carries no hint of whether it comes from a key or a control, so
// within one model each code may have one meaning. The same code may well mean something else on
// another model.
void TestModelCatalogue::codesDoNotOverlap()
{
    QFETCH(QString, modelKey);
    const Model& model = modelOf(modelKey);

    QSet<int> keyCodes;
    for (const ModelCatalogue::Tile& tile : model.tiles) {
        // Negative means that the tile has no key code of its own. Such tiles must be skipped,
        // because several of them would otherwise count as duplicates of one another.
        if (tile.code < 0)
            continue;
        QVERIFY2(!keyCodes.contains(tile.code), qPrintable(QStringLiteral("key code %1 twice").arg(tile.code)));
        keyCodes.insert(tile.code);
    }
    // Every code the routing treats before the keys must not also name a key.
    QList<int> special = model.sceneKeys + model.touchStrip + model.modeKeys;
    for (auto it = model.knobs.begin(); it != model.knobs.end(); ++it) {
        // The null test guards the access to controller: a knob entry for a location without any
        // tile is reported as a failure and does not crash the run.
        const ModelCatalogue::Tile* tile = model.tileAtLocation(it.key());
        QVERIFY2(tile && tile->controller == QLatin1String("Knob"),
            qPrintable(QStringLiteral("knob codes for location %1, which is no knob").arg(it.key())));
        special << it.value().press << it.value().counterClockwise << it.value().clockwise;
    }
    // A set drops duplicates, so equal sizes prove that scene keys, touch strip, mode keys and the
    // three codes of each knob are all different. With two knobs and no other controls, six codes
    // must leave six entries.
    QCOMPARE(QSet<int>(special.begin(), special.end()).size(), special.size());
    for (int code : std::as_const(special)) {
        QVERIFY2(!keyCodes.contains(code), qPrintable(QStringLiteral("code %1 is both a key and a control").arg(code)));
        // The key lookup must also deny knowing these codes. If it returned a location, turning a
        // knob could be taken for a press of the key there.
        QCOMPARE(Utilities::mapToSoftwareLocation(modelKey, code), -1);
    }
}

// Derives the expected value of each fact from the tables at the top and compares it with the
// model. A model that a table does not name gets a definite default, so an unexpected extra value
// in the catalogue fails as well as a missing one.
void TestModelCatalogue::modelFacts()
{
    QFETCH(QString, modelKey);
    const Model& model = modelOf(modelKey);

    // 2 is the common case and the lists hold the exceptions; Vantor[L714S] is the one model with
    // 0. The lists share no key, so the order of the branches does not affect the outcome.
    int direction = 2;
    if (modelKey == QLatin1String("Vantor[L714S]"))
        direction = 0;
    else if (kDirection3.contains(modelKey))
        direction = 3;
    else if (kNoDirection.contains(modelKey))
        direction = -1;
    QCOMPARE(model.direction, direction);

    QString family;
    for (auto it = kFamilies.begin(); it != kFamilies.end(); ++it) {
        if (it.value().contains(modelKey))
            family = it.key();
    }
    QCOMPARE(model.family, family);

    const bool hidUsage = kUsagePageModels.contains(modelKey);
    QCOMPARE(model.usagePage, hidUsage ? 0xFFA0 : -1);
    QCOMPARE(model.usage, hidUsage ? 1 : -1);

    QSize resolution(-1, -1);
    for (const auto& [size, keys] : kLogoResolutions) {
        if (keys.contains(modelKey))
            resolution = size;
    }
    QCOMPARE(QSize(model.logo.width, model.logo.height), resolution);
    // Size and conversion go together: a model has both or neither. A size without a conversion,
    // or the reverse, fails here even when the size itself is as expected.
    QCOMPARE(model.logo.conversion.isEmpty(), resolution == QSize(-1, -1));
    const QStringList animated = {"TRV94", "Y-Tesk", "JN-1", "WQ529"};
    // Four of the seven Layout10 models. The other three, Vantor[L719], vantorl719 and KV719_UVQ,
    // share the layout but must not be marked as animated.
    QCOMPARE(model.logo.animated, animated.contains(modelKey));
}

// A knob is named by its cell, by its location or by both, with -1 for the part not given. Where
// both are given, knobCodes also checks that the cell leads to that location. The codes stand in
// the order press, counter-clockwise, clockwise, and the log texts follow the same order.
void TestModelCatalogue::knobCodes_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("location");
    QTest::addColumn<QList<int>>("codes");
    // The log lines of press, counter-clockwise and clockwise turn; empty for none.
    QTest::addColumn<QStringList>("logs");

    for (const QString& key : kLayouts.value("Layout5")) {
        // Kept in a named variable because addRow works like printf: %s needs a plain char
        // pointer, and the bytes behind it must live until the third call below.
        const QByteArray name = rowName(key).toUtf8();
        QTest::addRow("%s knob 7", name.constData())
            << key << 3 << 0 << 7 << QList<int> {0x35, 0x50, 0x51}
            << QStringList {"0x35旋钮被按下", "0x50旋钮逆时针旋转", "0x51旋钮顺时针旋转"};
        QTest::addRow("%s knob 8", name.constData())
            << key << -1 << -1 << 8 << QList<int> {0x33, 0x90, 0x91}
            << QStringList {"0x33旋钮被按下", "0x90旋钮逆时针旋转", "0x91旋钮顺时针旋转"};
        // The clockwise turn 0x61 has no log line. Its empty text still has to be listed, since
        // the test compares three texts in fixed positions.
        QTest::addRow("%s knob 9", name.constData()) << key << -1 << -1 << 9 << QList<int> {0x34, 0x60, 0x61}
                                                     << QStringList {"0x34旋钮被按下", "0x60旋钮逆时针旋转", ""};
    }
    // Code triples of the four knobs, shared by Velk-RV70 and VL_K380. Both keypads number their
    // knobs 1 to 4 in this order; they differ only in where each knob sits.
    const QList<QList<int>> stripKnobs
        = {{0x37, 0xA0, 0xA1}, {0x35, 0x50, 0x51}, {0x33, 0x90, 0x91}, {0x36, 0x70, 0x71}};
    // Builds the three log texts from a label: the endings say that the knob was pressed, turned
    // down and turned up. Label "J7" gives "J7旋钮被按下", "J7旋钮减" and "J7旋钮加".
    const auto numbered = [](const QString& label) {
        return QStringList {label + "旋钮被按下", label + "旋钮减", label + "旋钮加"};
    };
    for (int knob = 0; knob < 4; ++knob)
        QTest::newRow(qPrintable(QStringLiteral("Velk-RV70 knob %1").arg(knob + 1)))
            << "Velk-RV70" << knob << 2 << -1 << stripKnobs.at(knob) << numbered(QString::number(knob + 1));
    // Column of each knob on VL_K380, in knob order. Knob 1 is at column 0, but knobs 2, 3 and 4
    // run backwards through columns 3, 2 and 1, so knob 2 with press code 0x35 is the rightmost.
    // On Velk-RV70 the column is simply the knob number less one.
    const QList<int> k380Columns = {0, 3, 2, 1};
    for (int knob = 0; knob < 4; ++knob)
        QTest::newRow(qPrintable(QStringLiteral("VL_K380 knob %1").arg(knob + 1)))
            << "VL_K380" << k380Columns.at(knob) << 2 << -1 << stripKnobs.at(knob)
            << numbered(QString::number(knob + 1));
    // The labels follow neither the codes nor the cells, so each knob is written out. The triples
    // reappear with other owners: 0x35, 0x50, 0x51 is J8 in the top left cell here, but knob 2 on
    // Velk-RV70.
    QTest::newRow("Velk-RV90 J7") << "Velk-RV90" << 5 << 2 << -1 << QList<int> {0x32, 0x80, 0x81} << numbered("J7");
    QTest::newRow("Velk-RV90 J5") << "Velk-RV90" << 0 << 2 << -1 << QList<int> {0x33, 0x90, 0x91} << numbered("J5");
    QTest::newRow("Velk-RV90 J6") << "Velk-RV90" << 0 << 1 << -1 << QList<int> {0x34, 0x60, 0x61} << numbered("J6");
    QTest::newRow("Velk-RV90 J8") << "Velk-RV90" << 0 << 0 << -1 << QList<int> {0x35, 0x50, 0x51} << numbered("J8");
    QTest::newRow("Velk-RV90 J10") << "Velk-RV90" << 5 << 1 << -1 << QList<int> {0x36, 0x70, 0x71} << numbered("J10");
    QTest::newRow("Velk-RV90 J9") << "Velk-RV90" << 5 << 0 << -1 << QList<int> {0x37, 0xA0, 0xA1} << numbered("J9");
    // Shows why codes have to be read per model: 0x33 is the clockwise turn of this knob, while on
    // the three-knob, four-knob and six-knob keypads it is a press.
    QTest::newRow("Velk-RV20 knob 18") << "Velk-RV20" << -1 << -1 << 18 << QList<int> {0x23, 0x32, 0x33}
                                       << QStringList {"旋钮按下", "旋钮减", "旋钮加"};
}

// Finds the location first, then checks in turn that it holds a tile, that the tile is a knob,
// that codes are stored for it, and that codes and log texts match the row.
void TestModelCatalogue::knobCodes()
{
    QFETCH(QString, modelKey);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, location);
    QFETCH(QList<int>, codes);
    QFETCH(QStringList, logs);

    if (column >= 0) {
        // Rows with a cell take their location from the lookup. If the row names a location too,
        // as for knob 7 at (3, 0), the two must agree before the test goes on.
        const int atCell = Utilities::getLocationByCoordinates(modelKey, column, row);
        if (location >= 0)
            QCOMPARE(atCell, location);
        location = atCell;
    }
    const Model& model = modelOf(modelKey);
    const ModelCatalogue::Tile* tile = model.tileAtLocation(location);
    QVERIFY(tile);
    QCOMPARE(tile->controller, QStringLiteral("Knob"));
    // Needed before value(), which returns a default-constructed entry for a missing location. The
    // failure would then show up as wrong codes instead of a missing knob.
    QVERIFY(model.knobs.contains(location));
    const ModelCatalogue::KnobCodes knob = model.knobs.value(location);
    // The extra parentheses are required: QCOMPARE is a macro, and the preprocessor would split
    // the braced list at its commas into further arguments.
    QCOMPARE((QList<int> {knob.press, knob.counterClockwise, knob.clockwise}), codes);
    QCOMPARE((QStringList {knob.pressLog, knob.counterClockwiseLog, knob.clockwiseLog}), logs);
}

// Holds the rules that belong to particular layouts and so do not fit the per-model rows of
// layoutRoundTrips. Expected places are calculated from row and column here, so a table that is
// consistent in itself but has its tiles in the wrong cells still fails.
void TestModelCatalogue::layoutSpecifics()
{
    // The four knob tiles of the touch-strip and four-knob keypads sit in row 2 and carry the mapped indices 10..13.
    for (const QString key : {"Velk-RV70", "VL_K380"}) {
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(
                Utilities::getLocationByCoordinates(key, column, 2), Utilities::mapToDeviceLocation(key, 10 + column));
        }
        // Of the two keypads in this loop, Velk-RV70 alone has a touch strip. VL_K380 shares its
        // knob codes and knob row, so strip codes could easily be copied along with them.
        QCOMPARE(modelOf(key).touchStrip.isEmpty(), key != QLatin1String("Velk-RV70"));
    }
    QCOMPARE(modelOf("Velk-RV70").touchStrip, (QList<int> {0x38, 0x39}));

    // Six-knob keypad: cell (c, r) holds the mapped index r * 6 + c; its seven buttons are locations 20 to 26.
    for (int row = 0; row < 3; ++row) {
        // Runs through 18 cells, index 0 at (0, 0) to index 17 at (5, 2): the twelve keys and six
        // knobs together. The seven buttons lie outside this index range and are looked up by
        // location afterwards.
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(Utilities::getLocationByCoordinates("Velk-RV90", column, row),
                Utilities::mapToDeviceLocation("Velk-RV90", row * 6 + column));
        }
    }
    for (int location = 20; location <= 26; ++location) {
        const ModelCatalogue::Tile* button = modelOf("Velk-RV90").tileAtLocation(location);
        QVERIFY(button);
        QCOMPARE(button->controller, QStringLiteral("btn"));
    }

    // One-knob keypad: codes 30 and 31 are the panel keys 16 and 17.
    QCOMPARE(Utilities::mapToSoftwareLocation("Velk-RV20", 30), 16);
    QCOMPARE(Utilities::mapToSoftwareLocation("Velk-RV20", 31), 17);

    // Fifteen-key and display keypads report their locations 1..15 and 1..12 themselves.
    for (const QString& key : kLayouts.value("Layout10")) {
        // Code and location are the same number here, so nothing is translated, but the range
        // still has an end: 16 must be refused instead of being passed through.
        for (int code = 1; code <= 15; ++code)
            QCOMPARE(Utilities::mapToSoftwareLocation(key, code), code);
        QCOMPARE(Utilities::mapToSoftwareLocation(key, 16), -1);
    }
    for (const QString& key : kLayouts.value("Layout12")) {
        // Checks the order of the tile list itself, not a lookup: the tile with location 1 must be
        // stored first and the one with location 12 last.
        const QList<ModelCatalogue::Tile> tiles = modelOf(key).tiles;
        for (int code = 1; code <= 12; ++code)
            QCOMPARE(tiles.at(code - 1).location, code);
        QCOMPARE(modelOf(key).modeKeys, (QList<int> {49, 50, 51}));
    }

    // Layout 3 counts down from 16 and lists its information tiles 18, 17, 16 from the top.
    QCOMPARE(Utilities::getLocationByCoordinates("JN6IN1-1", 1, 0), 16 - Utilities::mapToDeviceLocation("JN6IN1-1", 0));
    // The information tiles fill column 0, which is why the keypad tile with index 0 sits at
    // column 1. Their locations 16 to 18 lie above the range that the subtraction from 16 yields
    // for the keys.
    QCOMPARE(Utilities::getLocationByCoordinates("JN6IN1-1", 0, 0), 18);
    QCOMPARE(Utilities::getLocationByCoordinates("JN6IN1-1", 0, 2), 16);

    // Every large-key model has its large key at (3, 0): the big knob 7.
    for (const QString& key : kLayouts.value("Layout5")) {
        // RB72 is included: it has the large key of its layout although it lacks the three-knob
        // picture set that tileLooks expects of the others.
        QVERIFY(catalogue().hasLargeKey(key));
        QCOMPARE(Utilities::getLocationByCoordinates(key, 3, 0), 7);
    }

    // Tiles per controller, layout by layout.
    for (auto it = kTileCounts.begin(); it != kTileCounts.end(); ++it) {
        // One model stands for each layout. Comparing whole hashes also catches a controller that
        // the expectation does not name; on Velk-RV90 for instance the result must be exactly 12
        // Keypad, 6 Knob and 7 btn tiles.
        QHash<QString, int> counts;
        for (const ModelCatalogue::Tile& tile : modelOf(kLayouts.value(it.key()).first()).tiles)
            ++counts[tile.controller];
        QCOMPARE(counts, it.value());
    }
}

// Walks through all models in one test without rows, so the first mismatch ends it for the models
// that follow. Most checks compare a flag with a test on the key, which makes them fail both when
// the flag is missing and when a second model has it.
void TestModelCatalogue::tileLooks()
{
    // Which models have pictures, sizes and controls of their own: every other model has the common ones.
    const QStringList threeKnobPictures
        = {"Velk-RV50", "Velk-RV50 ", "WQ74K8", "VQR-TWO", "Velk-RV50E", "TRV21", "TRV21E", "TRV21R", "TapfleetKB"};
    for (const QString& key : catalogue().modelKeys()) {
        const Model& model = modelOf(key);
        const bool strip = key == QLatin1String("Velk-RV70");
        // Three outcomes: the touch-strip set, the three-knob set, or an empty name for the common
        // pictures. RB72 falls into the last group in spite of its three-knob layout.
        QCOMPARE(model.pictureSet,
            strip                                 ? QStringLiteral("RV70")
                : threeKnobPictures.contains(key) ? QStringLiteral("RV50")
                                                  : QString());
        // The catalogue names which sets draw the built-in actions in their own way; the common pictures are no set.
        QCOMPARE(catalogue().isTouchStripPictureSet(model.pictureSet), strip);
        QCOMPARE(catalogue().isThreeKnobPictureSet(model.pictureSet), threeKnobPictures.contains(key));
        QCOMPARE(model.titleFontSize, strip ? 13 : 8);
        QCOMPARE(model.knobCornerRadius, strip ? 10 : -1);
        QCOMPARE(model.knobVolumeBar, strip);
        // On Velk-RV20 these are the locations of the two panel keys and, with 18, of the knob.
        // The other models must have an empty list.
        const QList<int> smallKeys = key == QLatin1String("Velk-RV20") ? QList<int> {16, 17, 18} : QList<int> {};
        QCOMPARE(model.smallKeys, smallKeys);
        QCOMPARE(model.secondaryScreen, key == QLatin1String("LIRU") || key == QLatin1String("JN6IN1"));
        QCOMPARE(model.sceneKeyPictures, key == QLatin1String("WQ74K8"));
        QCOMPARE(model.scenePages, key == QLatin1String("Vantor-L760"));
        QCOMPARE(model.themeBackground, key == QLatin1String("Vantor[L717]") || key == QLatin1String("OPTERAX_HOME"));
        const QStringList shown = {"Vantor[L046D]", "WQ35H6", "QM-6184"};
        const QStringList hidden = {"ZT5", "Vantor[L583D]"};
        QCOMPARE(model.directionSwitch,
            shown.contains(key)        ? QStringLiteral("shown")
                : hidden.contains(key) ? QStringLiteral("hidden")
                                       : QString());
    }
    // For an unknown key modelOrBlank still gives a usable model with the common look, title size
    // 8 and no picture set, so a caller can draw a tile without testing for null.
    QCOMPARE(catalogue().modelOrBlank("no such model").pictureSet, QString());
    QCOMPARE(catalogue().modelOrBlank("no such model").titleFontSize, 8);
}

// Two rows that must succeed and nine that must give -1. The good ones show that the lookup works
// at all; without them a function that refused everything would pass.
void TestModelCatalogue::lookupsRejectOtherKeys_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<QString>("coordinates");
    QTest::addColumn<int>("location");

    QTest::newRow("known cell") << "Velk-RV50"
                                << "0,0" << 1;
    QTest::newRow("trailing blank is its own model") << "Velk-RV50 "
                                                     << "3,0" << 7;
    QTest::newRow("two trailing blanks are no model") << "Velk-RV50  "
                                                      << "0,0" << -1;
    QTest::newRow("other letter case is no model") << "velk-rv50"
                                                   << "0,0" << -1;
    QTest::newRow("empty model") << ""
                                 << "0,0" << -1;
    QTest::newRow("empty cell") << "Velk-RV50"
                                << "4,0" << -1;
    // Text has to be refused as a whole. If the third part were ignored, "0,0,0" would be read as
    // (0, 0) and give location 1.
    QTest::newRow("three parts") << "Velk-RV50"
                                 << "0,0,0" << -1;
    QTest::newRow("one part") << "Velk-RV50"
                              << "0" << -1;
    QTest::newRow("empty text") << "Velk-RV50"
                                << "" << -1;
    // QString::toInt returns 0 for text that is no number, so unless its success flag is looked
    // at, "a,0" would turn into cell (0, 0) and location 1.
    QTest::newRow("not a number") << "Velk-RV50"
                                  << "a,0" << -1;
    // (-1, -1) is what getCoordinatesByLocation returns on failure. Feeding that result back in
    // must not lead to a tile.
    QTest::newRow("negative cell") << "Velk-RV50"
                                   << "-1,-1" << -1;
}

void TestModelCatalogue::lookupsRejectOtherKeys()
{
    QFETCH(QString, modelKey);
    QFETCH(QString, coordinates);
    QFETCH(int, location);
    QCOMPARE(Utilities::getLocationByCoordinates(modelKey, coordinates), location);
    // The further lookups apply just to rows whose key is unknown. In rows such as "empty cell"
    // the model exists and index 0 is valid for it, so expecting -1 there would be wrong.
    if (location < 0 && !catalogue().model(modelKey)) {
        QCOMPARE(Utilities::mapToDeviceLocation(modelKey, 0), -1);
        QCOMPARE(Utilities::mapToSoftwareLocation(modelKey, 1), -1);
        QCOMPARE(Utilities::getCoordinatesByLocation(modelKey, 1), qMakePair(-1, -1));
    }
}

void TestModelCatalogue::keyImageSizes()
{
    QFETCH(QString, modelKey);
    // The flag is stored and changes the Keypad size of some models, so it is set to a known state
    // before sizes are read.
    Utilities::saveUseLargeIconFlags(false);
    const Model& model = modelOf(modelKey);
    // Deliberately not square and unlike any size expected here, so that a fallback slipping
    // through cannot be taken for a real key size.
    const QSize fallback(33, 44);

    // Every tile that shows a picture gets a size of its model, never the caller's fallback.
    for (const ModelCatalogue::Tile& tile : model.tiles) {
        // Tiles of this controller show no picture, so no size is demanded for them.
        if (tile.controller == QLatin1String("btn"))
            continue;
        const QSize size = Utilities::getDeviceSize(modelKey, tile.controller, fallback);
        QVERIFY2(size != fallback && size.width() > 0,
            qPrintable(QStringLiteral("%1 has no %2 size").arg(modelKey, tile.controller)));
        // Key images are square but for the wide knob screens of the touch-strip keypad, which carry the
        // 176 x 112 rotation pictures.
        if (modelKey == QLatin1String("Velk-RV70") && tile.controller == QLatin1String("Knob"))
            QCOMPARE(size, QSize(176, 112));
        else
            QCOMPARE(size.width(), size.height());
    }
    // Without tiles there is no key size to give, and the caller's own size has to come back
    // unchanged. The same holds below for an unknown controller and for an unknown model.
    if (model.tiles.isEmpty())
        QCOMPARE(Utilities::getDeviceSize(modelKey, "Keypad", fallback), fallback);
    QCOMPARE(Utilities::getDeviceSize(modelKey, "NoSuchController", fallback), fallback);
    QCOMPARE(Utilities::getDeviceSize(modelKey + "x", "Keypad", fallback), fallback);
}

// The first three models grow from 100 to 120 pixels when the flag is set. The last two guard the
// limits of the setting: a model of the same layout and one of another layout must keep their
// size.
void TestModelCatalogue::largeIconSetting_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<QSize>("normal");
    QTest::addColumn<QSize>("large");

    QTest::newRow("Vantor[L714]") << "Vantor[L714]" << QSize(100, 100) << QSize(120, 120);
    QTest::newRow("SVZ-K6710") << "SVZ-K6710" << QSize(100, 100) << QSize(120, 120);
    QTest::newRow("Vantor[L716]") << "Vantor[L716]" << QSize(100, 100) << QSize(120, 120);
    QTest::newRow("newer keypad of the same layout") << "Vantor[L714V2]" << QSize(100, 100) << QSize(100, 100);
    QTest::newRow("three-knob keypad") << "Velk-RV50" << QSize(72, 72) << QSize(72, 72);
}

void TestModelCatalogue::largeIconSetting()
{
    QFETCH(QString, modelKey);
    QFETCH(QSize, normal);
    QFETCH(QSize, large);

    // Set explicitly although the test ends by clearing it: a failing QCOMPARE returns at once, so
    // an earlier row may have left the flag on.
    Utilities::saveUseLargeIconFlags(false);
    QCOMPARE(Utilities::getDeviceSize(modelKey, "Keypad"), normal);
    Utilities::saveUseLargeIconFlags(true);
    QCOMPARE(Utilities::getDeviceSize(modelKey, "Keypad"), large);
    Utilities::saveUseLargeIconFlags(false);
}

// Expected grids are read from the catalogue, so these rows prove that the device information
// passes them on; whether they are right for models with tiles is settled in layoutRoundTrips.
// Unknown keys get a grid of 1 by 1 and are not refused.
void TestModelCatalogue::deviceInfoByModel_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    for (const QString& key : catalogue().modelKeys())
        QTest::newRow(qPrintable(rowName(key))) << key << modelOf(key).columns << modelOf(key).rows;
    QTest::newRow("unknown model") << "NoSuchModel" << 1 << 1;
    QTest::newRow("empty key") << "" << 1 << 1;
    QTest::newRow("Velk-RV50 with two blanks") << "Velk-RV50  " << 1 << 1;
}

void TestModelCatalogue::deviceInfoByModel()
{
    QFETCH(QString, modelKey);
    QFETCH(int, columns);
    QFETCH(int, rows);

    QJsonObject info = Utilities::getDeviceInfo(modelKey);
    QCOMPARE(info.value("name").toString(), modelKey);
    // The default of -1 tells a missing entry from a real 0; a plain toInt() would return 0 for
    // both.
    QCOMPARE(info.value("type").toInt(-1), 0);
    QCOMPARE(info.value("size").toObject(), (QJsonObject {{"columns", columns}, {"rows", rows}}));
    QVERIFY(QRegularExpression("^[A-Z0-9]{32}$").match(info.value("id").toString()).hasMatch());
    // QJsonObject returns its keys in alphabetical order, so this list has to be sorted too. The
    // exact comparison also rules out a hardwareInfo entry, which belongs to the form with vendor
    // and product numbers.
    QCOMPARE(info.keys(), (QStringList {"id", "name", "size", "type"}));

    // A caller changing its copy does not change what the next caller gets.
    const QJsonObject first = info;
    // QJsonObject copies on write, so removing the entry leaves the object in first intact for the
    // comparison.
    info.remove("id");
    QCOMPARE(Utilities::getDeviceInfo(modelKey), first);
}

// The name is the pair in hexadecimal, four digits each, in lower case, joined by a colon. Padding
// keeps the width fixed: 0x1 and 0x2A become "0001:002a".
void TestModelCatalogue::deviceInfoByVendorAndProduct_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("name");

    QTest::newRow("catalogue pair") << 0x3A6E << 0x1001 << "3a6e:1001";
    QTest::newRow("small numbers are zero-padded") << 0x1 << 0x2A << "0001:002a";
    QTest::newRow("upper digits print in lower case") << 0xABCD << 0xEF01 << "abcd:ef01";
}

void TestModelCatalogue::deviceInfoByVendorAndProduct()
{
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(QString, name);

    const QJsonObject info = Utilities::getDeviceInfo(vendorId, productId, "SN-1");
    QCOMPARE(info.value("name").toString(), name);
    QCOMPARE(info.value("type").toInt(-1), 0);
    QCOMPARE(info.value("size").toObject(), (QJsonObject {{"columns", 1}, {"rows", 1}}));
    QCOMPARE(info.value("hardwareInfo").toObject(),
        (QJsonObject {{"vid", vendorId}, {"pid", productId}, {"serialNumber", "SN-1"}}));
    QVERIFY(QRegularExpression("^[A-Z0-9]{32}$").match(info.value("id").toString()).hasMatch());
    // A second call with the same three values must return the very same object, id included, so
    // the id cannot be made afresh on each call.
    QCOMPARE(Utilities::getDeviceInfo(vendorId, productId, "SN-1"), info);
}

// Two devices of one type differ in the serial number alone, so it has to take part in telling
// them apart. The last comparison shows that asking for the second did not replace what is held
// for the first.
void TestModelCatalogue::deviceInfoKeepsDevicesOfOnePairApart()
{
    const QJsonObject first = Utilities::getDeviceInfo(0x3A6E, 0x7001, "LAMP-A");
    const QJsonObject second = Utilities::getDeviceInfo(0x3A6E, 0x7001, "LAMP-B");
    QCOMPARE(second.value("hardwareInfo").toObject().value("serialNumber").toString(), QStringLiteral("LAMP-B"));
    QVERIFY(second.value("id") != first.value("id"));
    QCOMPARE(Utilities::getDeviceInfo(0x3A6E, 0x7001, "LAMP-A"), first);
}

// If two threads asking for one key each made their own id, one of them would hold an id that no
// later call returns. The comparison with a fresh call after the parallel part brings that to
// light.
void TestModelCatalogue::deviceInfoIdsAreUniqueAndStableAcrossThreads()
{
    QStringList keys = catalogue().modelKeys();
    keys << ""
         << "NoSuchModel";
    // Many threads ask at once, most for keys nobody asked before.
    const QList<QString> requests = keys + keys + keys + keys;
    const QList<QJsonObject> results
        = QtConcurrent::blockingMapped(requests, [](const QString& key) { return Utilities::getDeviceInfo(key); });

    QSet<QString> ids;
    // blockingMapped keeps the order of its input, so result i belongs to request i whatever order
    // the threads finished in.
    for (int i = 0; i < requests.size(); ++i) {
        const QJsonObject expected = Utilities::getDeviceInfo(requests.at(i));
        QCOMPARE(results.at(i), expected);
        // The first pass already contains each key once. 69 keys must give 69 ids, which means
        // that the empty key and the unknown one have ids of their own as well.
        if (i < keys.size())
            ids.insert(expected.value("id").toString());
    }
    QCOMPARE(ids.size(), keys.size());
    const QString vendorFormId = Utilities::getDeviceInfo(0x1234, 0x5678, "X").value("id").toString();
    QVERIFY(!ids.contains(vendorFormId));
}

// 63 of the 67 models are expected to be handled. Having no tiles is not the criterion:
// Vantor[L717], OPTERAX_HOME and Vantor-L760 have none and are handled all the same.
void TestModelCatalogue::supportFilters_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<bool>("handled");

    for (const QString& key : catalogue().modelKeys()) {
        // Only the four keys that appear on the brightness list alone are not handled.
        const bool brightnessOnly = QStringList {"K6720C", "VantorL7171", "Kiln_Max", "RV50E"}.contains(key);
        QTest::newRow(qPrintable(rowName(key))) << key << !brightnessOnly;
    }
    QTest::newRow("Velk-RV50 with two blanks") << "Velk-RV50  " << false;
    QTest::newRow("other letter case") << "velk-rv50" << false;
    QTest::newRow("empty key") << "" << false;
    QTest::newRow("UnknownDevice") << "UnknownDevice" << false;
}

void TestModelCatalogue::supportFilters()
{
    QFETCH(QString, modelKey);
    QFETCH(bool, handled);

    QCOMPARE(Utilities::isSoftwareSupportDevice(modelKey), handled);
    // Unknown keys and models without USB identifiers end here, as the checks below need a vendor
    // and product number.
    const Model* model = catalogue().model(modelKey);
    if (!model || !model->hasUsbIds())
        return;
    // The hot-plug filter passes every USB pair of a handled model; the network device never arrives over USB.
    QCOMPARE(Utilities::isSoftwareSupportDevice(model->vendorId, model->productId), !model->network);
    // Looking up the pair must lead back to the same key, which works only if no two models with
    // USB identifiers share a pair.
    QCOMPARE(catalogue().modelKeyByVidPid(model->vendorId, model->productId), modelKey);
    QVERIFY(!Utilities::isLampControlDevice(model->vendorId, model->productId));
}

void TestModelCatalogue::capabilityLists()
{
    QCOMPARE(Utilities::getSupportAdjustBrightnessDevices(), kBrightness);
    for (const QString& key : catalogue().modelKeys() + QStringList {"Velk-RV50  ", "", "NoSuchModel"}) {
        // VantorL7171 is the one exception: its brightness can be set, but it does not show the
        // logo after an upload. Otherwise the two abilities cover the same models.
        const bool expected = kBrightness.contains(key) && key != QLatin1String("VantorL7171");
        QVERIFY2(Utilities::isSupportDisplayLogoAfterUpload(key) == expected, qPrintable(rowName(key)));
    }

    const QStringList pageChange = {"Velk-RV70", "Velk-RV50", "Velk-RV50 ", "WQ74K8", "VQR-TWO", "Velk-RV50E", "TRV21",
        "TRV21E", "TRV21R", "TapfleetKB"};
    for (const QString& key : catalogue().modelKeys())
        QCOMPARE(catalogue().isPageChangeKnobDevice(key), pageChange.contains(key));

    const QStringList finishAlways
        = QStringList {"Vantor[L714V2]", "Tapfleet", "PV-480", "NoduraVision02", "OrbilaneOne", "TQ9", "RB48",
              "KV714-ARA", "KV714_O", "Velk-RV50", "Velk-RV50 ", "WQ74K8", "VQR-TWO", "Velk-RV50E", "RB72", "TRV21",
              "TRV21E", "TRV21R", "TapfleetKB", "R-461", "Velk-RV70", "VL_K380", "Velk-RV90"}
        + kLayouts.value("Layout12");
    // 23 keys named above plus the five of Layout12. The count guards the expectation itself:
    // QHash::value returns an empty list for a mistyped layout name, and five models would
    // silently drop out.
    QCOMPARE(finishAlways.size(), 28);
    for (const QString& key : catalogue().modelKeys())
        QVERIFY2(catalogue().isFinishAlwaysDevice(key) == finishAlways.contains(key), qPrintable(rowName(key)));

    // Exactly one light-control pair, which no keypad model uses and which passes the hot-plug filter.
    const int lampVid = catalogue().lampVendorId();
    const int lampPid = catalogue().lampProductId();
    QVERIFY(Utilities::isLampControlDevice(lampVid, lampPid));
    QVERIFY(Utilities::isSoftwareSupportDevice(lampVid, lampPid));
    QVERIFY(catalogue().modelKeyByVidPid(lampVid, lampPid).isEmpty());
    QVERIFY(!Utilities::isLampControlDevice(lampVid, lampPid + 1));
    QVERIFY(!Utilities::isSoftwareSupportDevice(0, 0));

    // Two mainland-China models, both connectable keypads.
    QCOMPARE(catalogue().mainlandChinaOnlyDevices().size(), 2);
    for (const QString& key : catalogue().mainlandChinaOnlyDevices()) {
        const Model& model = modelOf(key);
        QVERIFY(catalogue().isMainlandChinaOnlyDevice(model.vendorId, model.productId));
        QVERIFY(Utilities::isSoftwareSupportDevice(model.vendorId, model.productId));
    }
    QVERIFY(!catalogue().isMainlandChinaOnlyDevice(lampVid, lampPid));
}

// Pairs the name of each list with its members in stored order. A name that does not exist must
// give an empty list, so a mistyped name at a caller acts as if no model had that behaviour.
void TestModelCatalogue::behaviourLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("models");

    const QStringList display = kFamilies.value("display");
    QTest::newRow("one combined media entry per knob") << "combinedKnobMediaModels" << QStringList {"Velk-RV70"};
    QTest::newRow("wide knob pictures") << "wideKnobModels" << QStringList {"Velk-RV70"};
    QTest::newRow("the picture well animates") << "animatedWellModels" << QStringList {"Velk-RV70", "Velk-RV20"};
    QTest::newRow("scenes are themes") << "themeSceneModels" << QStringList {"Vantor[L717]"};
    QTest::newRow("settings saved to the device") << "saveToDeviceModels" << QStringList {"Vantor[L716]"};
    QTest::newRow("a scene change keeps the shown data")
        << "keepShownDataModels" << QStringList {"Vantor[L714]", "SVZ-K6710", "Vantor[L716]"};
    QTest::newRow("pictures wait for the view") << "waitForViewModels" << display;
    QTest::newRow("OBS hidden in the catalogue") << "obsStudioHiddenModels" << QStringList {"Vantor[L046D]"};
    // The first three display models, the same ones that show the direction switch in tileLooks.
    // Reordering "display" in kFamilies would change which models are meant here.
    QTest::newRow("OBS removed from the keys") << "obsStudioRemovedModels" << display.mid(0, 3);
    QTest::newRow("unknown list") << "noSuchList" << QStringList {};
}

void TestModelCatalogue::behaviourLists()
{
    QFETCH(QString, list);
    QFETCH(QStringList, models);

    QCOMPARE(catalogue().modelList(list), models);
    // Membership is whole-key: the sibling with a trailing blank and other letter cases are other models.
    for (const QString& key : catalogue().modelKeys() + QStringList {"velk-rv70", "Vantor[L716] ", ""})
        QVERIFY2(catalogue().isInModelList(list, key) == models.contains(key), qPrintable(rowName(key)));
}

void TestModelCatalogue::listsNameOnlyKnownModels_data()
{
    QTest::addColumn<QJsonObject>("table");
    QTest::addColumn<QString>("error");

    // The smallest useful table: A1 has USB identifiers and B2 has none, so B2 can appear in lists
    // but cannot serve as the virtual keypad.
    const QJsonArray models {QJsonObject {{"key", "A1"}, {"vid", "1"}, {"pid", "2"}}, QJsonObject {{"key", "B2"}}};
    QTest::newRow("complete") << QJsonObject {{"models", models}, {"virtualKeypadModel", "A1"},
        {"modelLists", QJsonObject {{"some", QJsonArray {"A1", "B2"}}}}}
                              << QString();
    // The second entry ends in a blank. Keys are not trimmed, so "A1 " is unknown, and the blank
    // shows up at the end of the expected message.
    QTest::newRow("list names an unknown model") << QJsonObject {{"models", models}, {"virtualKeypadModel", "A1"},
        {"modelLists", QJsonObject {{"some", QJsonArray {"A1", "A1 "}}}}}
                                                 << "the list some names the unknown model A1 ";
    QTest::newRow("virtual keypad without USB identifiers") << QJsonObject {
        {"models", models}, {"virtualKeypadModel", "B2"}} << "the virtual keypad model \"B2\" is no USB keypad";
    QTest::newRow("no virtual keypad model")
        << QJsonObject {{"models", models}} << "the virtual keypad model \"\" is no USB keypad";
    QTest::newRow("picture set no model has") << QJsonObject {{"models", models}, {"virtualKeypadModel", "A1"},
        {"pictureSets", QJsonObject {{"touchStrip", "RV70"}}}}
                                              << "no model has the picture set RV70";
}

void TestModelCatalogue::listsNameOnlyKnownModels()
{
    QFETCH(QJsonObject, table);
    QFETCH(QString, error);

    // Has to be announced before the catalogue is built, since the message is written during
    // construction. Qt Test also fails a test whose announced message never comes, so this checks
    // that the error is logged as well as returned.
    if (!error.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("The model catalogue is inconsistent"));
    QCOMPARE(ModelCatalogue(table).loadError(), error);
}

void TestModelCatalogue::deviceConfigRoundTrip_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::newRow("brackets in the key") << "Vantor[L714]";
    QTest::newRow("Velk-RV50") << "Velk-RV50";
    QTest::newRow("Velk-RV50 with its trailing blank") << "Velk-RV50 ";
    QTest::newRow("network device") << "PRUVANT";
}

// Saves a scene for the model, reads it back through Utilities and then looks at the stored
// entries directly. The direct look is needed because a wrong group name used for both saving and
// reading would go unnoticed in the round trip.
void TestModelCatalogue::deviceConfigRoundTrip()
{
    QFETCH(QString, modelKey);

    // The key's hash gives each row a name of its own. With one fixed name, the comparison with
    // the sibling at the end could not tell separate groups from a shared one.
    const QString name = QStringLiteral("SCENE-%1.vtProfile").arg(qHash(modelKey));
    const QString path = QStringLiteral("/data/profiles/%1").arg(name);
    QVERIFY(Utilities::saveDeviceConfig(modelKey, name, path));

    QString readName;
    QString readPath;
    QVERIFY(Utilities::getDeviceConfig(modelKey, readName, readPath));
    QCOMPARE(readName, name);
    QCOMPARE(readPath, path);

    // Stored under the model's own group, so "Velk-RV50" and "Velk-RV50 " keep separate scenes.
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    QCOMPARE(settings.value(modelKey + "DeviceConfig/vtProfileName").toString(), name);
    QCOMPARE(settings.value(modelKey + "DeviceConfig/vtProfilePath").toString(), path);
    QCOMPARE(settings.value(modelKey + "DeviceConfig/vtDeviceUUID").toString(), modelKey);
    // Adds or removes the trailing blank. In the row for "Velk-RV50 " the sibling "Velk-RV50" was
    // saved one row earlier; if both used one group, the sibling would now return this row's name
    // and the check would fail.
    const QString sibling = modelKey.endsWith(' ') ? modelKey.trimmed() : modelKey + ' ';
    QVERIFY(settings.value(sibling + "DeviceConfig/vtProfileName").toString() != name);
}

void TestModelCatalogue::deviceConfigRefusesUnknownModels()
{
    // Filled beforehand so that the test sees whether a refused read clears both outputs. Starting
    // with empty texts, an untouched output would look the same as a cleared one.
    QString name = "stale";
    QString path = "stale";
    QVERIFY(!Utilities::getDeviceConfig("NoSuchModel", name, path));
    QVERIFY(name.isEmpty() && path.isEmpty());
    // The text must match the warning exactly, including the quotes around the key, and must be
    // announced before the call that writes it.
    QTest::ignoreMessage(QtWarningMsg, "saveDeviceConfig: no settings group for the model \"NoSuchModel\"");
    QVERIFY(!Utilities::saveDeviceConfig("NoSuchModel", "A", "B"));
    // Reads the file itself to show that the refused save left no entry behind, not just that it
    // returned false.
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    QVERIFY(!settings.contains("NoSuchModelDeviceConfig/vtProfileName"));

    // A handled model with nothing stored reads as two empty texts.
    QVERIFY(Utilities::getDeviceConfig("ZT5", name, path));
    // ZT5 is not among the rows that save a scene, so nothing is stored for it. The true result is
    // what separates this case from an unknown model, since both leave the texts empty.
    QVERIFY(name.isEmpty() && path.isEmpty());
}

// Creates a QCoreApplication only, so the tests run without a display. The moc file included after
// it is needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestModelCatalogue)
#include "tst_modelcatalogue.moc"
