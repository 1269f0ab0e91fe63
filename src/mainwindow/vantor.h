/*
 * Declares the main window as the meeting point of the program: it keeps pointers to the
 * sub-windows and services and hands them out through getters. Much of its work is passed on,
 * keypads, sleep and screen lock to m_keypads and store downloads to m_storeContent. Those
 * forwarding methods use the helper without a null check, so they can be called only once it has
 * been made. Signals of the sub-windows and services enter through the slots, while the private
 * methods hold the steps of construction and wiring.
 */
#pragma once

#include "mainwindow/exitquestion.h"
#include "mainwindow/keypadconnections.h"
#include "mainwindow/storecontentcommands.h"
#include "platform/profileinformation.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class DeviceUploadWindows;
class SavingNotice;
class Updater;
class VantorSubWindowFactory;
class VTActionCanvasLabel;
class VTActionTreeWidget;
class VTActionCanvasWidget;
class VTDebugger;
class VTDeviceProfileManageWidget;
class VTDevice;
class VTIconLibrary;
class VTMultiActionConfigWidget;
class VTPropertyInspectorWidget;
class VTSearchWidget;
class VTSetting;
class VTStore;
class VTSystemTrayIcon;
class VTToolbarWidget;
class VTTcpServer;
class VTUploadDialog;

// The application's main window and its composition root: it creates the long-lived services in a fixed order,
// builds and wires every sub-window, follows hot-plug, sleep, wake and screen lock to connect and release keypads,
// minimises instead of closing, and owns the quit, restart and data-reset paths.
class Vantor : public QWidget
{
    Q_OBJECT
    Q_MOC_INCLUDE("tiles/vtactioncanvaslabel.h")
    Q_MOC_INCLUDE("platform/device/vtdevice.h")

public:
    // Delegates to the constructor below with the program's own factory, so both run the same
    // start-up.
    explicit Vantor(QWidget* parent = nullptr);
    // Tests give a factory of their own sub-windows; the window takes ownership of it.
    Vantor(std::unique_ptr<VantorSubWindowFactory> factory, QWidget* parent = nullptr);
    // Defined outside the header because m_factory deletes a VantorSubWindowFactory, which is only
    // declared here and must be a complete type at that point.
    ~Vantor() override;

    // Static, as is minimumSizeFor(): both work from the edition alone and can be called without a
    // window.
    static QString windowTitleFor(const QString& editionId, const QString& softwareName);
    static QSize minimumSizeFor(const QString& editionId);

    void pressedWindow();
    void runInBackground(const QList<QString>& arguments);
    // Also runs without any action of the user: the front application monitor's
    // sigSwitchToDefaultScene is connected to it.
    void trySwitchingToDefaultScene(const QString& modelKey);
    void closeSubWindows();
    void updateDisplay(const QString& modelKey);

    // The keypads' connections and the platform's notices are KeypadConnections'.
    void connectToDevices() { m_keypads->connectToDevices(); }
    void disconnectFromDevices(bool lockScreen) { m_keypads->disconnectFromDevices(lockScreen); }
    void connectToDevice(int vendorId, int productId, const QString& serialNumber)
    {
        m_keypads->connectToDevice(vendorId, productId, serialNumber);
    }
    void disconnectFromDevice(int vendorId, int productId, const QString& serialNumber)
    {
        m_keypads->disconnectFromDevice(vendorId, productId, serialNumber);
    }

    // The lock and sleep states live in KeypadConnections. The window keeps no copy, so these
    // setters and the two queries below work on the same values.
    void setScreenLockState(bool locked) { m_keypads->setScreenLockState(locked); }
    void setComputerSleepState(bool sleeping) { m_keypads->setComputerSleepState(sleeping); }
    bool isScreenLocked() const { return m_keypads->isScreenLocked(); }
    bool isComputerSleeping() const { return m_keypads->isComputerSleeping(); }
    bool isRestarting() const { return m_restart; }

    void onScreenLocked() { m_keypads->onScreenLocked(); }
    void onScreenUnlocked() { m_keypads->onScreenUnlocked(); }
    void onSystemWillSleep() { m_keypads->onSystemWillSleep(); }
    void onSystemWillPowerOn() { m_keypads->onSystemWillPowerOn(); }

    // Sub-windows, for the start-up sequence and tests.
    VTActionCanvasWidget* canvas() const { return m_canvas; }
    VTDebugger* debugger() const { return m_debugger; }
    // The settings window is not made at start: it is made the first time it is shown or needed, or asked for here.
    VTSetting* settingWindow();
    Updater* updater() const { return m_updater; }
    DeviceUploadWindows* deviceUploadWindows() const { return m_deviceUploadWindows; }
    VTStore* storeWindow() const { return m_store; }
    VTUploadDialog* uploadDialog() const { return m_uploadDialog; }
    VTToolbarWidget* toolbar() const { return m_toolbar; }
    VTMultiActionConfigWidget* multiActionConfigWidget() const { return m_multiActionConfigWidget; }
    VTPropertyInspectorWidget* propertyInspector() const { return m_propertyInspector; }
    // Null until the event loop has run once, because the icon is made from a timer and not in the
    // constructor.
    VTSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    SavingNotice* savingNotice() const { return m_savingNotice; }
    VTIconLibrary* iconLibrary() const { return m_iconLibrary; }
    VTDeviceProfileManageWidget* sceneWidget() const { return m_sceneWidget; }
    VTSearchWidget* searchWidget() const { return m_searchWidget; }
    VTActionTreeWidget* actionTree() const { return m_actionTree; }
    // Goes through m_keypads, so unlike the plain getters it cannot be called before the keypad
    // connections are made.
    HotplugMonitor* hotplugMonitor() const { return m_keypads->hotplugMonitor(); }
    // Only in the edition with network keypads; null elsewhere.
    VTTcpServer* tcpServer() const { return m_tcpServer; }

    // The exit question's answer for tests: a hook that is given the dialog and decides instead of the user.
    using ExitDialogHook = ExitQuestion::Hook;
    // Static, so it applies to the whole process and can be set before a window is made.
    static void setExitDialogHook(ExitDialogHook hook) { ExitQuestion::setHook(std::move(hook)); }
    // The mainland-China question's answer for tests: 0 switch to Chinese, 1 exit, 2 cancel.
    using MainlandChinaHook = KeypadConnections::MainlandChinaHook;
    static void setMainlandChinaHook(MainlandChinaHook hook)
    {
        KeypadConnections::setMainlandChinaHook(std::move(hook));
    }

public Q_SLOTS:
    void restoreWindow(QString arguments);
    // The store's downloads are StoreContentCommands'.
    void loadPlugin(const QString& pluginName, const QString& folder)
    {
        m_storeContent->loadPlugin(pluginName, folder);
    }
    void updatePlugin(const QString& pluginName, const QString& folder)
    {
        m_storeContent->updatePlugin(pluginName, folder);
    }
    // Identifies the plugin by the file name of its download, while loading and updating take the
    // plugin's name.
    void uninstallPlugin(const QString& fileName, const QString& folder)
    {
        m_storeContent->uninstallPlugin(fileName, folder);
    }
    void loadIconPack(const QString& packName, const QString& folder)
    {
        m_storeContent->loadIconPack(packName, folder);
    }
    void updateIconPack(const QString& packName, const QString& folder)
    {
        m_storeContent->updateIconPack(packName, folder);
    }
    void uninstallIconPack(const QString& packName, const QString& folder)
    {
        m_storeContent->uninstallIconPack(packName, folder);
    }
    void onUninstallUpdateVantorStoreDownloadedData(const QString& category, const QString& fileName)
    {
        m_storeContent->onUninstallUpdateVantorStoreDownloadedData(category, fileName);
    }
    // Not only a user's command: KeypadConnections::quitRequested is connected here too, whereas
    // the tray icon's exit goes to exitVantor().
    void quitApp();
    void showVantor();
    void exitVantor();
    // Takes a display name, not a model key; the key is looked up inside.
    void onUsbDeviceChanged(const QString& displayName);
    // The two overloads make &Vantor::onProfileChanged ambiguous, so a connect() to it has to pick
    // one with qOverload. Imported scenes come through this one with notify set to true.
    void onProfileChanged(const ProfileInformation& information, bool notify);
    void onProfileChanged(const ProfileInformation& information);
    void onCreateProfile();
    void onProfileAppIdentifierChanged(const ProfileInformation& information);
    void onRenameProfile(const ProfileInformation& information);
    void onRemoveProfile(const ProfileInformation& information);
    void onImportProfile(const QString& modelKey, const ProfileInformation& information);
    void onSelectProfile(const ProfileInformation& information);
    void showDebuggerWindow();
    void showIconLibraryWindow();
    void showStoreWindow(const QString& parameter);
    void showSettingWindow();
    // Slot for the restart request of KeypadConnections.
    void onRestartApplication();
    void onResetApplicationData();
    // This slot and onDeviceConnected() accept a null device and then do nothing.
    void onDeviceDisconnected(VTDevice* device);
    void onDeviceConnected(VTDevice* device);
    void onConnectActionCanvasLabelSignal(QList<VTActionCanvasLabel*> labels);
    // plugged is true for an arrival and false for a removal.
    void handlingDeviceUnplugEvent(int vendorId, int productId, QString serialNumber, bool plugged)
    {
        m_keypads->handlingDeviceUnplugEvent(vendorId, productId, serialNumber, plugged);
    }
    void restartApp();
    void showActionCanvasWidget();
    void showMultiActionConfigWidget(VTActionCanvasLabel* tile);
    void showKnobOperatingGroupActionConfigWidget(VTActionCanvasLabel* tile);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The first call completes the start-up, so a window that is never shown does not start the
    // application monitors or make the first connection of the attached keypads.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Runs once, from the constructor. A second call would make another set of services and
    // connect the signals twice.
    void construct();
    void checkRuntimeEnvironment();
    void registerScenes();
    void initWidget();
    void connectSettingWindow();
    // The settings window follows the shown device; before the window is made the device is kept for it.
    void showDeviceInSettings(VTDevice* device);
    void closeUpdater();
    void startInstallingNewVersion();
    void connectStoreWindow();
    void connectScenePanel();
    void connectCanvas();
    void connectPropertyInspector();
    void connectActionTree();
    void buildLayouts();
    void applyToolbarEdition();
    void createTrayIcon();
    // Needs m_canvas and m_debugger, so it can run only after initWidget().
    void createTcpServer();
    // Connected on the first show to the monitor that reports which application is in front.
    void onFrontApplicationDisplayed(const ProfileInformation& entry);
    void setDeviceStatusTitle(bool connected);
    void onDeviceDisconnectNotification(VTDevice* device, const QString& text);
    void onPluginChanged(const QString& pluginName, const QString& pluginsFolder);
    void quitEventLoop();
    // Makes the scene the model's current one; a scene without identifier or path falls back to the model's first.
    void switchDeviceScene(const QString& modelKey, QString profileName, QString profilePath);
    void clearCopiedAction();

    // construct() calls this and the next three in the order they stand here, after the signals of
    // m_keypads have been connected.
    void notificationCenterAddObserver() { m_keypads->notificationCenterAddObserver(); }
    void registerSystemPowerNotifications() { m_keypads->registerSystemPowerNotifications(); }
    void notificationIOServiceAddMatching() { m_keypads->notificationIOServiceAddMatching(); }
    void connectSystemSignal() { m_keypads->connectSystemSignal(); }
    // The counterparts of the first three set-up calls; connectSystemSignal() has none here.
    void notificationCenterRemoveObserver() { m_keypads->notificationCenterRemoveObserver(); }
    void deregisterSystemPowerNotifications() { m_keypads->deregisterSystemPowerNotifications(); }
    void notificationIOServiceRemoveMatching() { m_keypads->notificationIOServiceRemoveMatching(); }

    void showInspectorMultiActionMode(bool shown);

    // Declared first and therefore destroyed last of the members. Child widgets live longer still:
    // the base class deletes them after the members are gone.
    std::unique_ptr<VantorSubWindowFactory> m_factory;
    bool m_restart = false;
    // False until the first showEvent() and true from then on, so it says that the first show has
    // happened, not that it is under way.
    bool m_firstShow = false;
    bool m_maximized = false;
    // First filled with the window's geometry in the first showEvent().
    QRect m_savedGeometry;
    // The tray icon is a child of the window, as are the TCP server, the keypad connections and
    // the saving notice. Qt deletes them with it, so these pointers must not be deleted by hand
    // while the window still uses them.
    VTSystemTrayIcon* m_trayIcon = nullptr;
    VTDebugger* m_debugger = nullptr;
    VTTcpServer* m_tcpServer = nullptr;
    VTIconLibrary* m_iconLibrary = nullptr;
    // Stays null until the settings window is needed, so code that only refreshes it has to check
    // first.
    VTSetting* m_setting = nullptr;
    // A QPointer because the device can be deleted before a settings window is made; it then turns
    // null by itself instead of dangling.
    QPointer<VTDevice> m_settingsDevice;
    Updater* m_updater = nullptr;
    DeviceUploadWindows* m_deviceUploadWindows = nullptr;
    VTStore* m_store = nullptr;
    VTActionCanvasWidget* m_canvas = nullptr;
    VTPropertyInspectorWidget* m_propertyInspector = nullptr;
    VTSearchWidget* m_searchWidget = nullptr;
    VTActionTreeWidget* m_actionTree = nullptr;
    VTToolbarWidget* m_toolbar = nullptr;
    VTMultiActionConfigWidget* m_multiActionConfigWidget = nullptr;
    VTDeviceProfileManageWidget* m_sceneWidget = nullptr;
    // Held for the whole of onUsbDeviceChanged(). A QMutex is not recursive, so nothing called
    // from there may change the current device again on the same thread.
    QMutex m_currentDeviceMutex;
    VTUploadDialog* m_uploadDialog = nullptr;
    // Null until initWidget() has returned, because it is constructed with the canvas.
    KeypadConnections* m_keypads = nullptr;
    SavingNotice* m_savingNotice = nullptr;
    // Holds plain pointers to the action tree and the store. As a member it is destroyed before
    // the window's child widgets are.
    std::unique_ptr<StoreContentCommands> m_storeContent;
};
