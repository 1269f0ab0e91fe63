/*
 * Frames the item list with a title bar and passes its selection on to the outside. The key goes
 * both to the list, which edits it, and to m_tile, which followSelection consults to tell a knob
 * operation group from a multi-action. A selection change is forwarded unchanged and then turned
 * into a request to show or hide the delays editor. The widget neither closes itself nor opens
 * that editor; it only emits the signals.
 */
#include "catalogue/vtmultiactionconfigwidget.h"

#include "actions/actionregistry.h"
#include "appcore/languageutilities.h"
#include "catalogue/vtmultiactionlistwidget.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// Shared by title bar and list so that their edges line up.
constexpr int kMaximumWidth = 1200;

const char kBackButtonStyleSheet[] = R"(
QPushButton { border: none; background-color: rgb(45, 45, 45); background-position: left; color: rgb(230, 230, 230);
    font-size: 16px; font-weight: bold; text-align: left; }
QPushButton:hover { color: rgb(255, 255, 255); }
QPushButton:pressed { color: rgb(200, 200, 200); }
)";

} // namespace

VTMultiActionConfigWidget::VTMultiActionConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* titleBar = new QWidget(this);
    titleBar->setMaximumWidth(kMaximumWidth);
    titleBar->setMinimumHeight(72);
    m_backButton = new QPushButton(titleBar);
    m_backButton->setFixedSize(128, 48);
    m_backButton->setIcon(QIcon(QStringLiteral(":/images/return.png")));
    m_backButton->setStyleSheet(QString::fromLatin1(kBackButtonStyleSheet));
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    titleLayout->addWidget(m_backButton, 0);
    // The empty label takes the stretch and keeps the back button at the left.
    titleLayout->addWidget(new QLabel(titleBar), 1);

    m_list = new VTMultiActionListWidget(this);
    m_list->setMaximumSize(kMaximumWidth, 630);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addWidget(m_list, 1);
    column->addSpacing(8);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(55);
    layout->addLayout(column);
    layout->addSpacing(55);
    // Reaches the children too; the back button and the list have sheets of their own, which win
    // over this one.
    setStyleSheet(QStringLiteral("QWidget { background-color: rgb(45, 45, 45); }"));

    connect(m_backButton, &QPushButton::clicked, this, &VTMultiActionConfigWidget::sigMultiActionConfigCompleted);
    // Slots run in the order they were connected, so outside listeners connected to this widget
    // hear of the selection before the show or hide request.
    connect(m_list, &VTMultiActionListWidget::sigMultiActionCurrentItemChanged, this,
        &VTMultiActionConfigWidget::sigMultiActionCurrentItemChanged);
    connect(m_list, &VTMultiActionListWidget::sigMultiActionCurrentItemChanged, this,
        &VTMultiActionConfigWidget::followSelection);
    setTextIndex(0);
}

void VTMultiActionConfigWidget::setMultiActionPointer(QObject* tile)
{
    // Loading the list emits no selection signal, so a delays editor that is showing stays until a
    // row is chosen. The pointer is guarded and turns null when the key is destroyed.
    m_tile = tile;
    m_list->setMultiActionPointer(tile);
}

void VTMultiActionConfigWidget::setTextIndex(int index)
{
    LanguageUtilities* language = LanguageUtilities::instance();
    if (index == 0)
        m_backButton->setText(language->getTranslation(QStringLiteral("Multiaction"), QStringLiteral("操作流")));
    else if (index == 1)
        m_backButton->setText(
            language->getTranslation(QStringLiteral("KnobOperationGroup"), QStringLiteral("旋钮操作组")));
}

void VTMultiActionConfigWidget::setMultiActionTitle(const QString& title, int row)
{
    m_list->setMultiActionTitle(title, row);
}

void VTMultiActionConfigWidget::followSelection(int row, const QString& actionUUID)
{
    const auto* key = qobject_cast<VTActionCanvasLabel*>(m_tile.data());
    using vt::actions::ActionKind;
    const bool knobGroup = key && vt::actions::isKind(key->getThisActionUUID(), ActionKind::KnobOperatingGroup);
    // Row -1 hides, and so does a delay item in row 2; another action in row 2 of a multi-action
    // shows.
    if (row < 0 || knobGroup || vt::actions::isKind(actionUUID, ActionKind::MultiActionDelay))
        Q_EMIT sigHideMultiActionDelaysConfigWidget();
    else
        Q_EMIT sigShowMultiActionDelaysConfigWidget();
}

void VTMultiActionConfigWidget::paintEvent(QPaintEvent* event)
{
    // A QWidget subclass draws its style sheet background only when it paints PE_Widget itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
