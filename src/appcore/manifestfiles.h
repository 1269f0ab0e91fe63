#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The manifest and icon list of a plugin or scene folder: the enveloped ".loadingPackage" form when it deciphers,
// else the plain JSON file.
class ManifestFiles
{
public:
    ManifestFiles() = delete;

    static QJsonObject getManifestJsonData(const QString& folderPath);
    static QJsonArray getIconsJsonData(const QString& folderPath);
};
