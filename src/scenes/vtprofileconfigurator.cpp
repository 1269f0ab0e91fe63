/*
 * Shows either a hint to select a scene or a panel with the current scene's binding, and reports
 * choices made there through one signal, sigAppIdentifierChanged. The application chooser and the
 * default checkbox are two views of the same value, where "*" means the default scene, so a change
 * in one is carried over to the other before the value is reported. showProfileConfigurator takes
 * the chooser's path through onSelectAppIdentifier, so displaying a scene also reports its
 * binding.
 */
#include "scenes/vtprofileconfigurator.h"

#include "appcore/languageutilities.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"
#include "scenes/appidentifierselectbutton.h"
#include "widgets/adaptivelabel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The fallbacks are Chinese literals and have to be decoded as UTF-8; the keys are plain ASCII,
// for which QLatin1String is enough.
QString translated(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QLatin1String(key), QString::fromUtf8(fallback));
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    AdaptiveLabel::QLabelDisplaysTextAdaptively(label);
    return label;
}

// The program itself is never offered: neither its folder's files nor its own executable.
bool isOwnProgram(const QString& path)
{
    // Both sides get native separators first, so that a path written with backslashes matches on
    // Windows too. The canonical comparison follows links, so a link in another folder that leads
    // to this executable is recognised as well.
    const QString native = QDir::toNativeSeparators(path);
    return native.contains(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()))
        || QFileInfo(path).canonicalFilePath()
        == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

} // namespace

VTProfileConfigurator::VTProfileConfigurator(QWidget* parent)
    : QWidget(parent)
{
    m_hintLabel = new QLabel(translated("SelectScene", "选择场景"), this);
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_panel = new QWidget(this);
    const QString softwareName = VTCoreConfiguration::getSoftwareName();
    // The two-argument arg fills %1 and %2 in one pass, so a percent sign in the software name is
    // not taken for a placeholder.
    m_principleLabel = wrappedLabel(
        translated("WorkingPrincipleTips", "当 %1 应用窗口关闭且以下应用程序位于前台时，%2 将自动切换到此场景。")
            .arg(softwareName, softwareName),
        m_panel);
    m_applicationLabel = new QLabel(translated("App_", "应用程序："), m_panel);
    m_chooser = new AppIdentifierSelectButton(m_panel);
    m_chooser->setFixedHeight(24);
    m_warningIcon = new QLabel(m_panel);
    m_warningIcon->setFixedSize(32, 32);
    m_warningIcon->setPixmap(QPixmap(QStringLiteral(":/images/warning.png")));
    m_warningIcon->setScaledContents(true);
    m_conflictLabel = new QLabel(m_panel);
    m_conflictLabel->setMinimumHeight(32);
    m_conflictLabel->setWordWrap(true);
    m_defaultCheckBox = new QCheckBox(translated("SetDefaultScene", "将此场景设置为默认场景"), m_panel);
    m_defaultTip = wrappedLabel(
        translated("SetDefaultSceneTips", "如果您尚未设置待定应用程序的场景，则将会显示此场景。"), m_panel);

    auto* applicationRow = new QHBoxLayout;
    applicationRow->addWidget(m_applicationLabel);
    applicationRow->addWidget(m_chooser, 1);
    auto* conflictRow = new QHBoxLayout;
    conflictRow->addWidget(m_warningIcon);
    conflictRow->addWidget(m_conflictLabel, 1);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setAlignment(Qt::AlignTop);
    panelLayout->addWidget(m_principleLabel, 1);
    panelLayout->addLayout(applicationRow, 1);
    panelLayout->addLayout(conflictRow, 1);
    panelLayout->addWidget(m_defaultCheckBox, 1);
    panelLayout->addWidget(m_defaultTip, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_hintLabel);
    layout->addWidget(m_panel);
    setStyleSheet(QStringLiteral("QWidget { background-color: rgb(45, 45, 45); }QLabel { color: rgb(150, 150, 150); }"
                                 "QCheckBox { color: rgb(230, 230, 230); }"));

    connect(
        m_chooser, &AppIdentifierSelectButton::sigOptionsChanged, this, &VTProfileConfigurator::onSelectAppIdentifier);
    connect(m_defaultCheckBox, &QCheckBox::stateChanged, this,
        &VTProfileConfigurator::onDefaultProfileCheckBoxStateChanged);
    showSelectProfileTips();
}

QString VTProfileConfigurator::noneEntryText()
{
    return translated("None", "无");
}

void VTProfileConfigurator::initAppIdentifier(const QList<QString>& applicationPaths)
{
    // The none entry comes first and the entry for other applications last, with the paths between
    // them in the order given; a path that is missing or not executable is skipped.
    m_chooser->addItem(noneEntryText());
    for (const QString& path : applicationPaths) {
        if (QFileInfo(path).isExecutable() && !isOwnProgram(path))
            m_chooser->addItem(path);
    }
    m_chooser->addItem(translated("Other...", "其他..."));
}

void VTProfileConfigurator::showProfileConfigurator(const QString& appIdentifier)
{
    m_hintLabel->hide();
    m_warningIcon->hide();
    m_conflictLabel->hide();
    // An empty binding is shown as the none entry's text but reported as the empty value itself;
    // "*" passes through both calls unchanged and ticks the checkbox.
    m_chooser->setSelectedItem(appIdentifier.isEmpty() ? noneEntryText() : appIdentifier);
    onSelectAppIdentifier(appIdentifier);
    m_panel->show();
    // The theme-scene model has no default scene to choose.
    const bool keepsItsOwnDefault
        = ModelCatalogue::instance().isInModelList(QStringLiteral("themeSceneModels"), Utilities::getCurrentDevice());
    m_defaultCheckBox->setVisible(!keepsItsOwnDefault);
    m_defaultTip->setVisible(!keepsItsOwnDefault);
}

void VTProfileConfigurator::showSelectProfileTips()
{
    m_hintLabel->show();
    m_panel->hide();
}

void VTProfileConfigurator::onSelectAppIdentifier(const QString& appIdentifier)
{
    {
        // Without the blocker, going from "*" to an application would untick the box, run the
        // Unchecked branch of onDefaultProfileCheckBoxStateChanged, put the chooser back on the
        // none entry and report an empty binding before the chosen application.
        const QSignalBlocker blocker(m_defaultCheckBox);
        const bool isDefault = appIdentifier == QLatin1String("*");
        if (m_defaultCheckBox->isChecked() != isDefault)
            m_defaultCheckBox->setChecked(isDefault);
    }
    Q_EMIT sigAppIdentifierChanged(appIdentifier);
}

void VTProfileConfigurator::onDefaultProfileCheckBoxStateChanged(int state)
{
    // Unticking leads to no binding, not back to an application chosen before the box was ticked,
    // as that earlier value is not kept here.
    if (state == Qt::Checked) {
        m_chooser->setSelectedItem(QStringLiteral("*"));
        Q_EMIT sigAppIdentifierChanged(QStringLiteral("*"));
    } else if (state == Qt::Unchecked) {
        m_chooser->setSelectedItem(noneEntryText());
        Q_EMIT sigAppIdentifierChanged(QString());
    }
}

void VTProfileConfigurator::onConflictDetected(const QString& text)
{
    // The message stays until showProfileConfigurator runs again.
    m_conflictLabel->setText(text);
    m_warningIcon->show();
    m_conflictLabel->show();
}
