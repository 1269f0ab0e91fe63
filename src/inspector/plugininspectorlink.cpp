/*
 * Passes the requests of a settings page on to the plugin server and plugin manager singletons,
 * unless another link has been set. The pointer is read at every instance() call, so a replacement
 * applies from the next call, while callers that kept the old result go on using that.
 */
#include "inspector/plugininspectorlink.h"

#include "plugins/pluginlaunchinfo.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"

#include <QFileInfo>

namespace {

// The plugin host of this program: its server and the identifiers its plugin manager issues.
class PluginHostLink : public PluginInspectorLink
{
public:
    unsigned short serverPort() const override { return VTPluginServer::instance()->getServerPort(); }
    QString issueInspectorIdentifier() override { return VTPluginManager::instance()->issuePropertyInspectorUUID(); }
    void revokeInspectorIdentifier(const QString& identifier) override
    {
        VTPluginManager::instance()->revokePropertyInspectorUUID(identifier);
    }
    QJsonObject pluginInfo(const QString& editionId, const QString& pluginFolder) const override
    {
        // The last part of the folder path goes in as the name: "plugins/clock" gives "clock",
        // while "plugins/clock/" would give an empty string.
        return PluginLaunchInfo::prepareInfo(
            editionId, QFileInfo(pluginFolder).fileName(), Utilities::getManifestJsonData(pluginFolder));
    }
};

PluginInspectorLink*& current()
{
    // Returned by reference so that setInstance can assign it.
    static PluginInspectorLink* link = nullptr;
    return link;
}

} // namespace

PluginInspectorLink* PluginInspectorLink::instance()
{
    static PluginHostLink host;
    return current() ? current() : &host;
}

void PluginInspectorLink::setInstance(PluginInspectorLink* link)
{
    current() = link;
}
