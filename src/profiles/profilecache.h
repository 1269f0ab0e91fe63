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
class ProfileCache
{
public:
    std::optional<ProfileData> find(const QString& profileName, const QString& profilePath) const;
    bool contains(const QString& profileName, const QString& profilePath) const;
    // Replaces the record with the same folder name and path, or appends it.
    void put(const ProfileData& profile);
    // Changes the cached record in place; false when there is none.
    bool update(
        const QString& profileName, const QString& profilePath, const std::function<void(ProfileData&)>& change);
    // Removes the records of the folder and of everything below it, and returns them.
    QList<ProfileData> takeUnder(const QString& folderPath);
    // The profile of the main scene at mainProfilePath, or one of its pages and folders, whose folder key opens
    // childProfileName.
    std::optional<ProfileData> findParentOf(const QString& childProfileName, const QString& mainProfilePath) const;

    // Every action identifier of the cached manifests, items included.
    QSet<QString> actionIDsInUse() const;
    // An identifier made by generate that no cached action bears and that was not handed out before.
    QString issueActionID(const std::function<QString()>& generate);

private:
    static QString keyOf(const QString& profileName, const QString& profilePath);

    mutable QMutex m_mutex;
    QList<ProfileData> m_profiles;
    QHash<QString, int> m_index;
    QSet<QString> m_issuedActionIDs;
};
