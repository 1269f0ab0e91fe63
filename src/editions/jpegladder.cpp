#include "editions/jpegladder.h"

#include "platform/image/jpegwriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTransform>

#include <algorithm>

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

// A writer per thread, kept for the thread's life: making one looks the JPEG plugin up under a lock that every thread
// shares, which a panel encoded across the cores would otherwise queue on.
struct Encoder
{
    QByteArray bytes;
    QBuffer buffer {&bytes};
    QImageWriter writer;

    Encoder()
    {
        buffer.open(QIODevice::WriteOnly);
        writer.setDevice(&buffer);
        writer.setFormat("jpg");
    }
};

Encoder& threadEncoder()
{
    thread_local Encoder encoder;
    return encoder;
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
    int quality = kHighestQuality;
    return encodeFrom(image, angleDegrees, limitBytes, &quality, encodes);
}

QByteArray JpegLadder::encodeFrom(const QImage& image, int angleDegrees, int limitBytes, int* quality, int* encodes)
{
    if (encodes)
        *encodes = 0;
    if (image.isNull())
        return {};

    QImage picture = rotated(image, angleDegrees);
    if (!isWriterFormat(picture.format()))
        picture = picture.convertToFormat(QImage::Format_RGB32);

    Encoder& encoder = threadEncoder();
    QByteArray& bytes = encoder.bytes;
    const bool direct = JpegWriter::takes(picture);
    const auto encodeAt = [&](int step) {
        bytes = direct ? JpegWriter::write(picture, step) : QByteArray();
        if (bytes.isEmpty()) {
            encoder.buffer.seek(0);
            encoder.writer.setQuality(step);
            encoder.writer.write(picture);
        }
        if (encodes)
            ++*encodes;
    };

    // Only steps of the ladder: a start between two steps is taken to the step above it.
    int start = std::clamp(quality ? *quality : kHighestQuality, 0, kHighestQuality);
    start = kHighestQuality - ((kHighestQuality - start) / kQualityStep) * kQualityStep;
    encodeAt(start);
    if (bytes.size() <= limitBytes) {
        int fitting = start;
        QByteArray fittingBytes = bytes;
        while (fitting < kHighestQuality) {
            encodeAt(fitting + kQualityStep);
            if (bytes.size() > limitBytes)
                break;
            fitting += kQualityStep;
            fittingBytes = bytes;
        }
        if (quality)
            *quality = fitting;
        return fittingBytes;
    }
    for (int step = start - kQualityStep; step >= 0; step -= kQualityStep) {
        encodeAt(step);
        if (bytes.size() <= limitBytes) {
            if (quality)
                *quality = step;
            return bytes;
        }
    }
    encodeAt(-1);
    if (quality)
        *quality = -1;
    return bytes;
}
