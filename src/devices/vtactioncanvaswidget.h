#pragma once

#include "devices/deviceviews.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

class KeyEventRouter;
class KeySettingsUpload;
class PluginTileRequests;
class QTcpSocket;
class SoundboardPlayers;
class VTTcpServer;
class QVBoxLayout;
class VTActionCanvasLabel;
class VTDevice;
class VTDeviceDisplayWidget;

// The device area of the main window and the router between devices, device views and the rest of the application.
// One view per keypad model for the whole run; the main window names keypads by vendor and product id with an empty
// serial number, so a model's view is found by its model key alone. Light-control devices get no view. The router
// makes, shows and connects the views and devices itself, and hands the rest to its parts: key events to
// KeyEventRouter, the plugins' requests to PluginTileRequests, sound to SoundboardPlayers, the key settings upload
// to KeySettingsUpload; its slots keep the names the rest of the application connects to.
class VTActionCanvasWidget : public QWidget
{
    Q_OBJECT
    Q_MOC_INCLUDE("tiles/vtactioncanvaslabel.h")
    Q_MOC_INCLUDE("platform/device/vtdevice.h")
public:
    explicit VTActionCanvasWidget(QWidget* parent = nullptr);
    ~VTActionCanvasWidget() override;

    // The display direction the router gives a model's view; -1 for a model that gets no view.
    static int displayDirection(const QString& modelKey);

    VTDeviceDisplayWidget* createDeviceWidget(const QString& modelKey, const QString& serialNumber);
    void updateCurrentWidgetDisplay(const QString& modelKey, const QString& serialNumber, bool initPages);
    void updateDisplayWidgetData(const QString& modelKey, const QString& serialNumber);

    VTDeviceDisplayWidget* getCurrentDisplayWidget() const { return m_views.current(); }
    QList<VTDeviceDisplayWidget*> getDisplayWidgetList() const { return m_views.views(); }
    QList<VTActionCanvasLabel*> getCurrentDisplayActionCanvasLabel() const;
    QList<VTActionCanvasLabel*> getDeviceActionCanvasLabel(const QString& modelKey, const QString& serialNumber) const;
    QList<VTActionCanvasLabel*> getAllActionCanvasLabel() const;
    // The players the overlap mode left playing beside the main one.
    int overlappingPlayerCount() const;
    VTDevice* getDevice(const QString& modelKey, const QString& serialNumber) const;
    bool isDeviceConnected(const QString& modelKey, const QString& serialNumber) const;
    bool isDeviceConnected(int vendorId, int productId, const QString& serialNumber) const;
    QList<VTDevice*> getLampDevices() const { return m_views.lamps(); }

    VTDevice* onDeviceConnected(int vendorId, int productId, const QString& serialNumber, int usagePage, int usage);
    bool onDeviceDisconnected(int vendorId, int productId, const QString& serialNumber);
    VTDevice* onLampDeviceConnected(int vendorId, int productId, const QString& serialNumber);
    bool onLampDeviceDisconnected(int vendorId, int productId, const QString& serialNumber);

    void disableSendImage();
    void enableSendImage();
    void resetActionCanvasLabelClickState();
    void onLockScreen();
    void onUnlockScreen();
    void closeAllDeviceConnected();

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void sigPrintLog(const QString& text);
    void sigDeviceDisconnectNotification(VTDevice* device, const QString& text);
    void sigDeviceConnected(VTDevice* device);
    void sigDeviceDisconnected(VTDevice* device);
    void sigConnectActionCanvasLabelSignal(QList<VTActionCanvasLabel*> labels);
    void sigShowActionCanvasWidget();
    void sigShowUploadProgressDialog(VTDevice* device, int records);
    // A device view's upload window buttons, passed on for the main window to open the window.
    void sigShowScreensaverUpdateWindow(VTDevice* device);
    void sigShowGifDisplayUpdateWindow(VTDevice* device);
    void sigSwitchProfile(const QString& deviceUUID, const QString& profileUUID);
    void sigSwitchToDefaultProfile(const QString& deviceUUID);
    void sigSwitchToPreviousProfile(const QString& deviceUUID);
    void sigSwitchToNextProfile(const QString& deviceUUID);
    void sigControllerChanged(const QString& controller);

public Q_SLOTS:
    void onUsbDeviceConnected(VTDevice* device = nullptr);
    void onUsbDeviceDisconnected(VTDevice* device = nullptr);
    void refreshDisplay(VTDevice* device);

    // Routes one hardware report of a keypad by the model's routing family; events are routed one at a time.
    void handleKeyEvents(VTDevice* device, int code, int state);
    // A soundboard tile shows its playing state only while the main player really plays its sound.
    void updateSomeActionStatus(VTActionCanvasLabel* label);
    void handleKeyEventsThread();
    // Soundboard playback: index -1 plays the tile's own sound, else the soundboard item of that index. The sound
    // keeps playing across page, folder and scene switches.
    void startAudioPlay(VTActionCanvasLabel* label, int index);
    // volume from 0 to 1; only the main player's sound follows it.
    void adjustAudioPlayVolume(VTActionCanvasLabel* label, const QString& actionID, double volume);
    // An empty identifier stops every sound.
    void stopAudioPlay(const QString& actionID);
    // The playing soundboard key shows its second state, a silent one its first.
    void startPlaying(const QString& actionID);
    void stopPlaying(const QString& actionID);
    // The knob displays. A knob turn re-titles the brightness knobs of the turning device with the level of the device
    // on screen; the settings page's brightness slider re-titles those of the device on screen.
    void onUpdateTmpDeviceBrightnessDisplay(VTDevice* device);
    void onUpdateDeviceBrightnessDisplay();
    void onUpdateActionProgressDisplay(VTDevice* device);
    void onUpdateKnobPressedDisplay(VTDevice* device);
    void onUpdateActionMicrophoneDisplay(VTDevice* device);

    // The six inputs of the network keypads' server: arrivals, departures, keys, knob presses and turns (+1
    // clockwise, -1 counter-clockwise, other directions dropped).
    void connectTcpServer(VTTcpServer* server);

    // Network keypads. A device stays only when the device list of the content server names its vendor id, product
    // id and device id exactly; its model's view (made when there is none) then mirrors its pictures to it.
    void onTcpClientConnected(
        QTcpSocket* socket, const QString& vendorId, const QString& productId, const QString& deviceId);
    void onTcpClientDisconnected(QTcpSocket* socket);
    // State 1 presses, 0 releases, anything else presses and releases 50 ms later.
    void handleTcpClientKeyEvents(QTcpSocket* socket, int location, int state);
    void handleTcpClientDialEvents(QTcpSocket* socket, int location, int action, bool pressed);

    // Writes the current scene's keys (one level of folders), their pictures and the network address into the
    // keypad of the one model that keeps them; only while that model is the current device.
    void sendSettingsToDevice();

    // Requests of plugins and their property inspectors, naming a key by its context (PluginTileRequests).
    void onRegisterPlugin(const QString& identifier);
    void onRegisterPropertyInspector(const QString& identifier);
    void onPropertyInspectorDidDisappear(const QString& identifier);
    void onSetTitle(const QString& context, const QString& title, int target, int state);
    void onSetImage(const QString& context, const QString& image, int target, int state);
    void onShowAlert(const QString& context);
    void onShowOk(const QString& context);
    void onGetSettings(const QString& context);
    void onSetSettings(const QString& context, const QJsonObject& settings);
    void onSetPrivatePluginActionSettings(const QString& context, const QJsonObject& settings);
    void onGetGlobalSettings(const QString& context);
    void onSetGlobalSettings(const QString& context, const QJsonObject& settings);
    void onSetState(const QString& context, int state);
    void onSwitchToProfile(
        const QString& context, const QString& actionUUID, const QString& device, const QString& profile);
    void onSendToPropertyInspector(const QString& context, const QString& message, const QString& actionUUID);
    void onSendToPlugin(
        const QString& context, const QString& message, const QString& actionUUID, const QJsonObject& payload);
    void onSendToDevice(const QString& context, const QString& actionUUID, const QJsonObject& payload);
    void privatePluginActionWillAppear();
    // After a plugin was installed, removed or came back (or only redraws, without a plugin): the keys of its actions
    // tell it and show whether it is there for their model.
    void isPluginHaveBeenDeleted(const QString& modelKey, const QString& pluginName, const QString& pluginsFolder);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onViewNotification(VTDevice* device, const QString& text);
    void applySwitchLeftRightSetting(VTDeviceDisplayWidget* view) const;
    static bool isStillAttached(const VTDevice* device);
    static bool findOtherAttachedKeypad(
        int vendorId, int productId, const QString& exceptSerial, QString* serialNumber);
    // The device's knobs of the action show the level as "35%" (as a bar on the panel that has level bars), drawn
    // and sent again.
    void showKnobLevel(VTDevice* device, const QString& actionUUID, int level);
    // The knob tiles of a device whose panel draws level bars; none for a device of another model.
    QList<VTActionCanvasLabel*> levelBarKnobs(VTDevice* device);

    QVBoxLayout* m_viewLayout = nullptr;
    DeviceViews m_views;
    QMutex m_displayMutex;
    std::unique_ptr<KeyEventRouter> m_keys;
    std::unique_ptr<SoundboardPlayers> m_sound;
    std::unique_ptr<PluginTileRequests> m_plugins;
    std::unique_ptr<KeySettingsUpload> m_upload;
    // HID usage page and usage of each model's last arrival, for re-opening the view on a second keypad.
    QHash<QString, QPair<int, int>> m_usages;
    // Devices the router closed itself; a removal reported after that hands no other keypad the view.
    QSet<VTDevice*> m_closedDevices;
};
