#pragma once

#include <QByteArray>
#include <QImage>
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
    static void clear();
};
