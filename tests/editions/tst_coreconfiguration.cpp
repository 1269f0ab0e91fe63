/*
 * Checks what the core configuration answers for an edition: its texts, its device names, its USB
 * lookups and the device list it keeps in an SQLite file. A test first chooses the edition through
 * the folder override, which is shared state that steers the VTCoreConfiguration calls after it.
 * The slots init() and cleanup() reset the database file, the current device and that override, so
 * that the tests do not depend on their order. The display list tests compare the returned list
 * with the table itself, which tableRows() and storeRows() reach directly, past the class under
 * test.
 */
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/sql/qtsqlite.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

namespace {

// These ids double as folder names under :/CoreConfiguration and as table names in the database,
// so spelling and letter case count. An id left out of this list is treated by editionTexts() as
// unknown and expected to read as empty.
const QStringList kEditions = {"Corvel", "PRUVANT", "VOSKAR_DECK", "Zephlume", "ZORI", "TULMO_ru"};

// The path is worked out at each call, so it is first asked for after initTestCase() has prepared
// the environment. A constant at namespace scope would be computed before main() runs.
QString databasePath()
{
    return QDir(Utilities::getVantorConfigPath()).filePath("DataCache.db");
}

QStringList tableRows(const QString& table)
{
    QtSQLite sql;
    QStringList rows;
    // SQLite takes no bound parameter for a table name, so the quoted name goes into the text of
    // the statement. Ordering by rowid gives the rows in the order they were inserted, and the
    // callers compare lists in exactly that order.
    const QJsonArray result = sql.selectRows(
        databasePath(), QStringLiteral("SELECT Device FROM %1 ORDER BY rowid").arg(QtSQLite::quoteIdentifier(table)));
    for (const QJsonValue& row : result)
        rows.append(row.toObject().value("Device").toString());
    return rows;
}

// Replaces the content of an edition's table and leaves the database ready for a read through
// VTCoreConfiguration. The table has no unique constraint, so duplicates are stored as given; the
// test for dropped devices needs that. QVERIFY2 returns from this helper alone: after a failure
// the calling test still runs on, already marked as failed.
void storeRows(const QString& table, const QStringList& rows)
{
    const QString quoted = QtSQLite::quoteIdentifier(table);
    // Creating the table if needed and then emptying it makes the helper work both on a fresh
    // database and on one that an earlier call in the same test has filled.
    QList<QtSQLite::Command> commands {{QStringLiteral("CREATE TABLE IF NOT EXISTS %1(Device TEXT)").arg(quoted), {}},
        {QStringLiteral("DELETE FROM %1").arg(quoted), {}}};
    // The device name is bound as a value, so blanks and brackets in names such as Vantor[L719]
    // need no quoting.
    for (const QString& row : rows)
        commands.append({QStringLiteral("INSERT INTO %1(Device) VALUES(?)").arg(quoted), {row}});
    QtSQLite sql;
    QVERIFY2(sql.executeAll(databasePath(), commands), qPrintable(sql.lastError()));
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data is not a
// test itself: it fills the table of rows for the slot of the same name, which then runs once per
// row.
class TestCoreConfiguration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void buildEditionIsTheDefault();
    void editionTexts_data();
    void editionTexts();
    void everyEditionListsKnownDevices_data();
    void everyEditionListsKnownDevices();
    void displayNames_data();
    void displayNames();
    void supportedDevices_data();
    void supportedDevices();
    void vendorAndProductToModelKey_data();
    void vendorAndProductToModelKey();

    void displayListIsSeededAndKeepsTheCurrentDevice();
    void displayListDropsDevicesTheEditionNoLongerSupports();
    void displayListUpdateAddsOnce();
    void displayListsAreKeptPerEdition();
    void unusableDatabaseIsReported();
};

void TestCoreConfiguration::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // SQLite creates a missing database file but not the folder above it, so the folder has to
    // exist before the first test stores a list.
    QDir().mkpath(Utilities::getVantorConfigPath());
}

void TestCoreConfiguration::init()
{
    // Without the file the next read of the display list finds no table and has to seed it. When
    // there is no file yet, remove() merely returns false, which is no concern here.
    QFile::remove(databasePath());
    // The display list takes in the current device, as the seeding test shows with Vantor[L717]. A
    // device saved by an earlier test would therefore turn up in later lists; UnknownDevice adds
    // nothing to them.
    Utilities::saveCurrentDevice("UnknownDevice");
}

void TestCoreConfiguration::cleanup()
{
    // Qt Test calls this even when a check has failed and returned early, so the edition chosen by
    // a failed test does not carry over to the next one.
    VTCoreConfiguration::setEditionFolderOverride({});
}

void TestCoreConfiguration::buildEditionIsTheDefault()
{
    // Without an override the edition is the one compiled in. VT_EDITION_TOKEN has to be a plain
    // string literal for QStringLiteral to accept it.
    QCOMPARE(VTCoreConfiguration::editionFolder(), QStringLiteral(VT_EDITION_TOKEN));
    VTCoreConfiguration::setEditionFolderOverride("ZORI");
    QCOMPARE(VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("ZORI"));
    // An empty override means the build's own edition again, not an edition with an empty name.
    // The two UUID checks also show that a change takes effect at once, with no answer kept from
    // the earlier edition.
    VTCoreConfiguration::setEditionFolderOverride({});
    QCOMPARE(VTCoreConfiguration::getSoftwareUUID(), QStringLiteral(VT_EDITION_TOKEN));
}

void TestCoreConfiguration::editionTexts_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("storeParameter");
    QTest::addColumn<bool>("hasUpdateUrl");
    // This is a display name, not a model key: VOSKAR_DECK expects VOSKAR DECK N3, which
    // displayNames() maps to the key Velk-RV50.
    QTest::addColumn<QString>("defaultDevice");

    QTest::newRow("Corvel") << "Corvel"
                            << "Vantor"
                            << "Vantor"
                            << "" << true << "Vantor[L714]";
    QTest::newRow("PRUVANT") << "PRUVANT"
                             << "PRUVANT Studio"
                             << "PRUVANT"
                             << "" << true << "PRUVANT";
    QTest::newRow("VOSKAR_DECK") << "VOSKAR_DECK"
                                 << "VOSKAR DECK"
                                 << "VOSKAR DECK"
                                 << "voskar" << true << "VOSKAR DECK N3";
    QTest::newRow("Zephlume") << "Zephlume"
                              << "Zephlume Control"
                              << "Zephlume"
                              << "" << true << "Vantor[L714S]";
    QTest::newRow("ZORI sets no update address") << "ZORI"
                                                 << "ZORI STREAM"
                                                 << "ZORI"
                                                 << "zori" << false << "ZORI Stream";
    QTest::newRow("TULMO_ru") << "TULMO_ru"
                              << "TULMO"
                              << "TULMO"
                              << "" << true << "TRV21";
    QTest::newRow("unknown edition reads as empty") << "NoSuchEdition"
                                                    << ""
                                                    << ""
                                                    << "" << false << "";
}

void TestCoreConfiguration::editionTexts()
{
    QFETCH(QString, edition);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, storeParameter);
    QFETCH(bool, hasUpdateUrl);
    QFETCH(QString, defaultDevice);

    VTCoreConfiguration::setEditionFolderOverride(edition);
    // One ignoreMessage() call covers one message, and a test fails when an announced message does
    // not come. The number must therefore match the getters called before the early return: UUID,
    // name, category, store parameter, update address and default device. Adding a getter there
    // means raising the count.
    if (!kEditions.contains(edition)) {
        // Each of the six reads below says so in the log.
        for (int read = 0; read < 6; ++read)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Can not open the edition configuration"));
    }
    // An unknown edition answers with an empty id instead of echoing the override, so the id
    // depends on a configuration that could be opened.
    QCOMPARE(VTCoreConfiguration::getSoftwareUUID(), kEditions.contains(edition) ? edition : QString());
    QCOMPARE(VTCoreConfiguration::getSoftwareName(), name);
    QCOMPARE(VTCoreConfiguration::getCategory(), category);
    QCOMPARE(VTCoreConfiguration::getStoreDiscoverCustomParameter(), storeParameter);
    // Comparing the scheme alone lets an edition's address change without touching the rows above.
    QCOMPARE(VTCoreConfiguration::getUpdateInformationUrl_Mac().startsWith("https://"), hasUpdateUrl);
    QCOMPARE(VTCoreConfiguration::getSupportedDefaultDevice(), defaultDevice);
    // An unknown edition has no pictures to check, and one more getter would log a message beyond
    // the six announced.
    if (!kEditions.contains(edition))
        return;
    // The icon text is the same relative path for all known editions, so it cannot show whether
    // the picture exists. The logo is therefore loaded below from the edition's own resource
    // folder.
    QCOMPARE(VTCoreConfiguration::getSoftwareIcon(), QStringLiteral("./CoreConfiguration/App-logo.png"));
    // The pictures the edition names are compiled in beside it.
    QVERIFY(!QImage(VTCoreConfiguration::getSplashImage()).isNull());
    QVERIFY(!QImage(QStringLiteral(":/CoreConfiguration/%1/App-logo.png").arg(edition)).isNull());
}

void TestCoreConfiguration::everyEditionListsKnownDevices_data()
{
    QTest::addColumn<QString>("edition");
    for (const QString& edition : kEditions)
        QTest::newRow(qPrintable(edition)) << edition;
}

// Reads the edition's JSON directly, so the names checked are those in the file and not what a
// getter makes of them. Each name must survive the way from name to model key and back, and the
// key must be one that Utilities supports.
void TestCoreConfiguration::everyEditionListsKnownDevices()
{
    QFETCH(QString, edition);
    VTCoreConfiguration::setEditionFolderOverride(edition);
    QFile file(QStringLiteral(":/CoreConfiguration/%1/VTCoreConfiguration.json").arg(edition));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject configuration = QJsonDocument::fromJson(file.readAll()).object();
    // At least one supported device is required, since the loops below would pass over an empty
    // list without checking anything. HiddenDevices may be empty or absent: value() then gives an
    // empty array.
    QVERIFY(!configuration.value("SupportedDevices").toArray().isEmpty());
    for (const char* list : {"SupportedDevices", "HiddenDevices"}) {
        for (const QJsonValue& value : configuration.value(list).toArray()) {
            const QString modelKey = VTCoreConfiguration::getDeviceByDeviceInfoName(value.toString());
            QVERIFY2(Utilities::isSoftwareSupportDevice(modelKey), qPrintable(value.toString()));
            // The way back must give the same text, letter for letter. A name that resolved to the
            // key of a differently named device would fail here.
            QCOMPARE(VTCoreConfiguration::getDeviceInfoName(modelKey), value.toString());
        }
    }
}

void TestCoreConfiguration::displayNames_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<QString>("displayName");

    QTest::newRow("plain name") << "Corvel"
                                << "Velk-RV50"
                                << "Velk-RV50";
    // A model key is the same in all editions while its display name is not: Velk-RV50 reads as
    // Velk-RV50 in Corvel and as VOSKAR DECK N3 here.
    QTest::newRow("the edition's own name of a model") << "VOSKAR_DECK"
                                                       << "Velk-RV50"
                                                       << "VOSKAR DECK N3";
    // The blank at the end is part of the key. Velk-RV50 with and without it are two models with
    // two names, so trimming a key anywhere on the way would mix them up.
    QTest::newRow("trailing-blank key has a name of its own") << "Corvel"
                                                              << "Velk-RV50 "
                                                              << "Velk-RV50 Plus";
    QTest::newRow("hidden device is named") << "Corvel"
                                            << "Vantor[L717]"
                                            << "Vantor[L717]";
    QTest::newRow("ZORI name") << "ZORI"
                               << "ZORI-STREAM"
                               << "ZORI Stream";
    // An empty name is how the lookup says that the edition does not list a model; the USB rows
    // below build on this.
    QTest::newRow("model the edition does not list") << "ZORI"
                                                     << "Velk-RV50"
                                                     << "";
    QTest::newRow("network device outside its edition") << "Corvel"
                                                        << "PRUVANT"
                                                        << "";
    QTest::newRow("network device in its edition") << "PRUVANT"
                                                   << "PRUVANT"
                                                   << "PRUVANT";
    QTest::newRow("unknown model") << "Corvel"
                                   << "NoSuchModel"
                                   << "";
    // One blank more than the known key must find nothing, which shows that keys are compared
    // whole and not trimmed to the nearest match.
    QTest::newRow("key with two blanks") << "Corvel"
                                         << "Velk-RV50  "
                                         << "";
}

void TestCoreConfiguration::displayNames()
{
    QFETCH(QString, edition);
    QFETCH(QString, modelKey);
    QFETCH(QString, displayName);

    VTCoreConfiguration::setEditionFolderOverride(edition);
    QCOMPARE(VTCoreConfiguration::getDeviceInfoName(modelKey), displayName);
    // The way back is checked for non-empty names alone. Several keys in these rows share the
    // empty name, so it could not lead back to one of them.
    if (!displayName.isEmpty())
        QCOMPARE(VTCoreConfiguration::getDeviceByDeviceInfoName(displayName), modelKey);
}

void TestCoreConfiguration::supportedDevices_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");

    QTest::newRow("supported display name") << "Corvel"
                                            << "TRV94" << true;
    QTest::newRow("hidden display name") << "Corvel"
                                         << "Vantor-L760" << true;
    // In Corvel this key carries the name Velk-RV50 Plus, so the row passes only if keys are
    // accepted beside display names.
    QTest::newRow("model key whose name differs") << "Corvel"
                                                  << "Velk-RV50 " << true;
    QTest::newRow("display name of a key") << "Corvel"
                                           << "Velk-RV50 Plus" << true;
    QTest::newRow("edition's own name") << "VOSKAR_DECK"
                                        << "VOSKAR DECK N3" << true;
    QTest::newRow("model key by the edition's name") << "VOSKAR_DECK"
                                                     << "Velk-RV50" << true;
    // The same device is known in Corvel as Velk-RV50, but the name given to it by VOSKAR_DECK
    // does not count there.
    QTest::newRow("a name of another edition") << "Corvel"
                                               << "VOSKAR DECK N3" << false;
    QTest::newRow("model outside the edition") << "VOSKAR_DECK"
                                               << "TRV21" << false;
    QTest::newRow("letter case matters") << "Corvel"
                                         << "trv94" << false;
    QTest::newRow("empty name") << "Corvel"
                                << "" << false;
}

void TestCoreConfiguration::supportedDevices()
{
    QFETCH(QString, edition);
    QFETCH(QString, name);
    QFETCH(bool, supported);
    VTCoreConfiguration::setEditionFolderOverride(edition);
    QCOMPARE(VTCoreConfiguration::isSupportThisDevice(name), supported);
}

// Builds one row for each pair of an edition and a model with USB ids. As each listed model
// expects its own key back, two models listed in one edition cannot share a vendor and product
// pair without failing a row.
void TestCoreConfiguration::vendorAndProductToModelKey_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("modelKey");

    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    for (const QString& edition : kEditions) {
        // The name lookup below answers for the edition in force, so the override has to be set
        // while the rows are still being built.
        VTCoreConfiguration::setEditionFolderOverride(edition);
        for (const QString& key : catalogue.modelKeys()) {
            const ModelCatalogue::Model* model = catalogue.model(key);
            if (!model->hasUsbIds())
                continue;
            // A pair the catalogue knows still reads as UnknownDevice where the edition does not
            // list the model. Velk-RV50 has no name in ZORI, for example, so its ids would not
            // find it there.
            const bool listed = !VTCoreConfiguration::getDeviceInfoName(key).isEmpty();
            QTest::addRow("%s %s", qPrintable(edition), qPrintable(key))
                << edition << model->vendorId << model->productId << (listed ? key : QStringLiteral("UnknownDevice"));
        }
    }
    // The loop leaves the last edition in force. This takes the override off again, because
    // cleanup() follows a test row and not the building of the rows.
    VTCoreConfiguration::setEditionFolderOverride({});
    QTest::newRow("pair of no model") << "Corvel" << 0x1234 << 0x5678 << "UnknownDevice";
    // The catalogue holds this pair apart from its models, so finding it must not yield a model
    // key.
    QTest::newRow("light-control pair is no keypad")
        << "Corvel" << catalogue.lampVendorId() << catalogue.lampProductId() << "UnknownDevice";
    QTest::newRow("unreadable ids") << "Corvel" << 0 << 0 << "UnknownDevice";
    // USB ids are 16 bits wide and 0x13A6E needs 17. Cut to 16 bits it would become 0x3A6E, so the
    // row checks that the number is refused and not shortened.
    QTest::newRow("out of range") << "Corvel" << 0x13A6E << 0x1001 << "UnknownDevice";
}

void TestCoreConfiguration::vendorAndProductToModelKey()
{
    QFETCH(QString, edition);
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(QString, modelKey);
    VTCoreConfiguration::setEditionFolderOverride(edition);
    QCOMPARE(VTCoreConfiguration::getDeviceByVidPid(vendorId, productId), modelKey);
}

void TestCoreConfiguration::displayListIsSeededAndKeepsTheCurrentDevice()
{
    VTCoreConfiguration::setEditionFolderOverride("Zephlume");
    // The order counts as well: the list follows the edition's configuration, and the table must
    // hold the same sequence.
    const QStringList supported = {"Vantor[L714S]", "TRV60", "TRV60E"};
    QCOMPARE(VTCoreConfiguration::getDisplayDeviceList(), supported);
    QCOMPARE(tableRows("Zephlume"), supported);

    // A hidden device becomes listed once it is the current device.
    VTCoreConfiguration::setEditionFolderOverride("Corvel");
    Utilities::saveCurrentDevice("Vantor[L717]");
    const QStringList list = VTCoreConfiguration::getDisplayDeviceList();
    // The current device goes to the end, behind the supported ones. Reading the list again below
    // must not add it a second time.
    QCOMPARE(list.last(), QStringLiteral("Vantor[L717]"));
    QCOMPARE(list.count("Vantor[L717]"), 1);
    QCOMPARE(tableRows("Corvel"), list);
    QCOMPARE(VTCoreConfiguration::getDisplayDeviceList(), list);
}

void TestCoreConfiguration::displayListDropsDevicesTheEditionNoLongerSupports()
{
    VTCoreConfiguration::setEditionFolderOverride("VOSKAR_DECK");
    // Of these five rows Retired Model goes because the edition does not know it, and the second
    // TRV94 goes as a duplicate. Velk-RV50 Plus stays although it is not among the four devices
    // the edition seeds. The others keep their order.
    storeRows("VOSKAR_DECK", {"TRV94", "Retired Model", "VOSKAR DECK N4", "TRV94", "Velk-RV50 Plus"});
    const QStringList expected = {"TRV94", "VOSKAR DECK N4", "Velk-RV50 Plus"};
    QCOMPARE(VTCoreConfiguration::getDisplayDeviceList(), expected);
    // The cleaned list must also have been written back, not just returned.
    QCOMPARE(tableRows("VOSKAR_DECK"), expected);

    // When nothing is left, the edition's supported devices come back.
    storeRows("VOSKAR_DECK", {"Retired Model"});
    // The extra parentheses keep the commas of the list from being read as further arguments of
    // the macro.
    QCOMPARE(VTCoreConfiguration::getDisplayDeviceList(),
        (QStringList {"VOSKAR DECK N3", "VOSKAR DECK N4", "TRV94", "Vantor[L719]"}));
}

void TestCoreConfiguration::displayListUpdateAddsOnce()
{
    VTCoreConfiguration::setEditionFolderOverride("TULMO_ru");
    // Adding to a database without a table creates it with this one device. The supported devices
    // are not seeded along with it, as the two-row comparison below shows.
    QVERIFY(VTCoreConfiguration::updateDisplayDeviceList("Velk-RV90"));
    QVERIFY(VTCoreConfiguration::updateDisplayDeviceList("TRV21"));
    // A device already in the table counts as success, but no second row is written and the first
    // keeps its place.
    QVERIFY(VTCoreConfiguration::updateDisplayDeviceList("Velk-RV90"));
    QCOMPARE(tableRows("TULMO_ru"), (QStringList {"Velk-RV90", "TRV21"}));
    // An empty name is refused with false and leaves the table as it was.
    QVERIFY(!VTCoreConfiguration::updateDisplayDeviceList(""));
    QCOMPARE(VTCoreConfiguration::getDisplayDeviceList(), (QStringList {"Velk-RV90", "TRV21"}));
}

// The editions share one database file and have a table each. Seeding PRUVANT between the two ZORI
// steps must leave the single JN-2 row of ZORI alone.
void TestCoreConfiguration::displayListsAreKeptPerEdition()
{
    VTCoreConfiguration::setEditionFolderOverride("ZORI");
    QVERIFY(VTCoreConfiguration::updateDisplayDeviceList("JN-2"));
    VTCoreConfiguration::setEditionFolderOverride("PRUVANT");
    QCOMPARE(VTCoreConfiguration::getDisplayDeviceList(), QStringList {"PRUVANT"});
    VTCoreConfiguration::setEditionFolderOverride("ZORI");
    QCOMPARE(VTCoreConfiguration::getDisplayDeviceList(), QStringList {"JN-2"});
}

void TestCoreConfiguration::unusableDatabaseIsReported()
{
    // A folder where the database file belongs: nothing can be opened, the chooser still gets the edition's devices.
    QVERIFY(QDir().mkpath(databasePath()));
    // init() has removed the database file, which is why the folder could be made under its name.
    // This edition has a short seed list to compare with.
    VTCoreConfiguration::setEditionFolderOverride("Zephlume");
    // TRV60E is already a supported device, so the expected list is the same whether or not the
    // current device is added to it.
    Utilities::saveCurrentDevice("TRV60E");
    // An expected message has to be announced before the call that logs it.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("getDisplayDeviceList: can not read the device table"));
    QCOMPARE(VTCoreConfiguration::getDisplayDeviceList(), (QStringList {"Vantor[L714S]", "TRV60", "TRV60E"}));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("updateDisplayDeviceList: can not read the device table"));
    // The two calls differ on purpose in the outcome checked: reading falls back to the edition's
    // devices, while adding reports false because nothing could be stored.
    QVERIFY(!VTCoreConfiguration::updateDisplayDeviceList("TRV60"));
    // The QFile::remove() in init() cannot delete a folder, so the folder has to be removed here
    // or the database would stay unusable.
    QVERIFY(QDir(databasePath()).removeRecursively());
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc file has to be included after it.
QTEST_GUILESS_MAIN(TestCoreConfiguration)
#include "tst_coreconfiguration.moc"
