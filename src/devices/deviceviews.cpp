/*
 * Answers lookups over the list of device views by walking it and returning the first match, or
 * null or an empty list when there is none. The tile lookups build on the view lookups, so a
 * missing view simply gives no tiles. Apart from the lookups, it pushes a changed tile picture to
 * the keypad and the window, and drops the selection on the current view. The views are held as
 * plain pointers and nothing here deletes them.
 */
#include "devices/deviceviews.h"

#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "profiles/actionuuids.h"
#include "profiles/utilities.h"
#include "tiles/vtactioncanvaslabel.h"

VTDeviceDisplayWidget* DeviceViews::find(const QString& modelKey, const QString& serialNumber) const
{
    for (VTDeviceDisplayWidget* view : m_views) {
        if (view->getCurrentDeviceUUID() == modelKey && view->getCurrentDeviceSerialNumber() == serialNumber)
            return view;
    }
    return nullptr;
}

VTDeviceDisplayWidget* DeviceViews::viewOf(const VTDevice* device) const
{
    for (VTDeviceDisplayWidget* view : m_views) {
        if (view->getCurrentDevice() == device)
            return view;
    }
    return nullptr;
}

VTDeviceDisplayWidget* DeviceViews::viewOfTcpClient(const QTcpSocket* socket) const
{
    // Checked first, because a view whose client is null would otherwise compare equal to a null
    // socket and be returned.
    if (!socket)
        return nullptr;
    for (VTDeviceDisplayWidget* view : m_views) {
        if (view->getCurrentTcpClient() == socket)
            return view;
    }
    return nullptr;
}

VTActionCanvasLabel* DeviceViews::tileOfTcpClient(const QTcpSocket* socket, int location) const
{
    VTDeviceDisplayWidget* view = viewOfTcpClient(socket);
    if (!view)
        return nullptr;
    const QList<VTActionCanvasLabel*> tiles = view->getActionCanvasLabelList();
    for (VTActionCanvasLabel* tile : tiles) {
        if (tile->getLocation() == location)
            return tile;
    }
    return nullptr;
}

QList<VTActionCanvasLabel*> DeviceViews::currentTiles() const
{
    // No view need be on screen; callers then loop over an empty list and need no check of their
    // own.
    return m_current ? m_current->getActionCanvasLabelList() : QList<VTActionCanvasLabel*>();
}

QList<VTActionCanvasLabel*> DeviceViews::tilesOf(const QString& modelKey, const QString& serialNumber) const
{
    VTDeviceDisplayWidget* view = find(modelKey, serialNumber);
    return view ? view->getActionCanvasLabelList() : QList<VTActionCanvasLabel*>();
}

QList<VTActionCanvasLabel*> DeviceViews::allTiles() const
{
    QList<VTActionCanvasLabel*> tiles;
    for (VTDeviceDisplayWidget* view : m_views)
        tiles += view->getActionCanvasLabelList();
    return tiles;
}

// The tile must not be null. Multi-action routine and random tiles are left as they are, both on
// the keypad and in the window.
void DeviceViews::redrawAndSend(VTActionCanvasLabel* tile) const
{
    const QString uuid = tile->getActionData().uuid;
    if (uuid == vt::actions::kMultiActionRoutine || uuid == vt::actions::kMultiActionRandom)
        return;
    // The keypad first: the user looks at the key, and the window's tile takes the picture composed for it.
    // The model of the keypad the tile stands on, which the tile knows: no settings file is read per request.
    const QString model = tile->getCurrentDeviceUUID();
    if (Utilities::isSoftwareSupportDevice(model)) {
        // Models outside the waitForViewModels list get the picture at once. A listed model gets
        // it only while a current view exists, is not hidden and can send data; otherwise only the
        // window's tile is redrawn.
        if (!ModelCatalogue::instance().isInModelList(QStringLiteral("waitForViewModels"), model)
            || (m_current && !m_current->isHidden() && m_current->canSendData()))
            tile->sendThisPixmap();
    }
    tile->updateThisPixmap();
    tile->announcePictureChanged();
}

// Stops at the first tile with the clicked look, so it relies on at most one tile being selected
// at a time.
void DeviceViews::clearSelection() const
{
    const QList<VTActionCanvasLabel*> tiles = currentTiles();
    for (VTActionCanvasLabel* tile : tiles) {
        if (tile->isOnClickStyles()) {
            tile->changeToReleaseStyles();
            tile->showSelectionHint();
            return;
        }
    }
}
