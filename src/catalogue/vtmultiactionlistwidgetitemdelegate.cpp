/*
 * Paints one list row by hand from the strings stored under the list widget's item roles, without
 * calling the base class. The selection fill goes down first, so the pictures and both text lines
 * lie on top of it.
 */
#include "catalogue/vtmultiactionlistwidgetitemdelegate.h"

#include "catalogue/vtmultiactionlistwidget.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A path that names no readable picture draws nothing.
void drawPicture(QPainter* painter, const QRect& target, const QString& path)
{
    // An empty or unreadable path gives a null pixmap, so a row without an icon still paints its
    // text.
    const QPixmap picture(path);
    if (!picture.isNull())
        painter->drawPixmap(target, picture);
}

} // namespace

void VTMultiActionListWidgetItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setPen(QColor(230, 230, 230));
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRect row = option.rect;
    const int left = row.left();
    const int top = row.top();
    const int right = row.right();
    const int bottom = row.bottom();
    // QRect's bottom is inclusive: a 40 pixel row at top 0 has bottom 39 and centre 19, putting
    // the icon at 10 to 29.
    const int centre = (top + bottom) / 2;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, QColor(0, 120, 255));
    drawPicture(
        painter, QRect(left + 11, centre - 9, 20, 20), index.data(VTMultiActionListWidget::IconPathRole).toString());
    painter->drawText(QRect(QPoint(left + 40, top), QPoint(right, top + 20)), Qt::AlignLeft | Qt::AlignVCenter,
        index.data(VTMultiActionListWidget::TextRole).toString());
    painter->drawText(QRect(QPoint(left + 40, top + 20), QPoint(right, bottom)), Qt::AlignLeft | Qt::AlignVCenter,
        index.data(VTMultiActionListWidget::TitleRole).toString());
    drawPicture(painter, QRect(right - 31, centre - 11, 24, 24),
        index.data(VTMultiActionListWidget::HandleIconRole).toString());
    // Pairs with save(), so the pen and render hints don't leak into the next row.
    painter->restore();
}
