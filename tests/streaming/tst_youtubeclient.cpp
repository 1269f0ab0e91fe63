// The YouTube client against a loopback provider: signing in (state, PKCE, tokens in the keychain only), the token
// refresh after an HTTP 401, the choice of the live broadcast, the viewer count and the exact chat message posted,
// replaced and unanswered operations, and what an account that is not linked gets.

#include "appcore/languageutilities.h"
#include "platform/keychain/keychainstore.h"
#include "profiles/utilities.h"
#include "streaming/youtube/youtube.h"
#include "support/fakeyoutubeprovider.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"
#include "youtubesignin.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using vt::test::FakeYouTubeProvider;

namespace {

// The account that the provider signs in. The same address is expected as login status and must
// not turn up in the log.
const QString kEmail = QStringLiteral("streamer@example.com");
// These texts are compared with the client's results word for word, so rewording one in the client
// needs the same change here.
const QString kNotLinked = QStringLiteral("ERROR: Application is not linked!");
const QString kNoBroadcast
    = QStringLiteral("Could not find an appropriate broadcast. Please make sure that you are live streaming.");
const QString kViewersSucceeded = QStringLiteral("Succeeded in get viewers counts.");
const QString kChatSucceeded = QStringLiteral("Send chat message successfully!");

// The last text a spy on a one-text signal saw, waited for until it has seen `count` of them.
QString awaitText(QSignalSpy& spy, int count = 1, int timeoutMs = 8000)
{
    // Runs the event loop while it waits. The marker differs from an empty text, so a signal that
    // did not come cannot pass for one that carried an empty string.
    if (!QTest::qWaitFor([&] { return spy.size() >= count; }, timeoutMs))
        return QStringLiteral("<nothing>");
    // Takes the text at position `count`, not whatever came last: with a count of 2 it reads index
    // 1, even if more have arrived since.
    return spy.at(count - 1).value(0).toString();
}

// The system completes a loopback connection for a listening socket before the server accepts it,
// so this works although the listener lives in this same process. Nothing is sent, and the
// connection closes with the socket.
bool redirectListenerAnswers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

} // namespace

class TestYouTubeClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void signInKeepsTheTokensInTheKeychainOnly();
    void wrongStateSignsInNobody();
    void signInWithoutRedirectEndsAtItsTimeOut();
    void takenRedirectPortFailsTheSignIn();
    void expiredTokenIsRefreshedAndTheRequestRepeatedOnce();
    void lastingRefusalAsksForANewSignIn();
    void failedRefresh_data();
    void failedRefresh();
    void broadcastChoiceAndAnswers_data();
    void broadcastChoiceAndAnswers();
    void chatMessageIsPostedExactly_data();
    void chatMessageIsPostedExactly();
    void replacedOperationReportsWhatBecameOfIt_data();
    void replacedOperationReportsWhatBecameOfIt();
    void unansweredRequestsEndAfterTheirTimeOut_data();
    void unansweredRequestsEndAfterTheirTimeOut();
    void withoutAnAccountNothingIsSent_data();
    void withoutAnAccountNothingIsSent();
    void logoutForgetsTheAccount();

private:
    // Goes through a whole sign-in against the current provider. The result is null when that
    // fails, so each caller checks it before use.
    std::unique_ptr<YouTube> signedInClient();

    // Replaced for every test function and every data row, so counts of requests start at zero
    // each time.
    std::unique_ptr<FakeYouTubeProvider> m_provider;
    std::unique_ptr<vt::test::LogCapture> m_log;
};

void TestYouTubeClient::initTestCase()
{
    QVERIFY2(vt::test::prepareYouTubeTests(), vt::test::kNeedsKeyring);
}

// Qt Test calls this before each data row too, not just once for each test function.
void TestYouTubeClient::init()
{
    m_provider = vt::test::startYouTubeProvider();
    QVERIFY(m_provider);
    m_log = std::make_unique<vt::test::LogCapture>();
}

void TestYouTubeClient::cleanup()
{
    // No account stays behind for the next test.
    YouTube client;
    // A client of its own does this, because the test may have destroyed its client or stopped at
    // a failed check. Logging out removes the stored tokens, which would otherwise link the next
    // test's client.
    client.logoutCurrentAccount();
    m_log.reset();
    m_provider.reset();
}

std::unique_ptr<YouTube> TestYouTubeClient::signedInClient()
{
    auto client = std::make_unique<YouTube>();
    if (!vt::test::signIn(*client, *m_provider, kEmail))
        return nullptr;
    return client;
}

// Follows one sign-in from end to end: the address for the browser, the redirect to the local
// listener, the exchange for tokens, where those are kept, and a restart that has to live on what
// was kept.
void TestYouTubeClient::signInKeepsTheTokensInTheKeychainOnly()
{
    auto client = std::make_unique<YouTube>();
    QVERIFY(!client->getLinkedStatus());
    QSignalSpy status(client.get(), &YouTube::updateLoginStatus);
    QSignalSpy succeeded(client.get(), &YouTube::linkingSucceeded);
    QSignalSpy extraTokens(client.get(), &YouTube::extraTokensReady);
    // The list of opened addresses belongs to the class and not to one provider, so the test notes
    // its length and waits for an entry beyond it.
    const int before = int(FakeYouTubeProvider::openedAddresses().size());
    client->doOAuth(O2::GrantFlowAuthorizationCode);

    // The authorisation the browser is sent to.
    const QUrl address = vt::test::awaitOpenedAddress(before);
    const QUrlQuery query(address);
    QCOMPARE(address.adjusted(QUrl::RemoveQuery), m_provider->url(FakeYouTubeProvider::authorizationPath()));
    QCOMPARE(query.queryItemValue("response_type"), QStringLiteral("code"));
    QCOMPARE(query.queryItemValue("client_id"), FakeYouTubeProvider::clientId());
    // The scopes are separated by spaces and contain colons and slashes, which are percent-encoded
    // in the address; full decoding gives back the plain text.
    QCOMPARE(query.queryItemValue("scope", QUrl::FullyDecoded),
        QStringLiteral(
            "openid https://www.googleapis.com/auth/userinfo.email https://www.googleapis.com/auth/youtube"));
    // Offline access is how the client asks for a refresh token, without which it could not renew
    // an expired access token by itself.
    QCOMPARE(query.queryItemValue("access_type"), QStringLiteral("offline"));
    QCOMPARE(query.queryItemValue("prompt"), QStringLiteral("select_account"));
    // With S256 the address carries a hash of the verifier. The verifier itself goes to the token
    // endpoint later, so a code picked up on the way is of no use alone.
    QCOMPARE(query.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
    // The value changes from one sign-in to the next, so a minimum length is checked here;
    // wrongStateSignsInNobody tests how it is compared.
    QVERIFY(query.queryItemValue("state").size() >= 43);
    const QUrl redirect(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(redirect.path(), QStringLiteral("/"));
    // The listener has to be up by the time the address is handed out, or a quick browser would
    // find its redirect refused.
    QVERIFY(redirectListenerAnswers(quint16(redirect.port())));

    QCOMPARE(m_provider->signIn(address), 200);
    // Two texts are expected: first the request to wait, then the e-mail. Waiting for the second
    // also means that the e-mail has been fetched.
    QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, 8000);
    QCOMPARE(status.at(0).value(0).toString(),
        LanguageUtilities::instance()->getTranslation(
            QStringLiteral("LoggingInPleaseWait"), QStringLiteral("正在登录，请稍候...")));
    QCOMPARE(status.at(1).value(0).toString(), kEmail);
    QVERIFY(client->getLinkedStatus());
    QCOMPARE(client->getEmail(), kEmail);
    QCOMPARE(succeeded.size(), 1);
    QCOMPARE(extraTokens.size(), 1);
    QVERIFY(extraTokens.at(0).value(0).toMap().contains(QStringLiteral("id_token")));
    // Once the user is signed in the port must be closed, so that no further redirect can be
    // delivered.
    QVERIFY(!redirectListenerAnswers(quint16(redirect.port())));

    // The token goes in the header, never in an address.
    const QString accessToken = m_provider->accessToken();
    const QString refreshToken = m_provider->refreshToken();
    // Every text contains the empty text, so with an empty token the searches below would fail for
    // a misleading reason.
    QVERIFY(!accessToken.isEmpty() && !refreshToken.isEmpty());
    // Looks through all requests the provider has received, for the token's value and for the
    // parameter name under which it could be passed.
    for (const auto& request : m_provider->requests()) {
        QVERIFY2(!request.url.toString().contains(accessToken), qPrintable(request.url.toString()));
        QVERIFY(!QUrlQuery(request.url).hasQueryItem(QStringLiteral("access_token")));
    }

    // The keychain holds the tokens; the settings hold no secret.
    KeychainStore keychain(YouTube::keychainService());
    QCOMPARE(keychain.read(QStringLiteral("google/refreshtoken")).text, refreshToken);
    QCOMPARE(keychain.read(QStringLiteral("google/token")).text, accessToken);
    QSettings settings;
    // Shows that something about the account is stored there, so the search for secrets does not
    // run over settings that hold nothing of it.
    QVERIFY(settings.childGroups().contains(QStringLiteral("google")));
    // The files are read as raw bytes below, so values still held in memory have to be written out
    // first.
    settings.sync();
    for (const QString& path : {settings.fileName(), Utilities::getVantorConfigFilePath()}) {
        QFile file(path);
        // A file that cannot be opened fails the test, because an unread file could not show that
        // it holds no token.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains(accessToken.toUtf8()));
        QVERIFY(!text.contains(refreshToken.toUtf8()));
    }
    // Neither a token, the code nor the account reached a log line.
    for (const auto& line : m_log->lines()) {
        QVERIFY2(!line.text.contains(accessToken) && !line.text.contains(refreshToken), qPrintable(line.text));
        QVERIFY2(!line.text.contains(kEmail), qPrintable(line.text));
        QVERIFY2(!line.text.contains(QStringLiteral("code-")), qPrintable(line.text));
    }

    // A new start is linked once the keychain has given the tokens, and fetches the e-mail only when asked.
    client.reset();
    YouTube restarted;
    // Polled, because the tokens arrive from the keychain some time after construction.
    QTRY_VERIFY(restarted.getLinkedStatus());
    QVERIFY(restarted.getEmail().isEmpty());
    QSignalSpy restartedStatus(&restarted, &YouTube::updateGetViewersCountsRequestResult);
    restarted.getViewersCounts();
    // Fetching a count proves that the restored token is usable, beyond the client merely
    // reporting that it is linked.
    QCOMPARE(awaitText(restartedStatus), kViewersSucceeded);
}

void TestYouTubeClient::wrongStateSignsInNobody()
{
    YouTube client;
    QSignalSpy failed(&client, &YouTube::linkingFailed);
    QSignalSpy succeeded(&client, &YouTube::linkingSucceeded);
    const int before = int(FakeYouTubeProvider::openedAddresses().size());
    client.doOAuth(O2::GrantFlowAuthorizationCode);
    const QUrl address = vt::test::awaitOpenedAddress(before);
    // The port is taken from the redirect address in the query, since it is needed again to see
    // whether the listener is still there.
    const quint16 port = quint16(QUrl(QUrlQuery(address).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port());

    // Any local process can call the listener: a wrong state is told it signed nobody in, and the sign-in waits on.
    QCOMPARE(m_provider->signIn(address, QStringLiteral("a-state-this-client-never-sent")), 200);
    QVERIFY(m_provider->lastRedirectAnswer().contains("nobody was signed in"));
    QCOMPARE(m_log->count(QtWarningMsg, QStringLiteral("another state")), 1);
    QVERIFY(!client.getLinkedStatus());
    QCOMPARE(succeeded.size(), 0);
    // Neither signal came, because the attempt is still open: a foreign call must not be able to
    // end the user's sign-in.
    QCOMPARE(failed.size(), 0);
    // The code was never offered to the token endpoint, and the listener still waits.
    QCOMPARE(m_provider->tokenRequests(QStringLiteral("authorization_code")), 0);
    QVERIFY(redirectListenerAnswers(port));

    // The browser's own redirect then signs the user in.
    QVERIFY(vt::test::completeSignIn(client, *m_provider, before, kEmail));
    QVERIFY(!m_provider->lastRedirectAnswer().contains("nobody was signed in"));
    QCOMPARE(failed.size(), 0);
}

void TestYouTubeClient::signInWithoutRedirectEndsAtItsTimeOut()
{
    // Uses O2 without the YouTube class around it, because the short time-out is set on O2
    // directly.
    O2 o2;
    o2.setClientId(FakeYouTubeProvider::clientId());
    o2.setRequestUrl(m_provider->url(FakeYouTubeProvider::authorizationPath()));
    o2.setTokenUrl(m_provider->url(FakeYouTubeProvider::tokenPath()));
    // Port 0 lets the system choose a free port; the real number is read from listeningPort()
    // after link().
    o2.setLocalPort(0);
    o2.setSignInTimeoutMs(300);
    QSignalSpy opened(&o2, &O2::openBrowser);
    QSignalSpy failed(&o2, &O2::linkingFailed);
    o2.link();
    // Checked without a wait: link() asks for the browser before it returns.
    QCOMPARE(opened.size(), 1);
    const quint16 port = o2.listeningPort();
    QVERIFY(port != 0);

    // The limit is far above the 300 ms set, so a slow machine does not fail the test.
    QVERIFY(failed.wait(10000));
    QVERIFY(!o2.linked());
    QCOMPARE(m_log->count(QtWarningMsg, QStringLiteral("the browser did not come back")), 1);
    // Polled, because the port may close slightly after the failure is signalled.
    QTRY_VERIFY(!redirectListenerAnswers(port));
}

void TestYouTubeClient::takenRedirectPortFailsTheSignIn()
{
    QTcpServer other;
    // Occupies a free port and keeps it until the test ends; the client is then configured to use
    // exactly this one.
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("YouTube/redirectPort"), other.serverPort());
    // Written to the file before the client is built, so that the client can find the port when it
    // reads its configuration.
    settings.sync();
    YouTube client;
    QSignalSpy failed(&client, &YouTube::linkingFailed);
    const int before = int(FakeYouTubeProvider::openedAddresses().size());

    client.doOAuth(O2::GrantFlowAuthorizationCode);
    // The failure is reported within doOAuth() itself, before any event is processed.
    QCOMPARE(failed.size(), 1);
    QVERIFY(!client.getLinkedStatus());
    QCOMPARE(m_log->count(QtWarningMsg, QStringLiteral("cannot listen")), 1);
    // An empty address means that no browser was opened. Sending the user to sign in would be
    // pointless when the redirect has nowhere to arrive.
    QVERIFY(vt::test::awaitOpenedAddress(before).isEmpty());
}

void TestYouTubeClient::expiredTokenIsRefreshedAndTheRequestRepeatedOnce()
{
    std::unique_ptr<YouTube> client = signedInClient();
    QVERIFY(client);
    QSignalSpy result(client.get(), &YouTube::updateGetViewersCountsRequestResult);
    QSignalSpy counts(client.get(), &YouTube::updateViewersCounts);
    QSignalSpy status(client.get(), &YouTube::updateLoginStatus);
    // Done after the sign-in, so the client still holds its token and learns from the provider's
    // refusal that it has expired.
    m_provider->expireAccessToken();

    // The way taken is: broadcasts refused with 401, token refreshed, broadcasts asked again, then
    // the video's count. The caller sees one successful result.
    client->getViewersCounts();
    QCOMPARE(awaitText(result), kViewersSucceeded);
    QCOMPARE(counts.value(0).value(0).toString(), QStringLiteral("1234"));
    QCOMPARE(m_provider->tokenRequests(QStringLiteral("refresh_token")), 1);
    // The refused request and its one repeat.
    QCOMPARE(m_provider->count("GET", FakeYouTubeProvider::broadcastsPath()), 2);
    // The refresh fetches the e-mail again, beside the operation.
    QCOMPARE(awaitText(status, 2), kEmail);
    // Checked again after that wait, so a second result caused by the refresh would be noticed.
    QCOMPARE(result.size(), 1);
    // The new access token is the one kept.
    QCOMPARE(
        KeychainStore(YouTube::keychainService()).read(QStringLiteral("google/token")).text, m_provider->accessToken());
}

void TestYouTubeClient::lastingRefusalAsksForANewSignIn()
{
    std::unique_ptr<YouTube> client = signedInClient();
    QVERIFY(client);
    QSignalSpy result(client.get(), &YouTube::updateGetViewersCountsRequestResult);
    // Refuses the new token as well, unlike the expired token in the test before, so refreshing
    // cannot help.
    m_provider->setAnswer(FakeYouTubeProvider::broadcastsPath(), 401, "{}");
    const int before = int(FakeYouTubeProvider::openedAddresses().size());

    client->getViewersCounts();
    // 204 is Qt's network error code for a request that needs authentication, which is how it
    // reports HTTP 401; it is not an HTTP status.
    QCOMPARE(awaitText(result), QStringLiteral("Unable to get live broadcasts! Error: 204"));
    // The original request and one repeat, with one refresh between them: a lasting 401 must not
    // lead to an endless loop of refreshing.
    QCOMPARE(m_provider->count("GET", FakeYouTubeProvider::broadcastsPath()), 2);
    QCOMPARE(m_provider->tokenRequests(QStringLiteral("refresh_token")), 1);
    // The account is let go and the browser opens for a new sign-in.
    QVERIFY(!client->getLinkedStatus());
    // Only addresses opened after `before` count, so the one from the first sign-in cannot satisfy
    // this.
    QVERIFY(!vt::test::awaitOpenedAddress(before).isEmpty());
}

void TestYouTubeClient::failedRefresh_data()
{
    QTest::addColumn<bool>("providerRefuses");
    QTest::addColumn<bool>("stillLinked");
    // An unreachable provider says nothing about whether the refresh token is still valid.
    // Dropping it would make the user sign in again after a mere loss of the network.
    QTest::newRow("provider unreachable: the account stays for the next try") << false << true;
    QTest::newRow("refresh token refused: the account ends") << true << false;
}

void TestYouTubeClient::failedRefresh()
{
    QFETCH(bool, providerRefuses);
    QFETCH(bool, stillLinked);
    // The client is a temporary and is gone after this line; its tokens stay in the keychain and
    // link the client built next.
    QVERIFY(signedInClient());
    // As after a restart: linked, no e-mail yet, so the panel asks for a refresh.
    YouTube client;
    QSignalSpy status(&client, &YouTube::updateLoginStatus);
    // A refusal is an answer from the provider. Destroying the provider instead leaves nothing to
    // connect to, so the refresh ends without an answer.
    if (providerRefuses)
        m_provider->setRefreshRefused(true);
    else
        m_provider.reset();

    client.doOAuth(O2::GrantFlowAuthorizationCode);
    // The warning marks the end of the refresh; before it, the linked status and the keychain
    // could still show the state from earlier.
    QTRY_COMPARE(m_log->count(QtWarningMsg, QStringLiteral("could not be refreshed")), 1);
    QCOMPARE(client.getLinkedStatus(), stillLinked);
    // Reads through a store of its own, so the result comes from the keychain and not from what
    // the client remembers.
    const KeychainStore::Status kept
        = KeychainStore(YouTube::keychainService()).read(QStringLiteral("google/refreshtoken")).status;
    QCOMPARE(kept, stillLinked ? KeychainStore::Status::Ok : KeychainStore::Status::NotFound);
    // A refresh of its own reports nothing to the account row.
    QCOMPARE(status.size(), 0);
}

void TestYouTubeClient::broadcastChoiceAndAnswers_data()
{
    QTest::addColumn<QJsonArray>("broadcasts");
    QTest::addColumn<QJsonObject>("video"); // {"details": ...}; no member leaves them out
    QTest::addColumn<QByteArray>("broadcastsAnswer"); // replaces the answer when not empty
    QTest::addColumn<QString>("viewersResult");
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QString>("chatResult");

    // The ids b1 and chat-1 are looked for again in the requests, so rows that expect success must
    // use this broadcast or repeat its ids.
    const QJsonObject live = FakeYouTubeProvider::broadcast("b1", "chat-1");
    // The provider sends the count as a text, and the client passes it on as a text.
    const QJsonObject someDetails {{"details", QJsonObject {{"concurrentViewers", "1234"}}}};
    QTest::newRow("one live broadcast") << QJsonArray {live} << someDetails << QByteArray() << kViewersSucceeded
                                        << QStringList {"1234"} << kChatSucceeded;
    QTest::newRow("no broadcast") << QJsonArray() << someDetails << QByteArray() << kNoBroadcast << QStringList()
                                  << kNoBroadcast;
    // Only the first item is looked at. Here b0 is in testing, so the live b1 behind it is not
    // used and both operations report no broadcast.
    QTest::newRow("first item not live, second live")
        << QJsonArray {FakeYouTubeProvider::broadcast("b0", "chat-0", "testing"), live} << someDetails << QByteArray()
        << kNoBroadcast << QStringList() << kNoBroadcast;
    QTest::newRow("live is compared exactly")
        << QJsonArray {FakeYouTubeProvider::broadcast("b1", "chat-1", "Live")} << someDetails << QByteArray()
        << kNoBroadcast << QStringList() << kNoBroadcast;
    // The details are there but have no viewer count: this is a success that reports an empty
    // text, not a failure.
    QTest::newRow("count missing from the details")
        << QJsonArray {live} << QJsonObject {{"details", QJsonObject {{"actualStartTime", "2026-12-27T04:00:00Z"}}}}
        << QByteArray() << kViewersSucceeded << QStringList {""} << kChatSucceeded;
    // The two operations part here. The count needs the video's details and fails; the chat
    // message needs the broadcast alone and is sent.
    QTest::newRow("video without streaming details")
        << QJsonArray {live} << QJsonObject() << QByteArray() << kNoBroadcast << QStringList() << kChatSucceeded;
    // A failure must be recognised by the structure of the answer. Searching its text for the word
    // "error" would fail on this title.
    QTest::newRow("the word error in a title is no failure")
        << QJsonArray {QJsonObject {{"id", "b1"},
               {"snippet", QJsonObject {{"liveChatId", "chat-1"}, {"title", "Fixing every error live"}}},
               {"status", QJsonObject {{"lifeCycleStatus", "live"}}}}}
        << someDetails << QByteArray() << kViewersSucceeded << QStringList {"1234"} << kChatSucceeded;
    // The object is sent with HTTP 200, so the body alone tells that the request failed, and the
    // whole body is repeated in the result text.
    const QByteArray errorObject = R"({"error":{"code":403,"message":"quota"}})";
    QTest::newRow("an error object is a failure")
        << QJsonArray {live} << someDetails << errorObject
        << QStringLiteral("Unable to get live broadcasts! ") + QString::fromUtf8(errorObject) << QStringList()
        << QStringLiteral("Unable to get live broadcasts! ") + QString::fromUtf8(errorObject);
    // An empty object and text that is not JSON are treated alike. The two operations end the same
    // sentence differently: a full stop for the viewer count, an exclamation mark for the chat
    // message.
    QTest::newRow("an empty object") << QJsonArray {live} << someDetails << QByteArray("{}")
                                     << QStringLiteral("Account response is undefined or null.") << QStringList()
                                     << QStringLiteral("Account response is undefined or null!");
    QTest::newRow("no JSON at all") << QJsonArray {live} << someDetails << QByteArray("<html>busy</html>")
                                    << QStringLiteral("Account response is undefined or null.") << QStringList()
                                    << QStringLiteral("Account response is undefined or null!");
}

void TestYouTubeClient::broadcastChoiceAndAnswers()
{
    QFETCH(QJsonArray, broadcasts);
    QFETCH(QJsonObject, video);
    QFETCH(QByteArray, broadcastsAnswer);
    QFETCH(QString, viewersResult);
    QFETCH(QStringList, counts);
    QFETCH(QString, chatResult);
    std::unique_ptr<YouTube> client = signedInClient();
    QVERIFY(client);
    m_provider->setBroadcasts(broadcasts);
    // For an empty object this passes an undefined value, which makes the provider leave the
    // streaming details out of the video.
    m_provider->setVideoDetails(video.value("details"));
    if (!broadcastsAnswer.isEmpty())
        m_provider->setAnswer(FakeYouTubeProvider::broadcastsPath(), 200, broadcastsAnswer);
    QSignalSpy viewers(client.get(), &YouTube::updateGetViewersCountsRequestResult);
    QSignalSpy count(client.get(), &YouTube::updateViewersCounts);
    QSignalSpy chat(client.get(), &YouTube::updateSendChatMessageRequestResult);

    client->getViewersCounts(QStringLiteral("an id that changes nothing"));
    QCOMPARE(awaitText(viewers), viewersResult);
    QStringList seen;
    // Collects every count that was emitted. An empty list means no signal at all, while a list
    // with one empty text means a signal without a number.
    for (const QList<QVariant>& arguments : std::as_const(count))
        seen.append(arguments.value(0).toString());
    QCOMPARE(seen, counts);
    // The video is asked for by the chosen broadcast's id.
    const int videoRequests = m_provider->count("GET", FakeYouTubeProvider::videosPath());
    if (videoRequests > 0)
        QCOMPARE(QUrlQuery(m_provider->requests().constLast().url).queryItemValue("id"), QStringLiteral("b1"));

    // The same client runs a second operation, which looks up the broadcast for itself.
    client->sendChatMessage(QStringLiteral("a chat id that changes nothing"), QStringLiteral("Hello"));
    QCOMPARE(awaitText(chat), chatResult);
    // A message that was reported as failed must not have reached the provider.
    QCOMPARE(m_provider->chatBodies().size(), chatResult == kChatSucceeded ? 1 : 0);
    if (chatResult == kChatSucceeded) {
        const QJsonObject posted = QJsonDocument::fromJson(m_provider->chatBodies().constFirst()).object();
        // The chat id comes from the chosen broadcast, not from the argument passed above.
        QCOMPARE(posted.value("snippet").toObject().value("liveChatId").toString(), QStringLiteral("chat-1"));
    }
    // Neither operation may report twice, nor may the chat operation set off another viewers
    // result.
    QCOMPARE(viewers.size(), 1);
    QCOMPARE(chat.size(), 1);
}

void TestYouTubeClient::chatMessageIsPostedExactly_data()
{
    QTest::addColumn<QString>("message");
    // Compared byte for byte. QJsonObject writes its keys in sorted order, so liveChatId comes
    // before textMessageDetails and type, whatever order the client sets them in.
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("plain") << QStringLiteral("Going live now")
                           << QByteArray(R"({"snippet":{"liveChatId":"chat-1","textMessageDetails":)"
                                         R"({"messageText":"Going live now"},"type":"textMessageEvent"}})");
    QTest::newRow("quotes and a backslash")
        << QStringLiteral(R"(He said "hi" \o/)")
        << QByteArray(R"({"snippet":{"liveChatId":"chat-1","textMessageDetails":)"
                      R"({"messageText":"He said \"hi\" \\o/"},"type":"textMessageEvent"}})");
    // The message holds real line breaks, which JSON does not allow inside a text. The body holds
    // the two-character escapes \n and \r instead, and the kind of line ending is kept.
    QTest::newRow("several lines") << QStringLiteral("first\nsecond\r\nthird")
                                   << QByteArray(R"({"snippet":{"liveChatId":"chat-1","textMessageDetails":)"
                                                 R"({"messageText":"first\nsecond\r\nthird"},)"
                                                 R"("type":"textMessageEvent"}})");
    // The emoji has to be sent as its UTF-8 bytes and not as an escape. The provider's echo also
    // contains "error", which must not be taken for a failure.
    QTest::newRow("the word error in the echo is no failure")
        << QStringLiteral("no error here, 👋")
        << QByteArray(R"({"snippet":{"liveChatId":"chat-1","textMessageDetails":)"
                      R"({"messageText":"no error here, )")
            + QStringLiteral("👋").toUtf8() + QByteArray(R"("},"type":"textMessageEvent"}})");
}

void TestYouTubeClient::chatMessageIsPostedExactly()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, body);
    std::unique_ptr<YouTube> client = signedInClient();
    QVERIFY(client);
    QSignalSpy chat(client.get(), &YouTube::updateSendChatMessageRequestResult);

    client->sendChatMessage(QString(), message);
    // The chat id is passed empty, and the body still names chat-1, found through the broadcast.
    QCOMPARE(awaitText(chat), kChatSucceeded);
    QCOMPARE(m_provider->chatBodies(), QList<QByteArray> {body});
    // The post is the last step of the operation, so it is the last request received.
    const auto post = m_provider->requests().constLast();
    QCOMPARE(post.url.query(), QStringLiteral("part=snippet"));
    QCOMPARE(post.headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(post.headers.value("accept"), QByteArray("application/json"));
    QCOMPARE(post.headers.value("authorization"), "Bearer " + m_provider->accessToken().toUtf8());
}

void TestYouTubeClient::replacedOperationReportsWhatBecameOfIt_data()
{
    QTest::addColumn<QString>("stalledPath");
    QTest::addColumn<QString>("chatResult");

    // During the lookup nothing has been posted, so the client can say for certain that the
    // message was not sent.
    QTest::newRow("replaced while the broadcast is looked up")
        << FakeYouTubeProvider::broadcastsPath()
        << QStringLiteral("The chat message was not sent: another YouTube operation started before it ended.");
    // The message is already on its way, so the client can claim neither success nor failure;
    // saying "not sent" could make the user post it twice.
    QTest::newRow("replaced while the message is posted")
        << FakeYouTubeProvider::chatPath()
        << QStringLiteral("It is unknown whether the chat message was sent: another YouTube operation started "
                          "before its answer arrived.");
}

void TestYouTubeClient::replacedOperationReportsWhatBecameOfIt()
{
    QFETCH(QString, stalledPath);
    QFETCH(QString, chatResult);
    std::unique_ptr<YouTube> client = signedInClient();
    QVERIFY(client);
    QSignalSpy chat(client.get(), &YouTube::updateSendChatMessageRequestResult);
    QSignalSpy viewers(client.get(), &YouTube::updateGetViewersCountsRequestResult);
    // Set after the sign-in, so just this operation meets the silent path.
    m_provider->setSilent(stalledPath, true);

    client->sendChatMessage(QString(), QStringLiteral("Hello"));
    // Replacing the operation before its request has arrived would test an earlier stage than the
    // row names. The chat path is used with POST, the broadcasts path with GET.
    QTRY_COMPARE(m_provider->count(stalledPath == FakeYouTubeProvider::chatPath() ? "POST" : "GET", stalledPath), 1);
    // Applies to later requests; the one already received stays unanswered. The viewer count needs
    // the broadcasts path to answer again.
    m_provider->setSilent(stalledPath, false);
    client->getViewersCounts();
    // Starting the new operation reports on the old one at once, so there is nothing to wait for.
    QCOMPARE(chat.size(), 1);
    QCOMPARE(chat.at(0).value(0).toString(), chatResult);
    QCOMPARE(awaitText(viewers), kViewersSucceeded);
    // The replaced request's own end, its time-out, reports nothing more.
    QVERIFY(!chat.wait(YouTube::kRequestTimeoutMs + 1000));
    QCOMPARE(viewers.size(), 1);
}

void TestYouTubeClient::unansweredRequestsEndAfterTheirTimeOut_data()
{
    QTest::addColumn<QString>("silentPath");
    QTest::addColumn<bool>("chat");
    QTest::addColumn<QString>("result");

    // Error 4 is Qt's network error code for a time-out.
    QTest::newRow("viewers, broadcasts unanswered")
        << FakeYouTubeProvider::broadcastsPath() << false << QStringLiteral("Unable to get live broadcasts! Error: 4");
    QTest::newRow("viewers, video unanswered")
        << FakeYouTubeProvider::videosPath() << false << QStringLiteral("Unable to get viewers counts! Error: 4");
    QTest::newRow("chat, broadcasts unanswered")
        << FakeYouTubeProvider::broadcastsPath() << true << QStringLiteral("Unable to get live broadcasts! Error: 4");
    // A request that only reads can simply be reported as failed. A post may have been carried out
    // although its answer is missing, so the text leaves that open. It also spells out the
    // seconds, so it has to follow a change of the time-out.
    QTest::newRow("chat, post unanswered: it may have arrived")
        << FakeYouTubeProvider::chatPath() << true
        << QStringLiteral("It is unknown whether the chat message was sent: no answer arrived within 3 seconds.");
}

void TestYouTubeClient::unansweredRequestsEndAfterTheirTimeOut()
{
    QFETCH(QString, silentPath);
    QFETCH(bool, chat);
    QFETCH(QString, result);
    std::unique_ptr<YouTube> client = signedInClient();
    QVERIFY(client);
    // Silenced after the sign-in, which therefore runs normally.
    m_provider->setSilent(silentPath, true);
    // Both signals have the same signature, so one spy can watch whichever the row needs.
    QSignalSpy results(client.get(),
        chat ? &YouTube::updateSendChatMessageRequestResult : &YouTube::updateGetViewersCountsRequestResult);

    QElapsedTimer clock;
    // Started before the request is made, so the measured time covers all of it.
    clock.start();
    if (chat)
        client->sendChatMessage(QString(), QStringLiteral("Hello"));
    else
        client->getViewersCounts();
    QCOMPARE(awaitText(results), result);
    // Giving up too early would also produce the right text, so the time is checked as well.
    QVERIFY(clock.elapsed() >= YouTube::kRequestTimeoutMs);
    // The operation is over after its one result; nothing may follow shortly after.
    QVERIFY(!results.wait(500));
}

void TestYouTubeClient::withoutAnAccountNothingIsSent_data()
{
    QTest::addColumn<bool>("chat");
    QTest::newRow("viewer count") << false;
    QTest::newRow("chat message") << true;
}

void TestYouTubeClient::withoutAnAccountNothingIsSent()
{
    QFETCH(bool, chat);
    // Nobody is signed in: cleanup() of the test before has logged the account out.
    YouTube client;
    QSignalSpy failed(&client, &YouTube::linkingFailed);
    QSignalSpy results(
        &client, chat ? &YouTube::updateSendChatMessageRequestResult : &YouTube::updateGetViewersCountsRequestResult);
    if (chat)
        client.sendChatMessage(QString(), QStringLiteral("Hello"));
    else
        client.getViewersCounts();
    // At once, without a request.
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).value(0).toString(), kNotLinked);
    // The refusal is also signalled as a failed link, once, beside the result text.
    QCOMPARE(failed.size(), 1);
    QVERIFY(m_provider->requests().isEmpty());
}

void TestYouTubeClient::logoutForgetsTheAccount()
{
    std::unique_ptr<YouTube> client = signedInClient();
    QVERIFY(client);
    // Created after the sign-in, so a success counted below could only come from logging out.
    QSignalSpy succeeded(client.get(), &YouTube::linkingSucceeded);
    QSignalSpy chat(client.get(), &YouTube::updateSendChatMessageRequestResult);

    client->logoutCurrentAccount();
    QVERIFY(!client->getLinkedStatus());
    QVERIFY(client->getEmail().isEmpty());
    QCOMPARE(succeeded.size(), 0);
    KeychainStore keychain(YouTube::keychainService());
    // Both tokens must go: a refresh token left behind would be enough to get a new access token.
    QCOMPARE(keychain.read(QStringLiteral("google/token")).status, KeychainStore::Status::NotFound);
    QCOMPARE(keychain.read(QStringLiteral("google/refreshtoken")).status, KeychainStore::Status::NotFound);
    QVERIFY(!YouTube().getLinkedStatus());

    // An empty message is refused before anything else is looked at; here the account comes first.
    client->sendChatMessage(QString(), QString());
    // Read without waiting, because the refusal is signalled within the call itself.
    QCOMPARE(chat.value(0).value(0).toString(), kNotLinked);
}

// Needs no window system: the opened addresses are recorded and the provider runs on the loopback
// interface.
QTEST_GUILESS_MAIN(TestYouTubeClient)
#include "tst_youtubeclient.moc"
