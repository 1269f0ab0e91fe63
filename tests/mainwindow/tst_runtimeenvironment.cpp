// The start-up check of the data folder: a pending data reset, the data folders, the cache tables and the default
// plugins, on a real data folder and a real cache database.

#include "appcore/displayprofilecache.h"
#include "editions/vtcoreconfiguration.h"
#include "mainwindow/runtimeenvironment.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString appData()
{
    return Utilities::getAppDataLocation();
}

// Qt does not create missing parent folders when it opens a file for writing, so they are made
// first. Existing content is replaced. A failed QVERIFY here marks the test as failed but by
// default returns from this helper alone, so the calling test runs on.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A file that is missing or cannot be opened reads as empty, so a comparison with non-empty
// content also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the table names in sorted order, then one "row " entry with the first column of each row
// of the given table. Two tables and one row in the given table make three entries. The list stays
// empty if the database cannot be opened.
QStringList tablesAndRows(const QString& table)
{
    QStringList result;
    {
        // The connection object and its queries live in an inner block because removeDatabase must
        // run after they are gone; otherwise Qt warns that the connection is still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        database.setDatabaseName(Utilities::getVantorConfigPath() + QStringLiteral("/DataCache.db"));
        if (database.open()) {
            QSqlQuery tables(database);
            tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
            while (tables.next()) {
                result << tables.value(0).toString();
            }
            QSqlQuery rows(database);
            QString quoted = table;
            // Inside a quoted SQL name a double quote is written twice, so a name such as a"b is
            // queried as "a""b" and stays one name.
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            rows.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(quoted));
            while (rows.next()) {
                result << QStringLiteral("row ") + rows.value(0).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

// The table name is placed between the quotes as it is, so it must not hold a double quote itself.
// The table must have exactly one column, as one value is given.
void insertRow(const QString& table, const QString& value)
{
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("insert"));
        database.setDatabaseName(Utilities::getVantorConfigPath() + QStringLiteral("/DataCache.db"));
        QVERIFY(database.open());
        QSqlQuery insert(database);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (?)").arg(table)));
        insert.addBindValue(value);
        QVERIFY(insert.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("insert"));
}

// A real database of one table with rows enough to take several pages.
void insertRowsFor(const QString& path, int rows)
{
    // SQLite creates a missing database file but not the folder around it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        database.setDatabaseName(path);
        QVERIFY(database.open());
        QSqlQuery query(database);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE filler (Text TEXT)")));
        // With 400 rows of 100 characters the text alone takes 40000 bytes, more than nine pages
        // of 4096 bytes, so the table cannot fit in its root page.
        for (int row = 0; row < rows; ++row)
            QVERIFY(query.exec(QStringLiteral("INSERT INTO filler VALUES ('%1')").arg(QString(100, QLatin1Char('r')))));
    }
    // This drops the last reference and closes the file, so the caller can then change its bytes
    // directly.
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

} // namespace

// The tests share one data folder and one folder of shipped resources. Both are emptied before
// each test and each data row, so no case depends on what an earlier one left.
class TestRuntimeEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void pendingResetKeepsLanguageAndDevice();
    void cacheTables_data();
    void cacheTables();
    void damagedCacheDatabaseIsKeptAsideAndMadeAgain_data();
    void damagedCacheDatabaseIsKeptAsideAndMadeAgain();
    void defaultPluginsEditions_data();
    void defaultPluginsEditions();
    void defaultPluginsAtFirstAndLaterStarts();
    void missingDefaultDataInstallsNothing();

private:
    QString shippedResources(const QStringList& plugins);

    QTemporaryDir m_resources;
};

void TestRuntimeEnvironment::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // Qt derives its per-application data paths from these two names, so they are set before the
    // first test asks for a path.
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
}

// This removes the resource folder itself, while m_resources keeps its path. A test that passes
// that path without calling shippedResources first therefore hands over a folder that does not
// exist.
void TestRuntimeEnvironment::init()
{
    QDir(appData()).removeRecursively();
    QDir(m_resources.path()).removeRecursively();
}

// Gives each plugin the same manifest, whose name "shipped" and version 1 let a test tell an
// installed copy from one the user has updated.
QString TestRuntimeEnvironment::shippedResources(const QStringList& plugins)
{
    for (const QString& plugin : plugins) {
        writeFile(m_resources.filePath(QStringLiteral("defaultData/defaultPlugins/%1/manifest.json").arg(plugin)),
            R"({"Name": "shipped", "Version": "1"})");
    }
    return m_resources.path();
}

void TestRuntimeEnvironment::pendingResetKeepsLanguageAndDevice()
{
    // The first check sets up the data folder, so that the reset of the second check meets a
    // folder already in use.
    RuntimeEnvironment::check(m_resources.path());
    Utilities::saveLanguage(3);
    Utilities::saveCurrentDevice(QStringLiteral("Velk-RV50"));
    // Set to false so that the true expected after the reset shows that ordinary settings were
    // dropped, while language and device were carried over.
    Utilities::setShowQueryExitApplicationDialogFlag(false);
    writeFile(appData() + QStringLiteral("/profiles/A.vtProfile/manifest.json"), "{}");
    writeFile(appData() + QStringLiteral("/logs/log-old.txt"), "old");
    Utilities::updateResetDataState(true);

    RuntimeEnvironment::check(m_resources.path());

    QCOMPARE(Utilities::getLanguage(VTCoreConfiguration::getSoftwareUUID()), 3);
    QCOMPARE(Utilities::getCurrentDevice(), QStringLiteral("Velk-RV50"));
    QVERIFY(Utilities::getShowQueryExitApplicationDialogFlag());
    // The request must be cleared once carried out, or each later start would wipe the data again.
    QVERIFY(!Utilities::isResetData());
    QVERIFY(!QFile::exists(appData() + QStringLiteral("/profiles/A.vtProfile")));
    QVERIFY(!QFile::exists(appData() + QStringLiteral("/logs/log-old.txt")));
    // Takes the list from the code under test, so a folder added there is covered here without a
    // change.
    for (const QString& folder : RuntimeEnvironment::dataFolderNames()) {
        QVERIFY2(QFileInfo(appData() + QLatin1Char('/') + folder).isDir(), qPrintable(folder));
    }
}

void TestRuntimeEnvironment::cacheTables_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<QString>("sceneTable");
    QTest::newRow("a model key") << "Velk-RV50"
                                 << "Velk-RV50";
    QTest::newRow("a trailing blank is kept") << "Velk-RV50 "
                                              << "Velk-RV50 ";
    // The edition has a table of its own name, so a model key equal to it would claim the same
    // table; the suffix keeps the two apart.
    QTest::newRow("the edition's own name gets the suffix") << "Corvel"
                                                            << "CorvelDevice";
    // Pasted in unescaped, the quote after Evil would end the name and leave the rest as further
    // SQL.
    QTest::newRow("a quote stays inside the name") << "Evil\"; DROP TABLE \"Corvel"
                                                   << "Evil\"; DROP TABLE \"Corvel";
}

void TestRuntimeEnvironment::cacheTables()
{
    QFETCH(QString, modelKey);
    QFETCH(QString, sceneTable);
    // Saved before the check, which receives no model key as an argument.
    Utilities::saveCurrentDevice(modelKey);
    RuntimeEnvironment::check(m_resources.path());
    QCOMPARE(RuntimeEnvironment::sceneTableName(QStringLiteral("Corvel"), modelKey), sceneTable);
    // The comparison covers the whole list, so an extra table, a lost one or an unexpected row in
    // the scene table fails it.
    QCOMPARE(tablesAndRows(sceneTable), (QStringList {QStringLiteral("Corvel"), sceneTable}));

    // A table that exists already keeps its rows.
    insertRow(QStringLiteral("Corvel"), QStringLiteral("Velk-RV50"));
    RuntimeEnvironment::check(m_resources.path());
    QCOMPARE(tablesAndRows(QStringLiteral("Corvel")),
        (QStringList {QStringLiteral("Corvel"), sceneTable, QStringLiteral("row Velk-RV50")}));
}

void TestRuntimeEnvironment::damagedCacheDatabaseIsKeptAsideAndMadeAgain_data()
{
    QTest::addColumn<bool>("database");
    QTest::newRow("not a database") << false;
    // The first page stays valid here, so the damage shows only once the table's own pages are
    // read, not from the file header.
    QTest::newRow("a database with a damaged page") << true;
}

void TestRuntimeEnvironment::damagedCacheDatabaseIsKeptAsideAndMadeAgain()
{
    QFETCH(bool, database);
    const QString path = DisplayProfileCache::getCacheDatabasePath();
    if (database) {
        insertRowsFor(path, 400);
        QFile file(path);
        // ReadWrite keeps the rest of the file, whereas WriteOnly alone would truncate it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The second page is the root of the table's tree.
        QVERIFY(file.seek(4096));
        // Overwrites bytes 4096 to 8191 and leaves the file's length unchanged.
        file.write(QByteArray(4096, 'x'));
    } else {
        writeFile(path, QByteArray("a text file where the cache database should be\n").repeated(100));
    }
    // Taken after the damage is done, to prove below that the copy kept aside is the same byte for
    // byte.
    const QByteArray damaged = readFile(path);
    Utilities::saveCurrentDevice(QStringLiteral("Velk-RV50"));

    // Must be registered before the check runs; the test fails if no such critical message
    // arrives.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^The cache database .* is damaged .* it was kept as"));
    RuntimeEnvironment::check(m_resources.path());
    QCOMPARE(tablesAndRows(QStringLiteral("Velk-RV50")), (QStringList {QStringLiteral("Corvel"), "Velk-RV50"}));
    const QStringList aside
        = QDir(Utilities::getVantorConfigPath()).entryList({QStringLiteral("DataCache.db.damaged-*")}, QDir::Files);
    // Checked before first() is called, which is not allowed on an empty list.
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(Utilities::getVantorConfigPath() + "/" + aside.first()), damaged);

    // The new one is sound: a later start keeps it.
    RuntimeEnvironment::check(m_resources.path());
    // The wider pattern matches the new database and the one copy kept aside, which makes two; a
    // second copy would raise the count.
    QCOMPARE(
        QDir(Utilities::getVantorConfigPath()).entryList({QStringLiteral("DataCache.db*")}, QDir::Files).size(), 2);
}

void TestRuntimeEnvironment::defaultPluginsEditions_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("installs");
    QTest::newRow("Corvel") << "Corvel" << true;
    QTest::newRow("KULDRO, the last of the list") << "KULDRO" << true;
    QTest::newRow("SorVin-Kandrel") << "SorVin-Kandrel" << true;
    // Shares its beginning with the listed name above, so a match on the prefix alone would
    // wrongly accept it.
    QTest::newRow("SorVin-Q5193 is not listed") << "SorVin-Q5193" << false;
    QTest::newRow("TULMO_Test is not listed") << "TULMO_Test" << false;
    QTest::newRow("matched exactly") << "corvel" << false;
}

void TestRuntimeEnvironment::defaultPluginsEditions()
{
    QFETCH(QString, edition);
    QFETCH(bool, installs);
    QCOMPARE(RuntimeEnvironment::isDefaultPluginsEdition(edition), installs);
}

void TestRuntimeEnvironment::defaultPluginsAtFirstAndLaterStarts()
{
    const QString resources = shippedResources({QStringLiteral("one.vtPlugin"), QStringLiteral("two.vtPlugin")});
    const QString plugins = Utilities::getVantorPluginsPath();

    QTest::ignoreMessage(QtInfoMsg, "已设置默认插件数据！");
    RuntimeEnvironment::check(resources);
    QCOMPARE(readFile(plugins + QStringLiteral("/one.vtPlugin/manifest.json")),
        QByteArray(R"({"Name": "shipped", "Version": "1"})"));
    QVERIFY(QFile::exists(plugins + QStringLiteral("/two.vtPlugin/manifest.json")));

    // The user updated one plugin from the store and removed the other; the default scenes are in place.
    writeFile(plugins + QStringLiteral("/one.vtPlugin/manifest.json"), R"({"Name": "updated", "Version": "2"})");
    QVERIFY(QDir(plugins + QStringLiteral("/two.vtPlugin")).removeRecursively());
    Utilities::alreadyCopyDefaultProfile();
    RuntimeEnvironment::check(resources);
    // An installed plugin keeps its version 2 although version 1 is shipped, while the missing one
    // is installed again: the check fills gaps and does not overwrite.
    QCOMPARE(readFile(plugins + QStringLiteral("/one.vtPlugin/manifest.json")),
        QByteArray(R"({"Name": "updated", "Version": "2"})"));
    QVERIFY(QFile::exists(plugins + QStringLiteral("/two.vtPlugin/manifest.json")));

    // Once the RV50 default scenes are recorded, nothing is installed any more.
    QVERIFY(QDir(plugins + QStringLiteral("/two.vtPlugin")).removeRecursively());
    {
        // The inner block destroys the settings object, which writes the value to the file before
        // the next check.
        QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("DefaultRV50ProfileCopyState/copyState"), true);
    }
    RuntimeEnvironment::check(resources);
    QVERIFY(!QFile::exists(plugins + QStringLiteral("/two.vtPlugin")));
}

void TestRuntimeEnvironment::missingDefaultDataInstallsNothing()
{
    RuntimeEnvironment::check(m_resources.path());
    // isEmpty is also true for a folder that does not exist, so this proves that nothing was
    // installed, not that the folder was made.
    QVERIFY(QDir(Utilities::getVantorPluginsPath()).isEmpty());
}

// Runs with a QCoreApplication and needs no display, so the code called here must not create
// widgets.
QTEST_GUILESS_MAIN(TestRuntimeEnvironment)
#include "tst_runtimeenvironment.moc"
