#include "roundedcorners.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <memory>
#include <vector>

namespace {

// A pixel of a picture that a rounded clip does not cover wholly, and how much of it it covers (0-254).
struct EdgePixel
{
    int x;
    int y;
    uint coverage;
};
using Edge = std::shared_ptr<const std::vector<EdgePixel>>;

struct Mask
{
    QSize size;
    qreal radiusX = 0;
    qreal radiusY = 0;
    Edge edge;
};

// What the clip covers of each pixel, found the painter's way: an opaque white picture drawn through the clip.
Mask makeMask(const QSize& size, qreal radiusX, qreal radiusY)
{
    QImage white(size, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radiusX, radiusY, Qt::AbsoluteSize);
        painter.setClipPath(clip);
        painter.drawImage(canvas.rect(), white);
    }
    auto edge = std::make_shared<std::vector<EdgePixel>>();
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const uint coverage = qAlpha(line[x]);
            if (coverage != 255)
                edge->push_back({x, y, coverage});
        }
    }
    return Mask {size, radiusX, radiusY, std::move(edge)};
}

// A few sizes are in use at a time (the keys, the knobs, the avatar): the masks made last are kept.
Edge edgeOf(const QSize& size, qreal radiusX, qreal radiusY)
{
    static QMutex lock;
    static std::vector<Mask> masks;
    constexpr size_t kKept = 16;
    const QMutexLocker locker(&lock);
    for (const Mask& mask : masks) {
        if (mask.size == size && mask.radiusX == radiusX && mask.radiusY == radiusY)
            return mask.edge;
    }
    if (masks.size() == kKept)
        masks.erase(masks.begin());
    masks.push_back(makeMask(size, radiusX, radiusY));
    return masks.back().edge;
}

// A premultiplied pixel times coverage/255, each channel rounded as the painter's blending rounds it.
inline QRgb scaled(QRgb pixel, uint coverage)
{
    quint64 t = ((quint64(pixel) | (quint64(pixel) << 24)) & 0x00ff00ff00ff00ffULL) * coverage;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return QRgb(uint(t) | uint(t >> 24));
}

} // namespace

QImage RoundedCorners::cut(const QImage& picture, qreal radiusX, qreal radiusY)
{
    if (picture.isNull())
        return picture;
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    const Edge edge = edgeOf(image.size(), radiusX, radiusY);
    uchar* const bits = image.bits();
    const qsizetype lineBytes = image.bytesPerLine();
    for (const EdgePixel& at : *edge) {
        QRgb& pixel = reinterpret_cast<QRgb*>(bits + at.y * lineBytes)[at.x];
        pixel = at.coverage == 0 ? 0 : scaled(pixel, at.coverage);
    }
    return image;
}

void RoundedCorners::cut(QPixmap& pixmap, qreal radiusX, qreal radiusY)
{
    if (!pixmap.isNull())
        pixmap = QPixmap::fromImage(cut(pixmap.toImage(), radiusX, radiusY));
}
