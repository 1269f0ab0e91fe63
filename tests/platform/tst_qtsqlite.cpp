/*
 * Exercises the SQLite wrapper against real database files in a temporary folder. Calls name the
 * file by path, and the wrapper opens it when first needed. Results come back as JSON, either all
 * rows through selectRows or a single row through a statement that the caller gets, reads and
 * releases. Failures are expected as a false or null result together with a logged warning, which
 * a test has to announce before the failing call.
 */
#include "platform/sql/qtsqlite.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

class tst_QtSQLite : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;

    // Announces one warning for the next failing call. The test fails if that warning never comes,
    // so this checks the logging as well as silencing it.
    static void expectFailure() { QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed"))); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("DataCache-%1.db").arg(QTest::currentTestFunction()));
        // The file name holds the test function but not the data row. Rows of one function
        // therefore share a file, and without this the second row would find the tables of the
        // first.
        QFile::remove(m_path);
    }

    void missingDatabaseFileIsCreated()
    {
        QtSQLite database;
        // Constructing the wrapper touches no file; the first statement creates it.
        QVERIFY(!QFileInfo::exists(m_path));
        QVERIFY(database.executeSqlCmdBySetup(
            m_path.toUtf8().constData(), R"(CREATE TABLE IF NOT EXISTS "Corvel"(Device TEXT))"));
        QVERIFY(QFileInfo::exists(m_path));
        // The same command must succeed again on the existing table, since IF NOT EXISTS turns it
        // into a no-op.
        QVERIFY(database.executeSqlCmdBySetup(
            m_path.toUtf8().constData(), R"(CREATE TABLE IF NOT EXISTS "Corvel"(Device TEXT))"));
    }

    void failuresReportFalse()
    {
        QtSQLite database;
        expectFailure();
        QVERIFY(!database.executeSqlCmdBySetup(m_path.toUtf8().constData(), "NOT SQL AT ALL"));
        QVERIFY(!database.lastError().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot open the database")));
        // SQLite creates a missing file but not its folders, so this fails while opening, before
        // any SQL runs, and logs a different warning.
        QVERIFY(!database.execute(m_dir.filePath(QStringLiteral("no/such/folder/x.db")), QStringLiteral("SELECT 1")));
        expectFailure();
        QVERIFY(database.getSQLStmt(m_path.toUtf8().constData(), "SELECT * FROM missing") == nullptr);
    }

    void quotedIdentifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "TapfleetKB"
                               << "\"TapfleetKB\"";
        QTest::newRow("brackets") << "Vantor[L714]"
                                  << "\"Vantor[L714]\"";
        QTest::newRow("trailing blank") << "Velk-RV50 "
                                        << "\"Velk-RV50 \"";
        // A double quote inside a name is doubled and the whole is wrapped in quotes, so a"b of
        // three characters becomes six.
        QTest::newRow("double quote inside") << "a\"b"
                                             << "\"a\"\"b\"";
        // Left undoubled, the quote would end the name early and the rest would run as SQL,
        // dropping the table t that the test creates first.
        QTest::newRow("injection attempt") << "x\"(a TEXT); DROP TABLE t; --"
                                           << "\"x\"\"(a TEXT); DROP TABLE t; --\"";
    }

    void quotedIdentifiers()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QCOMPARE(QtSQLite::quoteIdentifier(name), quoted);

        // The quoted name must make a table of exactly that name, and nothing else.
        QtSQLite database;
        QVERIFY(database.execute(m_path, QStringLiteral("CREATE TABLE t(a TEXT)")));
        QVERIFY(database.execute(m_path, QStringLiteral("CREATE TABLE %1(Profile TEXT)").arg(quoted)));
        bool ok = false;
        const QJsonArray tables = database.selectRows(
            m_path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), {}, &ok);
        // The flag tells a failed query from one that found no rows.
        QVERIFY(ok);
        QStringList names;
        for (const QJsonValue& row : tables)
            names.append(row.toObject().value(QStringLiteral("name")).toString());
        QStringList expected {name, QStringLiteral("t")};
        // The name under test may sort before or after t: TapfleetKB comes before it, the one
        // starting with x after it. Sorting by code point gives the same order as the ORDER BY of
        // the query.
        expected.sort();
        QCOMPARE(names, expected);
    }

    void boundValuesAreNotInterpreted()
    {
        QtSQLite database;
        QVERIFY(database.execute(m_path, QStringLiteral("CREATE TABLE t(Profile TEXT)")));
        // Pasted into the INSERT text, this value would close the string and the bracket and then
        // drop the table. Bound to the placeholder it is plain text, both when stored and when
        // compared.
        const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
        QVERIFY(database.execute(m_path, QStringLiteral("INSERT INTO t(Profile) VALUES(?)"), {hostile}));
        const QJsonArray rows
            = database.selectRows(m_path, QStringLiteral("SELECT Profile FROM t WHERE Profile = ?"), {hostile});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toObject().value(QStringLiteral("Profile")).toString(), hostile);
    }

    void statementGivesTheLastRowKeyedByColumn()
    {
        QtSQLite database;
        const QByteArray path = m_path.toUtf8();
        QVERIFY(database.executeSqlCmdBySetup(path.constData(),
            "CREATE TABLE OBSServerInfo(ServerHost TEXT, ServerPort INTEGER, ServerPassword TEXT, "
            "ConnectionAvailable INTEGER)"));
        QtSQLiteStatement* empty = database.getSQLStmt(path.constData(), "SELECT * FROM OBSServerInfo");
        QVERIFY(empty);
        // A statement without rows gives an empty object, not one with empty columns.
        QCOMPARE(database.stmtToJson(empty), QJsonObject());
        database.releaseSQLStmt(empty);

        const QString insert = QStringLiteral("INSERT INTO OBSServerInfo(ServerHost, ServerPort, ServerPassword, "
                                              "ConnectionAvailable) VALUES(?, ?, ?, ?)");
        QVERIFY(database.execute(m_path, insert, {QStringLiteral("127.0.0.1"), 4455, QString(), 0}));
        QVERIFY(database.execute(m_path, insert, {QStringLiteral("192.168.1.9"), 4460, QString(), 1}));

        QtSQLiteStatement* statement = database.getSQLStmt(path.constData(), "SELECT * FROM OBSServerInfo");
        QVERIFY(statement);
        // Reading runs through all rows and keeps the last, so of the two inserted servers the one
        // with port 4460 is expected.
        const QJsonObject last = database.stmtToJson(statement);
        database.releaseSQLStmt(statement);
        QCOMPARE(last.value(QStringLiteral("ServerHost")).toString(), QStringLiteral("192.168.1.9"));
        QCOMPARE(last.value(QStringLiteral("ServerPort")).toInteger(), 4460);
        // Qt compares a null string and an empty one as equal, so this holds whether the column
        // comes back as NULL or as empty text.
        QCOMPARE(last.value(QStringLiteral("ServerPassword")).toString(), QString());
        QCOMPARE(last.value(QStringLiteral("ConnectionAvailable")).toInteger(), 1);
    }

    void transactionIsAllOrNothing()
    {
        QtSQLite database;
        QVERIFY(database.execute(m_path, QStringLiteral("CREATE TABLE t(Profile TEXT NOT NULL)")));
        QVERIFY(database.execute(m_path, QStringLiteral("INSERT INTO t VALUES('kept')")));
        expectFailure();
        // The invalid QVariant is bound as NULL and breaks the NOT NULL rule in the third command,
        // after the delete and the first insert have already worked.
        QVERIFY(!database.executeAll(m_path,
            {{QStringLiteral("DELETE FROM t"), {}}, {QStringLiteral("INSERT INTO t VALUES(?)"), {QStringLiteral("a")}},
                {QStringLiteral("INSERT INTO t VALUES(?)"), {QVariant()}}}));
        const QJsonArray rows = database.selectRows(m_path, QStringLiteral("SELECT Profile FROM t"));
        QCOMPARE(rows.size(), 1);
        // The row count alone proves nothing: a delete and one insert left in place would also
        // give one row, holding a instead of kept.
        QCOMPARE(rows.at(0).toObject().value(QStringLiteral("Profile")).toString(), QStringLiteral("kept"));
    }

    void connectionsAreReleased()
    {
        const QStringList before = QSqlDatabase::connectionNames();
        {
            QtSQLite first;
            QtSQLite second;
            QVERIFY(first.execute(m_path, QStringLiteral("CREATE TABLE t(a TEXT)")));
            QVERIFY(second.getSQLStmt(m_path.toUtf8().constData(), "SELECT * FROM t"));
            // Each wrapper has a connection of its own even though both use the same file, hence
            // two more names.
            QCOMPARE(QSqlDatabase::connectionNames().size(), before.size() + 2);
            // The statement is left for the destructor to release.
        }
        QCOMPARE(QSqlDatabase::connectionNames(), before);
    }
};

QTEST_GUILESS_MAIN(tst_QtSQLite)
#include "tst_qtsqlite.moc"
