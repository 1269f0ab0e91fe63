#pragma once

#include "platform/profileinformation.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The profile store's scene lists: per model key, the list entries of its main scenes. Entries bound to an
// application are registered with the front-application monitor while they are listed.
class SceneLists
{
public:
    QHash<QString, QList<ProfileInformation>> all() const { return m_lists; }

    // Appends the entry to its model's list; an entry of the same scene already listed is refused with a log line.
    void insert(const ProfileInformation& information);
    // Replaces the listed entry of the same scene, searched in its own model's list first, then in every other one,
    // and moves its application binding; the entry it replaced, or nothing when the scene is not listed.
    std::optional<ProfileInformation> replace(const ProfileInformation& information);
    void remove(const ProfileInformation& information);
    // Keeps the model's entries named in profileNames, in that order.
    void reorder(const QString& modelKey, const QStringList& profileNames);

    bool hasName(const QString& modelKey, const QString& name) const;
    int count(const QString& modelKey) const { return static_cast<int>(m_lists.value(modelKey).size()); }
    // name when no scene of the model bears it, else the first free of "<name><copy of>", "<name><copy of> 1",
    // "<name><copy of> 2", ...
    QString copyName(const QString& modelKey, const QString& name) const;
    // The model's entries in the display order kept in the cache database; entries it does not name follow.
    QList<ProfileInformation> inDisplayOrder(const QString& modelKey) const;

private:
    static QString keyOf(const QString& modelKey, const ProfileInformation& information);

    QHash<QString, QList<ProfileInformation>> m_lists;
    // The scenes listed, by identifier and folder, so that listing a scene does not search every list entry: start-up
    // lists every scene, which made a thousand scenes a million comparisons.
    QSet<QString> m_listed;
};
