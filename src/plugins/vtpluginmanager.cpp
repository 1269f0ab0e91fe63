#include "plugins/vtpluginmanager.h"

#include "appcore/callrecorder.h"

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
    return !actionUUID.isEmpty();
}

QString VTPluginManager::findPluginPathByUUID(const QString& actionUUID)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::findPluginPathByUUID"), {actionUUID});
    return {};
}

QJsonObject VTPluginManager::findActionDataFromPluginByUUID(const QString& actionUUID)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::findActionDataFromPluginByUUID"), {actionUUID});
    return {};
}

QJsonObject VTPluginManager::getThirdPartyPluginData(const QString& folderName)
{
    CallRecorder::record(QStringLiteral("VTPluginManager::getThirdPartyPluginData"), {folderName});
    return {};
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
