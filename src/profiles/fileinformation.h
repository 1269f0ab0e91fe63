/*
 * Bundles the names, paths and icon of one file into a value that a QVariant can carry; a
 * default-constructed one has empty strings and a null icon.
 */
#pragma once

#include <QMetaType>
#include <QPixmap>
#include <QString>

// A file dropped on or chosen for a key.
class FileInformation
{
public:
    FileInformation() = default;
    FileInformation(const QString& baseName, const QString& fileName, const QString& filePath,
        const QString& sourceFilePath, const QString& targetFilePath, const QString& folderPath, const QPixmap& icon);

    QString baseName;
    QString fileName;
    QString filePath;
    QString sourceFilePath;
    QString targetFilePath;
    QString folderPath;
    QPixmap icon;
};

Q_DECLARE_METATYPE(FileInformation)
