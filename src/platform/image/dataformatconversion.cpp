/*
 * Turns pictures into bytes and back. Writing sends the picture through transformed() and then
 * either to rawPixels(), which puts a header before packed rows, or to Qt's encoder; gifToBin()
 * strings compressed raw pictures together behind a frame count. Reading goes by the leading mark,
 * and pixelsToImage() checks the header against the exact length before it copies pixels. The
 * calls share no picture state, and failure shows as empty bytes, a null image or an empty list.
 */
#include "platform/image/dataformatconversion.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QTransform>
#include <QtEndian>

#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcConversion, "vantor.platform.conversion")

constexpr char RawMark[] = "VTPX";
constexpr char AnimationMark[] = "VTAN";

void appendU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendU16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

QByteArray rawPixels(const QImage& picture, QImage::Format format)
{
    // The header holds width and height in 16 bits each, so a side above 65535 can not be stored.
    if (picture.isNull() || picture.width() > 0xFFFF || picture.height() > 0xFFFF)
        return {};
    const QImage converted = picture.convertToFormat(format);
    // The bits of a row are rounded up to whole bytes. A row of 5 pixels at 24 bits takes 15
    // bytes, while QImage pads it to 16 in memory; that is why the rows are copied one by one and
    // not as one block.
    const qsizetype rowBytes = (static_cast<qsizetype>(converted.width()) * converted.depth() + 7) / 8;
    QByteArray out;
    out.reserve(DataFormatConversion::RawHeaderSize + rowBytes * converted.height());
    out.append(RawMark, 4);
    appendU16(out, static_cast<quint16>(converted.width()));
    appendU16(out, static_cast<quint16>(converted.height()));
    appendU32(out, static_cast<quint32>(format));
    for (int y = 0; y < converted.height(); ++y)
        out.append(reinterpret_cast<const char*>(converted.constScanLine(y)), rowBytes);
    return out;
}

QImage pixelsToImage(const char* data, qsizetype size)
{
    if (size < DataFormatConversion::RawHeaderSize || std::memcmp(data, RawMark, 4) != 0)
        return {};
    const int width = qFromLittleEndian<quint16>(data + 4);
    const int height = qFromLittleEndian<quint16>(data + 6);
    const quint32 formatValue = qFromLittleEndian<quint32>(data + 8);
    // The number is checked before the cast because it comes from the bytes: 0 is QImage's invalid
    // format and NImageFormats is one past the last.
    if (formatValue == 0 || formatValue >= QImage::NImageFormats || width == 0 || height == 0)
        return {};
    QImage image(width, height, static_cast<QImage::Format>(formatValue));
    if (image.isNull())
        return {};
    const qsizetype rowBytes = (static_cast<qsizetype>(width) * image.depth() + 7) / 8;
    // The length must match exactly, so the copy below can not read past the end. A 5x2 picture at
    // 24 bits needs 12 + 15 * 2 = 42 bytes.
    if (size != DataFormatConversion::RawHeaderSize + rowBytes * height)
        return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), data + DataFormatConversion::RawHeaderSize + rowBytes * y,
            static_cast<size_t>(rowBytes));
    return image;
}

} // namespace

QImage DataFormatConversion::transformed(
    const QImage& image, bool rotate, double angle, bool mirrorHorizontally, bool mirrorVertically)
{
    QImage result = image;
    // An angle that is not a multiple of 90 gives a larger picture, since the turned corners need
    // room; a quarter turn makes 100x50 into 50x100.
    if (rotate && angle != 0.0)
        result = result.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
    if (mirrorHorizontally || mirrorVertically)
        result = result.mirrored(mirrorHorizontally, mirrorVertically);
    return result;
}

QByteArray DataFormatConversion::imageToBin(const QString& path, QImage::Format format, bool rotate, double angle,
    bool mirrorHorizontally, bool mirrorVertically)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcConversion).noquote() << "The picture can not be read:" << path << reader.errorString();
        return {};
    }
    return imageToBin(image, format, rotate, angle, mirrorHorizontally, mirrorVertically);
}

QByteArray DataFormatConversion::imageToBin(const QImage& image, QImage::Format format, bool rotate, double angle,
    bool mirrorHorizontally, bool mirrorVertically)
{
    return rawPixels(transformed(image, rotate, angle, mirrorHorizontally, mirrorVertically), format);
}

QByteArray DataFormatConversion::gifToBin(const QList<QImage>& frames, int& frameCount, QImage::Format format,
    bool swapRedBlue, bool rotate, double angle, bool mirrorHorizontally, bool mirrorVertically)
{
    // Works in both directions: asking for 10 frames of a list of 4 sets the caller's variable to
    // 4, and a negative count becomes 0.
    frameCount = qBound(0, frameCount, static_cast<int>(frames.size()));
    if (frameCount == 0)
        return {};
    QByteArray out;
    out.append(AnimationMark, 4);
    appendU32(out, static_cast<quint32>(frameCount));
    for (int i = 0; i < frameCount; ++i) {
        QImage frame = transformed(frames.at(i), rotate, angle, mirrorHorizontally, mirrorVertically);
        if (swapRedBlue)
            frame = frame.rgbSwapped();
        // qCompress() puts the uncompressed size in four big-endian bytes before the zlib data,
        // and the stored length includes them. A reader without qUncompress() has to skip them.
        const QByteArray pixels = qCompress(rawPixels(frame, format));
        appendU32(out, static_cast<quint32>(pixels.size()));
        out.append(pixels);
    }
    return out;
}

QByteArray DataFormatConversion::QImageToQByteArray(const QImage& image, const char* format, int quality, bool rotate,
    double angle, bool mirrorHorizontally, bool mirrorVertically)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!transformed(image, rotate, angle, mirrorHorizontally, mirrorVertically).save(&buffer, format, quality)) {
        qCWarning(lcConversion).noquote() << "The picture can not be written as" << format;
        // The encoder may have written part of the picture before it failed, so the buffer is
        // dropped.
        return {};
    }
    return bytes;
}

QByteArray DataFormatConversion::QPixmapToQByteArrayUseQBuffer(
    const QPixmap& pixmap, const char* format, int quality, bool rotate, double angle)
{
    return QImageToQByteArray(pixmap.toImage(), format, quality, rotate, angle, false, false);
}

QImage DataFormatConversion::binToImage(const QByteArray& bytes)
{
    // binToImage() calls binToFrames() only when the animation mark is present, and binToFrames()
    // calls back only when it is absent, so the two can not recurse endlessly.
    if (bytes.startsWith(RawMark))
        return pixelsToImage(bytes.constData(), bytes.size());
    if (bytes.startsWith(AnimationMark)) {
        // All frames are decoded to get the first, so damage in a later frame also gives a null
        // image.
        const QList<QImage> frames = binToFrames(bytes);
        return frames.isEmpty() ? QImage() : frames.constFirst();
    }
    return QImage::fromData(bytes);
}

QList<QImage> DataFormatConversion::binToFrames(const QByteArray& bytes)
{
    if (!bytes.startsWith(AnimationMark)) {
        const QImage single = binToImage(bytes);
        return single.isNull() ? QList<QImage>() : QList<QImage> {single};
    }
    if (bytes.size() < 8)
        return {};
    const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + 4);
    QList<QImage> frames;
    qsizetype position = 8;
    // The count is taken from the bytes and not used to reserve memory; a count that is too high
    // ends at the length checks.
    for (quint32 i = 0; i < count; ++i) {
        if (bytes.size() - position < 4)
            return {};
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + position);
        position += 4;
        // position never passes the end, so the remainder is not negative and the unsigned
        // comparison holds. With a first length of 100, the data starts at 12 and the next length
        // at 112.
        if (static_cast<quint64>(bytes.size() - position) < length)
            return {};
        const QByteArray pixels = qUncompress(reinterpret_cast<const uchar*>(bytes.constData() + position), length);
        // Damaged data uncompresses to an empty array, which pixelsToImage() rejects as too short;
        // one bad frame discards the whole animation.
        const QImage frame = pixelsToImage(pixels.constData(), pixels.size());
        if (frame.isNull())
            return {};
        frames.append(frame);
        position += length;
    }
    // Bytes left over after the last frame also make the block invalid.
    return position == bytes.size() ? frames : QList<QImage>();
}
