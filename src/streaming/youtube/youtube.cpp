/*
 * Signs a Google account in through O2Google and runs the YouTube requests made in its name. A
 * public call is first held while the stored sign-in is still being read, then needs a linked
 * account, then sends its request through issue. The request is noted in a lane, one for the
 * account and one for all other operations, and its handler accepts an answer only if takeReply
 * finds it to be the lane's current one. Viewer counts and chat messages take two requests: the
 * first finds the live broadcast, the second acts on it. Starting an operation displaces the one
 * still running in that lane.
 */
#include "streaming/youtube/youtube.h"

#include "appcore/languageutilities.h"
#include "platform/oauth/o0settingsstore.h"
#include "platform/oauth/o2google.h"
#include "platform/oauth/o2requestor.h"
#include "profiles/utilities.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <utility>

namespace {

const QString kNotLinked = QStringLiteral("ERROR: Application is not linked!");
const QString kNoBroadcast
    = QStringLiteral("Could not find an appropriate broadcast. Please make sure that you are live streaming.");
const QString kEmptyAnswer = QStringLiteral("Account response is undefined or null.");
const QString kEmptyChatAnswer = QStringLiteral("Account response is undefined or null!");
// The place holder takes the number of the network error: error 3 gives "... Error: 3". The text
// below has none, because the server's whole answer is appended to it.
const QString kBroadcastsError = QStringLiteral("Unable to get live broadcasts! Error: %1");
const QString kBroadcastsErrorReply = QStringLiteral("Unable to get live broadcasts! ");

QString translated(const QString& key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

// The broadcast the operations act on: the first of the active ones, and only while it is live.
bool selectBroadcast(const QJsonObject& reply, QString* id, QString* liveChatId)
{
    const QJsonArray items = reply.value(QLatin1String("items")).toArray();
    // Only the first entry is looked at. On false both outputs stay as they were, so a caller may
    // use them only after true.
    if (items.isEmpty() || !items.first().isObject())
        return false;
    const QJsonObject first = items.first().toObject();
    const QJsonObject snippet = first.value(QLatin1String("snippet")).toObject();
    const QJsonObject status = first.value(QLatin1String("status")).toObject();
    // An empty object stands for a missing part as well as for one of the wrong type, because
    // toObject() gives an empty object for both.
    if (snippet.isEmpty() || status.isEmpty()
        || status.value(QLatin1String("lifeCycleStatus")).toString() != QLatin1String("live"))
        return false;
    *id = first.value(QLatin1String("id")).toString();
    *liveChatId = snippet.value(QLatin1String("liveChatId")).toString();
    return true;
}

} // namespace

// Sets the client up from the configuration, gives it a store for its tokens and connects its
// signals. No sign-in is started here; that takes resumeStoredSignIn or doOAuth.
YouTube::YouTube(QObject* parent)
    : QObject(parent)
    , m_configuration(YouTubeServiceConfiguration::read())
    , m_o2(new O2Google(this))
{
    m_o2->setClientId(m_configuration.clientId);
    m_o2->setClientSecret(m_configuration.clientSecret);
    m_o2->setLocalPort(m_configuration.redirectPort);
    m_o2->setScope(m_configuration.scope);
    m_o2->setRequestUrl(m_configuration.authorizationUrl);
    m_o2->setTokenUrl(m_configuration.tokenUrl);
    auto* store = new O0SettingsStore(keychainService(), {QStringLiteral("com.corvel.vantor.oauth")});
    store->setGroupKey(QStringLiteral("google"));
    m_o2->setStore(store);

    // The timer limits how long calls wait for the store. It is not started here but by the first
    // call that has to be held.
    m_storedSignInWait.setSingleShot(true);
    m_storedSignInWait.setInterval(kStoredSignInWaitMs);
    connect(&m_storedSignInWait, &QTimer::timeout, this, [this] {
        qWarning().noquote() << QStringLiteral("YouTube: the keychain has not given the stored sign-in within %1 "
                                               "seconds; what waited for it goes on without it")
                                    .arg(kStoredSignInWaitMs / 1000);
        // Must be set before the held calls run: each of them asks heldForStoredSignIn again, and
        // with the store still being read it would otherwise be put straight back into the queue.
        m_storedSignInWaitOver = true;
        runHeldCalls();
    });
    // The normal end of the wait. The timeout above is the other one, and both lead to the same
    // method.
    connect(m_o2, &O2::storeRead, this, &YouTube::runHeldCalls);
    connect(m_o2, &O2::linkedChanged, this, &YouTube::onLinkedChanged);
    connect(m_o2, &O2::linkingFailed, this, &YouTube::linkingFailed);
    connect(m_o2, &O2::linkingSucceeded, this, &YouTube::onLinkingSucceeded);
    connect(m_o2, &O2::openBrowser, this, &YouTube::onOpenBrowser);
    connect(m_o2, &O2::closeBrowser, this, &YouTube::onCloseBrowser);
}

YouTube::~YouTube() = default;

bool YouTube::getLinkedStatus() const
{
    return m_o2->linked();
}

QString YouTube::getEmail() const
{
    return m_email;
}

// Decides whether a call must wait for the stored sign-in. On true the call has been queued and
// the caller must return at once, since it will be run again from its start; on false the caller
// goes on. Without this, a call made early would find no linked account although one is stored.
bool YouTube::heldForStoredSignIn(std::function<void()> call)
{
    if (!m_o2->readingStore() || m_storedSignInWaitOver)
        return false;
    m_heldCalls.append(std::move(call));
    // Only the first held call starts the timer. Later ones join the same wait without extending
    // it, so the limit counts from the first.
    if (!m_storedSignInWait.isActive())
        m_storedSignInWait.start();
    return true;
}

// Runs the queued calls in the order they were made, after the store has been read or the wait has
// run out. With an empty queue it only stops the timer.
void YouTube::runHeldCalls()
{
    m_storedSignInWait.stop();
    // The queue is emptied before any call runs. A call that gets held again, or makes another
    // one, then appends to the fresh list and not to the one being walked.
    const QList<std::function<void()>> calls = std::exchange(m_heldCalls, {});
    for (const auto& call : calls)
        call();
}

// Picks up a sign-in from an earlier session. Without a linked account nothing happens, so no
// browser opens unasked, and a known e-mail means the account has already been fetched.
void YouTube::resumeStoredSignIn()
{
    if (heldForStoredSignIn([this] { resumeStoredSignIn(); }))
        return;
    if (m_o2->linked() && m_email.isEmpty())
        doOAuth(O2::GrantFlowAuthorizationCode);
}

// A linked account gets its tokens refreshed; otherwise the full sign-in starts. The flow is
// captured by value, so a held call later runs with the one it was given.
void YouTube::doOAuth(O2::GrantFlow grantFlowType)
{
    if (heldForStoredSignIn([this, grantFlowType] { doOAuth(grantFlowType); }))
        return;
    m_o2->setGrantFlow(grantFlowType);
    if (m_o2->linked())
        m_o2->refresh();
    else
        m_o2->link();
}

void YouTube::logoutCurrentAccount()
{
    // An e-mail still on its way must not sign the row in again.
    m_accountLane = {};
    m_o2->unlink();
    // An empty e-mail also lets resumeStoredSignIn fetch the account again after the next sign-in.
    m_email.clear();
}

// Drops the sign-in the server has refused and asks for a new one with the authorization code
// flow. Whether to refresh or to link is decided by the state after the unlink, not by the one
// before it.
void YouTube::handleAuthenticationRequiredError()
{
    m_o2->unlink();
    m_o2->setGrantFlow(O2::GrantFlowAuthorizationCode);
    if (m_o2->linked())
        m_o2->refresh();
    else
        m_o2->link();
}

void YouTube::onLinkingSucceeded()
{
    // Also raised by an unlink, after which there is no account to fetch.
    if (!m_o2->linked())
        return;
    const QVariantMap extraTokens = m_o2->extraTokens();
    // Sent before linkingSucceeded, so a directly connected listener already has the extra tokens
    // when it learns of the success.
    if (!extraTokens.isEmpty())
        Q_EMIT extraTokensReady(extraTokens);
    Q_EMIT linkingSucceeded();
    // The e-mail is not known yet at this point; it follows with updateLoginStatus once this
    // request is answered.
    getGoogleUserInformation();
}

void YouTube::onOpenBrowser(const QUrl& url)
{
    // The default text form of a QUrl decodes some escapes for reading. The fully encoded form
    // keeps the parameters inside the query intact.
    Utilities::openWebUrl(url.toString(QUrl::FullyEncoded));
}

// On false linkingFailed has already been emitted, so callers just return. Those with a result
// signal of their own send that too, because whoever waits for it would otherwise hear nothing.
bool YouTube::requireLinked()
{
    if (m_o2->linked())
        return true;
    qWarning().noquote() << kNotLinked;
    Q_EMIT linkingFailed();
    return false;
}

// Joins a configured host with a path that starts with a slash. Values inside the path must
// already be percent-encoded, as the strict mode does not repair a malformed address but makes the
// URL invalid.
QNetworkRequest YouTube::apiRequest(const QUrl& host, const QString& pathAndQuery) const
{
    QString base = host.toString(QUrl::FullyEncoded);
    // The path brings its own slash, so a host configured as "host/" or "host//" is cut to "host",
    // and the result has exactly one between them.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QNetworkRequest(QUrl(base + pathAndQuery, QUrl::StrictMode));
}

// Sends one request and notes it in the lane, overwriting what the lane held. Callers starting a
// new operation therefore call supersedeOperation first, while the second step of a chain comes
// here directly because takeReply has just freed the lane.
void YouTube::issue(Lane& lane, Operation operation, const QNetworkRequest& request, Handler handler,
    const QByteArray* postBody, bool bearerHeader)
{
    auto* manager = new QNetworkAccessManager(this);
    auto* requestor = new O2Requestor(manager, m_o2, this);
    // With bearerHeader false the requestor keeps its own way of passing the access token.
    if (bearerHeader)
        requestor->setAccessTokenInAuthenticationHTTPHeaderFormat(QStringLiteral("Bearer %1"));
    // The handler runs first and may itself issue the next request, which gets its own manager and
    // requestor. These two are released with deleteLater because the slot is running inside the
    // requestor's own signal, where an immediate delete would destroy the sender.
    connect(requestor, &O2Requestor::finished, this,
        [this, handler, requestor, manager](int id, QNetworkReply::NetworkError error, const QByteArray& data) {
            (this->*handler)(id, error, data);
            requestor->deleteLater();
            manager->deleteLater();
        });
    lane.operation = operation;
    // The pointer alone picks the method: null sends a GET, anything else a POST, even with an
    // empty body.
    lane.requestId = postBody ? requestor->post(request, *postBody, kRequestTimeoutMs)
                              : requestor->get(request, kRequestTimeoutMs);
}

// Every reply handler calls this first and returns on false. If the lane waits for request 7 and
// the answer to 5 arrives, that answer belongs to a displaced operation and is dropped.
bool YouTube::takeReply(Lane& lane, int requestId)
{
    // A negative id marks an idle lane, as after a logout, and no answer may match it.
    if (lane.requestId < 0 || lane.requestId != requestId)
        return false;
    // Freed before the handler does its work, so the handler can issue the next step on the same
    // lane.
    lane = {};
    return true;
}

// Clears the operation lane for a newcomer and tells whoever waits for the old result. The old
// request is not aborted; its answer is ignored when it comes, because the lane no longer holds
// its id.
void YouTube::supersedeOperation()
{
    // Read before the reset on the next line, which would wipe it.
    const Operation previous = m_operationLane.operation;
    m_operationLane = {};
    switch (previous) {
    // Both steps of the viewer count give the same text, since in either case no count has been
    // delivered.
    case Operation::ViewersBroadcasts:
    case Operation::ViewersVideo:
        Q_EMIT updateGetViewersCountsRequestResult(
            QStringLiteral("The viewer count was not fetched: another YouTube operation started before it ended."));
        break;
    // In this first step only the broadcast is being looked up and the message has not been
    // posted, so "not sent" is certain.
    case Operation::ChatBroadcasts:
        Q_EMIT updateSendChatMessageRequestResult(
            QStringLiteral("The chat message was not sent: another YouTube operation started before it ended."));
        break;
    // Here the post is already on its way. Claiming that it failed could lead the user to send the
    // message twice.
    case Operation::ChatPost:
        Q_EMIT updateSendChatMessageRequestResult(
            QStringLiteral("It is unknown whether the chat message was sent: another YouTube operation started "
                           "before its answer arrived."));
        break;
    // These have no result signal to answer. They are named instead of put under a default, which
    // lets the compiler warn when a new Operation is not handled here.
    case Operation::None:
    case Operation::UserInformation:
    case Operation::YouTubeInformation:
    case Operation::ChannelInfo:
    case Operation::LiveBroadcasts:
        break;
    }
}

// Sorts an answer into network error, error object, empty or usable. The first three are logged
// and sent through the signal given as report, and an empty object is returned; callers therefore
// stop on an empty result and need not report anything themselves.
QJsonObject YouTube::checkReply(QNetworkReply::NetworkError error, const QByteArray& replyData,
    const QString& errorText, const QString& errorReplyText, const QString& emptyText, Report report)
{
    if (error != QNetworkReply::NoError) {
        // The enum is turned into its number, so the text reads the same in each language and
        // matches Qt's list of network errors.
        const QString text = errorText.arg(int(error));
        qWarning().noquote() << text;
        (this->*report)(text);
        // The kit's refresh and repeat did not help: the account must be signed in again.
        if (error == QNetworkReply::AuthenticationRequiredError)
            handleAuthenticationRequiredError();
        return {};
    }
    // The result is the provider's: an answer that is an error object, not a word somewhere in the text.
    const QJsonObject object = QJsonDocument::fromJson(replyData).object();
    if (object.contains(QLatin1String("error"))) {
        const QString text = errorReplyText + QString::fromUtf8(replyData);
        qWarning().noquote() << text;
        (this->*report)(text);
        return {};
    }
    if (object.isEmpty()) {
        qWarning().noquote() << emptyText;
        (this->*report)(emptyText);
    }
    return object;
}

// Uses the account lane, so a viewer count or a chat message started meanwhile does not displace
// the fetching of the e-mail.
void YouTube::getGoogleUserInformation()
{
    if (heldForStoredSignIn([this] { getGoogleUserInformation(); }))
        return;
    Q_EMIT updateLoginStatus(translated(QStringLiteral("LoggingInPleaseWait"), QStringLiteral("正在登录，请稍候...")));
    if (!requireLinked())
        return;
    issue(m_accountLane, Operation::UserInformation,
        apiRequest(m_configuration.apiHost, QStringLiteral("/oauth2/v1/userinfo?")),
        &YouTube::onGetGoogleInformationFinished);
}

void YouTube::onGetGoogleInformationFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData)
{
    if (!takeReply(m_accountLane, requestId))
        return;
    // All failures go to updateLoginStatus, the same signal that later carries the e-mail, so its
    // receiver gets error texts as well as addresses.
    const QJsonObject object
        = checkReply(error, replyData, QStringLiteral("Unable to get google user information! Error: %1"),
            QStringLiteral("Unable to get google user information! "), kEmptyAnswer, &YouTube::updateLoginStatus);
    if (object.isEmpty())
        return;
    // The account object itself stays out of the log.
    qInfo().noquote() << "Successfully obtained google user information!";
    // Kept for getEmail, and also the sign for resumeStoredSignIn that this account has been
    // fetched.
    m_email = object.value(QLatin1String("email")).toString();
    Q_EMIT updateLoginStatus(m_email);
}

void YouTube::getYouTubeUserInformation()
{
    if (heldForStoredSignIn([this] { getYouTubeUserInformation(); }))
        return;
    if (!requireLinked())
        return;
    supersedeOperation();
    // Goes to the YouTube host of the configuration, as posting a chat message does; the other
    // YouTube requests here use the general API host.
    issue(m_operationLane, Operation::YouTubeInformation,
        apiRequest(m_configuration.youTubeApiHost,
            QStringLiteral("/youtube/v3/channels?part=contentDetails&part=snippet&part=statistics&mine=true")),
        &YouTube::onGetYouTubeInformationFinished);
}

void YouTube::onGetYouTubeInformationFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData)
{
    if (!takeReply(m_operationLane, requestId))
        return;
    if (error != QNetworkReply::NoError) {
        // A refused sign-in is the one network error with a follow-up here: the account is linked
        // anew. The request itself is not repeated afterwards.
        if (error == QNetworkReply::AuthenticationRequiredError)
            handleAuthenticationRequiredError();
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(replyData).object();
    if (object.contains(QLatin1String("error")))
        Q_EMIT sigGetYouTubeInformationFinished(false, QNetworkReply::NoError, replyData);
    else if (object.isEmpty())
        qWarning().noquote() << kEmptyAnswer;
}

void YouTube::getUserChannelInfo()
{
    if (heldForStoredSignIn([this] { getUserChannelInfo(); }))
        return;
    if (!requireLinked())
        return;
    supersedeOperation();
    // The null body is spelled out only to reach the last argument; it keeps this a GET, and false
    // leaves out the Bearer format.
    issue(m_operationLane, Operation::ChannelInfo,
        apiRequest(m_configuration.apiHost, QStringLiteral("/youtube/v3/channels?part=status&mine=true")),
        &YouTube::onGetChannelInfoFinished, nullptr, false);
}

void YouTube::onGetChannelInfoFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData)
{
    if (!takeReply(m_operationLane, requestId))
        return;
    if (error != QNetworkReply::NoError) {
        qWarning().noquote() << "Unable to get channel info!" << error;
        if (error == QNetworkReply::AuthenticationRequiredError)
            handleAuthenticationRequiredError();
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(replyData).object();
    if (object.contains(QLatin1String("error")))
        qWarning().noquote() << "Unable to get channel info!" << QString::fromUtf8(replyData);
    else if (object.isEmpty())
        qWarning().noquote() << kEmptyAnswer;
}

// Asks for the active broadcasts with the same query that starts a viewer count or a chat message,
// but as an operation of its own whose outcome goes to the log.
void YouTube::getLiveBroadcasts()
{
    if (heldForStoredSignIn([this] { getLiveBroadcasts(); }))
        return;
    if (!requireLinked())
        return;
    supersedeOperation();
    issue(m_operationLane, Operation::LiveBroadcasts,
        apiRequest(m_configuration.apiHost,
            QStringLiteral("/youtube/v3/liveBroadcasts?part=snippet,status&broadcastStatus=active&broadcastType=all")),
        &YouTube::onGetLiveBroadcastsFinished);
}

void YouTube::onGetLiveBroadcastsFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData)
{
    if (!takeReply(m_operationLane, requestId))
        return;
    if (error != QNetworkReply::NoError) {
        qWarning().noquote() << "Unable to get live broadcasts!" << error;
        if (error == QNetworkReply::AuthenticationRequiredError)
            handleAuthenticationRequiredError();
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(replyData).object();
    if (object.contains(QLatin1String("error"))) {
        qWarning().noquote() << "Unable to get live broadcasts!" << QString::fromUtf8(replyData);
    } else if (object.isEmpty()) {
        qWarning().noquote() << kEmptyAnswer;
    } else if (object.value(QLatin1String("items")).toArray().isEmpty()) {
        qWarning().noquote() << "Could not find broadcast. Please make sure that you are live streaming.";
    } else {
        QString id;
        QString liveChatId;
        selectBroadcast(object, &id, &liveChatId);
    }
}

// First step of the viewer count. The video is found through the signed-in account's live
// broadcast, so the argument is not used and a held call is repeated without it.
void YouTube::getViewersCounts(QString video_id)
{
    Q_UNUSED(video_id)
    if (heldForStoredSignIn([this] { getViewersCounts(); }))
        return;
    if (!requireLinked()) {
        // requireLinked has already raised linkingFailed; this answers the one who asked for the
        // count.
        Q_EMIT updateGetViewersCountsRequestResult(kNotLinked);
        return;
    }
    supersedeOperation();
    issue(m_operationLane, Operation::ViewersBroadcasts,
        apiRequest(m_configuration.apiHost,
            QStringLiteral("/youtube/v3/liveBroadcasts?part=snippet,status&broadcastStatus=active&broadcastType=all")),
        &YouTube::onStartGetViewersCounts);
}

// Second step: takes the id of the live broadcast from the first answer and asks for that video's
// streaming details.
void YouTube::onStartGetViewersCounts(int requestId, QNetworkReply::NetworkError error, QByteArray replyData)
{
    if (!takeReply(m_operationLane, requestId))
        return;
    const QJsonObject object = checkReply(error, replyData, kBroadcastsError, kBroadcastsErrorReply, kEmptyAnswer,
        &YouTube::updateGetViewersCountsRequestResult);
    if (object.isEmpty())
        return;
    QString id;
    QString liveChatId;
    if (!selectBroadcast(object, &id, &liveChatId)) {
        Q_EMIT updateGetViewersCountsRequestResult(kNoBroadcast);
        return;
    }
    // The lane is idle after takeReply, so nothing is superseded here. The id is percent-encoded
    // because it goes into a query that is parsed strictly.
    issue(m_operationLane, Operation::ViewersVideo,
        apiRequest(m_configuration.apiHost,
            QStringLiteral("/youtube/v3/videos?part=snippet,liveStreamingDetails&id=%1")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(id)))),
        &YouTube::onGetViewersCountsFinished);
}

void YouTube::onGetViewersCountsFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData)
{
    if (!takeReply(m_operationLane, requestId))
        return;
    const QJsonObject object = checkReply(error, replyData, QStringLiteral("Unable to get viewers counts! Error: %1"),
        QStringLiteral("Unable to get viewers counts! "), kEmptyAnswer, &YouTube::updateGetViewersCountsRequestResult);
    if (object.isEmpty())
        return;
    // For an empty or missing list, at(0) gives an undefined value and no crash. The isObject()
    // test below then catches it together with entries of a wrong type.
    const QJsonValue first = object.value(QLatin1String("items")).toArray().at(0);
    const QJsonObject details = first.toObject().value(QLatin1String("liveStreamingDetails")).toObject();
    if (!first.isObject() || details.isEmpty()) {
        Q_EMIT updateGetViewersCountsRequestResult(kNoBroadcast);
        return;
    }
    // The API gives the count as a string; a number is taken as well.
    const QJsonValue viewers = details.value(QLatin1String("concurrentViewers"));
    // toInteger keeps a large number in plain digits: 1234567 becomes "1234567", where formatting
    // it as a double would give "1.23457e+06". A missing count ends as an empty text.
    const QString counts = viewers.isDouble() ? QString::number(viewers.toInteger()) : viewers.toString();
    // The count goes out before the success text, so a listener that reacts to the result already
    // has the number.
    Q_EMIT updateViewersCounts(counts);
    Q_EMIT updateGetViewersCountsRequestResult(QStringLiteral("Succeeded in get viewers counts."));
    qInfo().noquote() << "Viewers counts:" << counts;
}

// First step of sending a message. The chat is looked up from the live broadcast, so the id passed
// in is not used and a held call is repeated with an empty one.
void YouTube::sendChatMessage(QString live_chat_id, QString message)
{
    Q_UNUSED(live_chat_id)
    if (heldForStoredSignIn([this, message] { sendChatMessage(QString(), message); }))
        return;
    if (!requireLinked()) {
        Q_EMIT updateSendChatMessageRequestResult(kNotLinked);
        return;
    }
    // Checked before supersedeOperation, so an empty message is turned down without ending an
    // operation that is still running.
    if (message.isEmpty()) {
        const QString text
            = translated(QStringLiteral("ChatMessageCannotBeEmpty"), QStringLiteral("聊天消息不能为空！"));
        qWarning().noquote() << text;
        Q_EMIT updateSendChatMessageRequestResult(text);
        return;
    }
    supersedeOperation();
    // Kept until the broadcast is known, since the reply handler receives only the answer. A
    // message from a displaced send may be overwritten, because its first step can no longer go on
    // to the post.
    m_pendingChatMessage = message;
    issue(m_operationLane, Operation::ChatBroadcasts,
        apiRequest(m_configuration.apiHost,
            QStringLiteral("/youtube/v3/liveBroadcasts?part=snippet,status&broadcastStatus=active&broadcastType=all")),
        &YouTube::onStartSendChatMessage);
}

// Second step: posts the stored message to the chat of the live broadcast. If no such broadcast is
// found, the sender is told and nothing is posted.
void YouTube::onStartSendChatMessage(int requestId, QNetworkReply::NetworkError error, QByteArray replyData)
{
    if (!takeReply(m_operationLane, requestId))
        return;
    const QJsonObject object = checkReply(error, replyData, kBroadcastsError, kBroadcastsErrorReply, kEmptyChatAnswer,
        &YouTube::updateSendChatMessageRequestResult);
    if (object.isEmpty())
        return;
    QString id;
    QString liveChatId;
    if (!selectBroadcast(object, &id, &liveChatId)) {
        Q_EMIT updateSendChatMessageRequestResult(kNoBroadcast);
        return;
    }
    QNetworkRequest request
        = apiRequest(m_configuration.youTubeApiHost, QStringLiteral("/youtube/v3/liveChat/messages?part=snippet"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    // The body is JSON, and a POST has to say so itself; without this header Qt would assume form
    // data.
    request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    // The text is put in as a JSON value and not pasted into a template, so quotes, line breaks
    // and non-Latin characters in the message are escaped or encoded correctly.
    const QJsonObject snippet {{QStringLiteral("liveChatId"), liveChatId},
        {QStringLiteral("type"), QStringLiteral("textMessageEvent")},
        {QStringLiteral("textMessageDetails"), QJsonObject {{QStringLiteral("messageText"), m_pendingChatMessage}}}};
    const QByteArray body
        = QJsonDocument(QJsonObject {{QStringLiteral("snippet"), snippet}}).toJson(QJsonDocument::Compact);
    // Noted as ChatPost from here on, which changes what supersedeOperation says about it: the
    // outcome is then unknown, no longer "not sent".
    issue(m_operationLane, Operation::ChatPost, request, &YouTube::onSendChatMessageFinished, &body);
}

void YouTube::onSendChatMessageFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData)
{
    if (!takeReply(m_operationLane, requestId))
        return;
    // The message went out; without an answer nobody knows whether it arrived, and a "failed" would invite a second
    // copy.
    if (error == QNetworkReply::TimeoutError) {
        const QString text = QStringLiteral("It is unknown whether the chat message was sent: no answer arrived "
                                            "within %1 seconds.")
                                 .arg(kRequestTimeoutMs / 1000);
        qWarning().noquote() << text;
        Q_EMIT updateSendChatMessageRequestResult(text);
        return;
    }
    const QJsonObject object = checkReply(error, replyData, QStringLiteral("Unable to send chat message. Error: %1"),
        QStringLiteral("Unable to send chat message. Please make sure that live chat is enabled. "), kEmptyChatAnswer,
        &YouTube::updateSendChatMessageRequestResult);
    // In the other cases checkReply has already sent its text, so the sender gets one result for
    // each answer.
    if (!object.isEmpty())
        Q_EMIT updateSendChatMessageRequestResult(QStringLiteral("Send chat message successfully!"));
}
