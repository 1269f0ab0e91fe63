#pragma once

#include <QList>
#include <QPushButton>
#include <QString>

class QMenu;

// The binding panel's drop-down of what the current scene is bound to: the owner's base entries (the none entry
// first, the offered applications, the other entry last) with the shown value moved to the second place. The other
// entry opens a file dialog for an executable or a desktop entry.
class AppIdentifierSelectButton : public QPushButton
{
    Q_OBJECT

public:
    explicit AppIdentifierSelectButton(QWidget* parent = nullptr);
    ~AppIdentifierSelectButton() override;

    void setItem(const QList<QString>& items);
    void addItem(const QString& item);
    void setSelectedItem(const QString& value);
    void showMenu();

    // The menu's entries as shown, and the current value.
    QList<QString> shownItems() const { return m_shownItems; }
    QString currentValue() const { return m_currentValue; }
    // What choosing the shown entry at the index does (the menu calls it; tests call it directly).
    void chooseShownItem(int index);

Q_SIGNALS:
    void sigOptionsChanged(const QString& value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showValue(const QString& value);
    QString entryText(const QString& entry) const;
    QString chooseOtherApplication() const;

    QString m_currentValue;
    QList<QString> m_shownItems;
    QList<QString> m_baseItems;
    QMenu* m_menu = nullptr;
};
