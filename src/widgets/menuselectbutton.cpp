/*
 * Keeps the item list and the menu's actions as two parallel sequences, a separator being an empty
 * item in the list, so that one position serves both and counts separators too. setDefaultItem
 * takes the shown text and the current index from that list. A left press fits the menu's width
 * and the release opens it through showMenu, which marks the entry found by markedEntry, waits for
 * the user's choice and only then stores it and raises the signal.
 */
#include "widgets/menuselectbutton.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>

MenuSelectButton::MenuSelectButton(const Behaviour& behaviour, QWidget* parent)
    : QPushButton(parent)
    , m_menu(new QMenu(this))
    , m_checkIcon(QStringLiteral(":/images/selected.png"))
    , m_behaviour(behaviour)
{
    const QString textAlign = behaviour.centredText ? QStringLiteral("center") : QStringLiteral("left");
    setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(61, 61, 61); "
                                 "background-image: url(:/images/arrow_down_icon.png); background-origin: content; "
                                 "background-position: right; background-repeat: no-repeat; "
                                 "border: 1px solid rgb(122, 122, 122); padding-right: 4px; padding-left: 2px; "
                                 "text-align: %1; font-size: 12px; color: rgb(255, 255, 255); }"
                                 "QPushButton:hover { background-color: rgb(71, 71, 71); }")
                      .arg(textAlign));
    const QString itemAlign = behaviour.centredText ? QStringLiteral(" text-align: center;") : QString();
    m_menu->setStyleSheet(
        QStringLiteral("QMenu { background-color: rgb(71, 71, 71); padding: 4px; }"
                       "QMenu::separator { height: 2px; }"
                       "QMenu::item { color: rgb(255, 255, 255); background-color: rgb(71, 71, 71); padding: 3px;%1 }"
                       "QMenu::item:selected { background-color: rgb(0, 120, 255); }"
                       "QMenu QLabel { color: rgb(150, 150, 150); background-color: rgb(71, 71, 71); }")
            .arg(itemAlign));
    m_menu->setMinimumSize(160, height());
}

void MenuSelectButton::setItems(QList<QString> items)
{
    // Drops repeats and keeps the first of each. The inner loop runs backwards, so a removal
    // shifts only entries already compared: a, b, a becomes a, b.
    for (int i = 0; i < items.size(); ++i) {
        for (int j = items.size() - 1; j > i; --j) {
            if (items.at(j) == items.at(i))
                items.removeAt(j);
        }
    }
    m_items.clear();
    m_menu->clear();
    for (const QString& item : std::as_const(items))
        appendItem(item);
}

void MenuSelectButton::appendItem(const QString& item)
{
    m_items.append(item);
    m_menu->addAction(item);
}

void MenuSelectButton::appendSeparator()
{
    m_items.append(QString());
    m_menu->addSeparator();
}

void MenuSelectButton::clearAll()
{
    m_menu->clear();
    m_items.clear();
    m_currentIndex = 0;
    setText(QString());
}

// The index is written only on a match, and of equal items the first counts.
bool MenuSelectButton::existItem(const QString& item, int& index) const
{
    const int found = m_items.indexOf(item);
    if (found < 0)
        return false;
    index = found;
    return true;
}

void MenuSelectButton::setDefaultItem(const QString& item)
{
    int index = 0;
    if (!existItem(item, index))
        return;
    setText(item);
    m_currentIndex = index;
}

void MenuSelectButton::setDefaultItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    setText(m_items.at(index));
    m_currentIndex = index;
}

void MenuSelectButton::insertItem(int index, const QString& item)
{
    if (index >= m_items.size()) {
        appendItem(item);
        return;
    }
    index = qMax(0, index);
    // A negative index has become 0 by now. If the list is empty, value() yields null, and
    // insertAction then appends the action.
    QAction* before = m_menu->actions().value(index);
    m_items.insert(index, item);
    auto* action = new QAction(item, m_menu);
    m_menu->insertAction(before, action);
}

void MenuSelectButton::removeItem(const QString& item)
{
    const int index = m_items.indexOf(item);
    if (index < 0)
        return;
    m_items.removeAt(index);
    const QList<QAction*> actions = m_menu->actions();
    for (QAction* action : actions) {
        if (!action->isSeparator() && action->text() == item) {
            m_menu->removeAction(action);
            break;
        }
    }
}

// The base handler is not called, so a mouse click does not raise clicked(); the release opens the
// menu instead.
void MenuSelectButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_menu->actions().isEmpty() && !m_behaviour.reactsWithoutItems)
        return;
    if (m_menu->width() != width())
        m_menu->setMinimumWidth(width());
}

void MenuSelectButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_menu->actions().isEmpty() && !m_behaviour.reactsWithoutItems)
        return;
    showMenu();
}

// A valid index wins over the shown text. With three entries and an index of 5, the entry with the
// shown text is taken, or none if no entry matches; the first entry serves only when no text is
// shown.
QAction* MenuSelectButton::markedEntry() const
{
    const QList<QAction*> actions = m_menu->actions();
    if (actions.isEmpty())
        return nullptr;
    if (m_currentIndex >= 0 && m_currentIndex < actions.size())
        return actions.at(m_currentIndex);
    if (!text().isEmpty()) {
        for (QAction* action : actions) {
            if (action->text() == text())
                return action;
        }
        return nullptr;
    }
    return actions.first();
}

void MenuSelectButton::showMenu()
{
    // The menu's default action remembers which entry was marked last, so its icon is removed
    // before another entry gets one.
    if (QAction* previous = m_menu->defaultAction())
        previous->setIcon(QIcon());
    if (QAction* current = markedEntry()) {
        current->setIcon(m_checkIcon);
        m_menu->setDefaultAction(current);
    }
    const QList<QAction*> actions = m_menu->actions();
    // The longest entry is found by character count, then measured in the menu's font. With a
    // button 120 wide and a text of 90, the minimum becomes max(120, 90 + 64) = 154.
    if (m_behaviour.widensToLongestEntry) {
        QString longest;
        for (QAction* action : actions) {
            if (action->text().size() > longest.size())
                longest = action->text();
        }
        m_menu->setMinimumWidth(qMax(width(), QFontMetrics(m_menu->font()).horizontalAdvance(longest) + 64));
    }
    m_menu->adjustSize();
    // exec() blocks until the menu closes and yields null when it is dismissed.
    QAction* picked = m_menu->exec(mapToGlobal(QPoint(0, height())));
    if (!picked || picked->text() == text())
        return;
    // Text and index are stored before the signal, so a slot that asks the button gets the new
    // choice.
    setText(picked->text());
    m_currentIndex = m_menu->actions().indexOf(picked);
    Q_EMIT sigIndexChanged(m_currentIndex);
}
