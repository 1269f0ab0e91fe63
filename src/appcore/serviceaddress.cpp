/*
 * Judges by scheme and host text alone, without a name lookup.
 */
#include "appcore/serviceaddress.h"

#include <QHostAddress>

bool isSafeServiceAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Only numeric addresses parse here, so "localhost" is compared by name.
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("http") && (host.isLoopback() || url.host() == QLatin1String("localhost"));
}
