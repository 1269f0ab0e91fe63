/*
 * Holds one list of scene entries per model key, and beside the lists a set of keys that lets
 * insert detect a scene already listed without searching. Inserting, removing and reordering
 * change both together. Insert, replace and remove also pass application bindings on to the
 * front-application monitor. There is no lock here, so calls from several threads need outside
 * ordering.
 */
#include "profiles/scenelists.h"

#include "appcore/languageutilities.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/monitor/monitordisplayfrontapplicationtool.h"
#include "profiles/utilities.h"

#include <QDebug>

#include <algorithm>

QString SceneLists::keyOf(const QString& modelKey, const ProfileInformation& information)
{
    // The model key tells the lists apart; a line break appears in no identifier, path or model key.
    return modelKey + QLatin1Char('\n') + information.profileID + QLatin1Char('\n') + information.folderPath;
}

// The key is built from the entry's own device UUID, so the same scene under another model is not
// a duplicate. A refused entry leaves the lists, the set and the monitor untouched.
void SceneLists::insert(const ProfileInformation& information)
{
    const QString key = keyOf(information.deviceUUID, information);
    if (m_listed.contains(key)) {
        qCritical().noquote() << "insertManifestProfileName"
                              << "已存在相同配置文件";
        return;
    }
    m_lists[information.deviceUUID].append(information);
    m_listed.insert(key);
    if (information.hasApplicationBinding())
        MonitorDisplayFrontApplicationTool::instance()->addMonitorApplication(information);
}

// Stops at the first match. The entry keeps its position and stays in the list where it was found,
// even when its device UUID names another model.
std::optional<ProfileInformation> SceneLists::replace(const ProfileInformation& information)
{
    // A scene of a device that is not the current one is renamed and bound as well.
    QStringList models {information.deviceUUID};
    // The entry's own model is already first in the list, so it is skipped here to avoid searching
    // it twice.
    for (auto it = m_lists.constBegin(); it != m_lists.constEnd(); ++it) {
        if (it.key() != information.deviceUUID)
            models.append(it.key());
    }
    for (const QString& model : std::as_const(models)) {
        auto listIt = m_lists.find(model);
        if (listIt == m_lists.end())
            continue;
        for (ProfileInformation& entry : *listIt) {
            if (!entry.isSameProfile(information))
                continue;
            // Copied before the overwrite, since the old binding is still needed for the monitor
            // and as the return value.
            const ProfileInformation old = entry;
            entry = information;
            // The old binding goes before the new one is added. The other way round, an entry
            // whose application did not change could lose the registration just made.
            if (old.hasApplicationBinding())
                MonitorDisplayFrontApplicationTool::instance()->removeMonitorApplication(old);
            if (information.hasApplicationBinding())
                MonitorDisplayFrontApplicationTool::instance()->addMonitorApplication(information);
            return old;
        }
    }
    return std::nullopt;
}

// Searches just the list of the entry's own model, unlike replace, and takes out the first match
// only. Whether the monitor is told depends on the binding in the passed entry, not in the listed
// one.
void SceneLists::remove(const ProfileInformation& information)
{
    auto listIt = m_lists.find(information.deviceUUID);
    if (listIt == m_lists.end())
        return;
    for (int i = 0; i < listIt->size(); ++i) {
        if (listIt->at(i).isSameProfile(information)) {
            listIt->removeAt(i);
            // A reordering may have listed the scene twice; it stays listed while an entry of it is left.
            if (std::none_of(listIt->cbegin(), listIt->cend(),
                    [&information](const ProfileInformation& entry) { return entry.isSameProfile(information); }))
                m_listed.remove(keyOf(information.deviceUUID, information));
            if (information.hasApplicationBinding())
                MonitorDisplayFrontApplicationTool::instance()->removeMonitorApplication(information);
            return;
        }
    }
}

// Names are compared with profileID, not with the display name. From A, B, C the names C, A give
// C, A and drop B; a name given twice lists its entry twice, and an unknown name is ignored.
void SceneLists::reorder(const QString& modelKey, const QStringList& profileNames)
{
    const QList<ProfileInformation> current = m_lists.value(modelKey);
    QList<ProfileInformation> ordered;
    for (const QString& name : profileNames) {
        for (const ProfileInformation& entry : current) {
            if (entry.profileID == name)
                ordered.append(entry);
        }
    }
    // All old keys go before the kept ones are added back, so that a dropped scene leaves no key
    // behind and can be inserted again later.
    for (const ProfileInformation& entry : current)
        m_listed.remove(keyOf(modelKey, entry));
    for (const ProfileInformation& entry : std::as_const(ordered))
        m_listed.insert(keyOf(modelKey, entry));
    m_lists.insert(modelKey, ordered);
}

bool SceneLists::hasName(const QString& modelKey, const QString& name) const
{
    const QList<ProfileInformation> list = m_lists.value(modelKey);
    return std::any_of(
        list.cbegin(), list.cend(), [&name](const ProfileInformation& entry) { return entry.name == name; });
}

// If "Game" is taken, the first try is "Game" plus the copy suffix without a number; if that is
// taken too, the same with " 1", then " 2". The loop ends because a list holds finitely many
// names.
QString SceneLists::copyName(const QString& modelKey, const QString& name) const
{
    if (!hasName(modelKey, name))
        return name;
    const QString copyOf
        = LanguageUtilities::instance()->getTranslation(QStringLiteral("ACopyOf"), QStringLiteral(" 的副本"));
    QString candidate = name + copyOf;
    for (int n = 1; hasName(modelKey, candidate); ++n)
        candidate = QStringLiteral("%1%2 %3").arg(name, copyOf).arg(n);
    return candidate;
}

// For entries A, B, C and a stored order of C, X, the order is completed to C, X, A, B and the
// result is C, A, B: X has no entry and is passed over.
QList<ProfileInformation> SceneLists::inDisplayOrder(const QString& modelKey) const
{
    const QList<ProfileInformation> list = m_lists.value(modelKey);
    QStringList identifiers;
    for (const ProfileInformation& entry : list)
        identifiers.append(entry.profileID);
    QStringList order = Utilities::getDisplayProfileList(VTCoreConfiguration::getSoftwareUUID(), modelKey, identifiers);
    // Looked up by identifier rather than searched: the panel asks for the order of every scene at start.
    const QSet<QString> ordered(order.cbegin(), order.cend());
    for (const QString& identifier : std::as_const(identifiers)) {
        if (!ordered.contains(identifier))
            order.append(identifier);
    }
    // The first entry of each identifier, as a search from the front finds it: filled from the back.
    QHash<QString, qsizetype> firstEntry;
    firstEntry.reserve(list.size());
    // A later insert overwrites an earlier one, so for an identifier at positions 0 and 2, going
    // backwards leaves 0.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        firstEntry.insert(list.at(i).profileID, i);
    QList<ProfileInformation> result;
    result.reserve(order.size());
    for (const QString& identifier : std::as_const(order)) {
        const auto it = firstEntry.constFind(identifier);
        if (it != firstEntry.cend())
            result.append(list.at(*it));
    }
    return result;
}
