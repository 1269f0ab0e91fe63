#pragma once

#include <QIcon>
#include <QList>
#include <QPushButton>
#include <QString>

class QAction;
class QMenu;

// The common part of the drop-down choosers: a push button that opens a menu of text items right under itself,
// marks the current item with a check icon and raises sigIndexChanged only when the user picks an item whose text
// differs from the shown text. Changes made by code never raise it.
class MenuSelectButton : public QPushButton
{
    Q_OBJECT

public:
    void setItems(QList<QString> items);
    QList<QString> getItems() const { return m_items; }
    bool existItem(const QString& item, int& index) const;
    void setDefaultItem(const QString& item);
    void setDefaultItem(int index);
    QString getDefaultItem() const { return text(); }
    int getDefaultItemIndex() const { return m_currentIndex; }
    void insertItem(int index, const QString& item);
    void removeItem(const QString& item);
    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    void sigIndexChanged(int index);

protected:
    struct Behaviour
    {
        bool centredText = true;
        // Whether a button without items still reacts to the mouse (and opens its empty menu).
        bool reactsWithoutItems = false;
        // Whether the menu widens to its longest entry when it opens.
        bool widensToLongestEntry = true;
    };

    MenuSelectButton(const Behaviour& behaviour, QWidget* parent);

    void appendItem(const QString& item);
    void appendSeparator();
    void clearAll();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showMenu();

    QList<QString> m_items;
    QMenu* m_menu = nullptr;
    QIcon m_checkIcon;
    int m_currentIndex = 0;

private:
    QAction* markedEntry() const;

    Behaviour m_behaviour;
};
