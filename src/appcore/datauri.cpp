/*
 * Turns the text of an image data URI into the picture's bytes. The scheme, the comma and the
 * media type are tested in turn, and the first that does not fit gives an empty array. The
 * parameters then decide between base64 and percent decoding.
 */
#include "appcore/datauri.h"

#include <QStringView>

namespace {

bool isImageMediaType(QStringView mediaType)
{
    static const QLatin1String types[] = {QLatin1String("image/png"), QLatin1String("image/jpg"),
        QLatin1String("image/jpeg"), QLatin1String("image/bmp"), QLatin1String("image/svg+xml"),
        QLatin1String("image/webp"), QLatin1String("image/gif"), QLatin1String("image/x-icon")};
    const QStringView type = mediaType.trimmed();
    for (const QLatin1String& known : types) {
        if (type.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray DataUri::getImageFromDataURIScheme(const QString& dataUri)
{
    // Read in place: a plugin's picture is a text of some kilobytes that arrives many times a second.
    const QStringView text = QStringView(dataUri).trimmed();
    if (!text.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        return {};
    }
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        return {};
    }
    // The 5 skips "data:". In "data:image/png;base64,AAAA" the comma is at 21, so the header is
    // the 16 characters "image/png;base64".
    const QStringView header = text.mid(5, comma - 5);
    qsizetype separator = header.indexOf(QLatin1Char(';'));
    // A header without a media type is refused as well, as an empty type matches none in the list.
    if (!isImageMediaType(separator < 0 ? header : header.left(separator))) {
        return {};
    }
    bool base64 = false;
    while (separator >= 0) {
        const qsizetype next = header.indexOf(QLatin1Char(';'), separator + 1);
        // For the last parameter there is no next semicolon, and -1 takes the rest of the header.
        const QStringView parameter = header.mid(separator + 1, next < 0 ? -1 : next - separator - 1);
        base64 = base64 || parameter.trimmed().compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0;
        separator = next;
    }
    const QByteArray payload = text.mid(comma + 1).toUtf8();
    return base64 ? QByteArray::fromBase64(payload) : QByteArray::fromPercentEncoding(payload);
}
