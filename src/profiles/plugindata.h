#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>

// A plugin manifest as read. folderName and holderFolder are not in the manifest: the caller that found the plugin
// folder sets them.
class PluginData
{
public:
    PluginData() = default;
    explicit PluginData(const QJsonObject& manifest);

    QJsonArray actions;
    QString author;
    QString category;
    QString categoryIcon;
    QString codePath;
    QString codePathMac;
    QString description;
    QString icon;
    QString name;
    QJsonArray profiles;
    QString propertyInspectorPath;
    QSize defaultWindowSize;
    QString url;
    QString version;
    QString sdkVersion;
    QString osMinimumVersion;
    QString softwareMinimumVersion;
    QStringList applicationsToMonitor;
    bool privateAPI = false;

    QString folderName;
    QString holderFolder;
};

Q_DECLARE_METATYPE(PluginData)
