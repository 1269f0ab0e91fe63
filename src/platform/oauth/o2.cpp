#include "platform/oauth/o2.h"

#include "platform/oauth/o2replyserver.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QOAuth2AuthorizationCodeFlow>
#include <QRandomGenerator>

namespace {

// Unguessable text for the state and the PKCE verifier: bytes of the system's random source, base64url.
QString randomText(int words)
{
    QByteArray data;
    for (int i = 0; i < words; ++i) {
        const quint32 word = QRandomGenerator::system()->generate();
        data.append(reinterpret_cast<const char*>(&word), sizeof(word));
    }
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString codeChallenge(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

O2::O2(QObject* parent)
    : O0BaseAuth(parent)
    , m_replyServer(new O2ReplyServer(this))
{
    m_tokenManager.setTransferTimeout(kTokenRequestTimeoutMs);
    connect(m_replyServer, &O2ReplyServer::callbackReceived, this, &O2::onRedirect);
    connect(m_replyServer, &O2ReplyServer::tokenRequestFailed, this, &O2::onTokenRequestFailed);
    m_signInTimer.setSingleShot(true);
    connect(&m_signInTimer, &QTimer::timeout, this, &O2::onSignInTimeout);
    makeFlow();
}

O2::~O2()
{
    // Before the token manager goes: the flow's replies belong to it.
    delete m_flow;
    m_flow = nullptr;
}

quint16 O2::listeningPort() const
{
    return m_replyServer->isListening() ? m_replyServer->port() : 0;
}

void O2::makeFlow()
{
    // A fresh engine for every sign-in and after every failure: Qt's flow keeps its state between grants and stays
    // "refreshing" after a refresh that failed, which would refuse every later one.
    if (m_flow) {
        disconnect(m_replyServer, nullptr, m_flow, nullptr);
        disconnect(m_flow, nullptr, this, nullptr);
        m_flow->deleteLater();
    }
    m_flow = new QOAuth2AuthorizationCodeFlow(&m_tokenManager, this);
    m_flow->setReplyHandler(m_replyServer);
    m_flow->setModifyParametersFunction([this](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
        modifyParameters(stage, parameters);
    });
    connect(m_flow, &QAbstractOAuth::authorizeWithBrowser, this, &O2::openBrowser);
    connect(m_flow, &QAbstractOAuth::granted, this, &O2::onGranted);
}

void O2::modifyParameters(QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) const
{
    switch (stage) {
    case QAbstractOAuth::Stage::RequestingAuthorization:
        parameters->insert(QStringLiteral("code_challenge"), codeChallenge(m_codeVerifier));
        parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        for (auto it = m_extraRequestParameters.cbegin(); it != m_extraRequestParameters.cend(); ++it)
            parameters->insert(it.key(), it.value());
        break;
    case QAbstractOAuth::Stage::RequestingAccessToken:
        parameters->insert(QStringLiteral("code_verifier"), m_codeVerifier);
        break;
    case QAbstractOAuth::Stage::RequestingTemporaryCredentials:
    case QAbstractOAuth::Stage::RefreshingAccessToken:
        break;
    }
}

void O2::link()
{
    if (linked()) {
        Q_EMIT linkingSucceeded();
        return;
    }
    if (clientId().isEmpty() || !m_requestUrl.isValid() || !m_tokenUrl.isValid()) {
        failLinking(QStringLiteral("no OAuth client id or endpoint is configured"));
        return;
    }
    if (!m_replyServer->listenOnLoopback(localPort())) {
        failLinking(QStringLiteral("cannot listen for the browser's redirect on 127.0.0.1:%1").arg(localPort()));
        return;
    }
    makeFlow();
    // 256 bits of state; a verifier of 64 characters (the PKCE range is 43 to 128).
    m_expectedState = randomText(8);
    m_codeVerifier = randomText(12);
    m_flow->setAuthorizationUrl(m_requestUrl);
    m_flow->setAccessTokenUrl(m_tokenUrl);
    m_flow->setClientIdentifier(clientId());
    m_flow->setClientIdentifierSharedKey(clientSecret());
    m_flow->setScope(m_scope);
    m_flow->setState(m_expectedState);
    m_phase = Phase::WaitingForRedirect;
    m_signInTimer.start(m_signInTimeoutMs);
    m_flow->grant();
}

void O2::onSignInTimeout()
{
    if (m_phase == Phase::WaitingForRedirect)
        failLinking(QStringLiteral("the browser did not come back within %1 s").arg(m_signInTimeoutMs / 1000));
}

void O2::onRedirect(const QVariantMap& values)
{
    if (m_phase != Phase::WaitingForRedirect)
        return;
    const auto text = [&values](const char* key) {
        return QUrl::fromPercentEncoding(values.value(QLatin1String(key)).toByteArray());
    };
    const QString state = text("state");
    const QString code = text("code");
    const QString error = text("error");
    // A browser also asks the listener for other things (a site icon); only a redirect of the sign-in counts.
    if (state.isEmpty() && code.isEmpty() && error.isEmpty())
        return;
    if (state != m_expectedState) {
        // Not this sign-in's redirect (any process may call the listener): refused, and the wait goes on. Qt's flow,
        // which gets the same redirect after this, checks the state as well and drops it.
        qWarning().noquote() << "OAuth: refused a redirect that carries another state than the one this sign-in sent; "
                                "still waiting for the browser";
        m_replyServer->answerRedirect(false);
        return;
    }
    m_replyServer->answerRedirect(true);
    m_signInTimer.stop();
    // Queued, so that the listener still answers this browser page first.
    QMetaObject::invokeMethod(m_replyServer, &O2ReplyServer::close, Qt::QueuedConnection);
    if (!error.isEmpty()) {
        failLinking(QStringLiteral("the provider refused the sign-in (%1)").arg(error.left(64)));
        return;
    }
    if (code.isEmpty()) {
        failLinking(QStringLiteral("the browser's redirect carries no code"));
        return;
    }
    // Qt's flow receives the same redirect after this and exchanges the code.
    m_phase = Phase::ExchangingCode;
}

void O2::onGranted()
{
    if (m_phase != Phase::ExchangingCode && m_phase != Phase::Refreshing)
        return;
    const bool refreshed = m_phase == Phase::Refreshing;
    m_phase = Phase::Idle;
    // A refresh answer need not repeat the refresh token; the one that was used stays valid then.
    QString newRefreshToken = m_flow->refreshToken();
    if (newRefreshToken.isEmpty())
        newRefreshToken = refreshToken();
    keepTokens(m_flow->token(), newRefreshToken, m_flow->expirationAt(), m_flow->extraTokens());
    setLinked(true);
    if (!refreshed)
        Q_EMIT closeBrowser();
    Q_EMIT linkingSucceeded();
    if (refreshed)
        Q_EMIT refreshFinished(QNetworkReply::NoError);
}

void O2::onTokenRequestFailed(QNetworkReply::NetworkError error, int httpStatus, const QString& reason)
{
    if (m_phase == Phase::ExchangingCode) {
        failLinking(QStringLiteral("the token endpoint did not exchange the code (%1)").arg(reason));
        return;
    }
    if (m_phase != Phase::Refreshing)
        return;
    qWarning().noquote() << QStringLiteral("OAuth: the access token could not be refreshed (%1)").arg(reason);
    // A refresh token the provider refuses is worthless; after a network failure it may still serve the next try.
    const bool refused = httpStatus == 400 || httpStatus == 401;
    finishRefresh(refused ? QNetworkReply::AuthenticationRequiredError
                          : (error == QNetworkReply::NoError ? QNetworkReply::UnknownContentError : error));
}

void O2::finishRefresh(QNetworkReply::NetworkError error)
{
    m_phase = Phase::Idle;
    makeFlow();
    if (error == QNetworkReply::AuthenticationRequiredError)
        unlink();
    Q_EMIT refreshFinished(error);
}

void O2::failLinking(const QString& reason)
{
    qWarning().noquote() << QStringLiteral("OAuth: sign-in failed: %1").arg(reason);
    m_phase = Phase::Idle;
    m_signInTimer.stop();
    // The code of a rejected redirect must never reach Qt's exchange.
    makeFlow();
    if (m_replyServer->isListening())
        QMetaObject::invokeMethod(m_replyServer, &O2ReplyServer::close, Qt::QueuedConnection);
    Q_EMIT linkingFailed();
}

void O2::unlink()
{
    const bool wasRefreshing = m_phase == Phase::Refreshing;
    m_phase = Phase::Idle;
    m_signInTimer.stop();
    if (m_replyServer->isListening())
        m_replyServer->close();
    makeFlow();
    forgetTokens();
    setLinked(false);
    Q_EMIT linkingSucceeded();
    if (wasRefreshing)
        Q_EMIT refreshFinished(QNetworkReply::OperationCanceledError);
}

void O2::refresh()
{
    if (m_phase == Phase::Refreshing)
        return;
    if (refreshToken().isEmpty()) {
        qWarning().noquote() << "OAuth: there is no refresh token to refresh the access token with";
        Q_EMIT refreshFinished(QNetworkReply::AuthenticationRequiredError);
        return;
    }
    if (!m_tokenUrl.isValid()) {
        qWarning().noquote() << "OAuth: no token endpoint is configured";
        Q_EMIT refreshFinished(QNetworkReply::ProtocolUnknownError);
        return;
    }
    makeFlow();
    m_flow->setAccessTokenUrl(m_tokenUrl);
    m_flow->setClientIdentifier(clientId());
    m_flow->setClientIdentifierSharedKey(clientSecret());
    m_flow->setRefreshToken(refreshToken());
    m_phase = Phase::Refreshing;
    m_flow->refreshAccessToken();
    if (m_flow->status() != QAbstractOAuth::Status::RefreshingToken && m_phase == Phase::Refreshing)
        onTokenRequestFailed(QNetworkReply::UnknownNetworkError, 0, QStringLiteral("the refresh did not start"));
}
