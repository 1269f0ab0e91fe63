/*
 * Runs SQL on SQLite files through QtSql, opening a connection the first time a path is used and
 * reusing it until the object ends. Calls that run SQL for the object pass through open(), then
 * prepare, bind and execute, and rows come back as JSON keyed by column name. A failure leaves its
 * text in m_lastError, which a later success does not clear. Statements handed out by getSQLStmt()
 * stay listed until released, and have to go before the connections they run on. checkFile()
 * stands apart, with a connection of its own that ends with the call.
 */
#include "platform/sql/qtsqlite.h"

#include "platform/files/storagefailure.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QFileInfo>
#include <QJsonValue>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Owns one named QSqlDatabase connection. The name is removed from QtSql's registry only after every query on it is
// gone, which is why statements hold a shared pointer to their connection.
class QtSQLite::Connection
{
public:
    explicit Connection(const QString& databasePath)
        : m_path(databasePath)
    {
        static QAtomicInteger<quint64> counter;
        // The counter is shared by all objects, so names run vt_sqlite_0, vt_sqlite_1 and so on.
        // Relaxed order is enough, since the number has to be unique but orders no other memory.
        m_name = QStringLiteral("vt_sqlite_%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        database.setDatabaseName(databasePath);
        if (!database.open())
            m_error = database.lastError().text();
    }

    ~Connection()
    {
        {
            // The handle sits in an inner block so that it is gone before removeDatabase(), which
            // complains of a connection still in use while a copy exists.
            QSqlDatabase database = QSqlDatabase::database(m_name, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    bool isOpen() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    // False keeps QtSql from opening a closed connection again as a side effect of the lookup.
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_path;
    QString m_name;
    QString m_error;
};

class QtSQLiteStatement
{
public:
    explicit QtSQLiteStatement(std::shared_ptr<void> connection, QSqlQuery query)
        : m_connection(std::move(connection))
        , m_query(std::move(query))
    { }
    ~QtSQLiteStatement() { m_query = QSqlQuery(); } // before the connection can go

    QSqlQuery& query() { return m_query; }

private:
    // Held as void because Connection is a private type of QtSQLite; the shared pointer still runs
    // the right destructor.
    std::shared_ptr<void> m_connection;
    QSqlQuery m_query;
};

namespace {

QJsonValue toJson(const QVariant& value)
{
    // Tested before the type: a null variant can still carry a type, and would otherwise turn into
    // 0 or an empty string.
    if (value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    case QMetaType::QByteArray:
        // JSON has no binary type, so a blob travels as Base64 text: the bytes 01 02 become
        // "AQI=". The reader has to know which columns are blobs.
        return QJsonValue(QString::fromLatin1(value.toByteArray().toBase64()));
    default:
        return QJsonValue(value.toString());
    }
}

// Reads the row the query stands on, so next() must have succeeded before. Two columns of the same
// name share one key and the later one wins; give them aliases in the SQL to keep both.
QJsonObject rowToJson(const QSqlQuery& query)
{
    QJsonObject row;
    const QSqlRecord record = query.record();
    for (int column = 0; column < record.count(); ++column)
        row.insert(record.fieldName(column), toJson(query.value(column)));
    return row;
}

// Binds by position: the first value goes to the first placeholder. On failure the error stays in
// the query, where the caller reads it before the query is reused.
bool prepareAndRun(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    if (!query.prepare(statement))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

} // namespace

QtSQLite::QtSQLite() = default;

QtSQLite::~QtSQLite()
{
    // Statements go first, as each still holds a query and a share of its connection; clearing the
    // connections then closes them.
    qDeleteAll(m_statements);
    m_statements.clear();
    m_connections.clear();
}

QtSQLite::Connection* QtSQLite::open(const QString& databasePath)
{
    // Paths are compared as text, so "a.db" and "./a.db" get two connections to the same file.
    for (const auto& connection : std::as_const(m_connections)) {
        if (connection->path() == databasePath)
            return connection.get();
    }
    // SQLite takes an empty name as a request for a temporary database, which would accept writes
    // and lose them on closing.
    if (databasePath.isEmpty()) {
        m_lastError = QStringLiteral("no database path given");
        return nullptr;
    }
    auto connection = std::make_shared<Connection>(databasePath);
    // A connection that failed to open is not listed, so the next call for this path tries again.
    if (!connection->isOpen()) {
        m_lastError = connection->error();
        if (!StorageFailure::report(databasePath, QStringLiteral("the database")))
            qWarning() << "Cannot open the database" << databasePath << ":" << m_lastError;
        return nullptr;
    }
    m_connections.append(connection);
    return connection.get();
}

bool QtSQLite::executeSqlCmdBySetup(const char* databasePath, const char* statement)
{
    return execute(QString::fromUtf8(databasePath), QString::fromUtf8(statement));
}

QtSQLiteStatement* QtSQLite::getSQLStmt(const char* databasePath, const char* query)
{
    const QString path = QString::fromUtf8(databasePath);
    Connection* connection = open(path);
    if (!connection)
        return nullptr;
    // open() returns a plain pointer; the statement needs the shared one, to keep the connection
    // alive for as long as its query.
    std::shared_ptr<Connection> owner;
    for (const auto& candidate : std::as_const(m_connections)) {
        if (candidate.get() == connection)
            owner = candidate;
    }
    QSqlQuery sqlQuery(connection->database());
    // Has to be set before the query runs. Rows are then not cached, which suits readers that just
    // step forward with next().
    sqlQuery.setForwardOnly(true);
    if (!prepareAndRun(sqlQuery, QString::fromUtf8(query), {})) {
        m_lastError = sqlQuery.lastError().text();
        qWarning() << "Query failed on" << path << ":" << m_lastError;
        return nullptr;
    }
    auto* statement = new QtSQLiteStatement(owner, std::move(sqlQuery));
    m_statements.append(statement);
    return statement;
}

// Steps to the end of the result and keeps the last row, so a second call on the same statement
// finds no more rows and returns an empty object.
QJsonObject QtSQLite::stmtToJson(QtSQLiteStatement* statement)
{
    if (!statement || !m_statements.contains(statement))
        return {};
    QJsonObject last;
    while (statement->query().next())
        last = rowToJson(statement->query());
    return last;
}

void QtSQLite::releaseSQLStmt(QtSQLiteStatement* statement)
{
    // A null pointer, or one no longer in the list, is left alone.
    if (m_statements.removeOne(statement))
        delete statement;
}

bool QtSQLite::execute(const QString& databasePath, const QString& statement, const QVariantList& values)
{
    return executeAll(databasePath, {Command {statement, values}});
}

bool QtSQLite::executeAll(const QString& databasePath, const QList<Command>& commands)
{
    Connection* connection = open(databasePath);
    if (!connection)
        return false;
    QSqlDatabase database = connection->database();
    // A single statement is already atomic in SQLite, so an explicit transaction starts at two
    // commands. An empty list still opens the database and returns true.
    const bool inTransaction = commands.size() > 1;
    if (inTransaction && !database.transaction()) {
        m_lastError = database.lastError().text();
        qWarning() << "Cannot begin a transaction on" << databasePath << ":" << m_lastError;
        return false;
    }
    for (const Command& command : commands) {
        QSqlQuery query(database);
        if (!prepareAndRun(query, command.statement, command.values)) {
            m_lastError = query.lastError().text();
            if (!StorageFailure::report(databasePath, QStringLiteral("the database")))
                qWarning() << "Statement failed on" << databasePath << ":" << m_lastError;
            // Lets go of the failed statement before the rollback, which an unfinished statement
            // on the same connection could hinder.
            query = QSqlQuery();
            if (inTransaction)
                database.rollback();
            return false;
        }
    }
    if (inTransaction && !database.commit()) {
        m_lastError = database.lastError().text();
        qWarning() << "Cannot commit on" << databasePath << ":" << m_lastError;
        // A failed commit can leave the transaction open, and the connection is reused by later
        // calls.
        database.rollback();
        return false;
    }
    return true;
}

QJsonArray QtSQLite::selectRows(const QString& databasePath, const QString& query, const QVariantList& values, bool* ok)
{
    // Cleared first so that the early returns report failure: an empty array alone does not tell a
    // query without rows from one that could not run.
    if (ok)
        *ok = false;
    Connection* connection = open(databasePath);
    if (!connection)
        return {};
    QSqlQuery sqlQuery(connection->database());
    sqlQuery.setForwardOnly(true);
    if (!prepareAndRun(sqlQuery, query, values)) {
        m_lastError = sqlQuery.lastError().text();
        qWarning() << "Query failed on" << databasePath << ":" << m_lastError;
        return {};
    }
    QJsonArray rows;
    while (sqlQuery.next())
        rows.append(rowToJson(sqlQuery));
    if (ok)
        *ok = true;
    return rows;
}

QtSQLite::FileState QtSQLite::checkFile(const QString& databasePath, QString* detail)
{
    // SQLite's result codes of a file that is not a database and of a damaged one.
    static const QStringList damagedCodes {QStringLiteral("26"), QStringLiteral("11")};
    // Tested before opening, because opening creates a missing file. Detail is left untouched
    // here.
    if (!QFileInfo::exists(databasePath))
        return FileState::Sound;
    auto connection = std::make_shared<Connection>(databasePath);
    if (!connection->isOpen()) {
        if (detail)
            *detail = connection->error();
        return FileState::Unreadable;
    }
    QSqlQuery query(connection->database());
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        const QSqlError error = query.lastError();
        if (detail)
            *detail = error.text();
        // A code outside the list, such as that of a locked file, says nothing about the content,
        // so the file is not called damaged.
        return damagedCodes.contains(error.nativeErrorCode()) ? FileState::Damaged : FileState::Unreadable;
    }
    QStringList faults;
    while (query.next()) {
        const QString line = query.value(0).toString();
        // A sound database answers with the single row "ok"; other rows each describe a fault.
        if (line != QLatin1String("ok"))
            faults.append(line);
    }
    if (detail) {
        // A damaged file can have a fault on every page: the first few say enough, on one line.
        constexpr qsizetype kDetailLength = 200;
        QString text = faults.isEmpty() ? QStringLiteral("ok") : faults.join(QLatin1String("; "));
        text.replace(QLatin1Char('\n'), QLatin1String("; "));
        *detail = text.size() > kDetailLength ? text.left(kDetailLength) + QStringLiteral("...") : text;
    }
    return faults.isEmpty() ? FileState::Sound : FileState::Damaged;
}

// The name a"b becomes "a""b". The quotes are part of the result, so callers must not add their
// own.
QString QtSQLite::quoteIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
