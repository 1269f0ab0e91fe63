// The key tile's multi-action: the worker (actions/multiactionworker.h) plays the items; the tile gives it its plan
// and looks up the plugins of the items it hands on.

#include "actions/actionsettings.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QWebSocket>

using namespace vt::actions;

bool VTActionCanvasLabel::isMultiActionRunning() const
{
    return m_multiAction.isRunning();
}

bool VTActionCanvasLabel::isMultiActionWaiting() const
{
    return m_multiAction.isWaiting();
}

bool VTActionCanvasLabel::isMultiActionPerforming() const
{
    return m_multiAction.isPerforming();
}

void VTActionCanvasLabel::clearStopFlags()
{
    m_multiAction.clearStopFlags();
}

bool VTActionCanvasLabel::isStopRequested(int cycleMode) const
{
    return m_multiAction.isStopRequested(cycleMode);
}

void VTActionCanvasLabel::startPerformMultiAction()
{
    MultiActionWorker::Plan plan;
    plan.cycling = getmultiactionCycleIndex() == 1;
    plan.passPauseMs = getmultiactionCycleDelayIndex() > 0 ? getmultiactionCycleDelayIndex() : 100;
    plan.passCount = getmultiactionCycleNumberIndex() >= 2 ? getmultiactionCycleNumberIndex() : 1;
    plan.cycleMode = getmultiactionCycleModeIndex();
    plan.items = m_actionData.actions;
    const QString modelKey = getCurrentDeviceUUID();
    plan.deviceId = Utilities::getDeviceInfo(modelKey).value(QLatin1String("id")).toString();
    if (plan.deviceId.isEmpty())
        plan.deviceId = modelKey;
    const QPair<int, int> cell = Utilities::getCoordinatesByLocation(modelKey, m_location);
    plan.column = cell.first;
    plan.row = cell.second;
    m_multiAction.start(plan);
}

void VTActionCanvasLabel::stopPerformMultiAction()
{
    m_multiAction.stop();
}

namespace {

// The running plugin whose folder lists the action; an empty entry when none runs.
PluginCode runningPluginOf(const QString& actionUUID)
{
    VTPluginManager* manager = VTPluginManager::isInstancePointerRelease() ? nullptr : VTPluginManager::instance();
    if (!manager)
        return {};
    const QString folder = manager->findPluginPathByUUID(actionUUID);
    if (folder.isEmpty())
        return {};
    const QFileInfo info(folder);
    return manager->getPluginCode(info.fileName(), info.absolutePath());
}

} // namespace

bool VTActionCanvasLabel::isPluginRunningFor(const QString& identifier) const
{
    return runningPluginOf(identifier).webSocket != nullptr;
}

bool VTActionCanvasLabel::isSupportedInMultiActions(const QString& identifier) const
{
    VTPluginManager* manager = VTPluginManager::instance();
    if (!manager)
        return true;
    const QJsonValue supported
        = manager->findActionDataFromPluginByUUID(identifier).value(QLatin1String("SupportedInMultiActions"));
    return !supported.isBool() || supported.toBool();
}

QString VTActionCanvasLabel::giveItemActionID(const QJsonObject& item, int index)
{
    const QString actionID = VTProfileManager::instance()->getTheUniqueActionID();
    QMetaObject::invokeMethod(
        this, [this, item, index, actionID] { storeMultiActionItemID(item, index, actionID); }, Qt::QueuedConnection);
    return actionID;
}

void VTActionCanvasLabel::postToPlugin(const QString& identifier, const QString& message)
{
    // Sockets belong to the application thread; the plugin is looked up again there, so a plugin gone meanwhile gets
    // nothing.
    QMetaObject::invokeMethod(
        this,
        [identifier, message] {
            QWebSocket* socket = runningPluginOf(identifier).webSocket;
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->sendTextMessage(message);
        },
        Qt::QueuedConnection);
}

void VTActionCanvasLabel::storeMultiActionItemID(const QJsonObject& item, int index, const QString& actionID)
{
    QJsonArray items = m_actionData.actions;
    // The item the identifier was made for: at its old index when it is still there, else wherever it moved.
    int found = index < items.size() && items.at(index).toObject() == item ? index : -1;
    for (int i = 0; found < 0 && i < items.size(); ++i) {
        if (items.at(i).toObject() == item)
            found = i;
    }
    if (found < 0)
        return;
    QJsonObject updated = item;
    updated.insert(QStringLiteral("ActionID"), actionID);
    items[found] = updated;
    setMultiActionData(items);
}
