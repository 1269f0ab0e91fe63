#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

// Decoded key pictures shared by every tile, each kind within its own byte budget.
//
// On the application's thread a decoded file is kept until the file or its folder changes (a file-system watch
// tells), so showing an unchanged key asks nothing of the disk; a path that names no picture is remembered the same
// way until its folder, or the nearest folder that exists above it, changes. On any other thread, or when a path
// cannot be watched, a file is checked against its size and modification time on every load.
class TilePictureCache
{
public:
    TilePictureCache() = delete;

    static constexpr qsizetype kDecodedFilesBudgetBytes = 48 * 1024 * 1024;
    static constexpr qsizetype kDecodedBytesBudgetBytes = 16 * 1024 * 1024;
    static constexpr qsizetype kScaledBudgetBytes = 24 * 1024 * 1024;

    // The picture at path; a path without a picture suffix is found by trying the readable picture suffixes in
    // turn (so "Images/btn_x" finds "Images/btn_x.png"). Null when nothing loads. With a size, the picture as it is
    // shown at that size (scaled smoothly, ignoring the aspect ratio), decoded straight to it where the format
    // allows.
    static QImage load(const QString& path, const QSize& size = QSize());
    // A picture to read ahead: the first of the paths that names a picture, at that size.
    struct Request
    {
        QStringList paths;
        QSize size;
    };
    // Loads the pictures not yet in memory, reading their files across the cores, so the loads that follow find
    // them (a page of new icons). A request's later paths are looked at only when the earlier ones name nothing.
    static void prefetch(const QList<Request>& pictures);
    // The picture encoded in the bytes (format detected from the content); null when they hold none.
    static QImage decode(const QByteArray& bytes);
    // The same for bytes from outside, refused (null, *tooLarge set) when the picture has more than maximumPixels
    // pixels: its header is checked before anything is decoded, in the one reading of the bytes.
    static QImage decode(const QByteArray& bytes, qint64 maximumPixels, bool* tooLarge);
    // The picture scaled to size (ignoring the aspect ratio, smooth), remembered for as long as the picture is: a
    // picture that is asked for at the same size again is not scaled again.
    static QImage scaled(const QImage& image, const QSize& size);
    // Drops what is remembered of path (its picture, or that it names none): the next load reads the disk. For a
    // file that was just written under a name already shown.
    static void forget(const QString& path);
    static void clear();
    // Changes whenever a decoded file may have left the memory: while it stays the same, a picture that was in
    // memory still is.
    static quint64 filesGeneration();
    // Bytes held by each kind, for tests and benchmarks.
    static qsizetype decodedFilesBytes();
    static qsizetype decodedBytesBytes();
    static qsizetype scaledBytes();
};
