/*
 * Checks the HTTP layer below the account client: the requests VTHttpRequest sends, the signals it
 * emits in return, and the base address AccountSite chooses. Each test gets a new loopback
 * service, and init() writes its address to the settings from which the requests take their
 * target. A reply comes back through onHttpRequestReturn with the path, two labels and the body;
 * on failure onHttpRequestReturnError comes before it. Tests of failures and of addresses
 * overwrite the address setting before they use it.
 */
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "online/accountsite.h"
#include "online/vthttprequest.h"
#include "support/fakeaccountservice.h"
#include "support/signalsequence.h"
#include "support/testenvironment.h"

#include "profiles/utilities.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using vt::test::LoopbackHttpServer;

// The account service's request object against a loopback server standing in for the service: what goes out (path,
// token headers, body) and what comes back, in which order, on success, server errors, refused and silent servers.
class TestAccountRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void requestsCarryTheTokenInTwoHeaders_data();
    void requestsCarryTheTokenInTwoHeaders();
    void aPostSendsAnEmptyBodyAndGetsItsLabelsBack();
    void aGetAfterAPostReportsThePostsLabels();
    void failuresReportTheErrorThenTheReturn_data();
    void failuresReportTheErrorThenTheReturn();
    void redirectsToTheSameSchemeAreFollowed();
    void theSiteAddressSettingMustKeepTheTokenSafe_data();
    void theSiteAddressSettingMustKeepTheTokenSafe();

private:
    // Renewed in init() for each test and data row, so the lists of received requests start empty.
    std::unique_ptr<vt::test::FakeAccountService> m_service;
};

void TestAccountRequests::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TestAccountRequests::init()
{
    m_service = std::make_unique<vt::test::FakeAccountService>();
    QVERIFY(m_service->start());
    // Restores the address setting as well, which some tests below overwrite with one that does
    // not lead to this service.
    m_service->pointSettingsAtIt();
}

void TestAccountRequests::requestsCarryTheTokenInTwoHeaders_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<QString>("token");

    QTest::newRow("GET with a token") << "GET" << true << "tok/123+=";
    // An empty token is not the same as no token: the overload with a token sends both headers
    // even when they are empty, the one without sends neither.
    QTest::newRow("GET with an empty token still sends both headers") << "GET" << true << "";
    QTest::newRow("GET without token headers") << "GET" << false << "";
    QTest::newRow("POST with a token") << "POST" << true << "令牌-1";
    QTest::newRow("POST with an empty token") << "POST" << true << "";
}

void TestAccountRequests::requestsCarryTheTokenInTwoHeaders()
{
    QFETCH(QString, method);
    QFETCH(bool, withToken);
    QFETCH(QString, token);

    VTHttpRequest request;
    // The reply arrives through the event loop, so a spy created right after the call would still
    // see it; creating it first keeps the test independent of that.
    QSignalSpy returned(&request, &VTHttpRequest::onHttpRequestReturn);
    if (method == "POST")
        request.postHttpRequest(token, "/user/info");
    else if (withToken)
        request.getHttpRequest(token, "/user/info");
    else
        request.getHttpRequest("/user/info");
    QVERIFY(returned.wait(5000));

    const QList<LoopbackHttpServer::Request> requests = m_service->http().requests();
    QCOMPARE(requests.size(), 1);
    const LoopbackHttpServer::Request& sent = requests.first();
    QCOMPARE(sent.method, method.toLatin1());
    // Callers pass the path without a prefix; the base address adds "/interface", so "/user/info"
    // arrives as "/interface/user/info".
    QCOMPARE(sent.path, QString("/interface/user/info"));
    // Sent with a GET and with an empty POST as well, although neither has a body.
    QCOMPARE(sent.headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(sent.headers.contains("authorization"), withToken);
    QCOMPARE(sent.headers.contains("satoken"), withToken);
    if (withToken) {
        // As it stands: no scheme word before it.
        QCOMPARE(sent.headers.value("authorization"), token.toUtf8());
        QCOMPARE(sent.headers.value("satoken"), token.toUtf8());
    }
    // The service has no account set and answers with code 401 in the body. The body is passed on
    // as the fourth argument, so it is up to the receiver to look at the code.
    const QJsonObject body = QJsonDocument::fromJson(returned.first().at(3).toString().toUtf8()).object();
    QCOMPARE(body.value("code").toInt(), 401);
}

void TestAccountRequests::aPostSendsAnEmptyBodyAndGetsItsLabelsBack()
{
    m_service->setProducts(200, {QJsonObject {{"id", "p1"}}});
    VTHttpRequest request;
    QSignalSpy returned(&request, &VTHttpRequest::onHttpRequestReturn);
    QSignalSpy failed(&request, &VTHttpRequest::onHttpRequestReturnError);
    // The last two arguments are labels for the caller. They must not reach the server, so the
    // checks below look for an empty body and an address without a query.
    request.postHttpRequest("tok", "/client/order/product", "getPlugin", "p1");
    QVERIFY(returned.wait(5000));

    const LoopbackHttpServer::Request sent = m_service->http().requests().value(0);
    QCOMPARE(sent.method, QByteArray("POST"));
    QVERIFY(sent.body.isEmpty());
    QVERIFY(!sent.url.hasQuery());
    // A successful reply emits the return signal alone.
    QCOMPARE(failed.size(), 0);
    const QVariantList arguments = returned.first();
    // The path comes back as it was passed in, without the "/interface" prefix, followed by the
    // two labels.
    QCOMPARE(arguments.mid(0, 3), (QVariantList {"/client/order/product", "getPlugin", "p1"}));
    QCOMPARE(QJsonDocument::fromJson(arguments.at(3).toString().toUtf8())
                 .object()
                 .value("data")
                 .toObject()
                 .value("plugins")
                 .toArray()
                 .size(),
        1);
}

void TestAccountRequests::aGetAfterAPostReportsThePostsLabels()
{
    // One object is used for all three requests, because the labels are kept in it between calls.
    VTHttpRequest request;
    QSignalSpy returned(&request, &VTHttpRequest::onHttpRequestReturn);
    request.postHttpRequest("tok", "/client/order/product", "getAll", "");
    QVERIFY(returned.wait(5000));
    request.postHttpRequest("tok", "/client/order/product", "getIconPack", "i9");
    QVERIFY(returned.wait(5000));
    request.getHttpRequest("tok", "/user/info");
    QVERIFY(returned.wait(5000));
    // The labels went from "getAll" and "" to "getIconPack" and "i9". The GET takes none and
    // leaves them alone, so its reply carries those of the last POST. A receiver must therefore go
    // by the path before it trusts the labels.
    QCOMPARE(returned.last().mid(0, 3), (QVariantList {"/user/info", "getIconPack", "i9"}));
}

void TestAccountRequests::failuresReportTheErrorThenTheReturn_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("error");

    QTest::newRow("status 500") << "500" << int(QNetworkReply::InternalServerError);
    QTest::newRow("connection refused") << "refused" << int(QNetworkReply::ConnectionRefusedError);
    // Qt aborts a transfer that exceeds its time limit, and an aborted reply reports
    // OperationCanceledError.
    QTest::newRow("server never answers: transfer time-out") << "silent" << int(QNetworkReply::OperationCanceledError);
}

void TestAccountRequests::failuresReportTheErrorThenTheReturn()
{
    QFETCH(QString, server);
    QFETCH(int, error);

    QString site = m_service->siteUrl();
    if (server == "500") {
        m_service->http().fail("/interface/user/info", 500, R"({"code":500})");
    } else if (server == "silent") {
        m_service->http().handle("/interface/user/info", [](const auto&) {
            LoopbackHttpServer::Response response;
            response.silent = true;
            return response;
        });
    } else {
        // Listening gives a port that is free at this moment. The server closes at the end of the
        // block, so nothing accepts connections on that port when the request is made.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        site = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    }
    // The temporary QSettings writes its change out when it is destroyed at the end of the
    // statement, so the file is up to date before the request is created.
    QSettings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat).setValue("Account/siteUrl", site);

    VTHttpRequest request;
    // Has to be set before the request is sent. 300 ms keeps the silent row short and lies far
    // below the 10 seconds the test waits.
    request.setTransferTimeoutMs(300);
    // Two separate spies cannot tell which signal came first. This records the names of both in
    // one list, so their order can be compared.
    vt::test::SignalSequence sequence(&request, "onHttpRequestReturn");
    QSignalSpy failed(&request, &VTHttpRequest::onHttpRequestReturnError);
    QSignalSpy returned(&request, &VTHttpRequest::onHttpRequestReturn);
    request.getHttpRequest("tok", "/user/info");
    // The return signal also follows a failure and comes last, so waiting for it is enough for
    // both. Code that waits for an answer can rely on it in the same way.
    QVERIFY(returned.wait(10000));

    QCOMPARE(sequence.names(), (QList<QByteArray> {"onHttpRequestReturnError", "onHttpRequestReturn"}));
    QCOMPARE(failed.first().at(0).toString(), QString("/user/info"));
    QCOMPARE(failed.first().at(1).value<QNetworkReply::NetworkError>(), QNetworkReply::NetworkError(error));
    // The text is only required to exist, since its wording depends on Qt and the platform.
    QVERIFY(!failed.first().at(2).toString().isEmpty());
    QCOMPARE(returned.first().at(0).toString(), QString("/user/info"));
}

void TestAccountRequests::redirectsToTheSameSchemeAreFollowed()
{
    // The target lies on the same http server, so the scheme does not change.
    m_service->http().redirect("/interface/user/info", m_service->http().url("/interface/moved").toString());
    m_service->http().handle("/interface/moved", [](const auto&) {
        LoopbackHttpServer::Response response;
        response.body = R"({"code":200,"data":{"nickName":"moved"}})";
        return response;
    });
    VTHttpRequest request;
    QSignalSpy returned(&request, &VTHttpRequest::onHttpRequestReturn);
    request.getHttpRequest("tok", "/user/info");
    QVERIFY(returned.wait(5000));
    // The first path returns no such body, so "moved" can only come from the redirect's target.
    QVERIFY(returned.first().at(3).toString().contains("moved"));
    QCOMPARE(m_service->http().count("GET", "/interface/moved"), 1);
}

void TestAccountRequests::theSiteAddressSettingMustKeepTheTokenSafe_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("used");
    // An https address is taken for any host, plain http only for this machine, because the token
    // travels in the headers. Anything else falls back to the address of the edition.
    QTest::newRow("https") << "https://accounts.example.org" << true;
    QTest::newRow("http to this machine") << "http://127.0.0.1:8080" << true;
    QTest::newRow("http to another machine") << "http://accounts.example.org" << false;
    QTest::newRow("no address") << "not an address" << false;
}

void TestAccountRequests::theSiteAddressSettingMustKeepTheTokenSafe()
{
    QFETCH(QString, setting);
    QFETCH(bool, used);
    QSettings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat).setValue("Account/siteUrl", setting);
    // Has to be set before the call that warns. It also makes the test fail if the warning never
    // comes, so a setting cannot be ignored without a message.
    if (!used)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("neither https nor on this machine"));
    const QString edition = EditionCatalogue::instance().text(VTCoreConfiguration::getSoftwareUUID(), "accountSite");
    // The fallback has to meet the same rule, otherwise refusing the setting would gain nothing.
    QVERIFY(edition.startsWith("https://"));
    // The row with http on this machine gives its own address plus "/interface"; the row with http
    // to another machine gives the edition's address plus "/interface".
    QCOMPARE(AccountSite::interfaceBase(), (used ? setting : edition) + "/interface");
}

// Creates a QCoreApplication: the requests need an event loop but no display.
QTEST_GUILESS_MAIN(TestAccountRequests)
#include "tst_accountrequests.moc"
