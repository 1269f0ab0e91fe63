#pragma once

// Stand-in until the plugin host is built: every operation records its call through CallRecorder
// (appcore/callrecorder.h) and answers as an empty plugin catalogue and an empty registry would.

#include "plugins/plugincode.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class LanguageUtilities;

class VTPluginManager : public QObject
{
    Q_OBJECT

public:
    static VTPluginManager* instance(LanguageUtilities* languageUtilities = nullptr, QObject* parent = nullptr);

    // True for any action UUID but the empty one: no plugin folder is known for it.
    static bool isPluginRemoved(const QString& modelKey, const QString& actionUUID);
    QString findPluginPathByUUID(const QString& actionUUID);
    QJsonObject findActionDataFromPluginByUUID(const QString& actionUUID);
    QJsonObject getThirdPartyPluginData(const QString& folderName);
    QJsonObject getPrivatePluginData(const QString& folderName);
    PluginCode getPluginCode(const QString& identifier);
    PluginCode getPluginCode(const QString& folderName, const QString& folderPath);
    QStringList getApplicationToMonitorByActionUUID(const QString& actionUUID);

    // Stand-in catalogue: a plugin folder and its manifest, so that callers can be exercised against plugins that
    // exist before the real catalogue does. A UUID listed in the "Actions" of a registered manifest whose folder
    // exists is found, and counts as not removed for every model; the folder's name is the plugin's folder name for
    // both manifest lookups.
    static void addStandInPlugin(const QString& folderPath, const QJsonObject& manifest);
    static void clearStandInPlugins();

private:
    explicit VTPluginManager(QObject* parent = nullptr);
};
