#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>

class QtSQLiteStatement;

// A thin wrapper over QtSql's SQLite driver. One object per operation: each object opens its own connection under a
// name no other object uses, so objects on different threads never share a connection. Values always travel as
// bound parameters; only identifiers are spliced into statement text, and only through quoteIdentifier().
class QtSQLite
{
public:
    struct Command
    {
        QString statement;
        QVariantList values;
    };

    QtSQLite();
    ~QtSQLite();
    QtSQLite(const QtSQLite&) = delete;
    QtSQLite& operator=(const QtSQLite&) = delete;

    // Runs one statement on the database file, creating a missing file. True on success.
    bool executeSqlCmdBySetup(const char* databasePath, const char* statement);

    // Prepares and runs a query; the statement stays valid until releaseSQLStmt or the object's end.
    // Null when the database cannot be opened or the query does not prepare.
    QtSQLiteStatement* getSQLStmt(const char* databasePath, const char* query);
    // The last row of the statement's result (insertion order for a plain table scan), keyed by column name;
    // an empty object when the result has no row.
    QJsonObject stmtToJson(QtSQLiteStatement* statement);
    void releaseSQLStmt(QtSQLiteStatement* statement);

    bool execute(const QString& databasePath, const QString& statement, const QVariantList& values = {});
    // All commands in one transaction: either every one takes effect or none does.
    bool executeAll(const QString& databasePath, const QList<Command>& commands);
    // Every row of the query's result, one object per row keyed by column name; empty on failure.
    QJsonArray selectRows(
        const QString& databasePath, const QString& query, const QVariantList& values = {}, bool* ok = nullptr);

    QString lastError() const { return m_lastError; }

    enum class FileState
    {
        // A database whose quick check finds no fault, or no file at all (one is made on first use).
        Sound,
        // Not a database, or a database with faults: it will fail every statement, or give wrong answers.
        Damaged,
        // It cannot be opened or read now (locked, no permission): nothing is known of what it holds.
        Unreadable
    };
    // Checks the database file without logging; detail (when given) says what was found.
    static FileState checkFile(const QString& databasePath, QString* detail = nullptr);

    // "name" with every inner double quote doubled: a safe SQL identifier for any text, blanks and brackets included.
    static QString quoteIdentifier(const QString& name);

private:
    class Connection;
    Connection* open(const QString& databasePath);

    QList<std::shared_ptr<Connection>> m_connections;
    QList<QtSQLiteStatement*> m_statements;
    QString m_lastError;
};
