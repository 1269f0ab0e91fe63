/*
 * Draws a row from its index data and rectangle without calling the base class's paint, so
 * whatever a row shows has to be drawn here. The category flag picks colours, font weight and icon
 * size, while both kinds of row share the same left-hand offsets. The background goes down first,
 * then icon and text over it, all between one save and restore of the painter.
 */
#include "catalogue/vtactiontreewidgetitemdelegate.h"

#include "catalogue/vtactiontreewidget.h"

#include <QPainter>
#include <QPixmap>

VTActionTreeWidgetItemDelegate::VTActionTreeWidgetItemDelegate(
    const QColor& categoryColor, const QColor& catalogueColor, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_categoryColor(categoryColor)
    , m_catalogueColor(catalogueColor)
{ }

void VTActionTreeWidgetItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool category = index.data(VTActionTreeWidget::IsCategoryRole).toBool();
    const QString iconPath = index.data(VTActionTreeWidget::IconPathRole).toString();
    const QString text = index.data(VTActionTreeWidget::DisplayNameRole).toString();
    const QRect r = option.rect;
    // bottom() is the last pixel line inside the row, so a row from 0 with height 40 gives (0 +
    // 39) / 2 = 19.
    const int centreY = (r.top() + r.bottom()) / 2;

    // The view hands the same painter on to the next row, so font, pen and hints must not leak out
    // of this one.
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QFont font = painter->font();
    int iconSize = 19;
    if (category) {
        font.setWeight(QFont::Bold);
        painter->setFont(font);
        painter->fillRect(r, m_categoryColor);
        painter->setPen(QPen(m_catalogueColor, 2));
        // Widened by a pixel on both sides so the side lines fall outside the row; its top line
        // remains as a divider.
        painter->drawRect(QRect(QPoint(r.left() - 1, r.top() + 1), QPoint(r.right() + 1, r.bottom() + 1)));
        painter->setPen(QPen(QColor(230, 230, 230), 1));
        const bool expanded = index.data(VTActionTreeWidget::ExpandedRole).toBool();
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        const QString arrow = expanded ? (hovered ? QStringLiteral(":/images/arrow_down_icon.png")
                                                  : QStringLiteral(":/images/arrow_down_icon_dark.png"))
                                       : (hovered ? QStringLiteral(":/images/arrow_right_icon.png")
                                                  : QStringLiteral(":/images/arrow_right_icon_dark.png"));
        painter->drawPixmap(QRect(r.left() + 7, centreY - 7, 16, 16), QPixmap(arrow));
        iconSize = 23;
    } else {
        font.setWeight(QFont::Normal);
        painter->setFont(font);
        painter->setPen(QPen(QColor(150, 150, 150), 1));
        painter->fillRect(r, m_catalogueColor);
    }

    QPixmap icon(iconPath);
    // A category without a picture stays without one; its text keeps the same indent.
    if (icon.isNull() && !category)
        icon = QPixmap(QStringLiteral(":/images/CategoryIcon/customplugin.png"));
    if (!icon.isNull())
        painter->drawPixmap(
            QRect(r.left() + 42 - iconSize / 2, centreY - iconSize / 2, iconSize + 1, iconSize + 1), icon);

    QRect textRect = r;
    textRect.setLeft(r.left() + 66);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    painter->restore();
}
