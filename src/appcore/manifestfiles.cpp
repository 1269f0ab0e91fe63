/*
 * Gives the manifest object or the icon array of a folder through one shared reader, which tries
 * the enciphered file first and the plain JSON second.
 */
#include "appcore/manifestfiles.h"

#include "appcore/packageenvelope.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// The document of "<folder>/<name>.loadingPackage" when that file exists and deciphers, else of "<name>.json".
QJsonDocument readPackageDocument(const QString& folderPath, const QString& name)
{
    QFile package(folderPath + QLatin1Char('/') + name + QStringLiteral(".loadingPackage"));
    if (package.exists() && package.open(QIODevice::ReadOnly)) {
        const QByteArray plain = PackageEnvelope::decode(package.readAll());
        const QJsonDocument document = QJsonDocument::fromJson(plain);
        // A failed decode() gives empty bytes, which parse to a null document, so a package that
        // does not decipher falls through to the JSON file as a missing one does.
        if (!document.isNull()) {
            return document;
        }
    }
    QFile json(folderPath + QLatin1Char('/') + name + QStringLiteral(".json"));
    if (!json.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(json.readAll());
}

} // namespace

QJsonObject ManifestFiles::getManifestJsonData(const QString& folderPath)
{
    // A document whose root is not an object, or no document at all, gives an empty object.
    return readPackageDocument(folderPath, QStringLiteral("manifest")).object();
}

QJsonArray ManifestFiles::getIconsJsonData(const QString& folderPath)
{
    return readPackageDocument(folderPath, QStringLiteral("icons")).array();
}
