#pragma once

#include <QByteArray>
#include <QImage>

// Writes a 32-bit picture as a baseline JPEG straight through libjpeg, reading its pixels as they lie in memory: the
// same bytes Qt's JPEG writer gives for it, without Qt's turning every row into RGB first, which costs a third of
// the encoding. Pictures that carry text or a colour space, whose markers Qt writes too, are left to Qt's writer.
class JpegWriter
{
public:
    JpegWriter() = delete;

    // Whether write() takes the picture: RGB32, ARGB32 or its premultiplied form, with no text and no colour space.
    static bool takes(const QImage& image);
    // The JPEG at quality 0..100 (below 0: libjpeg's default 75); empty when the picture is not taken or libjpeg
    // failed.
    static QByteArray write(const QImage& image, int quality);
};
