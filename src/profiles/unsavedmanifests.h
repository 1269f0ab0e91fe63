#pragma once

#include "appcore/retrybackoff.h"

#include <QHash>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <optional>

// Manifest edits the disk did not take for a cause all its files share (full, read-only, no permission): the newest
// edit of each profile folder, kept until a write goes through. The profile store answers from here while they wait,
// so that no edit is lost to a reader or to the next edit of the same manifest, and writes them again later and later
// (the waits of the backoff). An outage lasts from the first kept edit until nothing is kept any more.
//
// Not thread-safe by itself: the profile store calls it under its profile lock.
class UnsavedManifests
{
public:
    static constexpr int kFirstRetryMs = 2000;
    static constexpr int kLongestRetryMs = 5 * 60 * 1000;

    // True when this edit begins an outage.
    bool keep(const QString& manifestPath, const QJsonDocument& document);
    // The file now holds a newer edit; true when this ends the outage.
    bool forget(const QString& manifestPath);
    std::optional<QJsonDocument> find(const QString& manifestPath) const;
    bool isEmpty() const { return m_documents.isEmpty(); }
    // The kept files, oldest edit first.
    QStringList paths() const { return m_order; }

    RetryBackoff& backoff() { return m_backoff; }

private:
    static QString keyOf(const QString& manifestPath);

    QHash<QString, QJsonDocument> m_documents;
    QStringList m_order;
    RetryBackoff m_backoff {kFirstRetryMs, kLongestRetryMs};
};
