/*
 * Copies the seven given values into the members as they are; no path is checked or derived from
 * another.
 */
#include "profiles/fileinformation.h"

FileInformation::FileInformation(const QString& baseName, const QString& fileName, const QString& filePath,
    const QString& sourceFilePath, const QString& targetFilePath, const QString& folderPath, const QPixmap& icon)
    : baseName(baseName)
    , fileName(fileName)
    , filePath(filePath)
    , sourceFilePath(sourceFilePath)
    , targetFilePath(targetFilePath)
    , folderPath(folderPath)
    , icon(icon)
{ }
