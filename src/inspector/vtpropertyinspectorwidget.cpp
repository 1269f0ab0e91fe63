#include "inspector/vtpropertyinspectorwidget.h"

#include "appcore/languageutilities.h"
#include "appcore/utilities.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/actionsettingsschema.h"
#include "inspector/inspectortext.h"
#include "inspector/mouseeventpluginwidget.h"
#include "inspector/plugininspectorlink.h"
#include "inspector/plugininspectorscript.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "platform/input/hook.h"
#include "plugins/vtpluginmanager.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

using vt::inspector::translated;

namespace {

const QString kBackToParent = QStringLiteral("com.corvel.vantor.profile.backtoparent");
const QString kBuiltInPrefix = QStringLiteral("com.corvel.vantor.");

} // namespace

VTPropertyInspectorWidget::VTPropertyInspectorWidget(QWidget* parent)
    : QWidget(parent)
{
    m_selectActionTips = new QLabel(translated("SelectActionTips", "选择要配置其操作的按键。"), this);
    m_selectActionTips->setAlignment(Qt::AlignCenter);
    m_addActionTips = new QLabel(translated("AddActionTips", "从右侧拖一个操作，将其放入上方的空按键上。"), this);
    m_addActionTips->setAlignment(Qt::AlignCenter);

    m_inspectorArea = new QWidget(this);
    auto* settingsColumn = new QWidget(m_inspectorArea);
    settingsColumn->setFixedWidth(520);

    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    m_categoryLabel = new QLabel(settingsColumn);
    m_categoryLabel->setFixedHeight(24);
    m_nameLabel = new QLabel(settingsColumn);
    m_nameLabel->setFixedHeight(24);
    m_deleteButton = new QPushButton(settingsColumn);
    m_deleteButton->setObjectName(QStringLiteral("deleteActionButton"));
    m_deleteButton->setFixedHeight(24);
    m_deleteButton->setToolTip(translated("DeleteActionToolTips", "删除当前操作"));
    m_deleteButton->setIcon(QIcon(QStringLiteral(":/images/delete.png")));
    connect(m_deleteButton, &QPushButton::clicked, this, &VTPropertyInspectorWidget::deleteCurrentAction);
    headerRow->addWidget(m_categoryLabel);
    headerRow->addWidget(m_nameLabel, 1);
    headerRow->addWidget(m_deleteButton);

    auto* divider = new QLabel(settingsColumn);
    divider->setObjectName(QStringLiteral("lineLabel"));
    divider->setFixedSize(500, 1);
    divider->setFocusPolicy(Qt::NoFocus);

    m_imageWell = new VTActionPropertyInspectorLabel(settingsColumn);
    m_imageWell->setToolTip(translated("ChangeActionIconToolTips", "鼠标右键点击可以更换图标"));
    m_imageWell->setVantorWidget(parent);
    auto* imageColumn = new QVBoxLayout;
    imageColumn->setContentsMargins(0, 0, 0, 0);
    imageColumn->addSpacing(5);
    imageColumn->addWidget(m_imageWell);
    imageColumn->addStretch();

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* titleLabel = new QLabel(translated("Title_", "标题："), settingsColumn);
    titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLabel->setFixedSize(80, 24);
    m_titleEdit = new QTextEdit(settingsColumn);
    m_titleEdit->setObjectName(QStringLiteral("titleEdit"));
    m_titleEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_titleEdit->setFixedHeight(24);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(m_titleEdit, 1);

    auto* pageStack = new QVBoxLayout;
    pageStack->setContentsMargins(0, 5, 0, 5);
    pageStack->addLayout(titleRow);
    pageStack->addSpacing(5);
    buildHotkeyPages(settingsColumn);
    pageStack->addWidget(m_hotkeyPage);
    pageStack->addWidget(m_hotkeySwitchPage);
    m_mouseEditor = new MouseEventPluginWidget(settingsColumn);
    pageStack->addWidget(m_mouseEditor);
    m_pluginPage = new QWidget(settingsColumn);
    auto* pluginLayout = new QVBoxLayout(m_pluginPage);
    pluginLayout->setContentsMargins(0, 0, 0, 0);
    pluginLayout->setAlignment(Qt::AlignTop);
    pageStack->addWidget(m_pluginPage);
    pageStack->addStretch();

    auto* bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->addLayout(imageColumn);
    bodyRow->addLayout(pageStack);

    auto* columnLayout = new QVBoxLayout(settingsColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addLayout(headerRow);
    columnLayout->addWidget(divider);
    columnLayout->addLayout(bodyRow);

    auto* areaLayout = new QHBoxLayout(m_inspectorArea);
    areaLayout->addStretch();
    areaLayout->addWidget(settingsColumn);
    areaLayout->addStretch();

    auto* panelLayout = new QHBoxLayout(this);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_selectActionTips);
    panelLayout->addWidget(m_addActionTips);
    panelLayout->addWidget(m_inspectorArea);

    showSelectActionTipsWidget();
}

VTPropertyInspectorWidget::~VTPropertyInspectorWidget()
{
    releasePropertyInspectorWebView();
}

VTActionCanvasLabel* VTPropertyInspectorWidget::editedTile() const
{
    return m_imageWell->getActionCanvasLabel();
}

bool VTPropertyInspectorWidget::isSelectActionTipsShown() const
{
    return !m_selectActionTips->isHidden();
}

bool VTPropertyInspectorWidget::isAddActionTipsShown() const
{
    return !m_addActionTips->isHidden();
}

bool VTPropertyInspectorWidget::isInspectorAreaShown() const
{
    return !m_inspectorArea->isHidden();
}

void VTPropertyInspectorWidget::stopKeyCapture()
{
    if (Hook* hook = Hook::instance())
        hook->disableHook();
}

void VTPropertyInspectorWidget::showTip(QLabel* tip)
{
    stopKeyCapture();
    if (VTActionCanvasLabel* tile = editedTile())
        tile->setPropertyInspectorContext(QString());
    releasePropertyInspectorWebView();
    m_imageWell->setActionCanvasLabel(nullptr);
    if (m_imageWell->isOnClickStyles())
        m_imageWell->changeToReleaseStyles();
    m_inspectorArea->hide();
    (tip == m_selectActionTips ? m_addActionTips : m_selectActionTips)->hide();
    tip->show();
}

void VTPropertyInspectorWidget::showSelectActionTipsWidget()
{
    showTip(m_selectActionTips);
}

void VTPropertyInspectorWidget::showAddActionTipsWidget()
{
    showTip(m_addActionTips);
}

void VTPropertyInspectorWidget::initAllActionsConfigWidgetDisplay()
{
    stopKeyCapture();
    m_selectActionTips->hide();
    m_addActionTips->hide();
    m_categoryLabel->clear();
    m_nameLabel->clear();
    hideAllPages();
    m_inspectorArea->show();
}

void VTPropertyInspectorWidget::showActionPropertyInspectorWidget(VTActionCanvasLabel* tile)
{
    if (VTActionCanvasLabel* previous = editedTile())
        previous->setPropertyInspectorContext(QString());
    releasePropertyInspectorWebView();
    if (!tile)
        return;
    tile->setFocus(Qt::OtherFocusReason);
    m_imageWell->setActionCanvasLabel(tile);
    m_titleEdit->setEnabled(tile->userTitleEnabled());
    initAllActionsConfigWidgetDisplay();
    const ActionData actionData = tile->getActionData();
    const QString pluginFolder = VTPluginManager::instance()->findPluginPathByUUID(actionData.uuid);
    m_nameLabel->setText(actionData.name);
    m_deleteButton->show();
    if (VTPluginManager::isPluginRemoved(tile->getCurrentDeviceUUID(), actionData.uuid)) {
        m_categoryLabel->setText(translated("Custom_", "自定义："));
        return;
    }
    if (actionData.uuid.isEmpty())
        return;
    const QString uuid = actionData.uuid;
    const auto builtIn = [&uuid](const char* shortForm) { return uuid == kBuiltInPrefix + QLatin1String(shortForm); };
    if (builtIn("profile.backtoparent"))
        m_deleteButton->hide();
    if (builtIn("system.hotkey") || builtIn("system.super.hotkey") || builtIn("hardware.system.hotkey")
        || builtIn("obsstudio.shortcutup") || builtIn("obsstudio.shortcutdn")) {
        showHotkeyPage(tile, uuid, false);
    } else if (builtIn("system.hotkeySwitch")) {
        showHotkeyPage(tile, uuid, true);
    } else if (builtIn("mouse.event")) {
        showMousePage(tile);
    } else if (!actionData.uuid.startsWith(kBuiltInPrefix)) {
        const QString url
            = pluginInspectorUrl(pluginFolder, Utilities::getManifestJsonData(pluginFolder), actionData.uuid);
        if (!url.isEmpty())
            loadPropertyInspectorHtml(url);
    }
    fillTitle(tile);
}

void VTPropertyInspectorWidget::fillTitle(VTActionCanvasLabel* tile)
{
    if (!m_titleEdit->isEnabled()) {
        m_titleEdit->setText(translated("Disabled", "已禁用"));
        return;
    }
    const QJsonArray states = tile->getActionData().states;
    if (states.isEmpty())
        m_titleEdit->clear();
    else
        m_titleEdit->setText(states.first().toObject().value(QLatin1String("Title")).toString());
}

void VTPropertyInspectorWidget::updatePropertyInspectorActionCanvasLabelPixmap(VTActionCanvasLabel* tile)
{
    if (tile && tile == editedTile())
        m_imageWell->setPixmap(tile->getThisPixmap());
}

void VTPropertyInspectorWidget::sendYouTubeChatMessage(const QString& message)
{
    Q_UNUSED(message)
}

void VTPropertyInspectorWidget::getYouTubeViewersCounts() { }

void VTPropertyInspectorWidget::onShowMultiActionConfigWidget()
{
    m_deleteButton->hide();
    m_multiActionEditing = true;
}

void VTPropertyInspectorWidget::onHideMultiActionConfigWidget()
{
    if (m_multiActionEditing)
        m_imageWell->setClickable(true);
    m_deleteButton->show();
    if (VTActionCanvasLabel* tile = editedTile()) {
        tile->setSelectedItemIndex(-1);
        Q_EMIT tile->sigShowActionPropertyInspectorWidget(tile);
    }
    m_multiActionEditing = false;
}

void VTPropertyInspectorWidget::onMultiActionCurrentItemChanged(int index, const QString& uuid)
{
    Q_UNUSED(uuid)
    if (!m_multiActionEditing)
        return;
    if (VTActionCanvasLabel* tile = editedTile())
        tile->setSelectedItemIndex(index);
    m_currentItemIndex = index;
}

void VTPropertyInspectorWidget::onShowMultiActionDelaysConfigWidget()
{
    if (m_multiActionEditing)
        m_imageWell->setClickable(false);
}

void VTPropertyInspectorWidget::onHideMultiActionDelaysConfigWidget()
{
    if (m_multiActionEditing)
        m_imageWell->setClickable(true);
}

void VTPropertyInspectorWidget::deleteCurrentAction()
{
    if (VTActionCanvasLabel* tile = editedTile())
        Q_EMIT tile->sigDeleteThisAction();
}

void VTPropertyInspectorWidget::keyPressEvent(QKeyEvent* event)
{
    VTActionCanvasLabel* tile = editedTile();
    if (tile && tile->getActionUUID() != kBackToParent && tile->isOnClickStyles()
        && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace))
        Q_EMIT tile->sigDeleteThisAction();
    QWidget::keyPressEvent(event);
}

void VTPropertyInspectorWidget::mousePressEvent(QMouseEvent* event)
{
    m_imageWell->changeToReleaseStyles();
    setFocus(Qt::OtherFocusReason);
    QWidget::mousePressEvent(event);
}

void VTPropertyInspectorWidget::hideAllPages()
{
    m_hotkeyPage->hide();
    m_hotkeySwitchPage->hide();
    m_mouseEditor->hide();
    m_pluginPage->hide();
}

void VTPropertyInspectorWidget::showMousePage(VTActionCanvasLabel* tile)
{
    const QString uuid = tile->getActionUUID();
    QJsonObject settings = tile->getSettings();
    bool repaired = false;
    for (const char* key : {"mouseEventIndex", "mouseButtonIndex", "mouseRadioButtonIndex"})
        repaired = ActionSettingsSchema::repair(uuid, settings, QString::fromLatin1(key)) || repaired;
    if (repaired)
        tile->setSettings(settings);
    const auto value = [&](const char* key) {
        return ActionSettingsSchema::value(uuid, settings, QString::fromLatin1(key)).toInt();
    };
    const int event = value("mouseEventIndex");
    const int button = value("mouseButtonIndex");
    m_mouseEditor->setDefaultMouseEvent(event);
    m_mouseEditor->setDefaultMouseButton(button);
    m_mouseEditor->setDefaultMouseRadioButton(value("mouseRadioButtonIndex"));
    m_mouseEditor->clearLineEdit();
    if (value("xCoordinate") > 0)
        m_mouseEditor->setXCoordinate(value("xCoordinate"));
    if (value("yCoordinate") > 0)
        m_mouseEditor->setYCoordinate(value("yCoordinate"));
    if (value("amountOfWheelMovement") != 0)
        m_mouseEditor->setAmountOfWheelMovement(value("amountOfWheelMovement"));
    switch (event) {
    case 0:
        m_mouseEditor->showMouseClickWidget(button);
        break;
    case 1:
        m_mouseEditor->showMouseDoubleClickWidget(button);
        break;
    case 2:
        m_mouseEditor->showMouseMoveWidget();
        break;
    case 3:
        m_mouseEditor->showMouseWheelRollWidget(button);
        break;
    default:
        break;
    }
    m_mouseEditor->show();
    if (Hook* hook = Hook::instance())
        hook->enableMouseHook();
}

QString VTPropertyInspectorWidget::pluginInspectorUrl(
    const QString& pluginFolder, const QJsonObject& manifest, const QString& uuid)
{
    if (pluginFolder.isEmpty() || manifest.isEmpty())
        return QString();
    QString inspectorPath;
    const QJsonArray actions = manifest.value(QLatin1String("Actions")).toArray();
    for (const QJsonValue& action : actions) {
        const QJsonObject entry = action.toObject();
        if (entry.value(QLatin1String("UUID")).toString() == uuid) {
            inspectorPath = entry.value(QLatin1String("PropertyInspectorPath")).toString();
            break;
        }
    }
    if (inspectorPath.isEmpty())
        inspectorPath = manifest.value(QLatin1String("PropertyInspectorPath")).toString();
    if (inspectorPath.isEmpty())
        return QString();
    const QString file = QDir::toNativeSeparators(pluginFolder + QLatin1Char('/') + inspectorPath);
    if (!file.endsWith(QLatin1String(".html")) || !QFile::exists(file))
        return QString();
    // The manifest comes with the plugin: its path may not lead out of the plugin's own folder.
    const QString canonicalFolder = QFileInfo(pluginFolder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(file).canonicalFilePath();
    if (canonicalFolder.isEmpty() || !canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'))) {
        qWarning().noquote() << "Plugin settings page outside its plugin folder refused:" << inspectorPath;
        return QString();
    }
    return QStringLiteral("file:///") + QFileInfo(file).absoluteFilePath();
}

void VTPropertyInspectorWidget::loadPropertyInspectorHtml(const QString& url)
{
    releasePropertyInspectorWebView();
    m_pluginWebView = new QWebEngineView;
    m_pluginWebView->setObjectName(QStringLiteral("PropertyInspectorWebView"));
    m_pluginWebView->setMinimumHeight(150);
    m_pluginWebView->setContextMenuPolicy(Qt::NoContextMenu);
    m_pluginPage->layout()->addWidget(m_pluginWebView);
    connect(m_pluginWebView, &QWebEngineView::loadFinished, this, &VTPropertyInspectorWidget::startPluginPage);
    m_pluginWebView->load(QUrl(url, QUrl::TolerantMode));
}

QJsonObject VTPropertyInspectorWidget::actionInformation(VTActionCanvasLabel* tile)
{
    const QString model = tile->getCurrentDeviceUUID();
    QString device = Utilities::getDeviceInfo(model).value(QLatin1String("id")).toString();
    if (device.isEmpty())
        device = model;
    const QPair<int, int> place
        = Utilities::getCoordinatesByLocation(Utilities::getCurrentDevice(), tile->getLocation());
    const QJsonObject payload {{QStringLiteral("controller"), tile->getController()},
        {QStringLiteral("coordinates"),
            QJsonObject {{QStringLiteral("column"), place.first}, {QStringLiteral("row"), place.second}}},
        {QStringLiteral("isInMultiAction"), tile->isInMultiAction()}, {QStringLiteral("settings"), tile->getSettings()},
        {QStringLiteral("state"), tile->getState()}};
    return {{QStringLiteral("action"), tile->getActionUUID()}, {QStringLiteral("context"), tile->getContext()},
        {QStringLiteral("device"), device}, {QStringLiteral("payload"), payload}};
}

void VTPropertyInspectorWidget::startPluginPage()
{
    m_pluginPage->show();
    m_pluginPage->raise();
    VTActionCanvasLabel* tile = editedTile();
    if (!tile || !m_pluginWebView)
        return;
    PluginInspectorLink* link = PluginInspectorLink::instance();
    // A reload registers anew under a new identifier; the one handed out before is no longer needed.
    if (!m_pluginPageIdentifier.isEmpty())
        link->revokeInspectorIdentifier(m_pluginPageIdentifier);
    m_pluginPageIdentifier = link->issueInspectorIdentifier();
    const QString uuid = tile->getActionUUID();
    const QString folder = VTPluginManager::instance()->findPluginPathByUUID(uuid);
    PluginInspectorScript::Arguments arguments;
    arguments.port = link->serverPort();
    arguments.identifier = m_pluginPageIdentifier;
    arguments.pluginInfo = link->pluginInfo(VTCoreConfiguration::getSoftwareUUID(), folder);
    arguments.actionInfo = actionInformation(tile);
    const QString script = PluginInspectorScript::build(
        PluginInspectorScript::entryPoint(Utilities::getManifestJsonData(folder), uuid), arguments);
    tile->setPropertyInspectorContext(m_pluginPageIdentifier);
    m_pluginWebView->page()->runJavaScript(script);
}

void VTPropertyInspectorWidget::releasePropertyInspectorWebView()
{
    QMutexLocker locker(&m_webViewLock);
    if (!m_pluginWebView)
        return;
    disconnect(m_pluginWebView, nullptr, this, nullptr);
    if (!m_pluginWebView->url().isEmpty())
        m_pluginWebView->stop();
    m_pluginWebView->close();
    delete m_pluginWebView;
    m_pluginWebView = nullptr;
    if (!m_pluginPageIdentifier.isEmpty()) {
        PluginInspectorLink::instance()->revokeInspectorIdentifier(m_pluginPageIdentifier);
        m_pluginPageIdentifier.clear();
    }
}
