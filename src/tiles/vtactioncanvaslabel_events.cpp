// Plugin events of the key tile: "willAppear", "willDisappear" and "titleParametersDidChange".
#include "tiles/vtactioncanvaslabel.h"

#include "profiles/vtprofilemanager.h"
#include "tiles/tilepluginevents.h"
#include "tiles/tileuuids.h"

using namespace vt::tiles;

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
