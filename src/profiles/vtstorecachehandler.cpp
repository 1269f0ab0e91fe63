#include "profiles/vtstorecachehandler.h"

#include "appcore/utilities.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject readStoreCache()
{
    QFile file(VTStoreCacheHandler::storeCacheFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

QString VTStoreCacheHandler::storeCacheFilePath()
{
    return QDir(Utilities::getVantorStoreCachePath()).filePath(QStringLiteral("StoreCache.json"));
}

QStringList VTStoreCacheHandler::getDeviceArrayByPluginName(const QString& fileName)
{
    const QJsonArray plugins = readStoreCache().value(QLatin1String("plugins")).toArray();
    for (const QJsonValue& value : plugins) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QLatin1String("fileName")).toString() != fileName)
            continue;
        QStringList devices;
        for (const QJsonValue& device : entry.value(QLatin1String("device")).toArray())
            devices.append(device.toString());
        return devices;
    }
    return {};
}
