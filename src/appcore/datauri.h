#pragma once

#include <QByteArray>
#include <QString>

// The picture inside a "data:" URI.
class DataUri
{
public:
    DataUri() = delete;

    static QByteArray getImageFromDataURIScheme(const QString& dataUri);
};
