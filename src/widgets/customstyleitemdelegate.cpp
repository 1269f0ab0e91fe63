/*
 * Clears the focus flag in a copy, because the option arrives const, and leaves all the drawing to
 * the standard delegate.
 */
#include "widgets/customstyleitemdelegate.h"

void CustomStyleItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!option.state.testFlag(QStyle::State_HasFocus)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem unfocused(option);
    unfocused.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, unfocused, index);
}
