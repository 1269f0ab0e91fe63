/*
 * Builds the account service's addresses from one base. siteUrl picks the settings file's address
 * or the edition's own, and the other two methods strip its trailing slashes before adding their
 * part; no result is kept between calls.
 */
#include "online/accountsite.h"

#include "appcore/serviceaddress.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"

#include <QDebug>
#include <QSettings>

namespace {

// A base that ends in two slashes loses both, so adding "/interface" leaves exactly one between
// them. An empty address stays empty.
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
    if (isSafeServiceAddress(chosen))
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
