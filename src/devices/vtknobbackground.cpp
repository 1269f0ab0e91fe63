/*
 * Paints in two layers: a gradient ring over the whole widget, then a flat disc that covers its
 * middle, so the ring shows only at the rim. The disc's rectangle comes from a static function,
 * which lets other code place content on exactly the area painted here.
 */
#include "devices/vtknobbackground.h"

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>

VTKnobBackground::VTKnobBackground(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setStyleSheet(QStringLiteral("QWidget { border: none; background-color: %1; }").arg(m_color.name()));
}

QRect VTKnobBackground::innerDiscRect(const QSize& size)
{
    // The cast drops fractions. A width of 101 gives a disc of 80, a margin of 21 / 2 = 10 and a
    // left edge at 11.
    const int discWidth = static_cast<int>(size.width() * 0.8);
    const int discHeight = static_cast<int>(size.height() * 0.8);
    const int dx = (size.width() - discWidth) / 2;
    const int dy = (size.height() - discHeight) / 2;
    return QRect(dx + 1, dy + 1, discWidth, discHeight);
}

void VTKnobBackground::paintEvent(QPaintEvent* event)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QPen pen = painter.pen();
    pen.setColor(m_color);
    painter.setPen(pen);

    // The gradient is centred on the widget's top-left corner, so the widget spans only the angles
    // from 270 to 360 degrees. These are the positions 0.75 to 1.0, where nearly all the stops
    // lie.
    QConicalGradient ring(0, 0, 0);
    ring.setColorAt(0.0, Qt::transparent);
    ring.setColorAt(0.75, QColor(75, 75, 75));
    ring.setColorAt(0.8, QColor(35, 35, 35));
    ring.setColorAt(0.85, Qt::black);
    ring.setColorAt(0.88, QColor(75, 75, 75));
    ring.setColorAt(0.9, QColor(110, 110, 110));
    ring.setColorAt(0.95, QColor(35, 35, 35));
    ring.setColorAt(1.0, Qt::black);
    painter.setBrush(ring);
    painter.drawEllipse(QRect(0, 0, w, h));

    // Both stops have the same colour, so the disc comes out flat.
    QRadialGradient disc((w - 1) / 2.0, (h - 1) / 2.0, w / 2.0);
    disc.setColorAt(0, m_color);
    disc.setColorAt(1, m_color);
    painter.setBrush(disc);
    painter.drawEllipse(innerDiscRect(size()));
    painter.end();

    QWidget::paintEvent(event);
}
