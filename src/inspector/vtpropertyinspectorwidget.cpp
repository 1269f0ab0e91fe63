#include "inspector/vtpropertyinspectorwidget.h"

#include "appcore/languageutilities.h"
#include "inspector/inspectortext.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

using vt::inspector::translated;

namespace {

const QString kBackToParent = QStringLiteral("com.corvel.vantor.profile.backtoparent");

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

VTPropertyInspectorWidget::~VTPropertyInspectorWidget() = default;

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

void VTPropertyInspectorWidget::showTip(QLabel* tip)
{
    if (VTActionCanvasLabel* tile = editedTile())
        tile->setPropertyInspectorContext(QString());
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
    m_selectActionTips->hide();
    m_addActionTips->hide();
    m_categoryLabel->clear();
    m_nameLabel->clear();
    m_inspectorArea->show();
}

void VTPropertyInspectorWidget::showActionPropertyInspectorWidget(VTActionCanvasLabel* tile)
{
    if (VTActionCanvasLabel* previous = editedTile())
        previous->setPropertyInspectorContext(QString());
    if (!tile)
        return;
    tile->setFocus(Qt::OtherFocusReason);
    m_imageWell->setActionCanvasLabel(tile);
    m_titleEdit->setEnabled(tile->userTitleEnabled());
    initAllActionsConfigWidgetDisplay();
    const ActionData actionData = tile->getActionData();
    m_nameLabel->setText(actionData.name);
    m_deleteButton->show();
    if (actionData.uuid.isEmpty())
        return;
    if (actionData.uuid == kBackToParent)
        m_deleteButton->hide();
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
