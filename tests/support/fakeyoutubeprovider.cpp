/*
 * Plays both ends of a YouTube sign-in for a test: the authorisation and API server, and the
 * browser between them. An address caught by captureAddress() goes to signIn(), which stores its
 * query and issues a code. token() checks the client's exchange against that stored query and
 * hands out tokens, and api() then compares the bearer header with the current access token before
 * it answers. Requests are judged against the fields as they stand when they arrive, so a test can
 * change the behaviour between two calls.
 */
#include "support/fakeyoutubeprovider.h"

#include "appcore/desktoprequests.h"
#include "profiles/utilities.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTimer>

namespace vt::test {

namespace {

using Request = LoopbackHttpServer::Request;
using Response = LoopbackHttpServer::Response;

// Guards s_opened in the opener and in both accessors, as the opener may run on another thread
// than the test.
QMutex s_openedMutex;
QList<QUrl> s_opened;

// Has no provider object behind it, so the addresses land in a file-level list that all providers
// share.
bool captureAddress(const QString& address)
{
    QMutexLocker lock(&s_openedMutex);
    s_opened.append(QUrl(address));
    return true;
}

Response jsonResponse(int status, const QJsonObject& object)
{
    Response response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")));
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

QString formValue(const QUrlQuery& form, const char* key)
{
    return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

} // namespace

// The handlers read the members at request time, so the setters take effect without registering
// anything again. authorizationPath() gets no handler here: signIn() answers that address itself.
FakeYouTubeProvider::FakeYouTubeProvider(QObject* parent)
    : QObject(parent)
    , m_broadcasts {broadcast(QStringLiteral("broadcast-1"), QStringLiteral("chat-1"))}
    , m_videoDetails(QJsonObject {{QStringLiteral("concurrentViewers"), QStringLiteral("1234")}})
{
    m_server.handle(tokenPath(), [this](const Request& request) { return token(request); });
    m_server.handle(userInfoPath(), [this](const Request& request) {
        return api(request, {{QStringLiteral("email"), m_email}});
    });
    m_server.handle(broadcastsPath(), [this](const Request& request) {
        return api(request,
            {{QStringLiteral("kind"), QStringLiteral("youtube#liveBroadcastListResponse")},
                {QStringLiteral("items"), m_broadcasts}});
    });
    m_server.handle(videosPath(), [this](const Request& request) { return api(request, videos()); });
    m_server.handle(chatPath(), [this](const Request& request) { return chat(request); });
    // A fixed answer, but it still passes through api(), so the token check, setAnswer() and
    // setSilent() apply to this path too.
    m_server.handle(QStringLiteral("/youtube/v3/channels"), [this](const Request& request) {
        return api(request, {{QStringLiteral("items"), QJsonArray {QJsonObject {{QStringLiteral("id"), "c1"}}}}});
    });
}

bool FakeYouTubeProvider::start()
{
    return m_server.start();
}

void FakeYouTubeProvider::writeClientSettings() const
{
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("YouTube"));
    settings.setValue(QStringLiteral("authorizationUrl"), url(authorizationPath()).toString());
    settings.setValue(QStringLiteral("tokenUrl"), url(tokenPath()).toString());
    settings.setValue(QStringLiteral("apiHost"), url(QString()).toString());
    settings.setValue(QStringLiteral("youTubeApiHost"), url(QString()).toString());
    settings.setValue(QStringLiteral("clientId"), clientId());
    settings.setValue(QStringLiteral("clientSecret"), clientSecret());
    settings.setValue(QStringLiteral("redirectPort"), 0);
    // QSettings holds changes back; this puts them in the file before a client made next reads it.
    settings.sync();
}

void FakeYouTubeProvider::captureBrowser()
{
    DesktopRequests::setUrlOpener(&captureAddress);
}

// Returns a copy taken under the lock, so the caller can walk it while further addresses arrive.
QList<QUrl> FakeYouTubeProvider::openedAddresses()
{
    QMutexLocker lock(&s_openedMutex);
    return s_opened;
}

void FakeYouTubeProvider::clearOpenedAddresses()
{
    QMutexLocker lock(&s_openedMutex);
    s_opened.clear();
}

QJsonObject FakeYouTubeProvider::broadcast(const QString& id, const QString& liveChatId, const QString& lifeCycleStatus)
{
    return QJsonObject {{QStringLiteral("id"), id},
        {QStringLiteral("snippet"),
            QJsonObject {{QStringLiteral("liveChatId"), liveChatId}, {QStringLiteral("channelId"), "channel-1"},
                {QStringLiteral("title"), QStringLiteral("Evening stream")}}},
        {QStringLiteral("status"), QJsonObject {{QStringLiteral("lifeCycleStatus"), lifeCycleStatus}}}};
}

// A second call for the same path replaces the first. The answers are looked up in api(), not in
// token(), so one set for tokenPath() changes nothing.
void FakeYouTubeProvider::setAnswer(const QString& path, int status, const QByteArray& body)
{
    Response response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")));
    response.body = body;
    m_answers.insert(path, response);
}

// Silence is tested before anything else in api() and token(), so it wins over a replaced answer
// and over a wrong token.
void FakeYouTubeProvider::setSilent(const QString& path, bool silent)
{
    if (silent)
        m_silent.insert(path);
    else
        m_silent.remove(path);
}

// Blocks the caller but runs a nested event loop, so a redirect listener living on the same thread
// can still accept the call and answer it.
int FakeYouTubeProvider::signIn(const QUrl& authorizationUrl, const QString& state)
{
    const QUrlQuery query(authorizationUrl);
    // This comes before any member is changed: after -1 the previous authorisation and its code
    // are still in force.
    if (authorizationUrl.path() != authorizationPath() || formValue(query, "client_id") != clientId()
        || formValue(query, "response_type") != QLatin1String("code"))
        return -1;
    m_authorization = query;
    // One counter numbers codes and tokens alike, so no two share a number: a first sign-in gives
    // code-1, its exchange refresh-2 and access-3, and a later refresh access-4. A new code also
    // displaces one not yet redeemed.
    m_issuedCode = QStringLiteral("code-%1").arg(++m_issued);

    QUrl redirect(formValue(query, "redirect_uri"));
    QUrlQuery answer;
    answer.addQueryItem(QStringLiteral("code"), m_issuedCode);
    answer.addQueryItem(QStringLiteral("state"), state.isEmpty() ? formValue(query, "state") : state);
    redirect.setQuery(answer);

    QNetworkAccessManager browser;
    QNetworkReply* reply = browser.get(QNetworkRequest(redirect));
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply had already finished, its signal would not come again and the loop would sit
    // out the full five seconds.
    if (!reply->isFinished())
        loop.exec();
    // A refused connection also finishes the reply, but without a status attribute, so it gives 0
    // just as the timeout does.
    const int status = reply->isFinished() ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    // The listener's page is a few lines; more would not be its answer.
    m_redirectAnswer = reply->isFinished() ? reply->read(64 * 1024) : QByteArray();
    reply->abort();
    delete reply;
    return status;
}

// Counts from the server's record of requests, so exchanges that were refused are included.
int FakeYouTubeProvider::tokenRequests(const QString& grantType) const
{
    int count = 0;
    for (const Request& request : m_server.requests()) {
        if (request.path == tokenPath()
            && formValue(QUrlQuery(QString::fromUtf8(request.body)), "grant_type") == grantType)
            ++count;
    }
    return count;
}

QList<QByteArray> FakeYouTubeProvider::chatBodies() const
{
    QList<QByteArray> bodies;
    for (const Request& request : m_server.requests()) {
        if (request.path == chatPath() && request.method == "POST")
            bodies.append(request.body);
    }
    return bodies;
}

// The order of the checks matters: silence, then the token, then a replaced answer, then the
// normal one. With a 403 set for a path, a request with a stale token still gets 401, and one with
// the current token gets the 403.
Response FakeYouTubeProvider::api(const Request& request, const QJsonObject& answer) const
{
    Response response;
    if (m_silent.contains(request.path)) {
        response.silent = true;
        return response;
    }
    const auto replaced = m_answers.constFind(request.path);
    const bool replacedBy401 = replaced != m_answers.constEnd() && replaced->status == 401;
    const QByteArray expected = "Bearer " + m_validAccessToken.toUtf8();
    // The test for an empty token is needed after expireAccessToken(): a header of "Bearer " and
    // nothing more would otherwise match. A status of 401 given to setAnswer() is answered with
    // the body below, not with the one given.
    if (replacedBy401 || m_validAccessToken.isEmpty() || request.headers.value("authorization") != expected) {
        return jsonResponse(401,
            {{QStringLiteral("error"),
                QJsonObject {{QStringLiteral("code"), 401},
                    {QStringLiteral("message"), QStringLiteral("Request had invalid authentication credentials.")}}}});
    }
    if (replaced != m_answers.constEnd())
        return *replaced;
    return jsonResponse(200, answer);
}

Response FakeYouTubeProvider::chat(const Request& request) const
{
    // The answer repeats the message, as the real one does.
    const QJsonObject posted = QJsonDocument::fromJson(request.body).object();
    QJsonObject answer = posted;
    answer.insert(QStringLiteral("kind"), QStringLiteral("youtube#liveChatMessage"));
    // The number comes from the chat posts on record, which grow with every post, so successive
    // messages get different ids.
    answer.insert(QStringLiteral("id"), QStringLiteral("message-%1").arg(chatBodies().size()));
    return api(request, answer);
}

// Gives the same single item whatever video id the request asks for.
QJsonObject FakeYouTubeProvider::videos() const
{
    QJsonObject item {{QStringLiteral("id"), QStringLiteral("broadcast-1")},
        {QStringLiteral("snippet"), QJsonObject {{QStringLiteral("title"), QStringLiteral("Evening stream")}}}};
    // A JSON null is not undefined: it passes this test and is sent as null.
    if (!m_videoDetails.isUndefined())
        item.insert(QStringLiteral("liveStreamingDetails"), m_videoDetails);
    return {{QStringLiteral("items"), QJsonArray {item}}};
}

// All refusals carry the same error code, so the reason kept here is what tells them apart. A
// later success does not clear it.
Response FakeYouTubeProvider::tokenError(const QString& why)
{
    m_lastTokenError = why;
    return jsonResponse(
        400, {{QStringLiteral("error"), QStringLiteral("invalid_grant")}, {QStringLiteral("error_description"), why}});
}

Response FakeYouTubeProvider::token(const Request& request)
{
    if (m_silent.contains(request.path)) {
        Response response;
        response.silent = true;
        return response;
    }
    const QUrlQuery form(QString::fromUtf8(request.body));
    if (formValue(form, "client_id") != clientId() || formValue(form, "client_secret") != clientSecret())
        return tokenError(QStringLiteral("unknown client"));
    const QString grant = formValue(form, "grant_type");
    // The lifetime is merely reported. No clock runs here: an access token ends when
    // expireAccessToken() clears it or a new one replaces it.
    QJsonObject answer {{QStringLiteral("token_type"), QStringLiteral("Bearer")}, {QStringLiteral("expires_in"), 3599},
        {QStringLiteral("scope"), formValue(m_authorization, "scope")}};
    if (grant == QLatin1String("authorization_code")) {
        const QString verifier = formValue(form, "code_verifier");
        // The S256 method of PKCE: the 32-byte hash makes 44 Base64 characters, the last of them
        // "=", and 43 once the padding is dropped. With the padding kept, or the ordinary
        // alphabet, it would not match what a client sends.
        const QString challenge
            = QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        // A spent code is stored as empty, so without the first test a request that names no code
        // would match it.
        if (m_issuedCode.isEmpty() || formValue(form, "code") != m_issuedCode)
            return tokenError(QStringLiteral("unknown code"));
        if (formValue(form, "redirect_uri") != formValue(m_authorization, "redirect_uri"))
            return tokenError(QStringLiteral("another redirect address"));
        if (verifier.isEmpty() || challenge != formValue(m_authorization, "code_challenge"))
            return tokenError(QStringLiteral("the verifier does not match the challenge"));
        // Spent after all the checks have passed: a refused exchange leaves the code usable, and a
        // second successful one is impossible.
        m_issuedCode.clear();
        m_refreshToken = QStringLiteral("refresh-%1").arg(++m_issued);
        answer.insert(QStringLiteral("refresh_token"), m_refreshToken);
        answer.insert(QStringLiteral("id_token"), QStringLiteral("header.payload.signature"));
    } else if (grant == QLatin1String("refresh_token")) {
        // A refresh leaves the refresh token as it is and sends none back, so the client has to
        // keep the one it has.
        if (m_refreshRefused || m_refreshToken.isEmpty() || formValue(form, "refresh_token") != m_refreshToken)
            return tokenError(QStringLiteral("refresh token refused"));
    } else {
        return tokenError(QStringLiteral("unknown grant"));
    }
    // Both grants end here. api() knows a single valid token, so the previous one stops working at
    // once.
    m_validAccessToken = QStringLiteral("access-%1").arg(++m_issued);
    answer.insert(QStringLiteral("access_token"), m_validAccessToken);
    return jsonResponse(200, answer);
}

} // namespace vt::test
