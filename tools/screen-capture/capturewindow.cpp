/*
 * Shows the still picture dimmed, with the dragged area at full brightness, and hands over the
 * cut-out when the mouse is released. The mouse handlers keep m_start, m_end and m_dragging, and
 * both painting and the final cut go through selection(). The window does not close itself; that
 * is left to the receiver of its signals.
 */
#include "capturewindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CaptureWindow::CaptureWindow(const QImage& screen, QWidget* parent)
    : QWidget(parent)
    , m_screen(screen)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setCursor(Qt::CrossCursor);
}

QRect CaptureWindow::selection() const
{
    // Normalized so that a drag up or to the left works too.
    return QRect(m_start, m_end).normalized().intersected(rect());
}

void CaptureWindow::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.drawImage(rect(), m_screen);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
    if (m_dragging) {
        const QRect area = selection();
        painter.drawImage(area, m_screen, area);
        painter.setPen(QPen(QColor(0, 120, 255), 2));
        painter.drawRect(area);
    }
}

void CaptureWindow::mousePressEvent(QMouseEvent* event)
{
    m_start = m_end = event->position().toPoint();
    m_dragging = true;
    update();
}

void CaptureWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_end = event->position().toPoint();
    update();
}

void CaptureWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_end = event->position().toPoint();
    m_dragging = false;
    const QRect area = selection();
    // QRect counts both corner pixels, so a click without movement gives 1 by 1; it is dropped and
    // the user can drag again.
    if (area.width() < 2 || area.height() < 2) {
        update();
        return;
    }
    Q_EMIT areaChosen(m_screen.copy(area));
}

void CaptureWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        Q_EMIT cancelled();
}
