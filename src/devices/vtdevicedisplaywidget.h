#pragma once

#include "devices/networkkeypadmirror.h"
#include "profiles/actiondata.h"
#include "profiles/profiledata.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMutex>
#include <QString>
#include <QTcpSocket>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLayout;
class QPushButton;

class VTActionCanvasLabel;
class VTDevice;
class VTGifDisplayLabel;
class VTRadioButton;
class VTScreensaverLabel;
class VTPages;

// The on-screen double of one keypad model: it owns the model's VTDevice and the key tiles of the model's layout,
// runs the full refresh of the device's display and, for the mode models, the three display modes.
class VTDeviceDisplayWidget : public QWidget
{
    Q_OBJECT
    Q_MOC_INCLUDE("tiles/vtactioncanvaslabel.h")
    Q_MOC_INCLUDE("platform/device/vtdevice.h")
public:
    // The router passes 0, 2 or 3; the layouts only record it.
    enum DisplayDirection
    {
        DisplayDirection0 = 0,
        DisplayDirection1 = 1,
        DisplayDirection2 = 2,
        DisplayDirection3 = 3,
    };
    Q_ENUM(DisplayDirection)

    enum class DisplayMode
    {
        None,
        Animation,
        Screensaver,
        Keystroke,
    };

    VTDeviceDisplayWidget(const QString& modelKey, const QString& serialNumber, QWidget* parent = nullptr);
    ~VTDeviceDisplayWidget() override;

    // The five models with screensaver, keystroke and animation display modes.
    static bool isModeModel(const QString& modelKey);

    // Builds the model's layout once, right after construction; a model no layout names gets no tiles.
    void initWidget(const QString& modelKey, DisplayDirection direction);

    // The outcome is read from VTDevice::isHidDeviceOpen.
    VTDevice* openDevice(int vendorId, int productId, const QString& serialNumber, int usagePage, int usage);
    // True when the device is closed afterwards.
    bool closeDevice();

    VTDevice* getCurrentDevice() const { return m_device; }
    QString getCurrentDeviceUUID() const { return m_modelKey; }
    QString getCurrentDeviceSerialNumber() const { return m_serialNumber; }
    QList<VTActionCanvasLabel*> getActionCanvasLabelList() const { return m_labels; }
    QTcpSocket* getCurrentTcpClient() const { return m_networkKeypad.socket(); }
    DisplayDirection getDisplayDirection() const { return m_displayDirection; }
    DisplayMode getCurrentMode() const { return m_currentMode; }

    // A mode reported by the device: '1' screensaver, '2' keystroke, '3' animation; other codes are ignored.
    void changeMode(int code);
    bool canSendData() const;
    void setSwitchLeftRightWidgetHidden(bool hidden);
    void resetActionCanvasLabelClickState();

    // Settles the device's current scene (creating one when the model has none) and starts the page bar on it.
    void initPageWidget();
    // Installs the profile's actions on the tiles; with refresh a mode model is redrawn in keystroke mode.
    void updateActionData(const ProfileData& profileData, bool refresh);
    // Every tile but the hardware buttons takes the names and paths it saves its action into.
    void updateProfileInfo(const QString& profileName, const QString& profilePath, const QString& mainProfileName,
        const QString& mainProfilePath);
    void willDisappear();
    void willAppear(const QList<QString>& actionUUIDs);
    void propertyInspectorDidAppear(const QString& context);
    void propertyInspectorDidDisappear(const QString& context);
    VTPages* getPageWidget() const { return m_pages; }
    // A network keypad of this model takes over the view: it is greeted and gets a full refresh.
    void onTcpClientConnected(
        QTcpSocket* socket, const QString& vendorId, const QString& productId, const QString& deviceId);
    void onTcpClientDisconnected();
    // One compact JSON message and its line feed; nothing without a network keypad.
    void sendDataToTcpClient(const QByteArray& message);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void sigStopAudioPlay();
    void sigPrintLog(const QString& text);
    void sigSoftwareNotification(VTDevice* device, const QString& text);
    void sigShowActionCanvasWidget();
    void sigWriteThreadHasStarted(VTDevice* device);
    void sigClosedHidDeviceConnection(VTDevice* device);
    void sigHandleKeyEvents(VTDevice* device, int code, int state);
    void sigUpdateActionStatus(VTActionCanvasLabel* label);
    // The "EditScreensaver" and "EditGif" buttons ask for the upload window of the view's device; the windows are
    // the settings' and the main window opens them.
    void sigShowScreensaverUpdateWindow(VTDevice* device);
    void sigShowGifDisplayUpdateWindow(VTDevice* device);

public Q_SLOTS:
    void onModeChanged(bool checked);
    void clearAllDisplay();
    // The JPEG queued for a key, to the network keypad as a data URI.
    void onSetImage(const QString& actionID, int location, int column, int row, const QByteArray& jpegBytes);
    void onRefrushDisplay();
    void refreshDisplay();
    void displayParentWidget(const ActionData& actionData);
    void displayChildWidget(const ActionData& actionData);
    void gotoPreviousPage();
    void gotoNextPage();
    void gotoPage(int page);
    void onPageChanged(const QString& pageIdentifier);

private:
    struct TileFeed;

    VTActionCanvasLabel* createTile(TileFeed& feed, QWidget* parent, const QSize& size);
    QWidget* createBorderedPanel(const QSize& size);
    QWidget* createKnobBackdrop(int size);
    QWidget* createBackdropWithDisc();
    QLayout* buildLayout(const QString& layout, TileFeed& feed, DisplayDirection direction);
    QGridLayout* buildKeyGrid(TileFeed& feed, int rows, int columns, int spacing, int keySize, QWidget* parent);
    QLayout* buildInformationLayout(TileFeed& feed, bool columnFirst);
    QLayout* buildTopInformationLayout(TileFeed& feed);
    QLayout* buildSceneKnobLayout(TileFeed& feed);
    QLayout* buildKnobStripLayout(TileFeed& feed, int panelWidth, int knobSpacing, const QSize& knobSize);
    QLayout* buildSixKnobLayout(TileFeed& feed);
    QLayout* buildOneKnobLayout(TileFeed& feed);
    QLayout* buildModeLayout(TileFeed& feed);
    QLayout* buildKeyboardLayout(TileFeed& feed);
    void createButtonRow(TileFeed& feed, QLayout* row);
    void enterMode(DisplayMode mode);
    void createPageWidget();
    void beginNavigation(const char* function, const char* logText);
    void leaveCurrentProfile();
    void endNavigation();
    void showProfile(const ProfileData& profile);
    bool lockOrRetryLater(QMutex& mutex, const std::function<void()>& retry);
    // Loads a page or folder of the current main scene by its identifier and makes it the current profile; false
    // (logged) when the identifier names no profile folder of the scene.
    bool loadChildProfile(const QString& identifier, ProfileData* profile);
    void onDirectionClicked(int direction);

    QWidget* m_switchLeftRightWidget = nullptr;
    QWidget* m_keyGridWidget = nullptr;
    QWidget* m_modeWidget = nullptr;
    VTRadioButton* m_gifModeButton = nullptr;
    VTRadioButton* m_screensaverModeButton = nullptr;
    VTRadioButton* m_keystrokeModeButton = nullptr;
    DisplayMode m_currentMode = DisplayMode::None;
    QMutex m_modeMutex;
    bool m_echo = true;
    QWidget* m_screensaverWidget = nullptr;
    VTScreensaverLabel* m_screensaverLabel = nullptr;
    QWidget* m_gifWidget = nullptr;
    VTGifDisplayLabel* m_gifLabel = nullptr;
    bool m_canSend = false;
    DisplayDirection m_displayDirection = DisplayDirection2;
    NetworkKeypadMirror m_networkKeypad;
    QColor m_knobBackgroundColor;
    VTDevice* m_device = nullptr;
    QString m_modelKey;
    QString m_serialNumber;
    QList<VTActionCanvasLabel*> m_labels;
    VTPages* m_pages = nullptr;
    QMutex m_pageMutex;
    QMutex m_folderMutex;
};
