/*
 * Shows the scenes as rows and turns mouse work on them into signals. A left press stores its
 * position; when a drop reaches the viewport, the event filter takes it over, finds the dragged
 * row from that position, asks dropTarget() for the new place, moves the item and then emits both
 * row numbers. A right release opens the menu, whose Delete and Export entries only emit signals,
 * while Rename opens the delegate's editor. The delegate hands the finished name back through
 * editorTextChanged(), which passes it on as a signal.
 */
#include "scenes/vtprofilelistwidget.h"

#include "appcore/languageutilities.h"
#include "scenes/vtprofilelistwidgetitemdelegate.h"

#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>

namespace {

const char* const kMenuStyle = "QMenu { background-color: rgb(71, 71, 71); padding: 4px; }"
                               "QMenu::item { color: white; background-color: rgb(71, 71, 71); padding: 6px; }"
                               "QMenu::item:selected { background-color: rgb(0, 120, 255); }"
                               "QMenu QLabel { color: rgb(120, 120, 120); background-color: rgb(71, 71, 71); "
                               "padding: 6px 6px 6px 3px; }"
                               "QMenu::separator { height: 2px; }";

const char* const kListStyle
    = "QListWidget { color: rgb(230, 230, 230); background-color: rgb(45, 45, 45); border: none; padding: 0px; }"
      "QScrollBar:vertical { max-width: 10px; min-height: 30px; background: rgb(41, 41, 41); }"
      "QScrollBar::handle:vertical { background: rgb(80, 80, 80); border-radius: 3px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { background: rgb(80, 80, 80); }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: rgb(41, 41, 41); }";

QString translated(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QLatin1String(key), QString::fromUtf8(fallback));
}

} // namespace

VTProfileListWidget::VTProfileListWidget(QWidget* parent)
    : QListWidget(parent)
    , m_menu(new QMenu)
{
    m_menu->setStyleSheet(QLatin1String(kMenuStyle));
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setIconSize(QSize(40, 40));

    QPalette colours = palette();
    // Set for all three groups, so that the rows keep their colours when the window loses focus or
    // the list is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, QColor(38, 38, 38));
        colours.setColor(group, QPalette::Text, QColor(230, 230, 230));
        colours.setColor(group, QPalette::AlternateBase, QColor(38, 38, 38));
    }
    setPalette(colours);
    setAlternatingRowColors(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QLatin1String(kListStyle));

    installEventFilter(this);
    // An item view gets its drops at the viewport, so this is the filter that lets eventFilter()
    // see them.
    viewport()->installEventFilter(this);
    // The list must be the delegate's parent: setModelData() casts parent() back to the list to
    // report a rename.
    setItemDelegate(new VTProfileListWidgetItemDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

VTProfileListWidget::~VTProfileListWidget()
{
    m_menu->clear();
    // The menu was made without a parent, so nothing else deletes it.
    m_menu->deleteLater();
}

QListWidgetItem* VTProfileListWidget::addCustomItem(
    const QString& iconPath, const QString& name, const QString& appIdentifier)
{
    auto* item = new QListWidgetItem;
    item->setData(IconPathRole, iconPath);
    item->setData(NameRole, name);
    item->setData(AppIdentifierRole, appIdentifier);
    // rowHeight is also what dropTarget() halves to find a row's middle, so the height hint and
    // that calculation must stay in step.
    item->setSizeHint(QSize(width(), rowHeight));
    // List items are not editable by default, and editItem() in the rename action would open no
    // editor without this flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    addItem(item);
    return item;
}

void VTProfileListWidget::setAppIdentifier(QListWidgetItem* item, const QString& appIdentifier)
{
    if (!item)
        return;
    item->setData(AppIdentifierRole, appIdentifier);
    viewport()->update();
}

void VTProfileListWidget::editorTextChanged(QListWidgetItem* item, const QString& name)
{
    if (item)
        Q_EMIT sigProfileNameChanged(item, name);
}

void VTProfileListWidget::onTriggeredRenameProfile()
{
    if (QListWidgetItem* item = currentItem())
        editItem(item);
}

void VTProfileListWidget::onTriggeredDeleteProfile()
{
    Q_EMIT sigRemoveProfile();
}

void VTProfileListWidget::onTriggeredExportProfile()
{
    Q_EMIT sigExportProfile();
}

void VTProfileListWidget::showItemMenu(const QPoint& globalPosition)
{
    // Filled anew at each opening, so the texts follow the language in use at that moment.
    m_menu->clear();
    m_menu->addAction(translated("Rename", "重命名"), this, &VTProfileListWidget::onTriggeredRenameProfile);
    m_menu->addAction(translated("Delete", "删除"), this, &VTProfileListWidget::onTriggeredDeleteProfile);
    m_menu->addSeparator();
    m_menu->addAction(translated("Export", "导出"), this, &VTProfileListWidget::onTriggeredExportProfile);
    m_menu->exec(globalPosition);
}

bool VTProfileListWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The view's own drop handling would copy rows; every drop is a move of one row, done here.
    if (watched == viewport() && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        handleItemDragAndDrop(drop);
        drop->accept();
        return true;
    }
    return QListWidget::eventFilter(watched, event);
}

void VTProfileListWidget::mousePressEvent(QMouseEvent* event)
{
    // Only the left button sets the start of a drag; a right click for the menu leaves the stored
    // position alone.
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    QListWidget::mousePressEvent(event);
}

void VTProfileListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        showItemMenu(event->globalPosition().toPoint());
    QListWidget::mouseReleaseEvent(event);
}

int VTProfileListWidget::dropTarget(int from, const QPoint& dropPoint) const
{
    const int rows = count();
    QListWidgetItem* target = itemAt(dropPoint);
    // Below the last row the answer is the full row count, which always means the end. The last
    // row itself has nowhere to go from there.
    if (!target)
        return from == rows - 1 ? -1 : rows;
    const int g = row(target);
    if (g == from)
        return -1;
    const int d = dropPoint.y() - visualItemRect(target).top();
    const int half = rowHeight / 2;
    int to = 0;
    // Rows below the dragged one move up by one when it is taken out, hence g - 1 for a drop on
    // the upper half. With from 1, g 3 and a row height of 40, d = 10 gives 2, between the old
    // rows 2 and 3; d = 30 gives 3, behind the old row 3.
    if (g > from) {
        to = d <= half ? g - 1 : g;
    } else {
        // Exactly on the middle line the first row and the row just above count it as their lower half, so that
        // a drop there never lands the row one place too high.
        const bool upper = d < half || (d == half && g != 0 && g != from - 1);
        // Rows above the dragged one keep their numbers. With from 3 and g 1, d = 10 gives 1 and d
        // = 30 gives 2; with g 2, d = 20 gives 3, which is from itself, so nothing moves.
        to = upper ? g : g + 1;
    }
    return to == from ? -1 : to;
}

// From is the row under the last left press; to is the row the scene is inserted at once taken out of row from,
// or the number of rows for a drop below the last row.
void VTProfileListWidget::handleItemDragAndDrop(QDropEvent* event)
{
    if (count() < 2) {
        setCurrentItem(nullptr);
        return;
    }
    QListWidgetItem* dragged = itemAt(m_pressPosition);
    if (!dragged)
        return;
    const int from = row(dragged);
    const int to = dropTarget(from, event->position().toPoint());
    if (to < 0)
        return;
    // takeItem() hands the item over to this code until it is put back. The same object returns to
    // the list, so pointers to it stay valid.
    QListWidgetItem* item = takeItem(from);
    // count() is one less by now. Of four rows three are left, so both 3 (lower half of the last
    // row) and 4 (drop below it) append.
    if (to >= count())
        addItem(item);
    else
        insertItem(to, item);
    // Sent after the move, with to as calculated: a receiver must take a value equal to the number
    // of rows as the end too.
    Q_EMIT sigProfileItemPositionChanged(from, to);
    setCurrentItem(nullptr);
}
