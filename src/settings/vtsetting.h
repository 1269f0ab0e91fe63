#pragma once

// Stand-in until the settings window is built: its operations do nothing and it never shows itself; its signals are
// the real ones, raised by nothing yet. The operations are virtual so that tests can watch the main window call them.

#include "platform/profileinformation.h"

#include <QString>
#include <QWidget>

class VTDevice;

class VTSetting : public QWidget
{
    Q_OBJECT

public:
    explicit VTSetting(QWidget* parent = nullptr);

    virtual void checkForUpdatesInBackground() { }
    virtual void setCurrentDevice(VTDevice* device) { Q_UNUSED(device) }
    virtual void updateDisplay(QString modelKey) { Q_UNUSED(modelKey) }
    virtual void initEditProfileWidget(const QString& modelKey) { Q_UNUSED(modelKey) }
    virtual void updateProfileEditWidgetDisplay(const ProfileInformation& information, bool remove)
    {
        Q_UNUSED(information)
        Q_UNUSED(remove)
    }
    virtual void openEditProfileWidget() { }
    virtual void closeUpdateWindow() { }

    void setVisible(bool visible) override;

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
};
