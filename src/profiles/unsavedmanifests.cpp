/*
 * Keeps one document per folder in a hash and, in step with it, a list of the paths in the order
 * their folders were first kept. A shared folder key ties the two together, and emptying the hash
 * restarts the retry waits.
 */
#include "profiles/unsavedmanifests.h"

#include <QDir>
#include <QFileInfo>

QString UnsavedManifests::keyOf(const QString& manifestPath)
{
    // By folder: a folder's manifest may be named in its plain or its package form.
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(manifestPath)).absolutePath());
}

bool UnsavedManifests::keep(const QString& manifestPath, const QJsonDocument& document)
{
    const bool begins = m_documents.isEmpty();
    const QString key = keyOf(manifestPath);
    // A second edit of a folder replaces its document but keeps its place in the order.
    if (!m_documents.contains(key))
        m_order.append(manifestPath);
    m_documents.insert(key, document);
    return begins;
}

bool UnsavedManifests::forget(const QString& manifestPath)
{
    const QString key = keyOf(manifestPath);
    if (!m_documents.remove(key))
        return false;
    m_order.removeIf([&key](const QString& path) { return keyOf(path) == key; });
    if (!m_documents.isEmpty())
        return false;
    m_backoff.reset();
    return true;
}

std::optional<QJsonDocument> UnsavedManifests::find(const QString& manifestPath) const
{
    const auto it = m_documents.constFind(keyOf(manifestPath));
    if (it == m_documents.cend())
        return std::nullopt;
    return *it;
}
