#pragma once

#include <QString>
#include <QStringList>

// The display order of each model's scenes, kept in the cache database "DataCache.db" of the configuration folder.
class DisplayProfileCache
{
public:
    DisplayProfileCache() = delete;

    // The display order of a model's scenes lives in "DataCache.db" of the configuration folder, one table per
    // model. displayProfileTableName is the table's name (unquoted): the model key, or the model key followed by
    // "Device" when it equals the edition identifier; start-up creates the same table through it.
    static QString getCacheDatabasePath();
    static QString displayProfileTableName(const QString& editionId, const QString& modelKey);
    static QStringList getDisplayProfileList(
        const QString& editionId, const QString& modelKey, const QStringList& seedList);
    static void updateDisplayProfileList(const QString& editionId, const QString& modelKey, const QStringList& list);
    // A cache database that is not a database or is damaged fails every statement, on every start: it is kept aside
    // (with a log line) and an empty one will be made in its place. False when it is damaged and could not be
    // moved; a file that merely cannot be read now (locked, no permission) is left as it is.
    static bool keepAsideDamagedCacheDatabase();
};
