#pragma once

#include "profiles/actiondata.h"
#include "profiles/plugindata.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPoint>
#include <QPointer>
#include <QString>

class QDropEvent;
class QMenu;
class VTActionCanvasLabel;

// The item list of the multi-action editor: a view of the "Actions" array of one key (a multi-action or a knob
// operation group). Each row stands for one item of the array, in the same order, and every change made here is
// written into the key's array at once, which the key saves through the profile store. Actions dragged from the
// catalogue become new items; rows are selected, reordered by dragging, copied, pasted and deleted.
class VTMultiActionListWidget : public QListWidget
{
    Q_OBJECT

public:
    enum Role
    {
        IconPathRole = Qt::UserRole + 1,
        TextRole = Qt::UserRole + 2,
        TitleRole = Qt::UserRole + 3,
        HandleIconRole = Qt::UserRole + 4,
    };

    static constexpr int kRowHeight = 40;

    explicit VTMultiActionListWidget(QWidget* parent = nullptr);
    ~VTMultiActionListWidget() override;

    // Makes the tile the edited key and builds the rows from its items; null empties the list.
    void setMultiActionPointer(QObject* tile);
    VTActionCanvasLabel* editedTile() const;

    // A catalogue action dropped at position (viewport coordinates) becomes a new item with its default settings.
    void addMultiActionItem(const PluginData& plugin, const ActionData& action, QPoint position);

    QListWidgetItem* addCustomItemWidget(
        const QJsonObject& child, const QString& iconPath, const QString& text, const QString& title);
    QListWidgetItem* insertCustomItemWidget(
        int row, const QJsonObject& child, const QString& iconPath, const QString& text, const QString& title);

    void addMultiActionItemData(const QJsonObject& child);
    void insertMultiActionItemData(int row, const QJsonObject& child);
    void removeMultiActionItemData(int row);
    // The UUID of the item at row; the key's own action UUID for a row beyond its items.
    QString getItemActionUUID(int row) const;

    bool havePasteData() const;
    void handleItemDragAndDrop(QDropEvent* event);
    void swapMultiActionItemData(int from, int to);
    void setMultiActionTitle(const QString& title, int row);

    // Fills the one menu for a right click over a row (overItem) or over empty space; showItemRightClickMenu and
    // showMenu fill and run it, tests read it without running it.
    void fillMenu(bool overItem);
    QMenu* contextMenu() const { return m_menu; }

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void sigMultiActionCurrentItemChanged(int row, const QString& actionUUID);

public Q_SLOTS:
    void onCurrentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void onItemPressed(QListWidgetItem* item);
    void showMenu(const QPoint& globalPosition);
    void showItemRightClickMenu(const QPoint& globalPosition);
    void onTriggeredCopyItemAction();
    void onTriggeredPasteItemAction();
    void onTriggeredDeleteItemAction();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool filterViewportDrag(QEvent* event);
    // The row shown for an item, with the catalogue's picture and name where the item has none.
    void rowLooksOf(const QJsonObject& child, QString& iconPath, QString& text, QString& title) const;
    // Makes the row current and tells the key and the inspector, as a newly made item is.
    void selectNewItem(int row, const QString& actionUUID);
    void storeKnobGroupIndex(int index, bool restartAnimation);
    void moveRow(int from, int to);
    void addMenuEntry(
        const QString& key, const QString& fallback, bool enabled, void (VTMultiActionListWidget::*slot)());

    QMenu* m_menu = nullptr;
    QPointer<QObject> m_tile;
    QPoint m_pressPosition {-1, -1};
    // Whether the catalogue drag over the list was taken when it entered.
    bool m_dragAccepted = false;
};
