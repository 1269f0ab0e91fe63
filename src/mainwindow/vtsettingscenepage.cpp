#include "mainwindow/vtsettingscenepage.h"

#include "appcore/languageutilities.h"
#include "appcore/utilities.h"
#include "platform/monitor/utilitiesmac.h"
#include "scenes/vtprofileconfigurator.h"
#include "scenes/vtprofileeditor.h"

#include <QHBoxLayout>

VTSettingScenePage::VTSettingScenePage(QWidget* parent)
    : VTSetting(parent)
{ }

void VTSettingScenePage::buildScenePage()
{
    m_scenePage = new QWidget(this, Qt::Window);
    m_scenePage->setWindowTitle(
        LanguageUtilities::instance()->getTranslation(QStringLiteral("EditScene"), QStringLiteral("编辑场景")));
    m_profileEditor = new VTProfileEditor(m_scenePage);
    m_profileConfigurator = new VTProfileConfigurator(m_scenePage);
    m_profileConfigurator->setFixedWidth(384);
    auto* layout = new QHBoxLayout(m_scenePage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_profileEditor, 1);
    layout->addWidget(m_profileConfigurator);
    m_scenePage->resize(800, 480);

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
    editor->initProfileListWidget(Utilities::getCurrentDevice());
}

QWidget* VTSettingScenePage::scenePage()
{
    if (!m_scenePage)
        buildScenePage();
    return m_scenePage;
}

VTProfileEditor* VTSettingScenePage::profileEditor()
{
    scenePage();
    return m_profileEditor;
}

VTProfileConfigurator* VTSettingScenePage::profileConfigurator()
{
    scenePage();
    return m_profileConfigurator;
}

void VTSettingScenePage::initEditProfileWidget(const QString& modelKey)
{
    profileEditor()->initProfileListWidget(modelKey);
}

void VTSettingScenePage::updateProfileEditWidgetDisplay(const ProfileInformation& information, bool remove)
{
    // A page built now lists the store's scenes, the new one among them already.
    const bool builtNow = !m_scenePage;
    VTProfileEditor* editor = profileEditor();
    if (builtNow && !remove)
        return;
    editor->updateProfileListWidget(information, remove);
}

void VTSettingScenePage::openEditProfileWidget()
{
    QWidget* page = scenePage();
    // The applications offered are those with a window when the page is first opened; later ones are reached
    // through the chooser's other entry.
    if (!m_applicationsOffered) {
        m_applicationsOffered = true;
        m_profileConfigurator->initAppIdentifier(UtilitiesMac::getAllRunningUIProcessInfo());
    }
    page->show();
    page->raise();
    page->activateWindow();
}
