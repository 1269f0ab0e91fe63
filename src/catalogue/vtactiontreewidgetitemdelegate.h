#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Paints the catalogue's rows from their data roles: category rows bold on the category colour with an arrow that
// shows their expanded flag, action rows on the catalogue colour. No selection or focus marks.
class VTActionTreeWidgetItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    VTActionTreeWidgetItemDelegate(
        const QColor& categoryColor, const QColor& catalogueColor, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor m_categoryColor;
    QColor m_catalogueColor;
};
