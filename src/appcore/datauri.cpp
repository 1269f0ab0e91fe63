#include "appcore/datauri.h"

#include <QStringList>

namespace {

bool isImageMediaType(const QString& mediaType)
{
    static const QStringList types = {QStringLiteral("image/png"), QStringLiteral("image/jpg"),
        QStringLiteral("image/jpeg"), QStringLiteral("image/bmp"), QStringLiteral("image/svg+xml"),
        QStringLiteral("image/webp"), QStringLiteral("image/gif"), QStringLiteral("image/x-icon")};
    return types.contains(mediaType.trimmed().toLower());
}

} // namespace

QByteArray DataUri::getImageFromDataURIScheme(const QString& dataUri)
{
    const QString text = dataUri.trimmed();
    if (!text.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        return {};
    }
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        return {};
    }
    const QStringList parameters = text.mid(5, comma - 5).split(QLatin1Char(';'));
    if (!isImageMediaType(parameters.first())) {
        return {};
    }
    bool base64 = false;
    for (int i = 1; i < parameters.size(); ++i) {
        base64 = base64 || parameters.at(i).trimmed().compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0;
    }
    const QByteArray payload = text.mid(comma + 1).toUtf8();
    return base64 ? QByteArray::fromBase64(payload) : QByteArray::fromPercentEncoding(payload);
}
