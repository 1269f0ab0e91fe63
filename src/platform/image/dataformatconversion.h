#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPixmap>

// Conversions of pictures into the bytes a keypad stores: raw pixels for the screens that take them as they are,
// encoded pictures (JPEG, PNG) for the others.
//
// Raw pixels travel with a small header so a receiver can read them back without knowing the model:
//   "VTPX", width (uint16), height (uint16), pixel format (uint32, a QImage::Format value), then the rows top to
//   bottom, each exactly width * bytes-per-pixel long (no padding). Little-endian throughout.
// An animation block is
//   "VTAN", frame count (uint32), then per frame its length (uint32) and one raw-pixel picture as above, compressed
//   with zlib (qCompress): a full-screen animation is many megabytes of pixels that repeat.
//
// The flags: rotate turns the picture by the angle (clockwise, in degrees; multiples of 90 turn without
// resampling); mirrorHorizontally and mirrorVertically flip it after the turn; swapRedBlue exchanges the red and
// blue channels before the pixels are taken (for panels wired the other way round).
class DataFormatConversion
{
public:
    DataFormatConversion() = delete;

    static constexpr int RawHeaderSize = 12;

    // Empty bytes when the file does not read as a picture.
    static QByteArray imageToBin(const QString& path, QImage::Format format, bool rotate, double angle,
        bool mirrorHorizontally, bool mirrorVertically);
    static QByteArray imageToBin(const QImage& image, QImage::Format format, bool rotate, double angle,
        bool mirrorHorizontally, bool mirrorVertically);
    // The first frameCount frames as one animation block; frameCount receives the number of frames converted
    // (never more than the list holds). Empty bytes for no frames.
    static QByteArray gifToBin(const QList<QImage>& frames, int& frameCount, QImage::Format format, bool swapRedBlue,
        bool rotate, double angle, bool mirrorHorizontally, bool mirrorVertically);
    // An encoded picture ("JPG", "PNG", ...); quality -1 is the encoder's default. Empty for a null image.
    static QByteArray QImageToQByteArray(const QImage& image, const char* format, int quality, bool rotate,
        double angle, bool mirrorHorizontally, bool mirrorVertically);
    static QByteArray QPixmapToQByteArrayUseQBuffer(
        const QPixmap& pixmap, const char* format, int quality, bool rotate, double angle);

    // Reading back what the conversions wrote: a raw-pixel picture, an animation block, or any encoded picture Qt
    // reads. A null image (or no frames) when the bytes are neither.
    static QImage binToImage(const QByteArray& bytes);
    static QList<QImage> binToFrames(const QByteArray& bytes);

    // The picture as the conversions turn and flip it.
    static QImage transformed(
        const QImage& image, bool rotate, double angle, bool mirrorHorizontally, bool mirrorVertically);
};
