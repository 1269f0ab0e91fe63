#pragma once

#include <QJsonObject>
#include <QString>

// The call that starts a plugin's settings page: one of its entry points with the server port, the page's
// identifier, the registration event, the plugin information and the action description. Every argument goes in as
// a JavaScript string literal, so the page receives exactly the text that was sent, whatever characters it holds.
class PluginInspectorScript
{
public:
    struct Arguments
    {
        unsigned short port = 0;
        QString identifier;
        QJsonObject pluginInfo;
        QJsonObject actionInfo;
    };

    // The entry point for a plugin manifest and action UUID.
    static QString entryPoint(const QJsonObject& manifest, const QString& actionUUID);
    static QString build(const QString& entryPoint, const Arguments& arguments);
};
