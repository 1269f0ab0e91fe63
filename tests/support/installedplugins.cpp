#include "installedplugins.h"

#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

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
    // As the application's removal path does: the keys drawn next must not wait for the file system's notice.
    VTPluginManager::instance()->forgetPluginAvailability();
}

bool writeStoreCacheFile(const QJsonArray& plugins)
{
    // An entry no plugin has, with a device list of its own for every write, tells when the write has been seen.
    static int writes = 0;
    const QString marker = QStringLiteral("store-cache-write-%1").arg(++writes);
    QJsonArray entries = plugins;
    entries.append(QJsonObject {{QStringLiteral("fileName"), QStringLiteral("store-cache-write")},
        {QStringLiteral("device"), QJsonArray {marker}}});
    const QString path = VTStoreCacheHandler::storeCacheFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QJsonDocument(QJsonObject {{QStringLiteral("plugins"), entries}}).toJson());
    file.close();
    return QTest::qWaitFor([&marker] {
        return VTStoreCacheHandler::getDeviceArrayByPluginName("store-cache-write") == QStringList {marker};
    });
}

} // namespace vt::test
