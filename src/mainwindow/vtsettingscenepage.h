#pragma once

#include "settings/vtsetting.h"

class VTProfileConfigurator;
class VTProfileEditor;

// The settings window with its Scene page filled: the scene editor beside the application binding. It lives here,
// where every floor may be included, because the settings folder sits below the scenes folder; the window itself
// only holds the page's two places.
class VTSettingScenePage : public VTSetting
{
    Q_OBJECT

public:
    explicit VTSettingScenePage(QWidget* parent = nullptr);

    void initEditProfileWidget(const QString& modelKey) override;
    void updateProfileEditWidgetDisplay(const ProfileInformation& information, bool remove) override;
    void openEditProfileWidget() override;
    void renameProfile(const ProfileInformation& information) override;

    // The Scene page's widgets, built on first use and filled for the current device then.
    VTProfileEditor* profileEditor();
    VTProfileConfigurator* profileConfigurator();

private:
    void buildScenePage();

    VTProfileEditor* m_profileEditor = nullptr;
    VTProfileConfigurator* m_profileConfigurator = nullptr;
    bool m_applicationsOffered = false;
};
