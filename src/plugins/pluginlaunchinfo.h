#pragma once

#include <QJsonObject>
#include <QString>

// What a starting plugin is told about the application.
class PluginLaunchInfo
{
public:
    PluginLaunchInfo() = delete;

    // The application's version as plugins are told it.
    static QString getApplicationVersion();
    // The launch information handed to a starting plugin (written compact, keys sorted): the application's font,
    // language, platform and version (the manifest's "Software" "MinimumVersion" when it names one), the colours,
    // the device pixel ratio, the current device's information object and the plugin's folder name and version.
    static QJsonObject prepareInfo(const QString& editionId, const QString& folderName, const QJsonObject& manifest);
};
