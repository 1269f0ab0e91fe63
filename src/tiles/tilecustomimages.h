#pragma once

#include "profiles/fileinformation.h"

#include <QJsonArray>
#include <QString>

// The pictures a page keeps for its keys: the "Images" folder of the page's profile, and the old layout's
// "CustomImages" folder of each cell. Stored names come from plugins and imported scenes, so only a plain name of a
// file inside "Images" is ever deleted.
class TileCustomImages
{
public:
    TileCustomImages() = delete;

    // The file a stored picture name names inside the page's "Images" folder, for deleting; empty for anything but a
    // plain name of a file there (no link, nothing outside).
    static QString fileToDelete(const QString& profilePath, const QString& image);
    // Where the old layout kept a cell's picture.
    static QString oldLayoutPath(const QString& profilePath, int column, int row, const QString& image);
    // Deletes the cell's old-layout pictures and the page pictures the states name, all but keep.
    static void removeAllExcept(
        const QString& profilePath, int column, int row, const QJsonArray& states, const QString& keep);
    // What the key shows of a dropped file: its names, the file a link or program leads to, its icon.
    static FileInformation fileInformation(const QString& path);
};
