#pragma once

// Files, folder trees and zip archives made and read by tests of what lands on disk.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace vt::test {

struct ArchiveEntry
{
    QString name;
    QByteArray data;
    bool symlink = false;
    // The Unix mode the entry records (such as 06777); 0 leaves the tool's default.
    quint32 mode = 0;
};

// Builds zip archives the way other tools might, including entries this system must refuse (names with "..",
// absolute names, symbolic links).
bool writeArchive(const QString& path, const QList<ArchiveEntry>& entries);

// Writes a file, making its folders first.
bool writeFile(const QString& path, const QByteArray& data);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Every path under a folder, relative to it and sorted, hidden ones included.
QStringList listTree(const QString& root);

} // namespace vt::test

Q_DECLARE_METATYPE(vt::test::ArchiveEntry)
