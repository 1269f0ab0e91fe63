#pragma once

#include "platform/pathcomponent.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>

// Names and paths of a scene folder on disk, shared by the profile store's parts.
namespace ProfileFiles {

inline const QString kManifestFile = QStringLiteral("manifest.json");
inline const QString kPackageFile = QStringLiteral("manifest.loadingPackage");
inline const QString kPackageSuffix = QStringLiteral(".loadingPackage");
inline const QString kProfileSuffix = QStringLiteral(".vtProfile");
inline const QString kChildFolder = QStringLiteral("profiles");
inline const QString kImagesFolder = QStringLiteral("Images");

inline bool isProfileFolderName(const QString& name)
{
    return PathComponent::isPlain(name) && name.endsWith(kProfileSuffix) && name.size() > kProfileSuffix.size();
}

inline QString nativePath(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(path));
}

inline QString joinPath(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

// The folder names of a main scene's pages, page 1 first.
inline QStringList pageNamesOf(const QJsonObject& manifest)
{
    QStringList names;
    const QJsonArray pages = manifest.value(QLatin1String("Pages")).toObject().value(QLatin1String("Pages")).toArray();
    for (const QJsonValue& page : pages)
        names.append(page.toString());
    return names;
}

// The page and folder profiles of a main scene, by name.
inline QFileInfoList childProfileFolders(const QString& mainFolderPath)
{
    QFileInfoList folders
        = QDir(joinPath(mainFolderPath, kChildFolder)).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                      [](const QFileInfo& folder) { return !isProfileFolderName(folder.fileName()); }),
        folders.end());
    return folders;
}

} // namespace ProfileFiles
