#pragma once

#include <QJsonObject>
#include <QString>

// What a plugin's settings page needs of the plugin host: the port of the plugin server it connects to, an
// identifier the server will accept from a page the application opened, and the plugin information object handed to
// the page. The program's own plugin host answers unless a test sets another link.
class PluginInspectorLink
{
public:
    virtual ~PluginInspectorLink() = default;

    virtual unsigned short serverPort() const = 0;
    virtual QString issueInspectorIdentifier() = 0;
    // The identifier of a page closed for good; the server no longer accepts it.
    virtual void revokeInspectorIdentifier(const QString& identifier) = 0;
    virtual QJsonObject pluginInfo(const QString& editionId, const QString& pluginFolder) const = 0;

    // Never null. The link set last, not owned; null restores the program's plugin host.
    static PluginInspectorLink* instance();
    static void setInstance(PluginInspectorLink* link);
};
