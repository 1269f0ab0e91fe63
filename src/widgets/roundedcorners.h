#pragma once

#include <QImage>
#include <QPixmap>

// Pictures with their corners cut round, as a painter clipped to an antialiased rounded rectangle draws them onto a
// transparent canvas, pixel for pixel. Only the corners' edge pixels are touched: a painter spreads the same work
// over Qt's picture thread pool for pictures of a hundred rows or more, and the wait for that pool's threads cost
// every redraw of a key far more than the drawing did.
class RoundedCorners
{
public:
    RoundedCorners() = delete;

    // The cut picture, premultiplied, at a device pixel ratio of 1 like the painter's canvas; null stays null.
    static QImage cut(const QImage& picture, qreal radiusX, qreal radiusY);
    static void cut(QPixmap& pixmap, qreal radiusX, qreal radiusY);
};
