#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

class HotplugMonitor;
class SystemPowerWatch;
class SystemScreenSaverWatch;
class TerminationSignals;
class VTActionCanvasWidget;

// Connects and releases the keypads as they arrive and leave and as the computer sleeps, wakes, locks and unlocks the
// screen, and ends the program with the user's session. It holds the watches of the platform and the sleep and lock
// state; what it decides is carried out on the canvas, and what belongs to the main window is asked by signal.
class KeypadConnections : public QObject
{
    Q_OBJECT

public:
    // The mainland-China question's answer for tests: 0 switch to Chinese, 1 exit, 2 cancel.
    using MainlandChinaHook = std::function<int()>;
    static void setMainlandChinaHook(MainlandChinaHook hook);

    KeypadConnections(VTActionCanvasWidget* canvas, QObject* parent);

    void connectToDevices();
    void disconnectFromDevices(bool lockScreen);
    void connectToDevice(int vendorId, int productId, const QString& serialNumber);
    void disconnectFromDevice(int vendorId, int productId, const QString& serialNumber);
    void handlingDeviceUnplugEvent(int vendorId, int productId, const QString& serialNumber, bool plugged);

    void setScreenLockState(bool locked) { m_screenLocked = locked; }
    void setComputerSleepState(bool sleeping) { m_computerSleeping = sleeping; }
    bool isScreenLocked() const { return m_screenLocked; }
    bool isComputerSleeping() const { return m_computerSleeping; }

    // The platform's notices, each turned into the operations above.
    void onScreenLocked();
    void onScreenUnlocked();
    void onSystemWillSleep();
    void onSystemWillPowerOn();

    // The watches, made in this order after the widgets are built and removed when the window goes.
    void notificationCenterAddObserver();
    void registerSystemPowerNotifications();
    void notificationIOServiceAddMatching();
    void connectSystemSignal();
    void notificationCenterRemoveObserver();
    void deregisterSystemPowerNotifications();
    void notificationIOServiceRemoveMatching();

    HotplugMonitor* hotplugMonitor() const { return m_hotplug; }

Q_SIGNALS:
    // A keypad of the shown model was connected or lost: the window title says so.
    void deviceStatusChanged(bool connected);
    void restartRequested();
    void quitRequested();

private:
    VTActionCanvasWidget* m_canvas;
    QMutex m_deviceMutex;
    bool m_screenLocked = false;
    bool m_computerSleeping = false;
    HotplugMonitor* m_hotplug = nullptr;
    SystemPowerWatch* m_powerWatch = nullptr;
    SystemScreenSaverWatch* m_lockWatch = nullptr;
    TerminationSignals* m_termination = nullptr;
};
