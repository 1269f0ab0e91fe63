#pragma once

#include "profiles/profiledata.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The profile store's cache of loaded profiles, keyed by folder name and folder path (compared in native
// separators), with its own lock. Safe to call from any thread; it calls nothing outside itself while its lock is held.
//
// A profile can be put in unread: its manifest is then parsed by the reader when it is first asked for, so that
// start-up does not parse every page of every scene. An unread profile whose manifest cannot be read is dropped then,
// as if it had never been cached.
class ProfileCache
{
public:
    // Reads the profile in the folder; an empty record when its manifest cannot be read.
    using Reader = std::function<ProfileData(const QString& folderPath)>;

    explicit ProfileCache(Reader reader);

    std::optional<ProfileData> find(const QString& profileName, const QString& profilePath) const;
    bool contains(const QString& profileName, const QString& profilePath) const;
    // Replaces the record with the same folder name and path, or appends it.
    void put(const ProfileData& profile);
    // Like put, with the manifest parsed later; actionIDs are the identifiers the manifest holds, each followed by a
    // line break, so that no new one repeats them meanwhile.
    void putUnread(const QString& folderName, const QString& folderPath, const QByteArray& actionIDs);
    // The action identifiers of a manifest in the form putUnread takes.
    static QByteArray actionIDLines(const QJsonObject& manifest);
    // Changes the cached record in place; false when there is none.
    bool update(
        const QString& profileName, const QString& profilePath, const std::function<void(ProfileData&)>& change);
    // Changes every record whose manifest is parsed, in place; the unread ones are read as they are on disk later.
    void updateEach(const std::function<void(ProfileData&)>& change);
    // Removes the records of the folder and of everything below it, and returns them.
    QList<ProfileData> takeUnder(const QString& folderPath);
    // The profile of the main scene at mainProfilePath, or one of its pages and folders, whose folder key opens
    // childProfileName.
    std::optional<ProfileData> findParentOf(const QString& childProfileName, const QString& mainProfilePath) const;

    // Every action identifier of the cached manifests, items included.
    QSet<QString> actionIDsInUse() const;
    // An identifier made by generate that no cached action bears and that was not handed out before.
    QString issueActionID(const std::function<QString()>& generate);
    // count such identifiers, all different, in time linear in count and in the cached identifiers (a scene of a
    // hundred thousand keys gets new identifiers on import).
    QStringList issueActionIDs(qsizetype count, const std::function<QString()>& generate);

private:
    struct Entry
    {
        ProfileData profile;
        bool unread = false;
        QByteArray unreadActionIDs;
    };

    // A profile as callers name it: its folder's name and path.
    struct Location
    {
        QString name;
        QString path;
    };

    QSet<QString> actionIDsInUseLocked() const;
    // Where the profile of that name and path is in m_entries. A profile's folder name is the last part of its path,
    // so the path finds it and the name must match it.
    std::optional<int> indexOf(const QString& profileName, const QString& profilePath) const;
    // Puts the entry in the place of the one with its path, or at the end.
    void store(Entry&& entry);
    void reindex() const;
    // Reads the unread profiles among locations (outside the lock) and stores what was read.
    void readUnread(const QList<Location>& locations) const;

    Reader m_reader;
    mutable QMutex m_mutex;
    mutable QList<Entry> m_entries;
    // By folder path (native separators), into m_entries.
    mutable QHash<QString, int> m_index;
    QSet<QString> m_issuedActionIDs;
};
