#pragma once

#include "support/loopbackhttpserver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QUrlQuery>

namespace vt::test {

// Google's OAuth endpoints and the YouTube Data API as a loopback server, with the part of the browser in a
// sign-in. The token endpoint exchanges only the code it issued, for the redirect address and PKCE challenge of the
// authorisation it answered, and only for the test client; the API answers only the current access token (HTTP 401
// otherwise). Every address is on this one server: writeClientSettings() points a YouTube client made afterwards at
// it. Every request is kept for inspection.
class FakeYouTubeProvider : public QObject
{
    Q_OBJECT

public:
    static QString clientId() { return QStringLiteral("012345678901-testclient0123456789abcdefghijk.apps.example"); }
    static QString clientSecret() { return QStringLiteral("TEST-SECRET-abcdefghijklmnopqrstuvw"); }
    static QString authorizationPath() { return QStringLiteral("/o/oauth2/v2/auth"); }
    static QString tokenPath() { return QStringLiteral("/token"); }
    static QString broadcastsPath() { return QStringLiteral("/youtube/v3/liveBroadcasts"); }
    static QString videosPath() { return QStringLiteral("/youtube/v3/videos"); }
    static QString chatPath() { return QStringLiteral("/youtube/v3/liveChat/messages"); }
    static QString userInfoPath() { return QStringLiteral("/oauth2/v1/userinfo"); }

    explicit FakeYouTubeProvider(QObject* parent = nullptr);

    bool start();
    QUrl url(const QString& path) const { return m_server.url(path); }
    // The group "YouTube" of the application's settings file: every address on this server, the test client, and
    // the redirect listener on any free port.
    void writeClientSettings() const;

    // Makes every address the application opens in a browser land in openedAddresses() instead.
    static void captureBrowser();
    static QList<QUrl> openedAddresses();
    static void clearOpenedAddresses();

    // The browser's part of a sign-in: takes the authorisation address the client opened, answers it with a fresh
    // code and calls the client's redirect listener with that code and the authorisation's state, or with the state
    // given. Returns the listener's HTTP status; 0 when it did not answer, -1 when the address was not one of the
    // test client's authorisations.
    int signIn(const QUrl& authorizationUrl, const QString& state = QString());
    // The page the redirect listener answered the last signIn() with.
    QByteArray lastRedirectAnswer() const { return m_redirectAnswer; }
    QUrlQuery lastAuthorization() const { return m_authorization; }

    void setEmail(const QString& email) { m_email = email; }
    // The "items" of the active-broadcasts answer; one live broadcast to start with.
    void setBroadcasts(const QJsonArray& items) { m_broadcasts = items; }
    static QJsonObject broadcast(
        const QString& id, const QString& liveChatId, const QString& lifeCycleStatus = QStringLiteral("live"));
    // The first video item's "liveStreamingDetails"; an undefined value leaves the member out.
    void setVideoDetails(const QJsonValue& details) { m_videoDetails = details; }
    // Replaces the answer of a path (the access token is still checked first, unless the status is 401 itself).
    void setAnswer(const QString& path, int status, const QByteArray& body);
    // The path is never answered at all.
    void setSilent(const QString& path, bool silent);

    // The current access token stops working; a refresh brings a new one.
    void expireAccessToken() { m_validAccessToken.clear(); }
    void setRefreshRefused(bool refused) { m_refreshRefused = refused; }

    QString accessToken() const { return m_validAccessToken; }
    QString refreshToken() const { return m_refreshToken; }
    QString lastTokenError() const { return m_lastTokenError; }
    QList<LoopbackHttpServer::Request> requests() const { return m_server.requests(); }
    int count(const QByteArray& method, const QString& path) const { return m_server.count(method, path); }
    int tokenRequests(const QString& grantType) const;
    QList<QByteArray> chatBodies() const;

private:
    LoopbackHttpServer::Response api(const LoopbackHttpServer::Request& request, const QJsonObject& answer) const;
    LoopbackHttpServer::Response token(const LoopbackHttpServer::Request& request);
    LoopbackHttpServer::Response chat(const LoopbackHttpServer::Request& request) const;
    LoopbackHttpServer::Response tokenError(const QString& why);
    QJsonObject videos() const;

    LoopbackHttpServer m_server;
    QUrlQuery m_authorization;
    QString m_issuedCode;
    QString m_email = QStringLiteral("streamer@example.com");
    QJsonArray m_broadcasts;
    QJsonValue m_videoDetails;
    QHash<QString, LoopbackHttpServer::Response> m_answers;
    QSet<QString> m_silent;
    QString m_validAccessToken;
    QString m_refreshToken;
    QString m_lastTokenError;
    bool m_refreshRefused = false;
    int m_issued = 0;
    QByteArray m_redirectAnswer;
};

} // namespace vt::test
