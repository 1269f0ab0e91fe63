/*
 * Copies, deletes and renames files and folders, giving the outcome as a return value and logging
 * many of the failures. copyDirectoryFiles checks the two folders, then copyTree walks the source
 * recursively and hands each file to copyFileToPath, the one place where bytes are copied. No
 * state is kept between calls.
 */
#include "appcore/fileoperations.h"

#include "appcore/randomvalues.h"
#include "platform/files/storagefailure.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString absoluteClean(const QString& path)
{
    // Works on the text of the path and leaves links unresolved, so the path need not exist: in
    // /home, a/../b.txt becomes /home/b.txt.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool copyTree(const QDir& source, const QDir& target, bool replace)
{
    if (!target.exists() && !QDir().mkpath(target.path())) {
        qWarning() << "Utilities: cannot create the folder" << target.path();
        return false;
    }
    bool complete = true;
    const QFileInfoList entries
        = source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString targetPath = target.filePath(entry.fileName());
        if (entry.isDir() && entry.isSymLink()) {
            // A linked folder may lead back into the tree being copied.
            qWarning() << "Utilities: not copying the linked folder" << entry.filePath();
            continue;
        }
        if (entry.isDir()) {
            // The recursive call stands first, so a failure in an earlier entry does not stop the
            // remaining folders from being copied.
            complete = copyTree(QDir(entry.filePath()), QDir(targetPath), replace) && complete;
            continue;
        }
        // An existing file that must stay counts as done here; copyFileToPath would return false
        // for it.
        if (QFileInfo::exists(targetPath) && !replace) {
            continue;
        }
        if (!FileOperations::copyFileToPath(entry.filePath(), targetPath, replace)) {
            complete = false;
        }
    }
    return complete;
}

} // namespace

bool FileOperations::copyFileToPath(const QString& sourcePath, const QString& targetPath, bool replace)
{
    if (absoluteClean(sourcePath) == absoluteClean(targetPath)) {
        return true;
    }
    if (!QFileInfo(sourcePath).isFile()) {
        return false;
    }
    const QFileInfo target(targetPath);
    if (target.exists() && !replace) {
        return false;
    }
    if (!target.exists()) {
        if (!QFile::copy(sourcePath, targetPath)) {
            if (!StorageFailure::report(targetPath, QStringLiteral("copies of files")))
                qWarning() << "Utilities: cannot copy" << sourcePath << "to" << targetPath;
            return false;
        }
        return true;
    }
    if (target.isDir() && !target.isSymLink()) {
        qWarning() << "Utilities: a folder is in the way of the copy of" << sourcePath << "to" << targetPath;
        return false;
    }
    // Copy beside the target first: if the copy fails the old target is still there.
    const QString partial = targetPath + QStringLiteral(".part-") + RandomValues::getRandomString(8, false, true);
    // The target is removed only after the copy has succeeded, and has to go because QFile::rename
    // does not overwrite. If either step fails the partial file is deleted and the old target
    // remains.
    if (!QFile::copy(sourcePath, partial) || !QFile::remove(targetPath)) {
        QFile::remove(partial);
        qWarning() << "Utilities: cannot replace" << targetPath << "by a copy of" << sourcePath;
        return false;
    }
    // The old target is gone by now, so the finished copy is kept and the log names it.
    if (!QFile::rename(partial, targetPath)) {
        qWarning() << "Utilities: the copy of" << sourcePath << "stayed at" << partial;
        return false;
    }
    return true;
}

bool FileOperations::deleteFile(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        return false;
    }
    return QFile::remove(path);
}

bool FileOperations::deleteFileOrFolder(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    // exists follows links and is false for a dangling one, which isSymLink still finds.
    if (!info.exists() && !info.isSymLink()) {
        return false;
    }
    if (info.isDir() && !info.isSymLink()) {
        QDir(path).removeRecursively();
    } else {
        QFile::remove(path);
    }
    // A new QFileInfo, as the first one may hold cached answers from before the removal.
    const QFileInfo after(path);
    if (after.exists() || after.isSymLink()) {
        qWarning() << "Utilities: could not remove all of" << path;
        return false;
    }
    return true;
}

bool FileOperations::copyDirectoryFiles(const QString& sourceFolder, const QString& targetFolder, bool replace)
{
    const QFileInfo source(sourceFolder);
    if (!source.isDir()) {
        qWarning() << "Utilities: the folder to copy does not exist:" << sourceFolder;
        return false;
    }
    const QString sourcePath = QDir::cleanPath(source.canonicalFilePath());
    const QString targetPath = absoluteClean(targetFolder);
    // The slash keeps /data/packs from counting as inside /data/pack. With a target inside the
    // source, copyTree would create it before listing the entries, find it among them and nest
    // without end.
    if (targetPath == sourcePath || targetPath.startsWith(sourcePath + QLatin1Char('/'))) {
        qWarning() << "Utilities: cannot copy the folder" << sourceFolder << "into itself:" << targetFolder;
        return false;
    }
    return copyTree(QDir(sourcePath), QDir(targetPath), replace);
}

QString FileOperations::keepFileAside(const QString& path, const QString& label)
{
    const QString stem = path + QLatin1Char('.') + label + QLatin1Char('-')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    // A name already taken within the same second gets -2, then -3; the link test also catches a
    // dangling link.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, aside) ? aside : QString();
}

QString FileOperations::getApplicationFileName(const QString& path)
{
    if (path == QLatin1String("*")) {
        return path;
    }
    // Drops the folder and the last extension: /opt/my.app.exe gives my.app. Without cleanPath a
    // trailing slash would leave an empty name.
    return QFileInfo(QDir::cleanPath(path)).completeBaseName();
}
