#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class DeviceViews;
class QTcpSocket;
class VTActionCanvasLabel;
class VTDevice;

// Key-event routing: a hardware report (code and state) of a keypad becomes an action on one of its tiles, a knob
// event, a scene switch or a display-mode change, by the model's routing family in the model catalogue. Events are
// routed one at a time. Network keypads name the tile by its location.
class KeyEventRouter : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/device/vtdevice.h")
public:
    explicit KeyEventRouter(const DeviceViews& views, QObject* parent = nullptr);

    void handle(VTDevice* device, int code, int state);
    // State 1 presses, 0 releases, anything else presses and releases 50 ms later.
    void handleNetworkKey(QTcpSocket* socket, int location, int state);
    void handleNetworkDial(QTcpSocket* socket, int location, int action, bool pressed);

Q_SIGNALS:
    void sigPrintLog(const QString& text);
    void sigSwitchToDefaultProfile(const QString& modelKey);
    void sigSwitchToPreviousProfile(const QString& modelKey);
    void sigSwitchToNextProfile(const QString& modelKey);

private:
    struct PendingKeyEvent
    {
        QPointer<VTDevice> device;
        int code = 0;
        int state = 0;
    };

    void routeKeyEvent(VTDevice* device, int code, int state);
    void logKey(int location, VTActionCanvasLabel* tile);
    // 0 previous, 1 default, 2 next scene.
    void switchScene(int scene, const QString& modelKey);

    const DeviceViews& m_views;
    QMutex m_keyMutex;
    QMutex m_pendingKeyMutex;
    QList<PendingKeyEvent> m_pendingKeyEvents;
    std::atomic<bool> m_routingKeyEvents {false};
};
