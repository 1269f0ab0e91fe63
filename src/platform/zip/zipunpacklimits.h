#pragma once

#include <QtGlobal>

// What an archive may unpack to before it is refused as a whole. The defaults leave room for any scene, plugin or
// icon pack and stop archives made to fill the disk (a few hundred kilobytes that inflate to gigabytes).
struct ZipUnpackLimits
{
    int maxEntries = 20000;
    qint64 maxTotalBytes = 2LL * 1024 * 1024 * 1024;
    // Only entries at least this large are held to the ratio: small text files may compress very well.
    qint64 ratioCheckBytes = 1024 * 1024;
    // Unpacked size over packed size of one large entry, and of the whole archive once it unpacks to at least
    // ratioCheckBytes. Real content stays far below this; deflate's ceiling is ~1030.
    qint64 maxRatio = 200;
    // Left free on the destination's file system beyond what the archive takes.
    qint64 reserveBytes = 1024 * 1024;
};
