#pragma once

#include "platform/oauth/o0baseauth.h"

#include <QAbstractOAuth>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QVariantMap>

class O2ReplyServer;
class QOAuth2AuthorizationCodeFlow;

// An OAuth 2 flow of an installed application: sign-in in the user's browser with the authorisation-code grant,
// a redirect to the loopback listener, and the code exchanged for tokens; later access tokens come from the refresh
// token. Qt Network Authorization runs the exchange; this class adds what the installed application needs of it:
// a fresh random "state" for every sign-in, checked on the redirect (a redirect with another state signs nobody in,
// its code is never exchanged, and the browser is told so while the sign-in goes on waiting for the right one until
// its time-out: any local process can send a redirect, and must not be able to end the user's sign-in), PKCE (RFC 7636,
// S256), failures of the token endpoint reported instead of waited for, and the tokens kept through the token store.
class O2 : public O0BaseAuth
{
    Q_OBJECT

public:
    enum GrantFlow
    {
        // The only grant of an installed application that keeps the tokens out of the browser.
        GrantFlowAuthorizationCode,
    };
    Q_ENUM(GrantFlow)

    explicit O2(QObject* parent = nullptr);
    ~O2() override;

    GrantFlow grantFlow() const { return m_grantFlow; }
    void setGrantFlow(GrantFlow flow) { m_grantFlow = flow; }
    QString scope() const { return m_scope; }
    void setScope(const QString& scope) { m_scope = scope; }
    // The provider's authorisation endpoint (opened in the browser) and token endpoint.
    QUrl requestUrl() const { return m_requestUrl; }
    void setRequestUrl(const QUrl& url) { m_requestUrl = url; }
    QUrl tokenUrl() const { return m_tokenUrl; }
    void setTokenUrl(const QUrl& url) { m_tokenUrl = url; }
    // Parameters the provider wants on the authorisation request beside the standard ones.
    void setExtraRequestParameters(const QVariantMap& parameters) { m_extraRequestParameters = parameters; }

    // The port the redirect listener listens on while a sign-in waits; 0 when none does.
    quint16 listeningPort() const;

    // How long the token endpoint may take to answer.
    static constexpr int kTokenRequestTimeoutMs = 10000;
    // How long a sign-in waits for the browser's redirect: time for a user to choose an account and agree, after
    // which the listener is closed and the sign-in fails.
    static constexpr int kDefaultSignInTimeoutMs = 5 * 60 * 1000;
    void setSignInTimeoutMs(int timeoutMs) { m_signInTimeoutMs = timeoutMs; }

public Q_SLOTS:
    // When linked: linkingSucceeded() at once. Otherwise opens the redirect listener on the local port, raises
    // openBrowser() with the authorisation address and, once the browser comes back with the right state and the
    // code is exchanged, keeps the tokens, becomes linked and raises linkingSucceeded(). Any failure raises
    // linkingFailed().
    void link();
    // Forgets the tokens, becomes unlinked and raises linkingSucceeded() (the account is no longer linked).
    void unlink();
    // A new access token from the refresh token: linkingSucceeded() and refreshFinished(NoError) when it comes,
    // refreshFinished(error) otherwise. A refresh token the provider refuses unlinks the account; a network failure
    // keeps it for the next try. A call while a refresh runs joins that refresh.
    void refresh();

Q_SIGNALS:
    void refreshFinished(QNetworkReply::NetworkError error);

private:
    enum class Phase
    {
        Idle,
        WaitingForRedirect,
        ExchangingCode,
        Refreshing,
    };

    void makeFlow();
    void onRedirect(const QVariantMap& values);
    void onSignInTimeout();
    void onGranted();
    void onTokenRequestFailed(QNetworkReply::NetworkError error, int httpStatus, const QString& reason);
    void failLinking(const QString& reason);
    void finishRefresh(QNetworkReply::NetworkError error);
    void modifyParameters(QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) const;

    GrantFlow m_grantFlow = GrantFlowAuthorizationCode;
    QString m_scope;
    QUrl m_requestUrl;
    QUrl m_tokenUrl;
    QVariantMap m_extraRequestParameters;
    QNetworkAccessManager m_tokenManager;
    O2ReplyServer* m_replyServer = nullptr;
    QOAuth2AuthorizationCodeFlow* m_flow = nullptr;
    Phase m_phase = Phase::Idle;
    QString m_expectedState;
    QTimer m_signInTimer;
    int m_signInTimeoutMs = kDefaultSignInTimeoutMs;
    QString m_codeVerifier;
};
