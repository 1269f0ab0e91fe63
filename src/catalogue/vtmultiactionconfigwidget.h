#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class VTMultiActionListWidget;

// The multi-action editor: shown by the main window in place of the device view while the items of one key (a
// multi-action or a knob operation group) are edited. A back button carrying the editor's title leads back to the
// device view; below it the item list does the editing.
class VTMultiActionConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VTMultiActionConfigWidget(QWidget* parent = nullptr);

    // The key whose items are edited; null closes the list.
    void setMultiActionPointer(QObject* tile);
    // 0: the multi-action title, 1: the knob operation group title; any other index keeps the text.
    void setTextIndex(int index);

    QPushButton* backButton() const { return m_backButton; }
    VTMultiActionListWidget* listWidget() const { return m_list; }

Q_SIGNALS:
    void sigMultiActionCurrentItemChanged(int row, const QString& actionUUID);
    void sigMultiActionConfigCompleted();
    void sigShowMultiActionDelaysConfigWidget();
    void sigHideMultiActionDelaysConfigWidget();

public Q_SLOTS:
    void setMultiActionTitle(const QString& title, int row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The delays editor belongs to an item of a multi-action; the key's own action, a delay item and every item of a
    // knob operation group have none.
    void followSelection(int row, const QString& actionUUID);

    QPushButton* m_backButton = nullptr;
    VTMultiActionListWidget* m_list = nullptr;
    QPointer<QObject> m_tile;
};
