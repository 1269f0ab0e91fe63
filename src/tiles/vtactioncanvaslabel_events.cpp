// Plugin events of the key tile ("willAppear", "willDisappear", "titleParametersDidChange"), what it sends its
// plugin, inspector and device, and the texts it pastes or types.
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "actions/builtinactions.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginserver.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tilepluginevents.h"
#include "tiles/tileuuids.h"

using namespace vt::tiles;
using namespace vt::actions;

QString VTActionCanvasLabel::getContext()
{
    if (m_actionData.uuid.isEmpty())
        return {};
    QString actionID = getActionID();
    if (actionID.isEmpty()) {
        actionID = VTProfileManager::instance()->getTheUniqueActionID();
        setActionID(actionID);
    }
    return TilePluginEvents::contextOf(actionID);
}

TilePluginEvents VTActionCanvasLabel::pluginEvents() const
{
    return TilePluginEvents(m_model, getCurrentDeviceUUID());
}

void VTActionCanvasLabel::willAppear()
{
    const QString context = getContext();
    pluginEvents().willAppear(context);
}

void VTActionCanvasLabel::willDisappear()
{
    const QString context = getContext();
    pluginEvents().willDisappear(context);
}

void VTActionCanvasLabel::titleParametersDidChange()
{
    const QString context = getContext();
    pluginEvents().titleParametersDidChange(context, getTitleFontSize(0));
}

void VTActionCanvasLabel::willAppearMultiActionItems(const QList<QString>& actionUUIDs)
{
    pluginEvents().itemsWillAppear(actionUUIDs);
}

void VTActionCanvasLabel::willDisappearMultiActionItems(const QList<QString>& actionUUIDs)
{
    pluginEvents().itemsWillDisappear(actionUUIDs);
}

void VTActionCanvasLabel::titleParametersDidChangeMultiActionItems(const QList<QString>& actionUUIDs)
{
    pluginEvents().itemTitleParametersDidChange(actionUUIDs);
}

void VTActionCanvasLabel::thePluginHaveBeenRemoved(bool removed, bool notify)
{
    if (notify && removed) {
        const QString uuid = getActionUUID();
        Q_EMIT sigWillDisappearForPrivatePluginAction(uuid, getContext());
        willDisappear();
        willDisappearMultiActionItems({});
    } else if (notify) {
        const QString uuid = getActionUUID();
        const QString context = getContext();
        Q_EMIT sigWillAppearForPrivatePluginAction(uuid, context, getSettings());
        willAppear();
        titleParametersDidChange();
        willAppearMultiActionItems({});
        titleParametersDidChangeMultiActionItems({});
    }
    updateThisPixmap();
    tryToStartMotionGraphMovie();
    sendThisPixmap();
    Q_EMIT tryToUpdateChoosingLabelPixmap(this);
}

void VTActionCanvasLabel::setYouTubeViewersCounts(const QString& count)
{
    if (!isKind(m_actionData.uuid, ActionKind::YouTubeViewers))
        return;
    m_tmpDisplayString = count.isEmpty() ? QStringLiteral("0") : count;
    updateThisPixmap();
    tryToStartMotionGraphMovie();
    sendThisPixmap();
    Q_EMIT tryToUpdateChoosingLabelPixmap(this);
}

void VTActionCanvasLabel::sendToPlugin(const QString& message)
{
    VTPluginServer::instance()->sendToPlugin(getActionUUID(), getContext(), message);
}

void VTActionCanvasLabel::sendToPropertyInspector(const QString& message)
{
    VTPluginServer::instance()->sendToPropertyInspector(m_propertyInspectorContext, getContext(), message);
}

void VTActionCanvasLabel::sendToDevice(const QString& command)
{
    if (m_device && m_device->isHidDeviceOpen())
        m_device->addLampControlCommand(command, true);
}

void VTActionCanvasLabel::sendToDevice(const QList<unsigned char>& command)
{
    if (m_device && m_device->isHidDeviceOpen())
        m_device->addLampControlCommand(command, true);
}

void VTActionCanvasLabel::onCopyPasteTextData(QString text, bool sendEnterKey)
{
    // The clipboard is the user's: what it held comes back, and a password does not stay on it.
    vt::actions::pasteText(text, sendEnterKey, hasFlag(m_actionData.uuid, ActionFlag::Secret));
}

void VTActionCanvasLabel::onSendString(QString text, bool sendEnterKey)
{
    vt::actions::typeText(text, sendEnterKey);
}
