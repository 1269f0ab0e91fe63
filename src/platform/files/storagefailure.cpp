/*
 * Finds the cause of a failed save by trying a small write: causeAt() puts a probe file in the
 * nearest existing folder and returns the error text it meets. report() builds on that and logs
 * only when the pair of file system root and error text is new to a set kept for the life of the
 * process.
 */
#include "platform/files/storagefailure.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace {

QString nearestExistingFolder(const QString& path)
{
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The root is its own parent, which ends the climb. If only /data exists, /data/a/b.json gives
    // /data.
    while (!QFileInfo(folder).isDir() && folder != QFileInfo(folder).path())
        folder = QFileInfo(folder).path();
    return folder;
}

} // namespace

QString StorageFailure::causeAt(const QString& path)
{
    QTemporaryFile probe(QDir(nearestExistingFolder(path)).filePath(QStringLiteral(".vt-write-probe-XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    // A page's worth: a full file system still takes an empty file.
    const QByteArray page(4096, '\0');
    // flush() hands the buffered bytes to the file system, so a full disk shows up here and not
    // unseen at closing.
    if (probe.write(page) != page.size() || !probe.flush())
        return probe.errorString();
    return QString();
}

bool StorageFailure::report(const QString& path, const QString& what)
{
    const QString cause = causeAt(path);
    if (cause.isEmpty())
        return false;
    const QString folder = nearestExistingFolder(path);
    static QMutex mutex;
    static QSet<QString> reported;
    const QString key = QStorageInfo(folder).rootPath() + QLatin1Char('\n') + cause;
    {
        // Test and insertion share one lock, so two threads failing together log a single line.
        const QMutexLocker locker(&mutex);
        if (reported.contains(key))
            return true;
        reported.insert(key);
    }
    qCritical().noquote() << QStringLiteral("Cannot save %1 in %2: %3. Changes are not kept until that is mended "
                                            "(said once for this cause).")
                                 .arg(what, folder, cause);
    return true;
}
