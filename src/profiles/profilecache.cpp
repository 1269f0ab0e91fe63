#include "profiles/profilecache.h"

#include "profiles/actionuuids.h"
#include "profiles/manifestactions.h"
#include "profiles/profilefiles.h"

#include <QDir>
#include <QMutexLocker>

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

} // namespace

QString ProfileCache::keyOf(const QString& profileName, const QString& profilePath)
{
    return profileName + QLatin1Char('\n') + nativePath(profilePath);
}

std::optional<ProfileData> ProfileCache::find(const QString& profileName, const QString& profilePath) const
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_index.constFind(keyOf(profileName, profilePath));
    if (it == m_index.constEnd())
        return std::nullopt;
    return m_profiles.at(*it);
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
        m_profiles[*it] = profile;
        return;
    }
    m_index.insert(key, static_cast<int>(m_profiles.size()));
    m_profiles.append(profile);
}

bool ProfileCache::update(
    const QString& profileName, const QString& profilePath, const std::function<void(ProfileData&)>& change)
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_index.constFind(keyOf(profileName, profilePath));
    if (it == m_index.constEnd())
        return false;
    change(m_profiles[*it]);
    return true;
}

QList<ProfileData> ProfileCache::takeUnder(const QString& folderPath)
{
    const QString root = nativePath(folderPath);
    const QString prefix = root + QDir::separator();
    QMutexLocker locker(&m_mutex);
    QList<ProfileData> removed;
    QList<ProfileData> kept;
    for (const ProfileData& profile : std::as_const(m_profiles)) {
        const QString path = nativePath(profile.folderPath);
        if (path == root || path.startsWith(prefix))
            removed.append(profile);
        else
            kept.append(profile);
    }
    m_profiles = kept;
    m_index.clear();
    for (int i = 0; i < m_profiles.size(); ++i)
        m_index.insert(keyOf(m_profiles.at(i).folderName, m_profiles.at(i).folderPath), i);
    return removed;
}

std::optional<ProfileData> ProfileCache::findParentOf(
    const QString& childProfileName, const QString& mainProfilePath) const
{
    const QString mainPath = nativePath(mainProfilePath);
    const QString childrenPrefix = joinPath(mainPath, kChildFolder) + QDir::separator();
    QMutexLocker locker(&m_mutex);
    for (const ProfileData& profile : std::as_const(m_profiles)) {
        const QString path = nativePath(profile.folderPath);
        if (path != mainPath && !path.startsWith(childrenPrefix))
            continue;
        const QJsonObject actions = profile.manifestDocument.object().value(QLatin1String("Actions")).toObject();
        for (auto it = actions.constBegin(); it != actions.constEnd(); ++it) {
            const QJsonObject action = it->toObject();
            if (action.value(QLatin1String("UUID")).toString() == vt::actions::kOpenChild
                && action.value(QLatin1String("Settings")).toObject().value(QLatin1String("ProfileUUID")).toString()
                    == childProfileName)
                return profile;
        }
    }
    return std::nullopt;
}

QSet<QString> ProfileCache::actionIDsInUse() const
{
    QMutexLocker locker(&m_mutex);
    QSet<QString> ids;
    for (const ProfileData& profile : std::as_const(m_profiles))
        collectActionIDs(profile.manifestDocument.object(), ids);
    return ids;
}

QString ProfileCache::issueActionID(const std::function<QString()>& generate)
{
    QMutexLocker locker(&m_mutex);
    QSet<QString> used = m_issuedActionIDs;
    for (const ProfileData& profile : std::as_const(m_profiles))
        collectActionIDs(profile.manifestDocument.object(), used);
    QString id;
    do {
        id = generate();
    } while (used.contains(id));
    // Remembered so that two callers never get the same identifier before either has saved it.
    m_issuedActionIDs.insert(id);
    return id;
}
