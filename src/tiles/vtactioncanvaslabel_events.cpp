// Plugin events of the key tile ("willAppear", "willDisappear", "titleParametersDidChange"), what it sends its
// plugin, inspector and device, and the texts it pastes or types.
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "actions/builtinactions.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"

#include <QWebSocket>

#include <utility>

using namespace vt::actions;

// The tile is identified to its plugin by the context alone, which is read anew on each call.
void VTActionCanvasLabel::willAppear()
{
    const QString context = getContext();
    m_writer.pluginEvents().willAppear(context);
}

void VTActionCanvasLabel::willDisappear()
{
    const QString context = getContext();
    m_writer.pluginEvents().willDisappear(context);
}

// The private-plugin signal comes first, then the tile's own appear event ahead of its title
// event, and the same appear-then-title order is repeated for the items. announceActionGone is the
// counterpart, and it sends no title event.
void VTActionCanvasLabel::announceActionAppeared()
{
    const QString uuid = getActionUUID();
    const QString context = getContext();
    Q_EMIT sigWillAppearForPrivatePluginAction(uuid, context, getSettings());
    willAppear();
    titleParametersDidChange();
    willAppearMultiActionItems({});
    titleParametersDidChangeMultiActionItems({});
}

void VTActionCanvasLabel::announceActionGone()
{
    Q_EMIT sigWillDisappearForPrivatePluginAction(getActionUUID(), getContext());
    willDisappear();
    willDisappearMultiActionItems({});
}

void VTActionCanvasLabel::willAppearMultiActionItems(const QList<QString>& actionUUIDs)
{
    m_writer.pluginEvents().itemsWillAppear(actionUUIDs);
}

void VTActionCanvasLabel::willDisappearMultiActionItems(const QList<QString>& actionUUIDs)
{
    m_writer.pluginEvents().itemsWillDisappear(actionUUIDs);
}

void VTActionCanvasLabel::titleParametersDidChangeMultiActionItems(const QList<QString>& actionUUIDs)
{
    m_writer.pluginEvents().itemTitleParametersDidChange(actionUUIDs);
}

// With notify false neither event goes out and just the picture is redrawn. With notify true,
// removed picks between the gone and the appeared announcement. The redraw follows in each case,
// so it comes after the plugin events.
void VTActionCanvasLabel::thePluginHaveBeenRemoved(bool removed, bool notify)
{
    if (notify && removed)
        announceActionGone();
    else if (notify)
        announceActionAppeared();
    refreshPicture();
}

// The update comes before the send, so the picture that goes out is not the one from before the
// change. The closing signal hands over this tile so that a view of the chosen tile can follow.
void VTActionCanvasLabel::refreshPicture()
{
    updateThisPixmap();
    tryToStartMotionGraphMovie();
    sendThisPixmap();
    Q_EMIT tryToUpdateChoosingLabelPixmap(this);
}

// A count that arrives when the tile holds another kind of action is dropped. An empty count is
// shown as "0", and the text is put in the display model without being saved here.
void VTActionCanvasLabel::setYouTubeViewersCounts(const QString& count)
{
    if (!isKind(m_actionData.uuid, ActionKind::YouTubeViewers))
        return;
    m_model.display.text = count.isEmpty() ? QStringLiteral("0") : count;
    refreshPicture();
}

void VTActionCanvasLabel::resetImage()
{
    m_writer.resetImages();
    refreshPicture();
}

void VTActionCanvasLabel::closeInspector()
{
    if (m_propertyInspectorContext.isEmpty())
        return;
    // The disappear notice has to run while m_propertyInspectorContext is still set. The exchange
    // below then empties the member before the socket is closed, so a second call made during the
    // close returns at the check above.
    propertyInspectorDidDisappear();
    const QString context = std::exchange(m_propertyInspectorContext, QString());
    const PluginCode inspector = VTPluginManager::instance()->getPluginCode(context);
    // Without both a web view and a socket there is nothing to close, but the context has been
    // forgotten all the same.
    if (inspector.webView && inspector.webSocket)
        inspector.webSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void VTActionCanvasLabel::sendToPlugin(const QString& message)
{
    VTPluginServer::instance()->sendToPlugin(getActionUUID(), getContext(), message);
}

void VTActionCanvasLabel::sendToPropertyInspector(const QString& message)
{
    VTPluginServer::instance()->sendToPropertyInspector(m_propertyInspectorContext, getContext(), message);
}

// With no device, or with its HID connection closed, the command is dropped without a report and
// is not kept for later.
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
