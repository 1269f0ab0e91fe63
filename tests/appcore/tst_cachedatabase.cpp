/*
 * Checks the stored order of each model's display profiles, kept in an SQLite cache database, and
 * the user, product and download files kept in the space folder. The tests write and read through
 * Utilities, then look past it at the raw rows or the file to see what was really stored. The
 * database and the space folder are shared by all tests of the process, so init() deletes both
 * before each one. Damaged files are written by hand to see that they are reported, and that a
 * damaged database or download record is not overwritten.
 */
#include "appcore/displayprofilecache.h"
#include "appcore/packageenvelope.h"
#include "platform/sql/qtsqlite.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

class tst_CacheDatabase : public QObject
{
    Q_OBJECT

private:
    const QString m_edition = QStringLiteral("Corvel");

    // Reads the table directly instead of through Utilities, so a test can tell what is stored
    // from what getDisplayProfileList makes of it. Rows come back by rowid, which for newly
    // inserted rows is the order of insertion.
    static QStringList storedRows(const QString& table)
    {
        QtSQLite database;
        // SQL cannot bind a table name as a parameter, so it has to be quoted into the text; names
        // here contain brackets, blanks and double quotes.
        const QJsonArray rows = database.selectRows(DisplayProfileCache::getCacheDatabasePath(),
            QStringLiteral("SELECT Profile FROM %1 ORDER BY rowid").arg(QtSQLite::quoteIdentifier(table)));
        QStringList result;
        for (const QJsonValue& row : rows)
            result.append(row.toObject().value(QStringLiteral("Profile")).toString());
        return result;
    }

    static QString spaceFile(const QString& name)
    {
        return Utilities::getAppDataLocation() + QStringLiteral("/space/") + name;
    }

private slots:
    void initTestCase()
    {
        vt::test::prepareTestEnvironment();
        // Neither SQLite nor QFile creates missing parent folders, so the configuration folder is
        // made once before the tests.
        QVERIFY(QDir().mkpath(Utilities::getVantorConfigPath()));
    }

    // Runs before each test function and each data row, so a row never sees the table stored by
    // the row before it. Removing what does not exist is harmless, and the results are ignored.
    void init()
    {
        QFile::remove(DisplayProfileCache::getCacheDatabasePath());
        QDir(Utilities::getAppDataLocation() + QStringLiteral("/space")).removeRecursively();
    }

    void tableNameRule_data()
    {
        QTest::addColumn<QString>("modelKey");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain key") << "TapfleetKB"
                                   << "TapfleetKB";
        // The edition's plain name belongs to its device table, so a model of the same name gets
        // "Device" appended. The match is exact: "corvel" does not equal "Corvel" and stays as it
        // is.
        QTest::newRow("key equal to the edition") << "Corvel"
                                                  << "CorvelDevice";
        QTest::newRow("edition differs only in case") << "corvel"
                                                      << "corvel";
        QTest::newRow("trailing blank kept") << "Velk-RV50 "
                                             << "Velk-RV50 ";
    }

    void tableNameRule()
    {
        QFETCH(QString, modelKey);
        QFETCH(QString, table);
        QCOMPARE(DisplayProfileCache::displayProfileTableName(m_edition, modelKey), table);
    }

    void seedingAndDeduplication_data()
    {
        QTest::addColumn<QString>("modelKey");
        QTest::newRow("brackets") << "Vantor[L714]";
        QTest::newRow("trailing blank") << "Velk-RV50 ";
        QTest::newRow("double quote") << "Odd\"Model";
        // Without doubling, the quote would close the identifier after x and the rest would run as
        // SQL. Quoted properly, the whole text is just an odd table name that can be created and
        // read back.
        QTest::newRow("injection text") << "x\"(Profile TEXT); DROP TABLE t; --";
        QTest::newRow("equal to the edition") << "Corvel";
    }

    void seedingAndDeduplication()
    {
        QFETCH(QString, modelKey);
        // Deliberately not in alphabetical order, so a list that came back sorted would fail the
        // comparison.
        const QStringList seed {
            QStringLiteral("B.vtProfile"), QStringLiteral("A.vtProfile"), QStringLiteral("C.vtProfile")};
        // No table yet: the seed becomes the stored order and is returned as given.
        QCOMPARE(Utilities::getDisplayProfileList(m_edition, modelKey, seed), seed);
        // The name comes from the rule itself, so the "Corvel" row looks into CorvelDevice.
        QCOMPARE(storedRows(DisplayProfileCache::displayProfileTableName(m_edition, modelKey)), seed);

        // Once stored, the seed no longer matters: the stored order wins, duplicates dropped at first sight.
        Utilities::updateDisplayProfileList(m_edition, modelKey,
            {QStringLiteral("C.vtProfile"), QStringLiteral("A.vtProfile"), QStringLiteral("C.vtProfile"),
                QStringLiteral("D.vtProfile"), QStringLiteral("A.vtProfile")});
        // Only the first occurrence counts: C, A, C, D, A becomes C, A, D. B stands only in the
        // seed and must not come back.
        QCOMPARE(Utilities::getDisplayProfileList(m_edition, modelKey, seed),
            QStringList({QStringLiteral("C.vtProfile"), QStringLiteral("A.vtProfile"), QStringLiteral("D.vtProfile")}));
    }

    void modelsKeepTheirOwnOrder()
    {
        // "Velk-RV50" and "Velk-RV50 " are different models; the edition's own device table is not a scene table.
        const QtSQLite::Command createDeviceTable {
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1(Device TEXT)").arg(QtSQLite::quoteIdentifier(m_edition)), {}};
        QtSQLite database;
        // The device table has no Profile column and exists before any scene order is stored, so
        // the edition's own list can only be kept if it goes to another table.
        QVERIFY(database.executeAll(DisplayProfileCache::getCacheDatabasePath(), {createDeviceTable}));

        // All three lists are written before the first is read. If the trailing blank were trimmed
        // somewhere, the second write would replace the first and the first read would give "two".
        Utilities::updateDisplayProfileList(m_edition, QStringLiteral("Velk-RV50"), {QStringLiteral("one")});
        Utilities::updateDisplayProfileList(m_edition, QStringLiteral("Velk-RV50 "), {QStringLiteral("two")});
        Utilities::updateDisplayProfileList(m_edition, m_edition, {QStringLiteral("three")});
        QCOMPARE(Utilities::getDisplayProfileList(m_edition, QStringLiteral("Velk-RV50"), {}), QStringList {"one"});
        QCOMPARE(Utilities::getDisplayProfileList(m_edition, QStringLiteral("Velk-RV50 "), {}), QStringList {"two"});
        QCOMPARE(Utilities::getDisplayProfileList(m_edition, m_edition, {}), QStringList {"three"});
        QCOMPARE(storedRows(QStringLiteral("CorvelDevice")), QStringList {"three"});
    }

    void updateReplacesEverythingAndEmptyListReseeds()
    {
        const QString model = QStringLiteral("Vantor[L719]");
        Utilities::updateDisplayProfileList(m_edition, model, {QStringLiteral("a"), QStringLiteral("b")});
        // The shorter list has to remove the row "a"; an update that only added or moved rows
        // would leave it behind.
        Utilities::updateDisplayProfileList(m_edition, model, {QStringLiteral("b")});
        QCOMPARE(storedRows(model), QStringList {"b"});
        Utilities::updateDisplayProfileList(m_edition, model, {});
        // An emptied order counts as none stored, so the seed is taken again as for a new model.
        QCOMPARE(Utilities::getDisplayProfileList(m_edition, model, {QStringLiteral("seed")}), QStringList {"seed"});
    }

    void unreadableDatabaseKeepsTheSeedAndTheFile()
    {
        QFile file(DisplayProfileCache::getCacheDatabasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'g')); // not an SQLite file
        file.close();
        // QtTest fails the function if an announced message does not arrive, so both the warning
        // and the critical message are required here, not merely tolerated.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Cannot read the scene order")));
        QCOMPARE(Utilities::getDisplayProfileList(m_edition, QStringLiteral("TRV94"), {QStringLiteral("s")}),
            QStringList {"s"});
        // Compared byte for byte: falling back to the seed must not create a new database over the
        // unreadable one.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(4096, 'g'));
    }

    // The token is kept in the keychain: tests/online/tst_accountclient.cpp checks it against a Secret Service.

    void userInfo()
    {
        QVERIFY(Utilities::getLocalUserInfo().isEmpty());
        // The name lies outside Latin-1, so a conversion through that encoding on the way to the
        // file or back would change the text.
        const QString info = QStringLiteral(R"({"avatar":"avatar.png","name":"张三"})");
        QVERIFY(Utilities::saveLocalUserInfo(info));
        QCOMPARE(Utilities::getLocalUserInfo(), info);

        QFile file(spaceFile(QStringLiteral("user.info")));
        // WriteOnly empties the file first, so these five bytes replace the good record saved
        // above.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("short");
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("user.info too short")));
        QVERIFY(Utilities::getLocalUserInfo().isEmpty());
    }

    void productInfoIsStoredEnciphered()
    {
        const QString products = QStringLiteral(R"({"icons":[],"plugins":[{"id":"p1"}]})");
        QVERIFY(Utilities::saveLocalUserProductInfo(products));
        // Read back with the envelope reader, so the format on disk is checked along with the
        // content.
        QCOMPARE(QString::fromUtf8(PackageEnvelope::readFile(spaceFile(QStringLiteral("user.products")))), products);
    }

    void downloadRecordsMergeById()
    {
        QVERIFY(Utilities::updateHistoricalDownloadRecords(
            QStringLiteral("plugins"), {{"id", "p1"}, {"name", "Tool"}, {"version", "1.0"}}));
        QVERIFY(Utilities::updateHistoricalDownloadRecords(QStringLiteral("plugins"), {{"id", "p2"}}));
        // The second record for p1 is merged into the first: version 1.0 becomes 1.1, while the
        // name "Tool", which it does not mention, stays.
        QVERIFY(
            Utilities::updateHistoricalDownloadRecords(QStringLiteral("plugins"), {{"id", "p1"}, {"version", "1.1"}}));
        // Ids are matched within one kind only, so this p1 is a new icon and leaves the plugin p1
        // alone.
        QVERIFY(Utilities::updateHistoricalDownloadRecords(QStringLiteral("icons"), {{"id", "p1"}}));
        // A kind other than the known ones is refused and must not appear in the file compared
        // below.
        QVERIFY(!Utilities::updateHistoricalDownloadRecords(QStringLiteral("videos"), {{"id", "v"}}));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("without an \"id\"")));
        QVERIFY(!Utilities::updateHistoricalDownloadRecords(QStringLiteral("plugins"), {{"name", "no id"}}));

        const QString path = spaceFile(QStringLiteral("download.records"));
        const QJsonObject records = QJsonDocument::fromJson(PackageEnvelope::readFile(path)).object();
        const QJsonObject expected
            = QJsonDocument::fromJson("{\"icons\": [{\"id\": \"p1\"}], \"plugins\": [{\"id\": \"p1\", "
                                      "\"name\": \"Tool\", \"version\": \"1.1\"}, {\"id\": \"p2\"}]}")
                  .object();
        // Comparing JSON objects ignores the order of keys but not that of array entries, so the
        // merged p1 also has to keep its place before p2.
        QCOMPARE(records, expected);

        // A damaged file is left as it is rather than replaced by the one new record.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, 'x'));
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("wrong magic")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("cannot be read")));
        QVERIFY(!Utilities::updateHistoricalDownloadRecords(QStringLiteral("plugins"), {{"id", "p3"}}));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(64, 'x'));
    }
};

QTEST_GUILESS_MAIN(tst_CacheDatabase)
#include "tst_cachedatabase.moc"
