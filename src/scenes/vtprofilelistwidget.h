#pragma once

#include <QListWidget>
#include <QPoint>
#include <QString>

class QDropEvent;
class QMenu;

// The scene editor's list of scenes: one row per scene with its name and the icon of the application it is bound
// to. Rows are reordered by dragging, renamed in place and offer Rename, Delete and Export in a context menu. The
// list stores nothing: every change leaves as a signal for the editor.
class VTProfileListWidget : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int IconPathRole = Qt::UserRole + 1;
    static constexpr int NameRole = Qt::UserRole + 2;
    static constexpr int AppIdentifierRole = Qt::UserRole + 3;
    static constexpr int rowHeight = 40;

    explicit VTProfileListWidget(QWidget* parent = nullptr);
    ~VTProfileListWidget() override;

    QListWidgetItem* addCustomItem(const QString& iconPath, const QString& name, const QString& appIdentifier);
    void setAppIdentifier(QListWidgetItem* item, const QString& appIdentifier);
    void editorTextChanged(QListWidgetItem* item, const QString& name);
    // Moves the row under the last left press to where the drop point says; see the (from, to) rule in the .cpp.
    void handleItemDragAndDrop(QDropEvent* event);
    void showItemMenu(const QPoint& globalPosition);

    // The row a drag started on: the one under the last left-button press.
    QPoint pressPosition() const { return m_pressPosition; }

Q_SIGNALS:
    void sigProfileItemPositionChanged(int from, int to);
    void sigProfileNameChanged(QListWidgetItem* item, const QString& name);
    void sigRemoveProfile();
    void sigExportProfile();

public Q_SLOTS:
    void onTriggeredRenameProfile();
    void onTriggeredDeleteProfile();
    void onTriggeredExportProfile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The row the dragged one is inserted at once taken out, rows() for the end; -1 when nothing moves.
    int dropTarget(int from, const QPoint& dropPoint) const;

    QPoint m_pressPosition;
    QMenu* m_menu = nullptr;
};
