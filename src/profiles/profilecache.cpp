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

bool isUnder(const QString& path, const QString& root)
{
    const QString native = nativePath(path);
    return native == root || native.startsWith(root + QDir::separator());
}

} // namespace

ProfileCache::ProfileCache(Reader reader)
    : m_reader(std::move(reader))
{ }

QString ProfileCache::keyOf(const QString& profileName, const QString& profilePath)
{
    return profileName + QLatin1Char('\n') + nativePath(profilePath);
}

void ProfileCache::readUnread(const QStringList& keys) const
{
    for (const QString& key : keys) {
        QString folderPath;
        {
            QMutexLocker locker(&m_mutex);
            const auto it = m_index.constFind(key);
            if (it == m_index.constEnd() || !m_entries.at(*it).unread)
                continue;
            folderPath = m_entries.at(*it).profile.folderPath;
        }
        // Read without the lock: the reader goes to the file system and may call back into the store.
        const ProfileData profile = m_reader(folderPath);
        QMutexLocker locker(&m_mutex);
        const auto it = m_index.constFind(key);
        // Put, replaced or read by another caller meanwhile: that record holds.
        if (it == m_index.constEnd() || !m_entries.at(*it).unread)
            continue;
        if (profile.isEmpty()) {
            const int removed = *it;
            m_entries.removeAt(removed);
            m_index.clear();
            for (int i = 0; i < m_entries.size(); ++i)
                m_index.insert(keyOf(m_entries.at(i).profile.folderName, m_entries.at(i).profile.folderPath), i);
            continue;
        }
        m_entries[*it] = Entry {profile, false, {}};
    }
}

std::optional<ProfileData> ProfileCache::find(const QString& profileName, const QString& profilePath) const
{
    const QString key = keyOf(profileName, profilePath);
    readUnread({key});
    QMutexLocker locker(&m_mutex);
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    return m_entries.at(*it).profile;
}

bool ProfileCache::contains(const QString& profileName, const QString& profilePath) const
{
    QMutexLocker locker(&m_mutex);
    return m_index.contains(keyOf(profileName, profilePath));
}

void ProfileCache::put(const ProfileData& profile)
{
    QMutexLocker locker(&m_mutex);
    const QString key = keyOf(profile.folderName, profile.folderPath);
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        m_entries[*it] = Entry {profile, false, {}};
        return;
    }
    m_index.insert(key, static_cast<int>(m_entries.size()));
    m_entries.append(Entry {profile, false, {}});
}

void ProfileCache::putUnread(const QString& folderName, const QString& folderPath, const QByteArray& actionIDs)
{
    Entry entry;
    entry.profile.folderName = folderName;
    entry.profile.folderPath = nativePath(folderPath);
    entry.unread = true;
    entry.unreadActionIDs = actionIDs;
    QMutexLocker locker(&m_mutex);
    const QString key = keyOf(folderName, folderPath);
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        m_entries[*it] = entry;
        return;
    }
    m_index.insert(key, static_cast<int>(m_entries.size()));
    m_entries.append(entry);
}

QByteArray ProfileCache::actionIDLines(const QJsonObject& manifest)
{
    // Gathered in a buffer of the thread's and copied at their size: the cache keeps them for every scene, and a block
    // grown step by step is copied at every step and kept with room to spare.
    thread_local QByteArray lines;
    lines.resize(0);
    ManifestActions::forEachConst(manifest, [](const QJsonObject& action) {
        const QString id = action.value(QLatin1String("ActionID")).toString();
        if (!id.isEmpty())
            lines.append(id.toUtf8()).append('\n');
    });
    return lines.isEmpty() ? QByteArray() : QByteArray(lines.constData(), lines.size());
}

bool ProfileCache::update(
    const QString& profileName, const QString& profilePath, const std::function<void(ProfileData&)>& change)
{
    const QString key = keyOf(profileName, profilePath);
    readUnread({key});
    QMutexLocker locker(&m_mutex);
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return false;
    change(m_entries[*it].profile);
    return true;
}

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
    m_index.clear();
    for (int i = 0; i < m_entries.size(); ++i)
        m_index.insert(keyOf(m_entries.at(i).profile.folderName, m_entries.at(i).profile.folderPath), i);
    return removed;
}

std::optional<ProfileData> ProfileCache::findParentOf(
    const QString& childProfileName, const QString& mainProfilePath) const
{
    const QString mainPath = nativePath(mainProfilePath);
    const QString childrenRoot = joinPath(mainPath, kChildFolder);
    auto belongs = [&](const QString& path) {
        const QString native = nativePath(path);
        return native == mainPath || native.startsWith(childrenRoot + QDir::separator());
    };
    QStringList unread;
    {
        QMutexLocker locker(&m_mutex);
        for (const Entry& entry : std::as_const(m_entries)) {
            if (entry.unread && belongs(entry.profile.folderPath))
                unread.append(keyOf(entry.profile.folderName, entry.profile.folderPath));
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

QSet<QString> ProfileCache::actionIDsInUseLocked() const
{
    QSet<QString> ids;
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.unread) {
            for (const QByteArray& id : entry.unreadActionIDs.split('\n')) {
                if (!id.isEmpty())
                    ids.insert(QString::fromUtf8(id));
            }
        } else
            collectActionIDs(entry.profile.manifestDocument.object(), ids);
    }
    return ids;
}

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
        if (used.contains(id) || m_issuedActionIDs.contains(id))
            continue;
        used.insert(id);
        m_issuedActionIDs.insert(id);
        issued.append(id);
    }
    return issued;
}
