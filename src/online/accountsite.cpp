#include "online/accountsite.h"

#include "appcore/utilities.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"

#include <QDebug>
#include <QHostAddress>
#include <QSettings>

namespace {

bool isSafeAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("http") && (host.isLoopback() || url.host() == QLatin1String("localhost"));
}

QString withoutTrailingSlash(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

} // namespace

QUrl AccountSite::siteUrl()
{
    const QUrl own(
        EditionCatalogue::instance().text(VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("accountSite")));
    const QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    const QString key = QStringLiteral("Account/siteUrl");
    if (!settings.contains(key))
        return own;
    const QUrl chosen(settings.value(key).toString().trimmed());
    if (isSafeAddress(chosen))
        return chosen;
    qWarning() << "Account: the address set in" << key
               << "is neither https nor on this machine; the edition's own is used";
    return own;
}

QString AccountSite::interfaceBase()
{
    return withoutTrailingSlash(siteUrl().toString()) + QStringLiteral("/interface");
}

QString AccountSite::page(const QString& pathAndQuery)
{
    return withoutTrailingSlash(siteUrl().toString()) + pathAndQuery;
}
