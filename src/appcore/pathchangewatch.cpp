/*
 * Keeps one flag that says whether earlier reading still holds. watch() clears it, adjusts the set
 * of watched paths and sets it again only when every path is covered; a later notification from
 * the watcher clears it through the event loop.
 */
#include "appcore/pathchangewatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThread>

namespace {

// The path itself when it exists, else the nearest existing folder above it; empty when there is none.
QString watchablePath(const QString& path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(current)) {
        // Climbs one folder at a time: with only "/a" present, "/a/b/c" is watched through "/a".
        // The root is its own parent, which ends the loop.
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            return {};
        current = parent;
    }
    return current;
}

} // namespace

PathChangeWatch::~PathChangeWatch()
{
    // The watcher belongs to the application, which may already have deleted it.
    delete m_watcher.data();
}

QFileSystemWatcher* PathChangeWatch::watcher()
{
    if (m_watcher)
        return m_watcher;
    m_watcher = new QFileSystemWatcher(QCoreApplication::instance());
    // The lambda holds a bare this, which stays valid because the destructor deletes the watcher
    // and its connections with it.
    const auto changed = [this] { invalidate(); };
    QObject::connect(m_watcher, &QFileSystemWatcher::fileChanged, m_watcher, changed);
    QObject::connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_watcher, changed);
    return m_watcher;
}

bool PathChangeWatch::watch(const QStringList& paths)
{
    invalidate();
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return false;
    // A set, since several missing paths may share one nearest folder.
    QSet<QString> wanted;
    for (const QString& path : paths) {
        const QString target = watchablePath(path);
        if (target.isEmpty())
            return false;
        wanted.insert(target);
    }
    QFileSystemWatcher* files = watcher();
    QStringList stale;
    QSet<QString> present;
    // Watches still wanted are kept. A file that was removed or replaced has dropped out of the
    // watcher's list, so it is added again below.
    for (const QString& path : files->files() + files->directories()) {
        if (wanted.contains(path))
            present.insert(path);
        else
            stale.append(path);
    }
    if (!stale.isEmpty())
        files->removePaths(stale);
    for (const QString& path : std::as_const(wanted)) {
        if (!present.contains(path) && !files->addPath(path))
            return false;
    }
    m_current.store(true, std::memory_order_release);
    return true;
}
