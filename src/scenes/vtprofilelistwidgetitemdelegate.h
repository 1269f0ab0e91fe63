#pragma once

#include <QStyledItemDelegate>

// Paints the scene list's rows (icon, name, the bound application's icon) and gives the in-place rename editor,
// which keeps the old name when it is closed empty.
class VTProfileListWidgetItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit VTProfileListWidgetItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
