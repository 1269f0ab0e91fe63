#pragma once

#include <QString>

// An item download the store runs for its page: the confirmed address, saved as `fileName` in `downloadFolder`
// once its bytes match the catalogue's digest.
struct StoreDownloadData
{
    // What the request says the item is; it decides which files the item may be and what is done with them.
    enum class Kind
    {
        Plugin,
        IconPack,
        Sound,
    };

    QString category;
    QString url;
    QString fileName;
    QString downloadFolder;
    QString title;
    // Lower-case hex SHA-256 of the file, as the catalogue lists it.
    QString sha256;
    Kind kind = Kind::Plugin;
};
