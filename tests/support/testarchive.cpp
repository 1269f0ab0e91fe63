/*
 * Writes zip archives and plain files for tests and reads files and folder trees back. Archive
 * entries go out in list order under exactly the names given, so names that point outside the
 * target folder survive.
 */
#include "support/testarchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace vt::test {

bool writeArchive(const QString& path, const QList<ArchiveEntry>& entries)
{
    QuaZip zip(path);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ArchiveEntry& entry : entries) {
        QuaZipNewInfo info(entry.name);
        // The Unix mode fills the upper 16 bits. 0120777 marks a symbolic link, whose target is
        // the entry's data; 0100000 marks a regular file, so mode 0644 is stored as 0100644.
        if (entry.symlink)
            info.externalAttr = (0120777u << 16);
        else if (entry.mode != 0)
            info.externalAttr = ((0100000u | entry.mode) << 16);
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info))
            return false;
        file.write(entry.data);
        file.close();
    }
    zip.close();
    // Closing writes the archive's directory, so the error is read only afterwards.
    return zip.getZipError() == 0;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList listTree(const QString& root)
{
    QStringList paths;
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(root).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

} // namespace vt::test
