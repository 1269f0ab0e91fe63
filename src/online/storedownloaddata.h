#pragma once

#include <QString>

// A download the store expects its page to start: only a download of exactly this address is accepted, saved as
// `fileName` in `downloadFolder`.
struct StoreDownloadData
{
    QString category;
    QString url;
    QString fileName;
    QString downloadFolder;
    QString title;
    // Lower-case hex SHA-256 of the file, as the catalogue lists it.
    QString sha256;
};
