#pragma once

// Stand-in until the settings window is built: apart from its scene page its operations do nothing and it never
// shows itself; its signals are the real ones. The scene page (the scene editor beside the binding panel) is real:
// until the window that places it exists it opens as a window of its own. The operations are virtual so that tests
// can watch the main window call them.

#include "platform/profileinformation.h"

#include <QString>
#include <QWidget>

class VTDevice;
class VTProfileConfigurator;
class VTProfileEditor;

class VTSetting : public QWidget
{
    Q_OBJECT

public:
    explicit VTSetting(QWidget* parent = nullptr);

    virtual void checkForUpdatesInBackground() { }
    virtual void setCurrentDevice(VTDevice* device) { Q_UNUSED(device) }
    virtual void updateDisplay(QString modelKey) { Q_UNUSED(modelKey) }
    virtual void initEditProfileWidget(const QString& modelKey);
    virtual void updateProfileEditWidgetDisplay(const ProfileInformation& information, bool remove);
    virtual void openEditProfileWidget();
    virtual void closeUpdateWindow() { }

    void setVisible(bool visible) override;

    // The scene page, built on first use and filled for the current device then.
    QWidget* scenePage();
    VTProfileEditor* profileEditor();
    VTProfileConfigurator* profileConfigurator();

Q_SIGNALS:
    void sigRestartApplication();
    void sigResetApplicationData();
    void sigStartInstallNewVersion();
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

private:
    void buildScenePage();

    QWidget* m_scenePage = nullptr;
    VTProfileEditor* m_profileEditor = nullptr;
    VTProfileConfigurator* m_profileConfigurator = nullptr;
    bool m_applicationsOffered = false;
};
