#include "installedplugins.h"

#include "appcore/utilities.h"
#include "plugins/vtpluginmanager.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace vt::test {

QString installPlugin(const QString& folderName, const QJsonObject& manifest)
{
    const QString folder = QDir(Utilities::getVantorPluginsPath()).filePath(folderName);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("manifest.json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(manifest).toJson());
    file.close();
    VTPluginManager::instance()->loadPlugin(folder);
    return folder;
}

QString installActionPlugin(const QString& actionUUID, const QJsonObject& action)
{
    QJsonObject entry = action;
    entry.insert(QStringLiteral("UUID"), actionUUID);
    return installPlugin(
        actionUUID + QStringLiteral(".vtPlugin"), QJsonObject {{QStringLiteral("Actions"), QJsonArray {entry}}});
}

void removePluginFolder(const QString& folderPath)
{
    QDir(folderPath).removeRecursively();
}

} // namespace vt::test
