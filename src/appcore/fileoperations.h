#pragma once

#include <QString>

// File and folder helpers: copies that keep the target until the new one is complete, deletes that never follow a
// link, and files kept aside instead of lost.
class FileOperations
{
public:
    FileOperations() = delete;

    // With replace set the target is only replaced once the new copy is complete, so a failed copy keeps it.
    static bool copyFileToPath(const QString& sourcePath, const QString& targetPath, bool replace);
    static bool deleteFile(const QString& path);
    // True when the path existed and nothing of it stayed; a symbolic link is removed, never followed.
    static bool deleteFileOrFolder(const QString& path);
    // Refuses a destination that is the source folder or lies inside it.
    static bool copyDirectoryFiles(const QString& sourceFolder, const QString& targetFolder, bool replace);
    // Renames a file the program cannot use to "<name>.<label>-<date and time>" beside it, so that a new one can take
    // its place and nothing of the old one is lost; the new path, or empty when it could not be renamed.
    static QString keepFileAside(const QString& path, const QString& label);
    static QString getApplicationFileName(const QString& path);
};
