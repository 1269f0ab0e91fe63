/*
 * Lays a round button into the middle of a fixed 32 x 32 widget and paints the ring into the
 * margin around it: a grey circle first, then the blue arc over it.
 */
#include "settings/vtdownloadbutton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

VTDownloadButton::VTDownloadButton(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(32, 32);
    auto* inner = new QPushButton(this);
    // 32 less a margin of 4 on both sides gives 24, and half of that, 12, as border radius turns
    // the square button into a circle.
    const QSize innerSize = size() - QSize(2 * m_margin, 2 * m_margin);
    inner->setMinimumSize(innerSize);
    inner->setMaximumSize(innerSize);
    inner->setIcon(QIcon(QStringLiteral(":/images/download_icon.png")));
    inner->setToolTip(QStringLiteral("downloadProgressButton"));
    inner->setStyleSheet(QStringLiteral("QPushButton { color: white; background-color: #2D2D2D; border: 1px solid "
                                        "rgb(71, 71, 71); border-radius: %1px; outline: none; }"
                                        "QPushButton:hover { background-color: rgb(60, 60, 60); }")
                             .arg(innerSize.width() / 2));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(inner);
    row->addStretch();
    move(50, 50);
}

// Multiplies before dividing, since 60 / 100 would be 0 in integers: 60 * 360 / 100 = 216.
int VTDownloadButton::arcDegrees() const
{
    return m_value * 360 / (m_maximum - m_minimum);
}

void VTDownloadButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height());
    painter.setViewport((width() - side) / 2, (height() - side) / 2, side, side);
    // A pen 4 wide is centred on its line, so an inset of 2 makes the ring cover exactly the 4
    // pixels of the margin.
    const QRect ring(2, 2, width() - 4, width() - 4);
    painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 4, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter.drawEllipse(ring);
    // The arc starts at the top, 90 degrees, and its negative length of 216 degrees runs
    // clockwise.
    painter.setPen(QPen(QColor(0, 120, 215), 4, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from 3 o'clock.
    painter.drawArc(ring, 90 * 16, -arcDegrees() * 16);
}
