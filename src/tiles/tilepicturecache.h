#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Decoded key pictures shared by every tile. A file is decoded once per path and modification time; a path that
// names no picture is remembered until its folder changes, so a full refresh does not probe the disk for every
// suffix again. Safe from any thread.
class TilePictureCache
{
public:
    TilePictureCache() = delete;

    // The picture at path; a path without a picture suffix is found by trying the readable picture suffixes in
    // turn (so "Images/btn_x" finds "Images/btn_x.png"). Null when nothing loads.
    static QImage load(const QString& path);
    // The picture encoded in the bytes (format detected from the content); null when they hold none.
    static QImage decode(const QByteArray& bytes);
    // The picture scaled to size (ignoring the aspect ratio, smooth), remembered for as long as the picture is: a
    // picture that is asked for at the same size again is not scaled again.
    static QImage scaled(const QImage& image, const QSize& size);
    // The picture with a title drawn by draw, remembered under the picture and the title's description.
    template<typename Draw> static QImage titled(const QImage& image, const QString& description, Draw draw)
    {
        if (QImage hit = titledHit(image, description); !hit.isNull())
            return hit;
        QImage result = image;
        draw(result);
        storeTitled(image, description, result);
        return result;
    }
    static void clear();

private:
    static QImage titledHit(const QImage& image, const QString& description);
    static void storeTitled(const QImage& image, const QString& description, const QImage& result);
};
