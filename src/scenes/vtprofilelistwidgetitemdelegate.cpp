/*
 * Draws a scene row from the three data roles the list stores with each item, and runs the rename.
 * Editing starts with a plain line edit filled from NameRole; a non-empty text goes back into the
 * model under the same role and is then reported to the list, which must be the delegate's parent
 * for that.
 */
#include "scenes/vtprofilelistwidgetitemdelegate.h"

#include "scenes/vtprofilelistwidget.h"
#include "widgets/applicationicon.h"

#include <QLineEdit>
#include <QPainter>

VTProfileListWidgetItemDelegate::VTProfileListWidgetItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{ }

void VTProfileListWidgetItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const int middle = (r.top() + r.bottom()) / 2;
    // The view uses one painter for many rows; save() and the restore() at the end keep the pen
    // and hints from leaking into the next one.
    painter->save();
    painter->setPen(QColor(230, 230, 230));
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, QColor(0, 120, 255));

    // An empty or unreadable path gives a null pixmap, and the row is drawn without a scene icon.
    const QPixmap icon(index.data(VTProfileListWidget::IconPathRole).toString());
    // In a row from 0 to 39 the middle is 19, so the 28 pixel icon covers 6 to 33, with 6 pixels
    // free above and below.
    if (!icon.isNull())
        painter->drawPixmap(QRect(r.left() + 7, middle - 13, 28, 28), icon);

    painter->drawText(r.adjusted(40, 0, -40, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
        index.data(VTProfileListWidget::NameRole).toString());

    const QString application = index.data(VTProfileListWidget::AppIdentifierRole).toString();
    QPixmap applicationIcon;
    // "*" shows the default picture, another identifier its application's icon, and an empty one
    // nothing.
    if (application == QLatin1String("*"))
        applicationIcon = QPixmap(QStringLiteral(":/images/default.png"));
    else if (!application.isEmpty())
        applicationIcon = ApplicationIcon::getApplicationIcon(application);
    if (!applicationIcon.isNull())
        painter->drawPixmap(QPoint(r.right() - 33, middle - 13),
            applicationIcon.scaled(28, 28, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter->restore();
}

QWidget* VTProfileListWidgetItemDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    auto* editor = new QLineEdit(parent);
    editor->setStyleSheet(QStringLiteral("QLineEdit { color:rgb(230, 230, 230); background-color: rgb(45, 45, 45); "
                                         "border: 1px solid rgb(230, 230, 230); }"));
    return editor;
}

void VTProfileListWidgetItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(VTProfileListWidget::NameRole).toString());
}

void VTProfileListWidgetItemDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || line->text().isEmpty())
        return;
    // Taken as typed: a name of blanks is still the user's choice.
    const QString name = line->text();
    // Written before the list is told, so whoever handles the signal finds the new name in the
    // item.
    model->setData(index, name, VTProfileListWidget::NameRole);
    if (auto* list = qobject_cast<VTProfileListWidget*>(parent()))
        list->editorTextChanged(list->item(index.row()), name);
}

// The editor is as wide as the painted name's area but sits one pixel further left; both icons
// stay visible beside it.
void VTProfileListWidgetItemDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect.adjusted(39, 0, -41, 0));
}
