/*
 * Assembles a fresh configuration on each call from the edition's JSON object and the INI settings
 * file. Two local helpers do the merging: one for plain texts, one that also checks addresses
 * before accepting them.
 */
#include "streaming/youtube/youtubeserviceconfiguration.h"

#include "appcore/serviceaddress.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"

#include <QDebug>
#include <QJsonObject>
#include <QSettings>

YouTubeServiceConfiguration YouTubeServiceConfiguration::read()
{
    const QJsonObject edition
        = EditionCatalogue::instance().object(VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("youtube"));
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("YouTube"));
    const auto text = [&](const char* name) {
        const QString key = QLatin1String(name);
        // The edition's value is only the default, so a key present in the settings wins even when
        // its value is empty.
        return settings.value(key, edition.value(key).toString()).toString();
    };
    const auto address = [&](const char* name) {
        const QString key = QLatin1String(name);
        const QUrl own(edition.value(key).toString());
        // Checked first, so that the warning below concerns only an address that was really set.
        if (!settings.contains(key))
            return own;
        const QUrl chosen(settings.value(key).toString());
        if (isSafeServiceAddress(chosen))
            return chosen;
        qWarning().noquote() << QStringLiteral("YouTube: the address set for \"%1\" is neither https nor on this "
                                               "machine; the edition's own is used")
                                    .arg(key);
        return own;
    };

    YouTubeServiceConfiguration configuration;
    configuration.authorizationUrl = address("authorizationUrl");
    configuration.tokenUrl = address("tokenUrl");
    configuration.apiHost = address("apiHost");
    configuration.youTubeApiHost = address("youTubeApiHost");
    // Read from the edition alone; the settings are not consulted for it.
    configuration.scope = edition.value(QLatin1String("scope")).toString();
    // Blanks or line ends around a pasted value would otherwise become part of it.
    configuration.clientId = text("clientId").trimmed();
    configuration.clientSecret = text("clientSecret").trimmed();
    // A port that is missing from both sources, or is not a number, becomes 0.
    configuration.redirectPort
        = settings.value(QStringLiteral("redirectPort"), edition.value(QLatin1String("redirectPort")).toInt()).toInt();
    return configuration;
}
