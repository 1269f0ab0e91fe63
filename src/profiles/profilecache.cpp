/*
 * Keeps profiles in one list, with a hash from native folder path to list position, both guarded
 * by one mutex. A record enters parsed or unread; find, update and findParentOf first go through
 * readUnread, which calls the reader with the lock released and stores the result only if the
 * record is still unread. Removing records shifts positions, so the hash is rebuilt afterwards.
 * New action identifiers are checked against parsed manifests, the identifier lines of unread ones
 * and the identifiers already issued.
 */
#include "profiles/profilecache.h"

#include "profiles/actionuuids.h"
#include "profiles/manifestactions.h"
#include "profiles/profilefiles.h"

#include <QDir>
#include <QMutexLocker>

#include <algorithm>

using namespace ProfileFiles;

namespace {

void collectActionIDs(const QJsonObject& manifest, QSet<QString>& ids)
{
    ManifestActions::forEachConst(manifest, [&ids](const QJsonObject& action) {
        const QString id = action.value(QLatin1String("ActionID")).toString();
        if (!id.isEmpty())
            ids.insert(id);
    });
}

// The separator is part of the prefix so that a sibling with a longer name does not match: with
// root /s/a, /s/a/profiles/x is under it and /s/ab is not. Expects root in native form already.
bool isUnder(const QString& path, const QString& root)
{
    const QString native = nativePath(path);
    return native == root || native.startsWith(root + QDir::separator());
}

} // namespace

// The reader is called with no lock held, so two threads may be inside it at once, even for the
// same folder.
ProfileCache::ProfileCache(Reader reader)
    : m_reader(std::move(reader))
{ }

// The caller must hold m_mutex, and the position is good only until the lock is released, since a
// removal elsewhere shifts it. A path that is cached under another folder name counts as not
// found.
std::optional<int> ProfileCache::indexOf(const QString& profileName, const QString& profilePath) const
{
    const auto it = m_index.constFind(nativePath(profilePath));
    if (it == m_index.constEnd() || m_entries.at(*it).profile.folderName != profileName)
        return std::nullopt;
    return *it;
}

// The caller must hold m_mutex. Needed after each removal: with entries A, B, C, taking out A
// moves C from 2 to 1 while the hash would still say 2.
void ProfileCache::reindex() const
{
    m_index.clear();
    m_index.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        m_index.insert(nativePath(m_entries.at(i).profile.folderPath), i);
}

// The caller must hold m_mutex. Replacing keeps the position, so the other hash values stay right;
// appending uses the size before the append as the new position.
void ProfileCache::store(Entry&& entry)
{
    // The path is the key, sharing the entry's characters: a key made of the name and the path was one more block per
    // scene and page, left between the blocks that start-up frees again after every manifest.
    const QString key = nativePath(entry.profile.folderPath);
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        m_entries[*it] = std::move(entry);
        return;
    }
    m_index.insert(key, static_cast<int>(m_entries.size()));
    m_entries.append(std::move(entry));
}

// Must be called without m_mutex, which is not recursive and is taken here twice per location:
// once to pick the path, once to store the result. Locations that are not cached or already parsed
// never reach the reader.
void ProfileCache::readUnread(const QList<Location>& locations) const
{
    for (const Location& location : locations) {
        QString folderPath;
        {
            QMutexLocker locker(&m_mutex);
            const std::optional<int> at = indexOf(location.name, location.path);
            if (!at || !m_entries.at(*at).unread)
                continue;
            folderPath = m_entries.at(*at).profile.folderPath;
        }
        // Read without the lock: the reader goes to the file system and may call back into the store.
        const ProfileData profile = m_reader(folderPath);
        QMutexLocker locker(&m_mutex);
        // Looked up afresh because the list may have changed while the lock was released; the
        // earlier position could now belong to another profile.
        const std::optional<int> at = indexOf(location.name, location.path);
        // Put, replaced or read by another caller meanwhile: that record holds.
        if (!at || !m_entries.at(*at).unread)
            continue;
        // An empty record is the reader's sign of failure. Dropping the entry keeps later calls
        // from trying the same folder again.
        if (profile.isEmpty()) {
            m_entries.removeAt(*at);
            reindex();
            continue;
        }
        m_entries[*at] = Entry {profile, false, {}};
    }
}

// Returns a copy, so the caller's changes do not reach the cache; update is the way to make them.
// An unread profile that fails to read gives nothing here.
std::optional<ProfileData> ProfileCache::find(const QString& profileName, const QString& profilePath) const
{
    readUnread({{profileName, profilePath}});
    QMutexLocker locker(&m_mutex);
    const std::optional<int> at = indexOf(profileName, profilePath);
    if (!at)
        return std::nullopt;
    return m_entries.at(*at).profile;
}

// Does not trigger a read: an unread profile counts as present, even though a following find may
// fail to read it and return nothing.
bool ProfileCache::contains(const QString& profileName, const QString& profilePath) const
{
    QMutexLocker locker(&m_mutex);
    return indexOf(profileName, profilePath).has_value();
}

// Also settles an unread record at the same path: a read in progress then finds the record parsed
// and discards its own result.
void ProfileCache::put(const ProfileData& profile)
{
    QMutexLocker locker(&m_mutex);
    store(Entry {profile, false, {}});
}

// Replaces a parsed record at the same path too, so its manifest is dropped from memory and read
// again on the next find. Until then the record holds just the name, the path and the identifier
// lines.
void ProfileCache::putUnread(const QString& folderName, const QString& folderPath, const QByteArray& actionIDs)
{
    Entry entry;
    entry.profile.folderName = folderName;
    entry.profile.folderPath = nativePath(folderPath);
    entry.unread = true;
    entry.unreadActionIDs = actionIDs;
    QMutexLocker locker(&m_mutex);
    store(std::move(entry));
}

QByteArray ProfileCache::actionIDLines(const QJsonObject& manifest)
{
    // Gathered in a buffer of the thread's and copied at their size: the cache keeps them for every scene, and a block
    // grown step by step is copied at every step and kept with room to spare.
    thread_local QByteArray lines;
    // The buffer outlives the call, so the previous manifest's lines have to be cleared first.
    // Identifiers "a" and "b" give "a\nb\n"; the closing line break is what issueActionID relies
    // on to match whole lines.
    lines.resize(0);
    ManifestActions::forEachConst(manifest, [](const QJsonObject& action) {
        const QString id = action.value(QLatin1String("ActionID")).toString();
        if (!id.isEmpty())
            lines.append(id.toUtf8()).append('\n');
    });
    return lines.isEmpty() ? QByteArray() : QByteArray(lines.constData(), lines.size());
}

// The change runs with m_mutex held, so it must not call back into the cache, or the thread blocks
// on itself. It must also leave the folder path alone, because the hash is not rebuilt afterwards.
bool ProfileCache::update(
    const QString& profileName, const QString& profilePath, const std::function<void(ProfileData&)>& change)
{
    readUnread({{profileName, profilePath}});
    QMutexLocker locker(&m_mutex);
    const std::optional<int> at = indexOf(profileName, profilePath);
    if (!at)
        return false;
    change(m_entries[*at].profile);
    return true;
}

// Runs the change under the lock for the whole list, so the same limits hold as for update: no
// calls into the cache and no new folder path.
void ProfileCache::updateEach(const std::function<void(ProfileData&)>& change)
{
    QMutexLocker locker(&m_mutex);
    for (Entry& entry : m_entries) {
        if (!entry.unread)
            change(entry.profile);
    }
}

// Nothing is read here: a record still unread is returned with its folder name and path but an
// empty manifest. The order of the list is kept in both the removed and the remaining records.
QList<ProfileData> ProfileCache::takeUnder(const QString& folderPath)
{
    const QString root = nativePath(folderPath);
    QMutexLocker locker(&m_mutex);
    QList<ProfileData> removed;
    QList<Entry> kept;
    for (const Entry& entry : std::as_const(m_entries)) {
        if (isUnder(entry.profile.folderPath, root))
            removed.append(entry.profile);
        else
            kept.append(entry);
    }
    m_entries = kept;
    reindex();
    return removed;
}

// Works in three steps: note the scene's unread profiles under the lock, read them without it,
// then search under the lock again. The first match in list order wins, and just the direct values
// of "Actions" are examined.
std::optional<ProfileData> ProfileCache::findParentOf(
    const QString& childProfileName, const QString& mainProfilePath) const
{
    const QString mainPath = nativePath(mainProfilePath);
    const QString childrenRoot = joinPath(mainPath, kChildFolder);
    // For a main path /s/m this accepts /s/m itself and /s/m/profiles/x, but not /s/m/Images or
    // /s/m/profiles alone.
    auto belongs = [&](const QString& path) {
        const QString native = nativePath(path);
        return native == mainPath || native.startsWith(childrenRoot + QDir::separator());
    };
    QList<Location> unread;
    {
        QMutexLocker locker(&m_mutex);
        for (const Entry& entry : std::as_const(m_entries)) {
            if (entry.unread && belongs(entry.profile.folderPath))
                unread.append({entry.profile.folderName, entry.profile.folderPath});
        }
    }
    readUnread(unread);
    QMutexLocker locker(&m_mutex);
    for (const Entry& entry : std::as_const(m_entries)) {
        if (!belongs(entry.profile.folderPath))
            continue;
        const QJsonObject actions = entry.profile.manifestDocument.object().value(QLatin1String("Actions")).toObject();
        for (auto it = actions.constBegin(); it != actions.constEnd(); ++it) {
            const QJsonObject action = it->toObject();
            if (action.value(QLatin1String("UUID")).toString() == vt::actions::kOpenChild
                && action.value(QLatin1String("Settings")).toObject().value(QLatin1String("ProfileUUID")).toString()
                    == childProfileName)
                return entry.profile;
        }
    }
    return std::nullopt;
}

QSet<QString> ProfileCache::actionIDsInUse() const
{
    QMutexLocker locker(&m_mutex);
    return actionIDsInUseLocked();
}

// The caller must hold m_mutex; issueActionIDs calls this with the lock already taken, where
// actionIDsInUse would block.
QSet<QString> ProfileCache::actionIDsInUseLocked() const
{
    QSet<QString> ids;
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.unread) {
            for (const QByteArray& id : entry.unreadActionIDs.split('\n')) {
                // Splitting "a\nb\n" gives "a", "b" and an empty last part, which must not count
                // as an identifier.
                if (!id.isEmpty())
                    ids.insert(QString::fromUtf8(id));
            }
        } else
            collectActionIDs(entry.profile.manifestDocument.object(), ids);
    }
    return ids;
}

// The lock stays held from the search to the insert, so no other thread can take the identifier in
// between. generate therefore must not call into the cache, and it has to vary its results: the
// loop ends only on a free one.
QString ProfileCache::issueActionID(const std::function<QString()>& generate)
{
    QMutexLocker locker(&m_mutex);
    QSet<QString> used;
    for (const Entry& entry : std::as_const(m_entries)) {
        if (!entry.unread)
            collectActionIDs(entry.profile.manifestDocument.object(), used);
    }
    // The identifiers of unread profiles are searched in their lines rather than gathered: most of a start's
    // profiles are unread, and a new identifier is drawn often (every key placed, every context asked for).
    auto isUsed = [&](const QString& id) {
        if (used.contains(id) || m_issuedActionIDs.contains(id))
            return true;
        // Matches whole lines only. For "b", the lines "a\nb\n" contain "\nb\n" and count as used,
        // while "ab\n" neither starts with "b\n" nor contains "\nb\n".
        const QByteArray line = id.toUtf8() + '\n';
        const QByteArray inner = '\n' + line;
        return std::any_of(m_entries.cbegin(), m_entries.cend(), [&line, &inner](const Entry& entry) {
            return entry.unread && (entry.unreadActionIDs.startsWith(line) || entry.unreadActionIDs.contains(inner));
        });
    };
    QString id;
    do {
        id = generate();
    } while (isUsed(id));
    // Remembered so that two callers never get the same identifier before either has saved it.
    m_issuedActionIDs.insert(id);
    return id;
}

QStringList ProfileCache::issueActionIDs(qsizetype count, const std::function<QString()>& generate)
{
    QStringList issued;
    if (count <= 0)
        return issued;
    issued.reserve(count);
    QMutexLocker locker(&m_mutex);
    // Gathered once for the whole batch: searched per identifier, they would make the batch quadratic.
    QSet<QString> used = actionIDsInUseLocked();
    while (issued.size() < count) {
        const QString id = generate();
        // A taken identifier leaves the list's size unchanged, so another is drawn and the result
        // still reaches count.
        if (used.contains(id) || m_issuedActionIDs.contains(id))
            continue;
        used.insert(id);
        m_issuedActionIDs.insert(id);
        issued.append(id);
    }
    return issued;
}
