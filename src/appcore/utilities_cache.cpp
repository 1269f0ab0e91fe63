/*
 * Keeps the scene order of each model in a SQLite database, and the account data in the keychain
 * and in enveloped files. The order has one table per model, seeded when it is read while empty
 * and rewritten whole on each update, so row order is display order. A damaged database is renamed
 * out of the way, and the next read or update creates its table again. User info, product info and
 * download records share one path helper and one write helper; only the download records are
 * merged with what is already stored.
 */
#include "appcore/utilities.h"

#include "appcore/packageenvelope.h"
#include "platform/files/storagefailure.h"
#include "platform/keychain/keychainstore.h"
#include "platform/sql/qtsqlite.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

namespace {

// A table name cannot be bound as a statement parameter, so it is put into the SQL text and has to
// be quoted first. The statements below expect this quoted form.
QString quotedProfileTable(const QString& editionId, const QString& modelKey)
{
    return QtSQLite::quoteIdentifier(Utilities::displayProfileTableName(editionId, modelKey));
}

QString createProfileTableStatement(const QString& table)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1(Profile TEXT)").arg(table);
}

// Replaces every row of the table by the list, in list order, or changes nothing.
bool storeDisplayProfileList(QtSQLite& database, const QString& table, const QStringList& list)
{
    // The table is created first, because the DELETE would fail in a database that has no table
    // for this model yet. Once the table is empty, the inserts get rising rowids, which is what
    // the reading side sorts by.
    QList<QtSQLite::Command> commands;
    commands.append({createProfileTableStatement(table), {}});
    commands.append({QStringLiteral("DELETE FROM %1").arg(table), {}});
    const QString insert = QStringLiteral("INSERT INTO %1(Profile) VALUES(?)").arg(table);
    for (const QString& identifier : list)
        commands.append({insert, {identifier}});
    return database.executeAll(Utilities::getCacheDatabasePath(), commands);
}

QString accountFilePath(const QString& fileName)
{
    return QDir::toNativeSeparators(Utilities::getAppDataLocation() + QStringLiteral("/space/") + fileName);
}

// The folder is made on demand, since a first save may come before it exists. False means that
// either the folder or the file could not be written.
bool writeAccountFile(const QString& fileName, const QByteArray& plain)
{
    const QString path = accountFilePath(fileName);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCritical() << "Cannot create the account folder for" << path;
        return false;
    }
    return PackageEnvelope::writeFile(path, plain);
}

// The account token is a secret: it lives in the keychain, never in a file.
KeychainStore accountKeychain()
{
    return KeychainStore(QStringLiteral("com.corvel.vantor.account"));
}
const QString tokenKey = QStringLiteral("token");
const QString userInfoFile = QStringLiteral("user.info");
const QString productInfoFile = QStringLiteral("user.products");
const QString downloadRecordsFile = QStringLiteral("download.records");

} // namespace

QString Utilities::getCacheDatabasePath()
{
    return QDir::toNativeSeparators(getVantorConfigPath() + QStringLiteral("/DataCache.db"));
}

QString Utilities::displayProfileTableName(const QString& editionId, const QString& modelKey)
{
    // With the edition "A1", the model key "A1" gives "A1Device", while the model key "B2" stays
    // "B2".
    return modelKey == editionId ? modelKey + QStringLiteral("Device") : modelKey;
}

QStringList Utilities::getDisplayProfileList(
    const QString& editionId, const QString& modelKey, const QStringList& seedList)
{
    const QString table = quotedProfileTable(editionId, modelKey);
    const QString path = getCacheDatabasePath();
    QtSQLite database;
    // Creating the table before the SELECT makes a model's first read give no rows instead of an
    // error.
    bool ok = database.execute(path, createProfileTableStatement(table));
    const QJsonArray rows = ok
        ? database.selectRows(path, QStringLiteral("SELECT Profile FROM %1 ORDER BY rowid").arg(table), {}, &ok)
        : QJsonArray();
    if (!ok) {
        // The log line is written only when the storage failure report returns false. The caller
        // still gets a usable order, and the table is not seeded after a failed read.
        if (!StorageFailure::report(path, QStringLiteral("the order of the scenes")))
            qCritical() << "Cannot read the scene order of" << modelKey << "from" << path << ":"
                        << database.lastError();
        return seedList;
    }
    // An empty table counts as never filled, so an order stored as an empty list is also replaced
    // by the seed list on the next read. A failed store does not change the result.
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
        // The first place of a repeated identifier wins: rows a, b, a give a, b. The table has no
        // unique constraint, so duplicates are dropped here.
        if (!seen.contains(identifier)) {
            seen.insert(identifier);
            order.append(identifier);
        }
    }
    return order;
}

void Utilities::updateDisplayProfileList(const QString& editionId, const QString& modelKey, const QStringList& list)
{
    QtSQLite database;
    if (!storeDisplayProfileList(database, quotedProfileTable(editionId, modelKey), list)
        && !StorageFailure::report(getCacheDatabasePath(), QStringLiteral("the order of the scenes")))
        qCritical() << "Cannot store the scene order of" << modelKey << "in" << getCacheDatabasePath() << ":"
                    << database.lastError();
}

bool Utilities::keepAsideDamagedCacheDatabase()
{
    const QString path = getCacheDatabasePath();
    QString detail;
    // Every state but Damaged returns true and leaves the file alone, so true does not promise a
    // readable database.
    if (QtSQLite::checkFile(path, &detail) != QtSQLite::FileState::Damaged)
        return true;
    const QString aside = keepFileAside(path, QStringLiteral("damaged"));
    if (aside.isEmpty()) {
        qCritical().noquote() << "The cache database" << path
                              << "is damaged (" + detail
                + ") and cannot be moved aside: the order of the scenes cannot be kept";
        return false;
    }
    // A journal left beside it belongs to the old file; SQLite would play it back into the new one.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // The side files take the new name with the same suffix, so they still belong to the
        // database that was kept.
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, aside + suffix);
    }
    qCritical().noquote() << "The cache database" << path << "is damaged (" + detail + "); it was kept as" << aside
                          << "and a new one is made: the order of the scenes starts again from the scene lists";
    return true;
}

bool Utilities::saveUserToken(const QString& token)
{
    // An empty token is kept as no entry, which reads back empty.
    const KeychainStore::Result result
        = token.isEmpty() ? accountKeychain().remove(tokenKey) : accountKeychain().write(tokenKey, token);
    // Removing an entry that does not exist counts as success, since the wanted state is already
    // reached. NotFound while writing a real token remains a failure.
    return result.ok() || (token.isEmpty() && result.status == KeychainStore::Status::NotFound);
}

QString Utilities::getUserToken()
{
    const KeychainStore::Result result = accountKeychain().read(tokenKey);
    // A failed keychain read and a token that was never stored both come back empty.
    return result.ok() ? result.text : QString();
}

bool Utilities::saveLocalUserInfo(const QString& jsonText)
{
    return writeAccountFile(userInfoFile, jsonText.toUtf8());
}

QString Utilities::getLocalUserInfo()
{
    return QString::fromUtf8(PackageEnvelope::readFile(accountFilePath(userInfoFile)));
}

bool Utilities::saveLocalUserProductInfo(const QString& jsonText)
{
    return writeAccountFile(productInfoFile, jsonText.toUtf8());
}

bool Utilities::updateHistoricalDownloadRecords(const QString& category, const QJsonObject& item)
{
    static const QStringList categories = {QStringLiteral("icons"), QStringLiteral("music"), QStringLiteral("plugins"),
        QStringLiteral("profiles"), QStringLiteral("sounds")};
    if (!categories.contains(category))
        return false;
    // An "id" that is not a JSON string, such as a number, reads as empty and is refused below.
    const QString id = item.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) {
        qWarning() << "Download record without an \"id\" is not kept";
        return false;
    }
    const QString path = accountFilePath(downloadRecordsFile);
    QJsonObject records;
    if (QFileInfo::exists(path)) {
        const QJsonDocument stored = QJsonDocument::fromJson(PackageEnvelope::readFile(path));
        if (!stored.isObject()) {
            // Writing now would throw away every record the damaged file may still hold.
            qCritical() << "Download records in" << path << "cannot be read; the new record is not kept";
            return false;
        }
        records = stored.object();
    }
    QJsonArray items = records.value(category).toArray();
    bool merged = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject existing = items.at(i).toObject();
        if (existing.value(QStringLiteral("id")).toString() != id)
            continue;
        // Keys in the new item overwrite and the others stay: {id: "7", a: 1, b: 2} merged with
        // {id: "7", b: 3} gives {id: "7", a: 1, b: 3}.
        for (auto it = item.begin(); it != item.end(); ++it)
            existing.insert(it.key(), it.value());
        // The object edited above is a copy, so it has to be put back into the array. The record
        // keeps its position, and only the first one with this id is updated.
        items[i] = existing;
        merged = true;
        break;
    }
    if (!merged)
        items.append(item);
    // The array is a copy too; the other categories are written back as they were read.
    records.insert(category, items);
    return writeAccountFile(downloadRecordsFile, QJsonDocument(records).toJson(QJsonDocument::Compact));
}
