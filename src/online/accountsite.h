#pragma once

#include <QUrl>

// Where the account service lives: the edition table's "accountSite", or the settings file's "Account/siteUrl" where
// one is set. The token travels in its requests' headers, so an address must use https, or http to this machine;
// any other is refused with a warning and the edition's own is kept.
class AccountSite
{
public:
    AccountSite() = delete;

    static QUrl siteUrl();
    // The base of the service's JSON interface: the site address followed by "/interface".
    static QString interfaceBase();
    // A page of the site opened in the browser: the site address followed by the path and query given.
    static QString page(const QString& pathAndQuery);
};
