/*
 * Builds the settings window's Scene page on first use and wires its two widgets to each other and
 * to the window's own signals. The two getters build the page when their widget is missing, and
 * the overrides go through profileEditor(), so whichever call comes first does the building.
 * Selection and conflict signals stay between the two widgets, while changes to the profiles leave
 * through the signals of VTSetting.
 */
#include "mainwindow/vtsettingscenepage.h"

#include "platform/monitor/utilitiesmac.h"
#include "profiles/utilities.h"
#include "scenes/vtprofileconfigurator.h"
#include "scenes/vtprofileeditor.h"

VTSettingScenePage::VTSettingScenePage(QWidget* parent)
    : VTSetting(parent)
{ }

void VTSettingScenePage::buildScenePage()
{
    m_profileEditor = new VTProfileEditor;
    m_profileConfigurator = new VTProfileConfigurator;
    placeSceneWidgets(m_profileEditor, m_profileConfigurator);

    VTProfileEditor* editor = m_profileEditor;
    VTProfileConfigurator* configurator = m_profileConfigurator;
    connect(editor, &VTProfileEditor::sigSelectItem, configurator, &VTProfileConfigurator::showProfileConfigurator);
    connect(editor, &VTProfileEditor::sigDeselectItem, configurator, &VTProfileConfigurator::showSelectProfileTips);
    connect(editor, &VTProfileEditor::sigConflictReminder, configurator, &VTProfileConfigurator::onConflictDetected);
    connect(configurator, &VTProfileConfigurator::sigAppIdentifierChanged, editor,
        &VTProfileEditor::onAppIdentifierChanged);
    connect(editor, &VTProfileEditor::sigProfileItemPositionChanged, this, &VTSetting::sigProfileItemPositionChanged);
    connect(editor, &VTProfileEditor::sigCreateProfile, this, &VTSetting::sigCreateProfile);
    connect(editor, &VTProfileEditor::sigProfileAppIdentifierChanged, this, &VTSetting::sigProfileAppIdentifierChanged);
    connect(editor, &VTProfileEditor::sigRenameProfile, this, &VTSetting::sigRenameProfile);
    connect(editor, &VTProfileEditor::sigRemoveProfile, this, &VTSetting::sigRemoveProfile);
    // The list is filled after the connections are made, so a signal the editor emits while
    // filling already reaches its receivers.
    editor->initProfileListWidget(Utilities::getCurrentDevice());
}

VTProfileEditor* VTSettingScenePage::profileEditor()
{
    if (!m_profileEditor)
        buildScenePage();
    return m_profileEditor;
}

VTProfileConfigurator* VTSettingScenePage::profileConfigurator()
{
    if (!m_profileConfigurator)
        buildScenePage();
    return m_profileConfigurator;
}

void VTSettingScenePage::initEditProfileWidget(const QString& modelKey)
{
    profileEditor()->initProfileListWidget(modelKey);
}

void VTSettingScenePage::updateProfileEditWidgetDisplay(const ProfileInformation& information, bool remove)
{
    // A page built now lists the store's scenes, the new one among them already.
    const bool builtNow = !m_profileEditor;
    // This call may build the page and set m_profileEditor, which is why builtNow is worked out
    // before it. A removal is passed on even to a page built just now.
    VTProfileEditor* editor = profileEditor();
    if (builtNow && !remove)
        return;
    editor->updateProfileListWidget(information, remove);
}

void VTSettingScenePage::renameProfile(const ProfileInformation& information)
{
    profileEditor()->renameProfile(information);
}

void VTSettingScenePage::openEditProfileWidget()
{
    // Called for its side effect: m_profileConfigurator is used below without a null check, and
    // only the build sets it.
    profileEditor();
    // The applications offered are those with a window when the page is first opened; later ones are reached
    // through the chooser's other entry.
    if (!m_applicationsOffered) {
        m_applicationsOffered = true;
        m_profileConfigurator->initAppIdentifier(UtilitiesMac::getAllRunningUIProcessInfo());
    }
    VTSetting::openEditProfileWidget();
    raise();
}
