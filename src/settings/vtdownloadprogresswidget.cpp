/*
 * Paints a bubble that stays open only while it has the focus, so showing it must also give it the
 * focus: without that no focusOutEvent would come to hide it. Focus moving to a child hides it
 * too.
 */
#include "settings/vtdownloadprogresswidget.h"

#include <QPainter>
#include <QPainterPath>

void VTDownloadProgressWidget::showDownloadProgressWidget()
{
    show();
    activateWindow();
    setFocus();
    raise();
}

void VTDownloadProgressWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    hide();
}

void VTDownloadProgressWidget::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    const QColor bubble(60, 60, 60);
    QPainter painter(this);
    painter.setPen(bubble);
    painter.setBrush(bubble);
    // The base lies on the body's top edge at y = 20; for a width of 200 the tip is at x = 100 and
    // the base runs from 90 to 110.
    const QPoint pointer[] = {{w / 2, 1}, {w / 2 - 10, 20}, {w / 2 + 10, 20}};
    painter.drawPolygon(pointer, 3);
    painter.drawRoundedRect(QRect(0, 20, w, h - 20), 20, 20);
}
