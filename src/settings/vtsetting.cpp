/*
 * Builds the settings window: a row of tab buttons over pages that share one layout, of which
 * showTab leaves one visible. The constructor loads the style sheets, makes buttons and pages in
 * matching order, and then turns the widget into a top-level window. A restart for a new language,
 * a data reset or an update check is only announced by a signal; the language itself is saved here
 * first. Each time the window is shown, showEvent refreshes it for the current device.
 */
#include "settings/vtsetting.h"

#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/dialogs/custommessagebox.h"
#include "plugins/pluginlaunchinfo.h"
#include "profiles/utilities.h"
#include "settings/languagemenu.h"
#include "settings/vtdeviceaddress.h"
#include "widgets/customstyleitemdelegate.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

VTSetting* g_instance = nullptr;

const char* const kPageStyle = "QWidget { background-color: rgb(48, 48, 48); }QPushButton { color: rgb(255, 255, 255); "
                               "background-color: rgb(50, "
                               "50, 50); border: 1px solid rgb(122, 122, 122); border-radius: 5px 5px 0px 0px; "
                               "padding: 2px; }QPushButton:hover { "
                               "background-color: rgb(70, 70, 70); }QPushButton:focus { outline: none; }";
const char* const kPlainPageStyle = "QWidget { background-color: rgb(48, 48, 48); }";
// The checked tab has the same grey, 48, 48, 48, as the page styles above, so the open tab runs
// into its page. Pages with a sheet of their own override this one for the widgets inside them.
const char* const kWindowStyle
    = "QWidget { background-color: rgb(25, 25, 25); }QLabel { color: rgb(255, 255, 255); background-color: rgb(25, 25, "
      "25); }QToolButton { color: rgb(150, 150, 150); text-align: left; background-color: rgb(25, 25, 25); border: "
      "none; "
      "border-top-left-radius: 5px; border-top-right-radius: 5px; }QToolButton:hover { color: rgb(255, 255, 255); "
      "background-color: rgb(70, 70, 70); }QToolButton:checked { color: rgb(230, 230, 230); background-color: rgb(48, "
      "48, 48); }";

QString translated(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// One QFile serves several paths in turn, and setFileName needs a closed file, hence the close
// before returning. A file that cannot be opened gives an empty style sheet, which adds no
// styling.
QString readStyleSheet(QFile& file, const QString& path)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    return text;
}

QPushButton* newButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedHeight(30);
    return button;
}

} // namespace

VTSetting::VTSetting(QWidget* parent)
    : QWidget(parent)
{
    g_instance = this;

    // Read before the pages are built, because newComboBox and newSceneScrollArea use these
    // strings while building.
    QFile styleFile;
    m_comboStyle = readStyleSheet(styleFile, QStringLiteral(":/qss/QComboBox.qss"));
    m_scrollStyle = readStyleSheet(styleFile, QStringLiteral(":/qss/QScrollArea.qss"));
    m_sliderStyle = readStyleSheet(styleFile, QStringLiteral(":/qss/QSlider.qss"));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 0, 0);
    header->setSpacing(0);
    m_tabGroup = new QButtonGroup(this);
    m_tabGroup->setExclusive(true);
    // The order is binding: showTab pairs button and page by index, so m_pages must follow it, and
    // openEditProfileWidget counts on Scene at index 2. The first string of a pair is both the
    // translation key and the start of the object name, as in "SceneTabButton".
    const QList<QPair<const char*, const char*>> tabs {
        {"General", "通用"}, {"Device", "设备"}, {"Scene", "场景"}, {"Plugins", "插件"}, {"DeviceAddress", "设备地址"}};
    for (const auto& tab : tabs) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(tab.first) + QStringLiteral("TabButton"));
        button->setText(translated(tab.first, tab.second));
        button->setFixedSize(100, 24);
        button->setCheckable(true);
        // clicked comes from the user or from click(), not from setChecked, so showTab can set the
        // buttons without being called again.
        connect(button, &QToolButton::clicked, this, &VTSetting::onToolButtonClicked);
        m_tabGroup->addButton(button);
        m_tabButtons.append(button);
        header->addWidget(button);
    }
    header->addStretch();

    m_pages = {buildGeneralPage(), buildDevicePage(), buildScenePage(), buildPluginsPage(), buildDeviceAddressPage()};
    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    for (QWidget* page : std::as_const(m_pages)) {
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        pages->addWidget(page);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addLayout(pages, 1);

    // The pages lie side by side in one row, so without this they would all be visible next to
    // each other.
    showTab(m_tabButtons.first());

    // Detaching leaves the window without an owner, so the given parent will not delete it. The
    // flags come after, because setParent clears the window type.
    setParent(nullptr);
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    setWindowTitle(translated("Setting", "设置"));
    setFixedSize(700, 540);
    setStyleSheet(QString::fromLatin1(kWindowStyle));
}

VTSetting::~VTSetting() = default;

// Returns the inner column, already part of the page's layout, for the caller to fill. It has
// stretch 1 against 0 for the spacers beside it, so it takes the free width.
QVBoxLayout* VTSetting::newCentredPage(QWidget* page)
{
    page->setStyleSheet(QString::fromLatin1(kPageStyle));
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* column = new QVBoxLayout;
    outer->addStretch();
    outer->addLayout(column, 1);
    outer->addStretch();
    return column;
}

QLabel* VTSetting::newCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedHeight(30);
    return label;
}

VTSetting* VTSetting::GetInstance()
{
    return g_instance;
}

QComboBox* VTSetting::newComboBox(QWidget* parent) const
{
    auto* combo = new QComboBox(parent);
    combo->setFixedHeight(30);
    combo->setMaxVisibleItems(10);
    combo->setStyleSheet(m_comboStyle);
    combo->setItemDelegate(new CustomStyleItemDelegate(combo));
    // The view's window is the drop-down's own top-level frame. Without the frameless and
    // translucent settings, a square frame would show behind corners rounded by a style sheet.
    if (QWidget* popup = combo->view()->window()) {
        popup->setWindowFlags(popup->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        popup->setAttribute(Qt::WA_TranslucentBackground);
    }
    return combo;
}

QWidget* VTSetting::buildGeneralPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("GeneralPage"));
    QVBoxLayout* column = newCentredPage(page);
    const QString edition = VTCoreConfiguration::getSoftwareUUID();

    auto* versionRow = new QHBoxLayout;
    versionRow->setContentsMargins(0, 0, 0, 0);
    versionRow->addWidget(newCaption(translated("SoftwareVersion_", "软件版本："), page));
    m_versionLabel = newCaption(EditionCatalogue::instance().text(edition, QStringLiteral("versionMark"))
            + PluginLaunchInfo::getApplicationVersion(),
        page);
    m_versionLabel->setObjectName(QStringLiteral("VersionLabel"));
    m_versionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // QLabel has no double-click signal, so eventFilter watches for it.
    m_versionLabel->installEventFilter(this);
    versionRow->addWidget(m_versionLabel);
    QPushButton* updateButton = newButton(translated("CheckForUpdates", "检查更新..."), page);
    connect(updateButton, &QPushButton::clicked, this, [this] { Q_EMIT sigCheckForUpdates(false); });
    versionRow->addWidget(updateButton, 1);
    column->addLayout(versionRow);

    auto* languageRow = new QHBoxLayout;
    languageRow->setContentsMargins(0, 0, 0, 0);
    languageRow->addWidget(newCaption(translated("Language_", "语言："), page));
    m_languageComboBox = newComboBox(page);
    m_languageComboBox->setObjectName(QStringLiteral("LanguageComboBox"));
    m_languageComboBox->addItems(LanguageMenu::entries(edition));
    // The stored language is mapped to an entry of this edition's list and written back, so the
    // stored value and the box agree from the start.
    m_languageIndex = LanguageMenu::resolveIndex(edition, Utilities::getLanguage(edition));
    Utilities::saveLanguage(m_languageIndex);
    m_languageComboBox->setCurrentIndex(m_languageIndex);
    // Connected last: setCurrentIndex above could otherwise already run switchLanguage and
    // announce a restart while the window is being built.
    connect(m_languageComboBox, &QComboBox::currentIndexChanged, this, &VTSetting::switchLanguage);
    languageRow->addWidget(m_languageComboBox, 1);
    column->addLayout(languageRow);

    // Start-up options: offered by the list but stored nowhere, so the list stays hidden (updateDisplay).
    m_startupOptions = new QTreeWidget(page);
    m_startupOptions->setHeaderHidden(true);
    m_startupOptions->setRootIsDecorated(false);
    m_startupOptions->setExpandsOnDoubleClick(false);
    m_startupOptions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_startupOptions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_startupOptions->setAnimated(true);
    m_startupOptions->setMinimumHeight(30);
    m_startupOptions->setMaximumHeight(60);
    m_startupOptions->setStyleSheet(
        QStringLiteral("QTreeWidget { color: rgb(230, 230, 230); background-color: rgb(48, 48, 48); border: none; } "
                       "QTreeWidget::item { height: 30px; }"));
    auto* powerOn = new QTreeWidgetItem(m_startupOptions, {translated("PowerOn", "开机启动")});
    powerOn->setToolTip(0, translated("PowerOnToolTips", "系统启动时自动启动软件"));
    powerOn->setFlags(powerOn->flags() | Qt::ItemIsUserCheckable);
    powerOn->setCheckState(0, Qt::Unchecked);
    auto* minimize = new QTreeWidgetItem(powerOn, {translated("Minimize", "最小化")});
    minimize->setToolTip(0, translated("MinimizeToolTips", "启动时最小化到系统托盘"));
    minimize->setFlags((minimize->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEnabled);
    minimize->setCheckState(0, Qt::Unchecked);
    // Minimize depends on PowerOn: ticking PowerOn makes it available, clearing PowerOn disables
    // it and takes its tick away, so it cannot stay ticked alone. A click on the minimize row
    // itself needs no action here.
    connect(m_startupOptions, &QTreeWidget::itemClicked, this, [powerOn, minimize](QTreeWidgetItem* item) {
        if (item != powerOn)
            return;
        const bool on = powerOn->checkState(0) == Qt::Checked;
        minimize->setFlags(on ? minimize->flags() | Qt::ItemIsEnabled : minimize->flags() & ~Qt::ItemIsEnabled);
        if (!on)
            minimize->setCheckState(0, Qt::Unchecked);
    });
    column->addWidget(m_startupOptions);

    // The guidance has no content yet; its button stays hidden.
    m_userGuidanceButton = newButton(translated("UseGuiDance", "操作指引"), page);
    m_userGuidanceButton->hide();
    column->addWidget(m_userGuidanceButton);

    QPushButton* folderButton = newButton(translated("OpenApplicationFolder", "打开应用文件夹"), page);
    folderButton->setObjectName(QStringLiteral("OpenApplicationFolderButton"));
    // AppDataLocation is the user's data folder for this application, not the folder it is
    // installed in.
    connect(folderButton, &QPushButton::clicked, this,
        [] { Utilities::openFileUrl(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)); });
    column->addWidget(folderButton);

    QPushButton* resetButton = newButton(translated("ResetData", "重置数据"), page);
    resetButton->setObjectName(QStringLiteral("ResetDataButton"));
    connect(resetButton, &QPushButton::clicked, this, &VTSetting::resetApplicationData);
    column->addWidget(resetButton);
    column->addStretch();
    return page;
}

QScrollArea* VTSetting::newSceneScrollArea(QWidget* parent) const
{
    auto* area = new QScrollArea(parent);
    area->setContextMenuPolicy(Qt::NoContextMenu);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(m_scrollStyle);
    return area;
}

QWidget* VTSetting::buildScenePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ScenePage"));
    page->setStyleSheet(QString::fromLatin1(kPlainPageStyle));
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    m_sceneEditorArea = newSceneScrollArea(page);
    m_bindingArea = newSceneScrollArea(page);
    // The window is 700 wide; less 20 of margin on either side and 20 between the areas, 640
    // remain. Shares of 2 and 3 give 256 and 384, the fixed widths in placeSceneWidgets, so
    // changing one of these numbers means adjusting the others.
    layout->addWidget(m_sceneEditorArea, 2);
    layout->addWidget(m_bindingArea, 3);
    return page;
}

// Either argument may be null, which leaves that side as it is. The scroll area takes ownership of
// the widget and deletes the one it held before.
void VTSetting::placeSceneWidgets(QWidget* sceneEditor, QWidget* applicationBinding)
{
    if (sceneEditor) {
        sceneEditor->setFixedWidth(256);
        sceneEditor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        m_sceneEditorArea->setWidget(sceneEditor);
    }
    if (applicationBinding) {
        applicationBinding->setFixedWidth(384);
        m_bindingArea->setWidget(applicationBinding);
    }
}

QWidget* VTSetting::buildDeviceAddressPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("DeviceAddressPage"));
    page->setStyleSheet(QString::fromLatin1(kPlainPageStyle));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    m_deviceAddress = new VTDeviceAddress(page);
    layout->addWidget(m_deviceAddress);
    return page;
}

void VTSetting::onToolButtonClicked()
{
    if (auto* button = qobject_cast<QAbstractButton*>(sender()))
        showTab(button);
}

// In the exclusive group, setChecked(false) on the checked button is ignored; it is released when
// the chosen one is checked. Going from tab 0 to 2, step 0 hides its page and step 2 checks button
// 2, which unchecks button 0. A button outside the list would leave every page hidden.
void VTSetting::showTab(QAbstractButton* button)
{
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        const bool chosen = m_tabButtons.at(i) == button;
        m_tabButtons.at(i)->setChecked(chosen);
        m_pages.at(i)->setVisible(chosen);
    }
}

void VTSetting::checkForUpdatesInBackground()
{
    Q_EMIT sigCheckForUpdates(true);
}

void VTSetting::closeUpdateWindow()
{
    Q_EMIT sigCloseUpdateWindow();
}

void VTSetting::announceInstallNewVersion()
{
    Q_EMIT sigStartInstallNewVersion();
}

void VTSetting::initEditProfileWidget(const QString& modelKey)
{
    // The scene editor fills its list itself once it is placed on the Scene page.
    Q_UNUSED(modelKey)
}

void VTSetting::updateProfileEditWidgetDisplay(const ProfileInformation& information, bool remove)
{
    Q_UNUSED(information)
    Q_UNUSED(remove)
}

void VTSetting::renameProfile(const ProfileInformation& information)
{
    // Without a scene editor placed there is no list to rename in; the page that places one forwards to it.
    Q_UNUSED(information)
}

void VTSetting::openEditProfileWidget()
{
    // click() takes the same path as the user's click and lands in onToolButtonClicked; 2 is Scene
    // in the constructor's tab list. activateWindow matters when the window is already open behind
    // another.
    m_tabButtons.at(2)->click();
    show();
    activateWindow();
}

void VTSetting::switchLanguage(int index)
{
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    const QString title = translated("Tips", "提示");
    const QString text = translated("SwitchLanguageToolTips", "应用语言已经切换到%1，程序会在当前窗口关闭后自动重启！")
                             .arg(m_languageComboBox->currentText());
    // An edition for which this is true can still refuse the change; the others save at once and
    // only inform.
    if (LanguageMenu::asksBeforeChange(edition)) {
        const QMessageBox::StandardButton answer = CustomMessageBox::showInformation(LanguageUtilities::instance(),
            nullptr, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
        // Anything but Ok is a refusal. The box is put back with the slot disconnected, or the
        // step back would raise this question again: with 0 stored and 2 picked, Cancel returns to
        // 0 and nothing is saved.
        if (answer != QMessageBox::Ok) {
            disconnect(m_languageComboBox, &QComboBox::currentIndexChanged, this, &VTSetting::switchLanguage);
            m_languageComboBox->setCurrentIndex(m_languageIndex);
            connect(m_languageComboBox, &QComboBox::currentIndexChanged, this, &VTSetting::switchLanguage);
            return;
        }
        qInfo().noquote() << "switchLanguage"
                          << "保存所选语言";
        Utilities::saveLanguage(index);
        m_languageIndex = index;
        // Sent after the save, so that the restarted program finds the new language.
        Q_EMIT sigRestartApplication();
        return;
    }
    Utilities::saveLanguage(index);
    m_languageIndex = index;
    // The answer is not looked at: the language is saved already, and closing the message in
    // whatever way leads to the restart.
    CustomMessageBox::showInformation(
        LanguageUtilities::instance(), nullptr, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    Q_EMIT sigRestartApplication();
}

void VTSetting::resetApplicationData()
{
    // Deleting every scene and setting asks with a way out in every edition.
    const QMessageBox::StandardButton answer = CustomMessageBox::showWarning(LanguageUtilities::instance(), nullptr,
        translated("Warning", "警告"), translated("ResetDataToolTips", "当前操作会清空所有数据，并重新启动程序！"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
    // Closing the message without a choice counts as no. After Ok this function deletes nothing
    // itself; it only sends the signal.
    if (answer != QMessageBox::Ok)
        return;
    qInfo().noquote() << "resetApplicationData"
                      << "重置数据";
    Q_EMIT sigResetApplicationData();
}

bool VTSetting::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_versionLabel && event->type() == QEvent::MouseButtonDblClick)
        Q_EMIT sigShowDebuggerWindow();
    // For the plugins page, the result of handlePluginDrag alone decides whether the event goes on
    // to the page.
    if (watched == m_pluginsPage)
        return handlePluginDrag(event);
    return QWidget::eventFilter(watched, event);
}

void VTSetting::showEvent(QShowEvent* event)
{
    // Runs on each show, so another device chosen while the window was closed is picked up before
    // it appears.
    updateDisplay(Utilities::getCurrentDevice());
    QWidget::showEvent(event);
}
