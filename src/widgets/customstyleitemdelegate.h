#pragma once

#include <QStyledItemDelegate>

// The item delegate of the settings window's combo boxes: items are painted as the standard delegate paints them,
// but never with a focus rectangle.
class CustomStyleItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
