#include "plugins/vtpluginmanager.h"

#include "appcore/callrecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

namespace {

struct StandInPlugins
{
    QMutex mutex;
    QList<QPair<QString, QJsonObject>> plugins;
};

StandInPlugins& standInPlugins()
{
    static StandInPlugins registry;
    return registry;
}

// The folder and catalogue entry of the registered plugin that lists the UUID; an empty folder when none does.
QPair<QString, QJsonObject> standInAction(const QString& actionUUID)
{
    if (actionUUID.isEmpty())
        return {};
    StandInPlugins& registry = standInPlugins();
    QMutexLocker locker(&registry.mutex);
    for (const auto& plugin : std::as_const(registry.plugins)) {
        const QJsonArray actions = plugin.second.value(QLatin1String("Actions")).toArray();
        for (const QJsonValue& action : actions) {
            if (action.toObject().value(QLatin1String("UUID")).toString() == actionUUID)
                return {plugin.first, action.toObject()};
        }
    }
    return {};
}

QJsonObject standInManifest(const QString& folderName)
{
    StandInPlugins& registry = standInPlugins();
    QMutexLocker locker(&registry.mutex);
    for (const auto& plugin : std::as_const(registry.plugins)) {
        if (!folderName.isEmpty() && QFileInfo(plugin.first).fileName() == folderName)
            return plugin.second;
    }
    return {};
}

} // namespace

VTPluginManager::VTPluginManager(QObject* parent)
    : QObject(parent)
{ }

VTPluginManager* VTPluginManager::instance(LanguageUtilities* languageUtilities, QObject* parent)
{
    Q_UNUSED(languageUtilities)
    Q_UNUSED(parent)
    static VTPluginManager* manager = new VTPluginManager;
    return manager;
}

bool VTPluginManager::isPluginRemoved(const QString& modelKey, const QString& actionUUID)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::isPluginRemoved"), {modelKey, actionUUID});
    if (actionUUID.isEmpty())
        return false;
    const QString folder = standInAction(actionUUID).first;
    return folder.isEmpty() || !QFileInfo::exists(folder);
}

QString VTPluginManager::findPluginPathByUUID(const QString& actionUUID)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::findPluginPathByUUID"), {actionUUID});
    return standInAction(actionUUID).first;
}

QJsonObject VTPluginManager::findActionDataFromPluginByUUID(const QString& actionUUID)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::findActionDataFromPluginByUUID"), {actionUUID});
    return standInAction(actionUUID).second;
}

QJsonObject VTPluginManager::getThirdPartyPluginData(const QString& folderName)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::getThirdPartyPluginData"), {folderName});
    return standInManifest(folderName);
}

QJsonObject VTPluginManager::getPrivatePluginData(const QString& folderName)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::getPrivatePluginData"), {folderName});
    return {};
}

PluginCode VTPluginManager::getPluginCode(const QString& identifier)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::getPluginCode"), {identifier});
    return {};
}

PluginCode VTPluginManager::getPluginCode(const QString& folderName, const QString& folderPath)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::getPluginCode"), {folderName, folderPath});
    return {};
}

QStringList VTPluginManager::getApplicationToMonitorByActionUUID(const QString& actionUUID)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::getApplicationToMonitorByActionUUID"), {actionUUID});
    return {};
}

void VTPluginManager::addStandInPlugin(const QString& folderPath, const QJsonObject& manifest)
{
    StandInPlugins& registry = standInPlugins();
    QMutexLocker locker(&registry.mutex);
    registry.plugins.append({QDir::cleanPath(folderPath), manifest});
}

void VTPluginManager::clearStandInPlugins()
{
    StandInPlugins& registry = standInPlugins();
    QMutexLocker locker(&registry.mutex);
    registry.plugins.clear();
}
