#pragma once

#include <QString>
#include <QUrl>

// Where the YouTube client signs in and sends its requests, and as which OAuth client: the edition table's "youtube"
// fact, each member replaced by the settings file's value of the same name in the group "YouTube" where one is set
// (a real sign-in needs the user's own "clientId" and "clientSecret" there). An address must use https, or http to
// the loopback interface; any other is refused with a warning and the edition's own is kept.
struct YouTubeServiceConfiguration
{
    QUrl authorizationUrl;
    QUrl tokenUrl;
    QUrl apiHost; // user information, live broadcasts, videos, channel status
    QUrl youTubeApiHost; // channel details, chat messages
    QString scope;
    QString clientId;
    QString clientSecret;
    int redirectPort = 0;

    static YouTubeServiceConfiguration read();
};
