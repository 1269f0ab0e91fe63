#pragma once

#include "platform/pathcomponent.h"

#include <QDebug>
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

// True when path names an entry below root through plain names, none of them a symbolic link, and that entry exists:
// path then lies inside root as it is written. Settled with a few lstat calls where resolving both paths walks and
// reads every component of each; start-up asks this for every scene and page.
inline bool liesPlainlyBelow(const QString& path, const QString& root)
{
    if (root.isEmpty() || !path.startsWith(root) || path.size() <= root.size() + 1
        || path.at(root.size()) != QLatin1Char('/'))
        return false;
    QString walked = root;
    for (const QString& name : path.mid(root.size() + 1).split(QLatin1Char('/'))) {
        if (!PathComponent::isPlain(name))
            return false;
        walked += QLatin1Char('/') + name;
        const QFileInfo entry(walked);
        if (entry.isSymLink() || !entry.exists())
            return false;
    }
    return true;
}

// True when path, every symbolic link on the way resolved, is root or lies inside it; false for a path that leads
// nowhere (a dangling link).
inline bool resolvesInside(const QString& path, const QString& root)
{
    if (liesPlainlyBelow(path, root))
        return true;
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString base = QFileInfo(root).canonicalFilePath();
    return !target.isEmpty() && !base.isEmpty() && (target == base || target.startsWith(base + QLatin1Char('/')));
}

// True when the profile folder (if there is one) and its manifest files stay inside root once links are resolved. A
// scene folder or manifest that is a link to elsewhere would have every save written through to a file that is not
// ours; such a folder is skipped with a log line.
inline bool staysInside(const QString& folderPath, const QString& root)
{
    const QFileInfo folder(folderPath);
    // Nothing there, nothing to write through: the reader reports the missing manifest. Asked link first: the one
    // lstat also answers whether an entry that is no link exists, where asking existence first costs a call more.
    if (!folder.isSymLink() && !folder.exists())
        return true;
    bool inside = resolvesInside(folderPath, root);
    for (const QString& name : {kManifestFile, kPackageFile}) {
        const QFileInfo manifest(joinPath(folderPath, name));
        if (inside && (manifest.isSymLink() || manifest.exists()))
            inside = resolvesInside(manifest.filePath(), folderPath);
    }
    if (!inside)
        qCritical().noquote() << "Skipped" << folderPath << "as a profile: a symbolic link leads from it out of"
                              << root;
    return inside;
}

// The page and folder profiles of a main scene, by name; those that lead out of the scene's folder are left out.
inline QFileInfoList childProfileFolders(const QString& mainFolderPath)
{
    QFileInfoList folders
        = QDir(joinPath(mainFolderPath, kChildFolder)).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                      [&mainFolderPath](const QFileInfo& folder) {
                          return !isProfileFolderName(folder.fileName())
                              || !staysInside(folder.filePath(), mainFolderPath);
                      }),
        folders.end());
    return folders;
}

} // namespace ProfileFiles
