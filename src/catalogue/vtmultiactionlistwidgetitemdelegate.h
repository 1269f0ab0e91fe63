#pragma once

#include <QStyledItemDelegate>

// Paints a row of the multi-action item list: the item's icon, its category and name above its title, and the drag
// handle on the right; a selected row on the selection blue. Nothing else: no focus frame, no default painting.
class VTMultiActionListWidgetItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
