/*
 * Lets QUrl complete the trimmed address, then accepts http and https alone; an absolute file path
 * becomes a file URL and fails.
 */
#include "actions/weburl.h"

#include <QUrl>

namespace vt::actions {

bool isWebAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QUrl url = QUrl::fromUserInput(trimmed);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace vt::actions
