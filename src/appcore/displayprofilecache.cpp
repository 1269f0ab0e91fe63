/*
 * Keeps the scene order of each model as one table in a SQLite file, where row order is display
 * order. Reading and updating both create the table on demand and both write through
 * storeDisplayProfileList, which swaps the whole list. An empty table counts as not yet filled, so
 * a read then stores and returns the caller's seed list. The methods share no connection, only the
 * path and the table naming. keepAsideDamagedCacheDatabase moves a damaged file away so that the
 * next create statement starts a new one.
 */
#include "appcore/displayprofilecache.h"

#include "appcore/apppaths.h"
#include "appcore/fileoperations.h"
#include "platform/files/storagefailure.h"
#include "platform/sql/qtsqlite.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

QString quotedProfileTable(const QString& editionId, const QString& modelKey)
{
    // A table name cannot be bound as a statement parameter, so it is quoted and put into the SQL
    // text.
    return QtSQLite::quoteIdentifier(DisplayProfileCache::displayProfileTableName(editionId, modelKey));
}

QString createProfileTableStatement(const QString& table)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1(Profile TEXT)").arg(table);
}

// Replaces every row of the table by the list, in list order, or changes nothing.
bool storeDisplayProfileList(QtSQLite& database, const QString& table, const QStringList& list)
{
    QList<QtSQLite::Command> commands;
    commands.append({createProfileTableStatement(table), {}});
    // SQLite numbers the rows of an emptied table from 1 again, so a list A, B, C gets rowids 1,
    // 2, 3 and the read's ORDER BY rowid returns it in that order.
    commands.append({QStringLiteral("DELETE FROM %1").arg(table), {}});
    const QString insert = QStringLiteral("INSERT INTO %1(Profile) VALUES(?)").arg(table);
    for (const QString& identifier : list)
        commands.append({insert, {identifier}});
    return database.executeAll(DisplayProfileCache::getCacheDatabasePath(), commands);
}

} // namespace

QString DisplayProfileCache::getCacheDatabasePath()
{
    return QDir::toNativeSeparators(AppPaths::getVantorConfigPath() + QStringLiteral("/DataCache.db"));
}

QString DisplayProfileCache::displayProfileTableName(const QString& editionId, const QString& modelKey)
{
    // With edition "K1", model "K1" gives "K1Device" while model "K2" stays "K2".
    return modelKey == editionId ? modelKey + QStringLiteral("Device") : modelKey;
}

QStringList DisplayProfileCache::getDisplayProfileList(
    const QString& editionId, const QString& modelKey, const QStringList& seedList)
{
    const QString table = quotedProfileTable(editionId, modelKey);
    const QString path = getCacheDatabasePath();
    QtSQLite database;
    // Creating the table first makes a model's first read find no rows instead of failing on a
    // missing table.
    bool ok = database.execute(path, createProfileTableStatement(table));
    const QJsonArray rows = ok
        ? database.selectRows(path, QStringLiteral("SELECT Profile FROM %1 ORDER BY rowid").arg(table), {}, &ok)
        : QJsonArray();
    // The seed list is returned but not stored here, so a passing read failure does not overwrite
    // the order that was saved.
    if (!ok) {
        if (!StorageFailure::report(path, QStringLiteral("the order of the scenes")))
            qCritical() << "Cannot read the scene order of" << modelKey << "from" << path << ":"
                        << database.lastError();
        return seedList;
    }
    // This also holds after an update with an empty list: the next read fills the table from the
    // seed list again.
    if (rows.isEmpty()) {
        if (!storeDisplayProfileList(database, table, seedList)
            && !StorageFailure::report(path, QStringLiteral("the order of the scenes")))
            qCritical() << "Cannot store the scene order of" << modelKey << "in" << path << ":" << database.lastError();
        return seedList;
    }
    QStringList order;
    QSet<QString> seen;
    for (const QJsonValue& row : rows) {
        const QJsonValue value = row.toObject().value(QStringLiteral("Profile"));
        if (!value.isString())
            continue;
        const QString identifier = value.toString();
        // The first position wins: rows A, B, A give A, B. Rows that hold no text, such as NULL,
        // were skipped above.
        if (!seen.contains(identifier)) {
            seen.insert(identifier);
            order.append(identifier);
        }
    }
    return order;
}

void DisplayProfileCache::updateDisplayProfileList(
    const QString& editionId, const QString& modelKey, const QStringList& list)
{
    QtSQLite database;
    if (!storeDisplayProfileList(database, quotedProfileTable(editionId, modelKey), list)
        && !StorageFailure::report(getCacheDatabasePath(), QStringLiteral("the order of the scenes")))
        qCritical() << "Cannot store the scene order of" << modelKey << "in" << getCacheDatabasePath() << ":"
                    << database.lastError();
}

bool DisplayProfileCache::keepAsideDamagedCacheDatabase()
{
    const QString path = getCacheDatabasePath();
    QString detail;
    // Only certain damage goes further; a missing or momentarily unreadable file also returns
    // true.
    if (QtSQLite::checkFile(path, &detail) != QtSQLite::FileState::Damaged)
        return true;
    const QString aside = FileOperations::keepFileAside(path, QStringLiteral("damaged"));
    if (aside.isEmpty()) {
        qCritical().noquote() << "The cache database" << path
                              << "is damaged (" + detail
                + ") and cannot be moved aside: the order of the scenes cannot be kept";
        return false;
    }
    // A journal left beside it belongs to the old file; SQLite would play it back into the new one.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // SQLite finds these companions by the database's name plus the suffix, so they take the
        // new name along with it.
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, aside + suffix);
    }
    qCritical().noquote() << "The cache database" << path << "is damaged (" + detail + "); it was kept as" << aside
                          << "and a new one is made: the order of the scenes starts again from the scene lists";
    return true;
}
