#pragma once

// The settings window: five tabs (General, Device, Scene, Plugins, DeviceAddress) over five pages, one shown at a
// time. General: version (a double click opens the log window), update check, language, data folder, data reset.
// Device: serial number, rotation, screen-off time, brightness, large icons, boot logo, shown per model. Scene: the
// host of the scene editor and the application binding. Plugins: the plugin drop area and the OBS Studio switch.
// DeviceAddress: the network keypad's address page.
//
// The operations the main window calls are virtual so that tests can watch the main window call them.

#include "platform/profileinformation.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class PluginImporter;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class VTDevice;
class VTDeviceAddress;

class VTBootLogoUpload;
class VTSetting : public QWidget
{
    Q_OBJECT

public:
    explicit VTSetting(QWidget* parent = nullptr);
    ~VTSetting() override;

    // The settings window constructed last.
    static VTSetting* GetInstance();

    // The updater is the online subsystem's, above this window: the main window makes it and connects it to
    // sigCheckForUpdates and sigCloseUpdateWindow, and its start of an installation to announceInstallNewVersion.
    // Without those connections the update calls do nothing. A silent check in the background.
    virtual void checkForUpdatesInBackground();
    virtual void setCurrentDevice(VTDevice* device);
    virtual void updateDisplay(QString modelKey);
    virtual void initEditProfileWidget(const QString& modelKey);
    virtual void updateProfileEditWidgetDisplay(const ProfileInformation& information, bool remove);
    virtual void openEditProfileWidget();
    // Releases the updater's web view and closes its window.
    virtual void closeUpdateWindow();

    // The Scene page's two places: the scene editor (left, 256 wide) and the application binding (right, 384 wide).
    // The window takes both widgets over; until they are placed the page shows an empty area. Whoever places them
    // also connects the editor's five scene signals to this window's signals of the same names and fills the
    // forwarders initEditProfileWidget, updateProfileEditWidgetDisplay and renameProfile.
    void placeSceneWidgets(QWidget* sceneEditor, QWidget* applicationBinding);

    // The screen-off choices in milliseconds by combo index (0 never, -10087 follow the system); -10087 outside them.
    static qint64 getScreenOffTime(int index);
    // The index of a screen-off time, the "follow the system" entry for a time the combo does not offer.
    static int screenOffIndexOf(qint64 milliseconds);
    // Rotation by combo index: 1..3 are that many quarter turns, anything else none.
    static int getRotateAngle(int index);
    static int rotateIndexOf(int angleDegrees);
    int getRotateIndex() const;
    int getDefaultScreenOffTimeIndex() const;

    // Drops onto the Plugins page install plugins only while this is set; nothing in the application sets it.
    void setPluginDropEnabled(bool enabled) { m_pluginDropEnabled = enabled; }
    bool isPluginDropEnabled() const { return m_pluginDropEnabled; }
    void importPlugin(const QString& path);

public Q_SLOTS:
    // The updater opened a downloaded installer: raises sigStartInstallNewVersion.
    void announceInstallNewVersion();
    virtual void renameProfile(const ProfileInformation& information);
    void updateSerialNumberDisplay(const QString& serialNumber);
    void updateFirmwareVersionDisplay(const QString& version);
    void updateDeviceBrightnessDisplay(int percent);
    void onScreenOffTimeChanged(qint64 milliseconds);
    void onRotateAngleChanged(int index);
    void clickLargeIconCheckBox(bool checked);
    void clickEnableOBSPluginCheckBox(bool checked);
    void switchLanguage(int index);
    void resetApplicationData();
    void updateFirmware();
    void changedLogo();

Q_SIGNALS:
    void sigRestartApplication();
    void sigResetApplicationData();
    void sigStartInstallNewVersion();
    // silent: the check in the background, which shows the updater only for a newer version.
    void sigCheckForUpdates(bool silent);
    void sigCloseUpdateWindow();
    void sigShowUploadProgressDialog(const QString& modelKey, const QString& serialNumber);
    void sigShowDebuggerWindow();
    void sigPrintLog(const QString& text);
    void sigCreateProfile();
    void sigProfileAppIdentifierChanged(const ProfileInformation& information);
    void sigRenameProfile(const ProfileInformation& information);
    void sigRemoveProfile(const ProfileInformation& information, bool deleteFolder);
    void sigLoadPlugin(const QString& pluginName, const QString& pluginsFolder);
    void sigProfileItemPositionChanged(int from, int to);
    void sigDisplayAngleChanged(VTDevice* device);
    void sigUpdateDeviceBrightnessDisplay();
    void sigUpdateActionList(const QString& pluginName, const QString& pluginsFolder, bool show);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildDevicePage();
    QWidget* buildScenePage();
    QWidget* buildPluginsPage();
    QWidget* buildDeviceAddressPage();
    QComboBox* newComboBox(QWidget* parent) const;
    // A page in the window's page look whose content is a column centred between two stretches.
    static QVBoxLayout* newCentredPage(QWidget* page);
    static QLabel* newCaption(const QString& text, QWidget* parent);
    QScrollArea* newSceneScrollArea(QWidget* parent) const;
    void onToolButtonClicked();
    void showTab(QAbstractButton* button);
    void onScreenOffChoice(int index);
    void onBrightnessAction(int action);
    void selectStoredScreenOffTime();
    bool handlePluginDrag(QEvent* event);
    void showPluginsTab(bool shown);

    QPointer<VTDevice> m_device;
    QMetaObject::Connection m_brightnessReport;
    // Whether the brightness row is shown for the model on the page.
    bool m_brightnessShown = false;
    QString m_comboStyle;
    QString m_scrollStyle;
    QString m_sliderStyle;
    bool m_pluginDropEnabled = false;
    PluginImporter* m_importer = nullptr;

    QList<QToolButton*> m_tabButtons;
    QList<QWidget*> m_pages;
    QButtonGroup* m_tabGroup = nullptr;

    // General page.
    QLabel* m_versionLabel = nullptr;
    QComboBox* m_languageComboBox = nullptr;
    int m_languageIndex = -1;
    QTreeWidget* m_startupOptions = nullptr;
    QPushButton* m_userGuidanceButton = nullptr;

    // Device page.
    QLabel* m_serialNumberLabel = nullptr;
    QList<QWidget*> m_firmwareRow;
    QLabel* m_rotateCaption = nullptr;
    QComboBox* m_rotateComboBox = nullptr;
    QComboBox* m_screenOffComboBox = nullptr;
    QLabel* m_brightnessCaption = nullptr;
    QSlider* m_brightnessSlider = nullptr;
    QCheckBox* m_largeIconCheckBox = nullptr;
    QPushButton* m_logoButton = nullptr;

    // Scene page.
    QScrollArea* m_sceneEditorArea = nullptr;
    QScrollArea* m_bindingArea = nullptr;

    // Plugins page.
    QWidget* m_pluginsPage = nullptr;
    QLabel* m_importHintLabel = nullptr;
    QCheckBox* m_obsCheckBox = nullptr;

    VTDeviceAddress* m_deviceAddress = nullptr;
    // Made when the boot-logo button is first pressed.
    VTBootLogoUpload* m_bootLogoUpload = nullptr;
};
