#include "widgets/windowplacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

void WindowPlacement::centreOver(QWidget* window, const QWidget* anchor)
{
    if (!window || !anchor || window->isVisible())
        return;
    // A window that was never resized takes its size at the first show; it is taken now so the centring uses it.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    QRect placed(QPoint(0, 0), window->size());
    placed.moveCenter(anchor->frameGeometry().center());
    if (const QScreen* screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        // As much of the window as fits stays on the screen, its top-left corner (the title bar) first.
        placed.moveRight(qMin(placed.right(), available.right()));
        placed.moveBottom(qMin(placed.bottom(), available.bottom()));
        placed.moveLeft(qMax(placed.left(), available.left()));
        placed.moveTop(qMax(placed.top(), available.top()));
    }
    window->move(placed.topLeft());
}
