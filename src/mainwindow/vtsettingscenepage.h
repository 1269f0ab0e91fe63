#pragma once

#include "settings/vtsetting.h"

class VTProfileConfigurator;
class VTProfileEditor;

// The settings window as far as it is built: the scene page (the scene editor beside the binding panel), the rest
// still the stand-in. Until the window that places the page exists, the page opens as a window of its own from the
// scene panel's edit button. It lives here, where every floor may be included, because the settings folder sits
// below the scenes folder; the settings window takes the page over when it is built.
class VTSettingScenePage : public VTSetting
{
    Q_OBJECT

public:
    explicit VTSettingScenePage(QWidget* parent = nullptr);

    void initEditProfileWidget(const QString& modelKey) override;
    void updateProfileEditWidgetDisplay(const ProfileInformation& information, bool remove) override;
    void openEditProfileWidget() override;

    // The scene page, built on first use and filled for the current device then.
    QWidget* scenePage();
    VTProfileEditor* profileEditor();
    VTProfileConfigurator* profileConfigurator();

private:
    void buildScenePage();

    QWidget* m_scenePage = nullptr;
    VTProfileEditor* m_profileEditor = nullptr;
    VTProfileConfigurator* m_profileConfigurator = nullptr;
    bool m_applicationsOffered = false;
};
