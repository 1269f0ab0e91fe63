/*
 * Offers a list of entries in a menu that opens when the left mouse button is released. The
 * button's text is the current choice: a release copies it to m_currentValue, and refreshMenuBar
 * rebuilds the menu from m_items and marks that value. Changing the list therefore needs no menu
 * update.
 */
#include "streaming/obs/obsdropdownselectbutton.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

OBSDropDownSelectButton::OBSDropDownSelectButton(QWidget* parent)
    : MenuSelectButton(Behaviour {false, false, false}, parent)
{ }

void OBSDropDownSelectButton::insertOBSOperation(const QString& entry)
{
    m_items.append(entry);
}

void OBSDropDownSelectButton::insertOBSOperation(const QList<QString>& entries)
{
    m_items.append(entries);
}

// With Mic, Cam, Mic and the text Mic, removing Mic leaves Cam, Mic and shows Cam, although an
// equal entry remains. value(0) gives an empty text once the list is empty.
void OBSDropDownSelectButton::removeOBSOperation(const QString& entry)
{
    if (entry.isEmpty())
        return;
    m_items.removeOne(entry);
    if (text() == entry)
        setText(m_items.value(0));
}

void OBSDropDownSelectButton::clearOBSOperation()
{
    m_items.clear();
}

void OBSDropDownSelectButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Without entries there is nothing to choose; the press was not passed on, so there is no click to finish.
    if (m_items.isEmpty())
        return;
    m_currentValue = text();
    refreshMenuBar();
}

void OBSDropDownSelectButton::refreshMenuBar()
{
    m_menu->clear();
    for (const QString& entry : std::as_const(m_items))
        m_menu->addAction(entry);
    const QList<QAction*> actions = m_menu->actions();
    if (!m_currentValue.isEmpty()) {
        for (QAction* action : actions) {
            // Only the first of several equal entries is marked.
            if (action->text() == m_currentValue) {
                action->setIcon(m_checkIcon);
                m_menu->setDefaultAction(action);
                break;
            }
        }
    } else if (!actions.isEmpty()) {
        m_menu->setDefaultAction(actions.first());
    }
    m_menu->adjustSize();
    // exec blocks until the menu closes and returns null when it is dismissed; the old value then
    // stays.
    const QAction* picked = m_menu->exec(mapToGlobal(QPoint(0, height())));
    if (picked && picked->text() != m_currentValue) {
        m_currentValue = picked->text();
        // Receivers see the new currentValue() here, while text() is still the old one.
        Q_EMIT selectChange(m_currentValue);
    }
    setText(m_currentValue);
}
