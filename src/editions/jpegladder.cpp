#include "editions/jpegladder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTransform>

namespace {

constexpr int kHighestQuality = 100;
constexpr int kQualityStep = 4;

// Formats Qt's JPEG writer reads scanline by scanline as they are. Any other format it converts one row at a time to
// 32-bit RGB on every encode; converting the whole picture to that format once gives the same bytes.
bool isWriterFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<int> JpegLadder::qualities()
{
    QList<int> list;
    for (int quality = kHighestQuality; quality >= 0; quality -= kQualityStep)
        list.append(quality);
    return list;
}

QImage JpegLadder::rotated(const QImage& image, int angleDegrees)
{
    const int angle = ((angleDegrees % 360) + 360) % 360;
    if (angle == 0 || image.isNull())
        return image;
    return image.transformed(QTransform().rotate(angle));
}

QByteArray JpegLadder::encode(const QImage& image, int angleDegrees, int limitBytes, int* encodes)
{
    if (encodes)
        *encodes = 0;
    if (image.isNull())
        return {};

    QImage picture = rotated(image, angleDegrees);
    if (!isWriterFormat(picture.format()))
        picture = picture.convertToFormat(QImage::Format_RGB32);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    const auto encodeAt = [&](int quality) {
        bytes.clear();
        buffer.seek(0);
        writer.setQuality(quality);
        writer.write(picture);
        if (encodes)
            ++*encodes;
    };

    for (int quality = kHighestQuality; quality >= 0; quality -= kQualityStep) {
        encodeAt(quality);
        if (bytes.size() <= limitBytes)
            return bytes;
    }
    encodeAt(-1);
    return bytes;
}
