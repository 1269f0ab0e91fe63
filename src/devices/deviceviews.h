#pragma once

#include <QList>
#include <QString>

class QTcpSocket;
class VTActionCanvasLabel;
class VTDevice;
class VTDeviceDisplayWidget;

// The device views the router holds (one per keypad model), the one on screen, and the light-control devices, which
// get no view. The router's parts find tiles and devices here; the router alone adds and shows views.
class DeviceViews
{
public:
    QList<VTDeviceDisplayWidget*>& views() { return m_views; }
    const QList<VTDeviceDisplayWidget*>& views() const { return m_views; }
    VTDeviceDisplayWidget* current() const { return m_current; }
    void setCurrent(VTDeviceDisplayWidget* view) { m_current = view; }
    QList<VTDevice*>& lamps() { return m_lamps; }
    const QList<VTDevice*>& lamps() const { return m_lamps; }

    VTDeviceDisplayWidget* find(const QString& modelKey, const QString& serialNumber) const;
    VTDeviceDisplayWidget* viewOf(const VTDevice* device) const;
    VTDeviceDisplayWidget* viewOfTcpClient(const QTcpSocket* socket) const;
    VTActionCanvasLabel* tileOfTcpClient(const QTcpSocket* socket, int location) const;

    QList<VTActionCanvasLabel*> currentTiles() const;
    QList<VTActionCanvasLabel*> tilesOf(const QString& modelKey, const QString& serialNumber) const;
    QList<VTActionCanvasLabel*> allTiles() const;

    // Draws a tile whose picture changed and sends it when its keypad takes pictures now.
    void redrawAndSend(VTActionCanvasLabel* tile) const;
    // The selected tile of the view on screen goes back to its unselected look.
    void clearSelection() const;

private:
    QList<VTDeviceDisplayWidget*> m_views;
    VTDeviceDisplayWidget* m_current = nullptr;
    QList<VTDevice*> m_lamps;
};
