#pragma once

#include <QByteArray>
#include <QImage>

// The JPEG quality ladder of the key images: quality 100, 96, 92, ... 4, 0, the first encoding that fits the byte
// limit; when none fits, the encoding at the encoder's default quality, whatever its size.
//
// The picture is turned and brought into a pixel format the JPEG writer takes directly once, before the walk, so each
// step only encodes; the bytes are those of a plain walk over the turned picture.
class JpegLadder
{
public:
    JpegLadder() = delete;

    // angleDegrees is taken modulo 360; multiples of 90 turn exactly, without resampling. encodes, when given,
    // receives the number of encodings made. Empty bytes for a null image.
    static QByteArray encode(const QImage& image, int angleDegrees, int limitBytes, int* encodes = nullptr);
    // The same ladder searched from a starting quality, for a picture that is encoded again after a small change:
    // *quality gives the ladder step to try first (the one the last encoding ended on) and receives the step this
    // one ended on (-1 for the fallback). From a fitting step it climbs while the next step up fits, from one that
    // does not it walks down, so a well-chosen start costs two encodings, or one at the top of the ladder.
    static QByteArray encodeFrom(
        const QImage& image, int angleDegrees, int limitBytes, int* quality, int* encodes = nullptr);

    // The qualities tried in order before the fallback.
    static QList<int> qualities();

    // The turn the ladder applies, exposed so callers that draw the same picture elsewhere turn it alike.
    static QImage rotated(const QImage& image, int angleDegrees);
};
