/*
 * Swaps the panel between two hints and the settings of the edited key, and writes the user's
 * changes back to that key. Showing a key hands its tile to the image well, hides the pages and
 * lets dispatchPage choose a page for the action; an item of a multi-action takes the same path
 * with isItem set. The edit slots look up the tile when their signal arrives and drop the change
 * if there is none. m_key carries the shared state: the multi-action mode, the current item index
 * and the filling flag that tells loaded titles from typed ones.
 */
#include "inspector/vtpropertyinspectorwidget.h"

#include "actions/actionregistry.h"
#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/actionsettingsschema.h"
#include "inspector/editedkey.h"
#include "inspector/fontstylewidget.h"
#include "inspector/listenhotkeyinputbutton.h"
#include "inspector/mouseeventpluginwidget.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspector/vtmultiactiondelaysconfigwidget.h"
#include "platform/input/hook.h"
#include "plugins/plugincategories.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/youtube/youtubepluginwidget.h"
#include "tiles/vtactioncanvaslabel.h"
#include "widgets/inspectortext.h"
#include "widgets/vtbaseselectbutton.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace vt::actions;
using vt::inspector::translated;

QString VTPropertyInspectorWidget::styleSheetResource(const QString& editionId)
{
    return EditionCatalogue::instance().styleSheet(QStringLiteral("PropertyInspectorWidget"), editionId);
}

// The order of construction counts. m_key is built on the image well, the page groups take m_key,
// and the system pages also take the title field. showSelectActionTipsWidget stays at the end
// because showTip uses the plugin page, the well and the settings area, so all of them must exist
// by then.
VTPropertyInspectorWidget::VTPropertyInspectorWidget(QWidget* parent)
    : QWidget(parent)
{
    // If the sheet can't be opened, no style sheet is set and the panel keeps the style it
    // inherits.
    QFile sheet(styleSheetResource(VTCoreConfiguration::getSoftwareUUID()));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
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
    m_delaysEditor = new VTMultiActionDelaysConfigWidget(settingsColumn);
    connect(m_delaysEditor, &VTMultiActionDelaysConfigWidget::sigDelaysChanged, this,
        &VTPropertyInspectorWidget::onMultiActionDelaysChanged);
    m_delaysEditor->hide();
    m_deleteButton = new QPushButton(settingsColumn);
    m_deleteButton->setObjectName(QStringLiteral("deleteActionButton"));
    m_deleteButton->setFixedHeight(24);
    m_deleteButton->setToolTip(translated("DeleteActionToolTips", "删除当前操作"));
    m_deleteButton->setIcon(QIcon(QStringLiteral(":/images/delete.png")));
    connect(m_deleteButton, &QPushButton::clicked, this, &VTPropertyInspectorWidget::deleteCurrentAction);
    headerRow->addWidget(m_categoryLabel);
    headerRow->addWidget(m_nameLabel, 1);
    headerRow->addWidget(m_delaysEditor);
    headerRow->addWidget(m_deleteButton);

    auto* divider = new QLabel(settingsColumn);
    divider->setObjectName(QStringLiteral("lineLabel"));
    divider->setFixedSize(500, 1);
    divider->setFocusPolicy(Qt::NoFocus);

    m_imageWell = new VTActionPropertyInspectorLabel(settingsColumn);
    m_imageWell->setToolTip(translated("ChangeActionIconToolTips", "鼠标右键点击可以更换图标"));
    m_imageWell->setVantorWidget(parent);
    m_key = new EditedKey(m_imageWell, this);
    connect(m_key, &EditedKey::itemTitleChanged, this, &VTPropertyInspectorWidget::sigMultiActionItemTitleChanged);
    auto* imageColumn = new QVBoxLayout;
    imageColumn->setContentsMargins(0, 0, 0, 0);
    imageColumn->addSpacing(5);
    imageColumn->addWidget(m_imageWell);
    m_imageTip = new QLabel(settingsColumn);
    m_imageTip->setFixedWidth(76);
    m_imageTip->setWordWrap(true);
    m_imageTip->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_imageTip->hide();
    imageColumn->addWidget(m_imageTip);
    m_switchRadioRow = new QWidget(settingsColumn);
    m_switchRadioRow->setMaximumWidth(76);
    auto* radioLayout = new QHBoxLayout(m_switchRadioRow);
    radioLayout->setContentsMargins(0, 0, 0, 0);
    radioLayout->addSpacing(5);
    m_switchRadio0 = new QRadioButton(m_switchRadioRow);
    m_switchRadio1 = new QRadioButton(m_switchRadioRow);
    m_switchRadio0->resize(25, 25);
    m_switchRadio1->resize(25, 25);
    radioLayout->addStretch();
    radioLayout->addWidget(m_switchRadio0);
    radioLayout->addStretch();
    radioLayout->addWidget(m_switchRadio1);
    radioLayout->addStretch();
    m_switchRadioRow->hide();
    // clicked is raised by the user's click but not by setChecked. Showing a stored index, or
    // following sigHotkeySwitchRadio below, therefore moves the radio without writing the settings
    // again.
    connect(
        m_switchRadio0, &QRadioButton::clicked, this, [this] { writeSwitchIndex(0); }, Qt::DirectConnection);
    connect(
        m_switchRadio1, &QRadioButton::clicked, this, [this] { writeSwitchIndex(1); }, Qt::DirectConnection);
    // The two radios share a parent and are exclusive by default, so checking one clears the
    // other. An index other than 0 or 1 leaves both as they are.
    connect(m_imageWell, &VTActionPropertyInspectorLabel::sigHotkeySwitchRadio, this, [this](int index) {
        if (index == 0)
            m_switchRadio0->setChecked(true);
        else if (index == 1)
            m_switchRadio1->setChecked(true);
    });
    imageColumn->addWidget(m_switchRadioRow);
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
    connect(m_titleEdit, &QTextEdit::textChanged, this, &VTPropertyInspectorWidget::titleChanged);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(m_titleEdit, 1);
    m_titleStyleButton = new QPushButton(settingsColumn);
    m_titleStyleButton->setObjectName(QStringLiteral("titleStyleButton"));
    m_titleStyleButton->setToolTip(translated("ChangeTitleStyle", "修改标题样式"));
    m_titleStyleButton->setIcon(QIcon(QStringLiteral(":/images/title_icon.png")));
    titleRow->addWidget(m_titleStyleButton);
    connect(m_titleStyleButton, &QPushButton::clicked, this, &VTPropertyInspectorWidget::showTitleStyleDialog);
    m_titleStyle = new FontStyleWidget(this);
    connect(m_titleStyle, &FontStyleWidget::sendIsShowTitle, this, &VTPropertyInspectorWidget::clickedNoShowTitle);
    connect(
        m_titleStyle, &FontStyleWidget::sendFontPosition, this, &VTPropertyInspectorWidget::clickedFontPositionButton);
    connect(m_titleStyle, &FontStyleWidget::sendFontFamily, this, &VTPropertyInspectorWidget::changedFontFamily);
    connect(m_titleStyle, &FontStyleWidget::sendFontSize, this, &VTPropertyInspectorWidget::changedFontSize);
    connect(m_titleStyle, &FontStyleWidget::sendFontBoldState, this, &VTPropertyInspectorWidget::clickedBoldButton);
    connect(m_titleStyle, &FontStyleWidget::sendFontItalicState, this, &VTPropertyInspectorWidget::clickedItalicButton);
    connect(m_titleStyle, &FontStyleWidget::sendFontUnderLineState, this,
        &VTPropertyInspectorWidget::clickedUnderLineButton);
    connect(m_titleStyle, &FontStyleWidget::sendFontColor, this, &VTPropertyInspectorWidget::changedFontColor);
    m_titleStyle->hide();

    // The settings pages share this one column. A hidden widget takes no room in a box layout, so
    // the page that is shown moves up under the title row, and the stretch at the end takes the
    // height left over.
    auto* pageStack = new QVBoxLayout;
    pageStack->setContentsMargins(0, 5, 0, 5);
    pageStack->addLayout(titleRow);
    m_navigation = new NavigationActionPages(*m_key, settingsColumn);
    const NavigationPages& navigation = m_navigation->widgets();
    pageStack->addWidget(navigation.touchBarNothingHere);
    pageStack->addSpacing(5);
    for (QWidget* page : {navigation.cycleArea, navigation.countRow, navigation.scene, navigation.pageGoto,
             navigation.brightness, navigation.microphone})
        pageStack->addWidget(page);
    m_hotkeys = new HotkeyPages(*m_key, settingsColumn);
    pageStack->addWidget(m_hotkeys->hotkeyPage());
    pageStack->addWidget(m_hotkeys->hotkeySwitchPage());
    m_systemPages = new SystemActionPages(*m_key, m_titleEdit, settingsColumn);
    const SystemPages& system = m_systemPages->widgets();
    for (QWidget* page : {system.website, system.open, system.text, system.password})
        pageStack->addWidget(page);
    m_mousePage = new MouseActionPage(*m_key, settingsColumn);
    for (QWidget* page :
        {static_cast<QWidget*>(m_mousePage->editor()), system.soundboard, navigation.touchBar, navigation.delay})
        pageStack->addWidget(page);
    buildStreamingPages(settingsColumn);
    pageStack->addWidget(m_obsPanel);
    pageStack->addWidget(m_youTubePanel);
    pageStack->addWidget(system.udp);
    m_pluginPage = new PluginSettingsPage(*m_key, settingsColumn);
    pageStack->addWidget(m_pluginPage->page());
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

    // The equal stretches on both sides keep the 520 pixel column in the middle when the panel is
    // wider.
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
    m_titleStyle->deleteLater();
    // Runs while the child widgets still exist; QWidget's destructor deletes them only after this
    // body has ended.
    m_pluginPage->release();
}

VTActionCanvasLabel* VTPropertyInspectorWidget::editedTile() const
{
    return m_key->tile();
}

bool VTPropertyInspectorWidget::isMultiActionEditing() const
{
    return m_key->isMultiActionEditing();
}

int VTPropertyInspectorWidget::currentItemIndex() const
{
    return m_key->currentItemIndex();
}

bool VTPropertyInspectorWidget::writeSetting(const QString& settingName, const QJsonValue& value)
{
    return m_key->writeSetting(settingName, value);
}

void VTPropertyInspectorWidget::listenForHotKeyFocusOut()
{
    // sender() names the button only while this runs as a slot of the button's signal. A plain
    // call from outside a slot hands on null.
    m_hotkeys->listenForHotKeyFocusOut(qobject_cast<ListenHotKeyInputButton*>(sender()));
}

bool VTPropertyInspectorWidget::isSelectActionTipsShown() const
{
    // isHidden() tells the label's own state, so the answer holds even while the panel or its
    // window isn't on screen; isVisible() would be false then. The two queries below rely on the
    // same.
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
    // instance() can be null; there is then no capture to stop.
    if (Hook* hook = Hook::instance())
        hook->disableHook();
}

// Leaves the edited key and shows one of the two hints. The tile's inspector context is cleared
// first, while editedTile() can still name the tile, because detaching the well takes it away. The
// hint that was not asked for is hidden, so the two never stand side by side.
void VTPropertyInspectorWidget::showTip(QLabel* tip)
{
    stopKeyCapture();
    if (VTActionCanvasLabel* tile = editedTile())
        tile->setPropertyInspectorContext(QString());
    m_pluginPage->release();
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

// Gives the callers an empty settings area: hints and pages hidden, header texts cleared. The
// switch radios, the delays editor and the delete button are not reset here and keep their state
// until a caller changes them.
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

// The previous tile's context and the plugin page are let go even when tile is null, but the call
// then ends and the well keeps its tile. Otherwise the well gets the new tile before any page is
// filled, since later calls find the key through editedTile().
void VTPropertyInspectorWidget::showActionPropertyInspectorWidget(VTActionCanvasLabel* tile)
{
    if (VTActionCanvasLabel* previous = editedTile())
        previous->setPropertyInspectorContext(QString());
    m_pluginPage->release();
    if (!tile)
        return;
    tile->setFocus(Qt::OtherFocusReason);
    m_imageWell->setActionCanvasLabel(tile);
    // Has to be set before fillTitle, which reads the field's enabled state to choose between the
    // key's title and the "Disabled" text.
    m_titleEdit->setEnabled(tile->model().record.userTitleEnabled);
    initAllActionsConfigWidgetDisplay();
    const ActionData actionData = tile->model().record;
    showHeader(actionData.uuid, actionData.name);
    m_deleteButton->show();
    // An action whose plugin has been removed is put under "Custom" in the header and gets no
    // page, as its page would be looked up in the plugin's folder.
    if (VTPluginManager::isPluginRemoved(tile->getCurrentDeviceUUID(), actionData.uuid)) {
        m_categoryLabel->setText(translated("Custom_", "自定义："));
        return;
    }
    if (actionData.uuid.isEmpty())
        return;
    if (!isKind(actionData.uuid, ActionKind::HotkeySwitch))
        m_switchRadioRow->hide();
    dispatchPage(tile, actionData.uuid, false);
    fillTitle(tile);
}

void VTPropertyInspectorWidget::fillTitle(VTActionCanvasLabel* tile)
{
    // setPlainText and clear raise textChanged, which runs titleChanged at once. The filling flag
    // makes that slot return, so a title that is only being shown is not handled as if it had been
    // typed. It must be taken back afterwards, or real typing would be dropped too.
    m_key->setFilling(true);
    const QJsonArray states = tile->model().record.states;
    if (!m_titleEdit->isEnabled())
        m_titleEdit->setPlainText(translated("Disabled", "已禁用"));
    else if (states.isEmpty())
        m_titleEdit->clear();
    else
        m_titleEdit->setPlainText(states.first().toObject().value(QLatin1String("Title")).toString());
    m_key->setFilling(false);
}

void VTPropertyInspectorWidget::updatePropertyInspectorActionCanvasLabelPixmap(VTActionCanvasLabel* tile)
{
    // Pictures of other tiles are dropped here, so the well shows nothing but the key being
    // edited.
    if (tile && tile == editedTile())
        m_imageWell->setPixmap(tile->getThisPixmap());
}

void VTPropertyInspectorWidget::sendYouTubeChatMessage(const QString& message)
{
    if (message.isEmpty())
        qCritical().noquote() << "无法将空的消息发送到YouTube";
    else
        m_youTubePanel->sendChatMessage(message);
}

void VTPropertyInspectorWidget::getYouTubeViewersCounts()
{
    m_youTubePanel->showViewersCounts();
}

// Starts the multi-action mode. onMultiActionCurrentItemChanged and the slots that show and hide
// the delays editor return at once outside it, so this has to run before the first item is
// selected.
void VTPropertyInspectorWidget::onShowMultiActionConfigWidget()
{
    m_deleteButton->hide();
    m_navigation->widgets().dirButton->hide();
    m_key->setMultiActionEditing(true);
}

void VTPropertyInspectorWidget::onHideMultiActionConfigWidget()
{
    // Has to run before the mode is ended at the bottom: outside the mode this call returns at
    // once, and the well would stay unclickable, with the delays editor open and the title style
    // button hidden.
    onHideMultiActionDelaysConfigWidget();
    m_deleteButton->show();
    m_navigation->widgets().dirButton->show();
    if (VTActionCanvasLabel* tile = editedTile()) {
        // The tile's selection is reset to -1 before the tile asks for the inspector again, so
        // that no item counts as selected by then.
        tile->setSelectedItemIndex(-1);
        tile->announceInspectorWanted();
    }
    m_key->setMultiActionEditing(false);
}

void VTPropertyInspectorWidget::onMultiActionCurrentItemChanged(int index, const QString& uuid)
{
    if (!m_key->isMultiActionEditing())
        return;
    VTActionCanvasLabel* tile = editedTile();
    if (tile)
        tile->setSelectedItemIndex(index);
    // Both the tile and m_key have the index before a page is shown. The delay page is given the
    // tile's index, while the delays editor reads and writes through the one in m_key.
    m_key->setCurrentItemIndex(index);
    // With the uuid of a group action the panel goes back to the settings of the multi-action key
    // itself, with a clickable well and the title style button in place again.
    if (hasFlag(uuid, ActionFlag::Group)) {
        onHideMultiActionDelaysConfigWidget();
        showMultiActionConfigWidget();
        return;
    }
    // A delay item has neither an icon to change nor waits around it to edit here, so the well,
    // the delays editor and the style button are shut off. Items of a knob operating group keep
    // the icon and style choices but get no delays editor. For other items only the well is
    // locked; onShowMultiActionDelaysConfigWidget opens the delays editor on its own call.
    if (isKind(uuid, ActionKind::MultiActionDelay)) {
        m_imageWell->setClickable(false);
        m_delaysEditor->hide();
        m_switchRadioRow->hide();
        m_titleStyleButton->hide();
    } else if (tile && isKind(tile->model().record.uuid, ActionKind::KnobOperatingGroup)) {
        onHideMultiActionDelaysConfigWidget();
    } else {
        m_imageWell->setClickable(false);
    }
    showMultiActionItemConfigWidget(index, uuid);
}

void VTPropertyInspectorWidget::showMultiActionConfigWidget()
{
    VTActionCanvasLabel* tile = editedTile();
    if (!tile)
        return;
    tile->setPropertyInspectorContext(QString());
    m_pluginPage->release();
    m_titleEdit->setEnabled(true);
    initAllActionsConfigWidgetDisplay();
    // The well may still show the picture of the item selected before, so the key's own picture is
    // put back.
    m_imageWell->setPixmap(tile->getThisPixmap());
    const ActionData own = tile->model().record;
    showHeader(own.uuid, own.name);
    m_navigation->fillCycleArea(tile);
    // Comes after fillCycleArea, so this line decides: here only a random multi-action shows the
    // cycle area.
    m_navigation->widgets().cycleArea->setVisible(isKind(own.uuid, ActionKind::MultiActionRandom));
    const QJsonArray states = tile->model().states();
    m_key->setFilling(true);
    if (states.isEmpty())
        m_titleEdit->clear();
    else
        m_titleEdit->setPlainText(tile->model().title(0));
    m_key->setFilling(false);
}

void VTPropertyInspectorWidget::showMultiActionItemConfigWidget(int index, const QString& uuid)
{
    VTActionCanvasLabel* tile = editedTile();
    m_pluginPage->release();
    if (!tile)
        return;
    tile->setPropertyInspectorContext(QString());
    // Only the picture in the well changes. Its tile stays the multi-action key, so editedTile()
    // still names the key that holds the item.
    m_imageWell->setPixmap(tile->getMultiActionItemPixmap(index));
    m_titleEdit->setEnabled(true);
    initAllActionsConfigWidgetDisplay();
    const ActionData item = Utilities::QJsonObjectToActionData(tile->model().item(index));
    showHeader(uuid, item.name);
    if (VTPluginManager::isPluginRemoved(tile->getCurrentDeviceUUID(), uuid)) {
        m_categoryLabel->setText(translated("Custom_", "自定义："));
        return;
    }
    if (uuid.isEmpty())
        return;
    // An item never shows the switch radios, not even a hotkey switch: dispatchPage shows the row
    // only when isItem is false.
    m_switchRadioRow->hide();
    dispatchPage(tile, uuid, true);
    // The flag is needed as in fillTitle; here the title comes from the first state of the item,
    // not of the key.
    m_key->setFilling(true);
    if (item.states.isEmpty())
        m_titleEdit->clear();
    else
        m_titleEdit->setPlainText(item.states.first().toObject().value(QLatin1String("Title")).toString());
    m_key->setFilling(false);
}

void VTPropertyInspectorWidget::onShowMultiActionDelaysConfigWidget()
{
    if (!m_key->isMultiActionEditing())
        return;
    m_imageWell->setClickable(false);
    if (VTActionCanvasLabel* tile = editedTile()) {
        const QJsonObject delays = tile->model().itemDelays(m_key->currentItemIndex());
        // An item without stored delays shows 1 ms and 100 ms. onMultiActionDelaysChanged compares
        // with the same two defaults, so a change to one place has to be made in the other.
        m_delaysEditor->setMultiActionDelays(ActionSettingsSchema::readInt(delays, QStringLiteral("Delay1"), 1),
            ActionSettingsSchema::readInt(delays, QStringLiteral("Delay2"), 100));
    }
    m_delaysEditor->show();
    m_titleStyleButton->hide();
}

void VTPropertyInspectorWidget::onHideMultiActionDelaysConfigWidget()
{
    if (!m_key->isMultiActionEditing())
        return;
    m_imageWell->setClickable(true);
    m_delaysEditor->hide();
    m_titleStyleButton->show();
}

void VTPropertyInspectorWidget::onMultiActionDelaysChanged(int delay1, int delay2)
{
    // The panel's item index still names the last item after the editor closed; only while it is open does it count.
    VTActionCanvasLabel* tile = editedTile();
    if (!tile || !m_key->isMultiActionEditing() || m_key->currentItemIndex() < 0)
        return;
    // Starts from the stored object, so entries other than the two delays are kept when it is
    // written back.
    QJsonObject delays = tile->model().itemDelays(m_key->currentItemIndex());
    // Values equal to the stored pair end here without a write. A missing entry counts as its
    // default, so 1 and 100 on an item without delays add nothing to it.
    if (ActionSettingsSchema::readInt(delays, QStringLiteral("Delay1"), 1) == delay1
        && ActionSettingsSchema::readInt(delays, QStringLiteral("Delay2"), 100) == delay2)
        return;
    delays.insert(QStringLiteral("Delay1"), delay1);
    delays.insert(QStringLiteral("Delay2"), delay2);
    tile->setMultiActionItemDelaysData(delays, m_key->currentItemIndex());
}

void VTPropertyInspectorWidget::deleteCurrentAction()
{
    if (VTActionCanvasLabel* tile = editedTile())
        tile->askToDeleteAction();
}

void VTPropertyInspectorWidget::keyPressEvent(QKeyEvent* event)
{
    // Asks to delete the action on Delete or Backspace, but not for the key that leads back to the
    // parent folder. Modifiers must be empty, which also leaves out the Delete key of the numeric
    // keypad, as Qt reports that one with KeypadModifier. The event goes on to QWidget in either
    // case.
    VTActionCanvasLabel* tile = editedTile();
    if (tile && !isKind(tile->model().actionUUID(), ActionKind::BackToParent) && tile->isOnClickStyles()
        && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace))
        tile->askToDeleteAction();
    QWidget::keyPressEvent(event);
}

void VTPropertyInspectorWidget::mousePressEvent(QMouseEvent* event)
{
    // A click on the panel's free area takes the selected look off the well and moves the focus
    // out of the title field, so that the next keys reach keyPressEvent.
    m_imageWell->changeToReleaseStyles();
    setFocus(Qt::OtherFocusReason);
    QWidget::mousePressEvent(event);
}

// A page added to the column has to be hidden here as well, or it stays on screen beside the page
// of the next action.
void VTPropertyInspectorWidget::hideAllPages()
{
    m_hotkeys->hideAll();
    m_systemPages->hideAll();
    m_navigation->hideAll();
    m_imageTip->hide();
    m_mousePage->editor()->hide();
    m_obsPanel->hide();
    m_youTubePanel->hide();
    m_pluginPage->page()->hide();
}

// Shows the page that belongs to an action, for a key or, with isItem, for an item of a
// multi-action. It expects the pages to be hidden already and only adds to what is shown. Cases
// that return are finished; those that break go on to the plugin and streaming pages at the end.
void VTPropertyInspectorWidget::dispatchPage(VTActionCanvasLabel* tile, const QString& uuid, bool isItem)
{
    // As items, folder, scene and page actions count as plugin actions, and none of them has a settings page.
    const ActionGroup group = groupOf(uuid);
    if (isItem && (group == ActionGroup::Profile || group == ActionGroup::Page))
        return;
    // The pages are for the actions the registry lists whole; a predefined hotkey has the streaming page's rows.
    const ActionEntry* entry = exactEntryOf(uuid);
    // A uuid without an exact registry entry counts as a plugin action. It matches no case below,
    // takes the default and ends at the uuid check after the switch.
    const ActionKind kind = entry ? entry->kind : ActionKind::Plugin;
    const bool predefined = entry && entry->flags.testFlag(ActionFlag::PredefinedHotkey);
    // Tested before the switch, so a Touch Bar action gets the shared shortcut page whatever its
    // kind; the kind only goes into the check of whether the action works.
    if (group == ActionGroup::TouchBar) {
        // The header names the Touch Bar for a key; an item keeps its own header.
        if (!isItem)
            m_categoryLabel->setText(QStringLiteral("Touchbar："));
        m_navigation->showTouchBarShortcut(shortForm(uuid));
        m_navigation->showWhetherTouchBarActionWorks(kind);
        return;
    }
    switch (kind) {
    case ActionKind::BackToParent:
        // showActionPropertyInspectorWidget shows the delete button before it calls this method,
        // so hiding it here holds. keyPressEvent makes the same exception for the keyboard.
        if (!isItem)
            m_deleteButton->hide();
        return;
    case ActionKind::OpenChild:
        m_navigation->showFolderCount(tile);
        return;
    case ActionKind::ProfileRotate:
        m_navigation->fillSceneChooser(tile);
        return;
    case ActionKind::PageGoto:
        m_navigation->showPageChooser(tile, uuid);
        return;
    case ActionKind::DeviceBrightness:
        m_navigation->showBrightnessChooser(tile, uuid, isItem);
        return;
    case ActionKind::Microphone:
        m_navigation->showMicrophone(tile);
        return;
    case ActionKind::MultiActionDelay:
        if (isItem)
            m_navigation->showDelayItem(tile, tile->model().selectedItemIndex);
        return;
    case ActionKind::MultiActionRoutine:
    case ActionKind::MultiActionRandom:
        m_navigation->fillCycleArea(tile);
        return;
    case ActionKind::KnobOperatingGroup:
        m_navigation->showCount(int(tile->model().record.actions.size()));
        m_imageTip->setText(translated("KnobOperationGroupTip", "点击切换下一操作"));
        m_imageTip->show();
        return;
    case ActionKind::Hotkey:
    case ActionKind::HardwareHotkey:
        // break and not return: a predefined hotkey still has to reach showStreamingPage below.
        if (predefined)
            break;
        m_hotkeys->show(tile, uuid, false);
        return;
    case ActionKind::HotkeySwitch:
        m_hotkeys->show(tile, uuid, true);
        if (!isItem) {
            // The index is read through the schema and not straight from the settings object. A
            // result of 1 checks the second radio and 0 the first; for other numbers the radios
            // stay as they were.
            const int index
                = ActionSettingsSchema::value(uuid, tile->model().settings(), QStringLiteral("Index")).toInt();
            if (index == 1)
                m_switchRadio1->setChecked(true);
            else if (index == 0)
                m_switchRadio0->setChecked(true);
            m_switchRadioRow->show();
        }
        return;
    case ActionKind::MouseEvent:
        m_mousePage->fill(tile);
        return;
    case ActionKind::Website:
    case ActionKind::Open:
    case ActionKind::Text:
    case ActionKind::NetworkUdp:
    case ActionKind::PlayAudio:
        m_systemPages->fill(tile, shortForm(uuid));
        return;
    default:
        break;
    }
    // An action that isn't built in gets the page its manifest names. When no address comes out of
    // it, no page is loaded and the header and title are all there is to edit.
    if (!isBuiltInIdentifier(uuid)) {
        const QString pluginFolder = VTPluginManager::instance()->findPluginPathByUUID(uuid);
        const QString url = pluginInspectorUrl(pluginFolder, Utilities::getManifestJsonData(pluginFolder), uuid);
        if (!url.isEmpty())
            m_pluginPage->load(url);
    } else {
        showStreamingPage(tile, uuid);
    }
}

void VTPropertyInspectorWidget::showHeader(const QString& uuid, const QString& name)
{
    const QString pluginFolder = VTPluginManager::instance()->findPluginPathByUUID(uuid);
    // For a plugin folder such as "/opt/plugins/foo", fileName() gives "foo" and absolutePath()
    // gives "/opt/plugins", the two parts the category lookup takes.
    const QFileInfo folder(pluginFolder);
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    m_categoryLabel->setText(PluginCategories::getPluginCategory(
                                 folder.fileName(), folder.absolutePath(), VTCoreConfiguration::getCategory(), edition)
        + QStringLiteral("："));
    const QString translatedName = Utilities::getActionTranslatedText(
        Utilities::getTranslatedFilePath(edition, pluginFolder), uuid, QStringLiteral("Name"));
    // The translated name wins; the name stored with the action stands in when there is no
    // translation.
    m_nameLabel->setText(translatedName.isEmpty() ? name : translatedName);
}

void VTPropertyInspectorWidget::writeSwitchIndex(int index)
{
    VTActionCanvasLabel* tile = editedTile();
    if (!tile)
        return;
    // Works on a copy of the settings, so the other entries are saved along with the new index.
    // The key's picture is redrawn and sent only if the save succeeds.
    QJsonObject settings = tile->model().settings();
    settings.insert(QStringLiteral("Index"), index);
    if (m_key->saveSettings(tile, settings)) {
        tile->updateThisPixmap();
        tile->sendThisPixmap();
    }
}

void VTPropertyInspectorWidget::titleChanged()
{
    VTActionCanvasLabel* tile = editedTile();
    // Besides text that is only being loaded, this leaves out keys that don't allow a title of
    // their own: their field holds the word "Disabled", which must not become the title.
    if (!tile || m_key->isFilling() || !tile->model().record.userTitleEnabled)
        return;
    const QString text = m_titleEdit->toPlainText();
    // textChanged can also come without a change of the plain text, for example from formatting;
    // there is then nothing to save.
    if (text == tile->model().title(0))
        return;
    tile->setTitle(text);
    // A title typed for an item is announced with the item's index and the key's picture is left
    // alone. A title of the key itself is part of its picture, so that is refreshed.
    if (m_key->isItemEdited())
        Q_EMIT sigMultiActionItemTitleChanged(text, m_key->currentItemIndex());
    else
        m_key->refreshKeyPicture(tile);
}

void VTPropertyInspectorWidget::showTitleStyleDialog()
{
    if (VTActionCanvasLabel* tile = editedTile()) {
        // The dialog is filled from the tile's first state. Its check box means "don't show", so a
        // visible title gives Unchecked. The alignment goes in as a number: 68 for "bottom", 36
        // for "top" and 132 for anything else, an unset one included.
        const TileModel& model = tile->model();
        const QString alignment = model.titleAlignment(0);
        const int position = alignment == QLatin1String("bottom") ? 68 : alignment == QLatin1String("top") ? 36 : 132;
        // The size comes from the tile: a state without one takes the keypad model's.
        m_titleStyle->initControlState(model.showTitle(0) ? Qt::Unchecked : Qt::Checked, position,
            model.titleFontFamily(0), tile->getTitleFontSize(0), model.titleBold(0), model.titleItalic(0),
            model.titleUnderline(0), model.titleColor(0));
    }
    QWidget* window = parentWidget();
    const QWidget* area = m_inspectorArea;
    const QPoint origin = (window ? window->pos() : QPoint()) + pos();
    // Places the dialog from the middle of the settings area, moved right by a third of its width
    // and up by a fifth of its height. With origin (100, 100), an area of 520 by 400, a button of
    // 24 by 24 and a dialog of 300 by 200, x is 100 + 260 - 12 + 100 = 448 and y is 100 + 200 - 12
    // - 40 = 248.
    m_titleStyle->move(origin.x() + area->width() / 2 - m_titleStyleButton->width() / 2 + m_titleStyle->width() / 3,
        origin.y() + area->height() / 2 - m_titleStyleButton->height() / 2 - m_titleStyle->height() / 5);
    m_titleStyle->show();
}

void VTPropertyInspectorWidget::clickedNoShowTitle(const Qt::CheckState& state)
{
    // In this slot and the style slots below, the tile takes the new value before the key's
    // picture is refreshed, so the refresh finds it in place. Without an edited tile the choice is
    // dropped.
    if (VTActionCanvasLabel* tile = editedTile()) {
        tile->setShowTitleState(state);
        m_key->refreshKeyPicture(tile);
    }
}

void VTPropertyInspectorWidget::clickedFontPositionButton(int flag)
{
    if (VTActionCanvasLabel* tile = editedTile()) {
        tile->setTitleAlignment(flag);
        m_key->refreshKeyPicture(tile);
    }
}

void VTPropertyInspectorWidget::changedFontFamily(const QString& fontFamily)
{
    if (VTActionCanvasLabel* tile = editedTile()) {
        tile->setTitleFontFramily(fontFamily);
        m_key->refreshKeyPicture(tile);
    }
}

void VTPropertyInspectorWidget::changedFontSize(int value)
{
    if (VTActionCanvasLabel* tile = editedTile()) {
        tile->setTitleFontSize(value);
        m_key->refreshKeyPicture(tile);
    }
}

void VTPropertyInspectorWidget::clickedBoldButton(bool isBold)
{
    if (VTActionCanvasLabel* tile = editedTile()) {
        tile->setTitleBoldState(isBold);
        m_key->refreshKeyPicture(tile);
    }
}

void VTPropertyInspectorWidget::clickedItalicButton(bool isItalic)
{
    if (VTActionCanvasLabel* tile = editedTile()) {
        tile->setTitleItalicState(isItalic);
        m_key->refreshKeyPicture(tile);
    }
}

void VTPropertyInspectorWidget::clickedUnderLineButton(bool isUnderLine)
{
    if (VTActionCanvasLabel* tile = editedTile()) {
        tile->setTitleUnderlineState(isUnderLine);
        m_key->refreshKeyPicture(tile);
    }
}

void VTPropertyInspectorWidget::changedFontColor(const QColor& color)
{
    if (VTActionCanvasLabel* tile = editedTile()) {
        tile->setTitleColor(color);
        m_key->refreshKeyPicture(tile);
    }
}

void VTPropertyInspectorWidget::multimediaActionChanged(int actionIndex)
{
    // The picture is shown anew only when writeSetting reports success.
    if (writeSetting(QStringLiteral("actionIdx"), actionIndex))
        m_key->showEditedPicture(editedTile());
}

void VTPropertyInspectorWidget::vMixShortcutChanged(int vMixShortcutIndex)
{
    // Only the setting is written; unlike a change of "actionIdx", it brings no new picture, so
    // the result isn't looked at.
    writeSetting(QStringLiteral("shortcutIdx"), vMixShortcutIndex);
}
