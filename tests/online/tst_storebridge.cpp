/*
 * Tests the local web socket bridge between the store page and the application. Each test gets a
 * fresh VTStore, connects one or more clients to its port and registers them with the bridge's
 * token; only then are their events handled and replies sent to them. Questions are answered by a
 * hook and opened addresses end up in a list, so no dialog waits and no browser starts. The
 * remaining tests check that sockets without the token get no reply, cannot hold up the bridge and
 * cannot push out the registered page.
 */
#include "appcore/desktoprequests.h"
#include "online/storebridge.h"
#include "online/vtstore.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"
#include "support/mainthreadgap.h"
#include "support/storepageclient.h"
#include "support/streamingwebsocketpeer.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

#include <algorithm>
#include <memory>
#include <vector>

using vt::test::StorePageClient;

namespace {

// Guards the list below, so that the opener may run on a different thread from the test that reads
// it.
QMutex openedMutex;
QStringList opened;

// Stands in for the desktop's own way of opening addresses: the url is only noted, in the order of
// arrival.
bool recordOpenedUrl(const QString& url)
{
    QMutexLocker lock(&openedMutex);
    opened.append(url);
    return true;
}

// Returns a copy made under the lock, so callers can compare it while further addresses are being
// added.
QStringList openedUrls()
{
    QMutexLocker lock(&openedMutex);
    return opened;
}

// The greeting test writes this file and expects its path in the payload, and cleanup removes it,
// so all three must agree on the name.
QString storeCacheFile()
{
    return Utilities::getVantorStoreCachePath() + QStringLiteral("/StoreCache.json");
}

} // namespace

// The tests share no store: init builds one for each test and data row, and cleanup takes it down
// again. What does last for the whole run is the url opener and the list it fills.
class TestStoreBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void greeting_data();
    void greeting();
    void portFallback();
    void untrustedSocketsGetNothing_data();
    void untrustedSocketsGetNothing();
    void wrongCaseEventsAreIgnored();
    void laterPageTakesReplies();
    void requestReplies_data();
    void requestReplies();
    void openUrlOnlyOpensWebAddresses_data();
    void openUrlOnlyOpensWebAddresses();
    void largeMessageBeforeRegistrationIsRefused_data();
    void largeMessageBeforeRegistrationIsRefused();
    void silentSocketIsClosed();
    void strangersCannotCrowdOutThePage();

private:
    // Owned by hand: created in init, deleted in cleanup and null in between.
    VTStore* m_store = nullptr;
};

void TestStoreBridge::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // Set once for the whole run and never taken back, so each openUrl that is accepted ends up in
    // the list.
    DesktopRequests::setUrlOpener(&recordOpenedUrl);
}

void TestStoreBridge::init()
{
    m_store = new VTStore;
    // The port is settled only once the bridge listens, as a taken port makes it draw another.
    // Tests may therefore read getServerPort() only after this wait.
    QTRY_VERIFY(m_store->bridge()->isListening());
}

void TestStoreBridge::cleanup()
{
    delete m_store;
    m_store = nullptr;
    // The hook can hold references to locals of the test that has just returned.
    CustomMessageBox::setAnswerHook({});
    // A cache file left behind would turn up in the greeting of the next row that expects none.
    QFile::remove(storeCacheFile());
}

// A null cacheFile means that no file is written, which is different from a file with useless
// content. Both give an empty cacheData.
void TestStoreBridge::greeting_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QByteArray>("cacheFile");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cacheData");

    const QByteArray cache = "{\n  \"plugins\": [ {\"title\": \"Clock\"} ]\n}\n";
    QTest::newRow("icons module, no cache file") << "icons"
                                                 << "" << QByteArray() << "en"
                                                 << "";
    QTest::newRow("English-only model") << "plugins"
                                        << "Quorel_JX42" << QByteArray() << "en"
                                        << "";
    // The blanks and line breaks of the file are gone in the expected text, so the content is
    // parsed and written out again instead of being passed on as it is.
    QTest::newRow("valid cache as compact text") << ""
                                                 << "" << cache << "en"
                                                 << R"({"plugins":[{"title":"Clock"}]})";
    QTest::newRow("cache that is not JSON") << ""
                                            << "" << QByteArray("not json") << "en"
                                            << "";
}

void TestStoreBridge::greeting()
{
    QFETCH(QString, module);
    QFETCH(QString, device);
    QFETCH(QByteArray, cacheFile);
    QFETCH(QString, language);
    QFETCH(QString, cacheData);

    // Device and cache file are prepared before the page registers, because the hello answers the
    // registration and carries both.
    if (!device.isEmpty()) {
        Utilities::saveCurrentDevice(device);
    }
    if (!cacheFile.isNull()) {
        QDir().mkpath(Utilities::getVantorStoreCachePath());
        QFile file(storeCacheFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cacheFile);
    }

    StorePageClient page;
    QVERIFY(page.connectTo(m_store->getServerPort()));
    page.send(module, QStringLiteral("registerIndex"), {{QStringLiteral("token"), m_store->bridge()->token()}});
    const QJsonObject hello = page.take(QStringLiteral("hello"));
    // The hello repeats the module that the page named when it registered, even if that is empty.
    QCOMPARE(hello.value(QStringLiteral("vantorStoreModule")).toString(), module);
    const QJsonObject payload = hello.value(QStringLiteral("payload")).toObject();
    QCOMPARE(payload.value(QStringLiteral("language")).toString(), language);
    QCOMPARE(payload.value(QStringLiteral("vantorStoreCacheData")).toString(), cacheData);
    // The path is sent whether or not the file exists or can be parsed.
    QCOMPARE(payload.value(QStringLiteral("vantorStoreCachePath")).toString(), storeCacheFile());
    QCOMPARE(payload.value(QStringLiteral("version")).toString(), QStringLiteral("2.10.179.426"));
    if (!device.isEmpty()) {
        QCOMPARE(payload.value(QStringLiteral("device")).toString(), device);
    }
}

void TestStoreBridge::portFallback()
{
    // Two ports in a row are taken: each failure draws a port other than the one that failed.
    QTcpServer first;
    // Port 0 lets the system choose a free port, and the server keeps it taken until the test
    // ends.
    QVERIFY(first.listen(QHostAddress::LocalHost, 0));
    StoreBridge bridge;
    // The call reports failure, yet serverPort() already names the port drawn for the next try,
    // which is why it can be checked straight away.
    QVERIFY(!bridge.startListen(first.serverPort()));
    const quint16 drawn = bridge.serverPort();
    QVERIFY(drawn != first.serverPort());
    QVERIFY(drawn >= 1024 && drawn <= 9999);
    // The drawn port may be in use on this machine as well. Then yet another is drawn, so either
    // outcome counts as progress before the final wait.
    QTRY_VERIFY_WITH_TIMEOUT(bridge.isListening() || bridge.serverPort() != drawn, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(bridge.isListening(), 10000);

    StorePageClient page;
    // Connects to the port in use now, which need not be the one drawn first.
    QVERIFY(page.connectTo(bridge.serverPort()));
    QVERIFY(page.registerWith(bridge.token()));
}

// A "*" stands for the bridge's real token, which is not known until the store runs. Those rows
// show that even the right token does not help a page with a web origin.
void TestStoreBridge::untrustedSocketsGetNothing_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("token");

    QTest::newRow("no token") << ""
                              << "";
    QTest::newRow("another token") << ""
                                   << "0123456789abcdef0123456789abcdef";
    QTest::newRow("token from an http page") << "http://example.org"
                                             << "*";
    QTest::newRow("token from an https page") << "https://127.0.0.1:8080"
                                              << "*";
}

void TestStoreBridge::untrustedSocketsGetNothing()
{
    QFETCH(QString, origin);
    QFETCH(QString, token);
    QSignalSpy shown(m_store, &VTStore::sigShowVantor);
    StorePageClient page(origin);
    const bool connected = page.connectTo(m_store->getServerPort());
    // A socket that names one of these origins must fail to connect at all, while one without an
    // origin gets in and is held back by the missing registration.
    QCOMPARE(connected, origin.isEmpty());
    if (connected) {
        page.send(QString(), QStringLiteral("registerIndex"),
            {{QStringLiteral("token"), token == QLatin1String("*") ? m_store->bridge()->token() : token}});
        // Sent after the failed registration: the event is valid in itself and would emit the
        // signal if it were handled.
        page.send(QString(), QStringLiteral("showVantor"));
    }
    // A registered page sent afterwards is answered: by then the untrusted messages were handled too.
    StorePageClient trusted;
    QVERIFY(trusted.connectTo(m_store->getServerPort()));
    QVERIFY(trusted.registerWith(m_store->bridge()->token()));
    // The message is meant for the registered page. That the other page has still received nothing
    // shows that it is not sent to every open socket.
    m_store->sendMessage({{QStringLiteral("vantorStoreEvent"), QStringLiteral("uninstall")}});
    QVERIFY(!trusted.take(QStringLiteral("uninstall")).isEmpty());
    QVERIFY(page.received().isEmpty());
    QCOMPARE(shown.count(), 0);
}

void TestStoreBridge::wrongCaseEventsAreIgnored()
{
    QSignalSpy shown(m_store, &VTStore::sigShowVantor);
    StorePageClient page;
    QVERIFY(page.connectTo(m_store->getServerPort()));
    page.send(QString(), QStringLiteral("RegisterIndex"), {{QStringLiteral("token"), m_store->bridge()->token()}});
    // Silence can only be shown by waiting, so this takes the full 300 ms when all is well. The
    // socket stays usable, as the proper registration after it succeeds.
    QVERIFY(page.take(QStringLiteral("hello"), 300).isEmpty());
    QVERIFY(page.registerWith(m_store->bridge()->token()));
    page.send(QString(), QStringLiteral("showvantor"));
    // Valid JSON, but an array where the bridge expects an object; it must be skipped without
    // closing the socket.
    page.sendText(QStringLiteral("[1, 2]"));
    page.send(QString(), QStringLiteral("showVantor"));
    // The three messages arrive in order, so a count of 1 once the last is handled means that the
    // first two did nothing.
    QTRY_COMPARE(shown.count(), 1);
    QVERIFY(page.received().isEmpty());
}

void TestStoreBridge::laterPageTakesReplies()
{
    // Cancel makes each request end in one reply straight away, with no download behind it.
    CustomMessageBox::setAnswerHook([](const CustomMessageBox::Request&) { return QMessageBox::Cancel; });
    StorePageClient earlier;
    StorePageClient later;
    QVERIFY(earlier.connectTo(m_store->getServerPort()));
    QVERIFY(earlier.registerWith(m_store->bridge()->token()));
    QVERIFY(later.connectTo(m_store->getServerPort()));
    QVERIFY(later.registerWith(m_store->bridge()->token()));

    earlier.send(QStringLiteral("sounds"), QStringLiteral("requestDownloadAudio"), {{QStringLiteral("title"), "Rain"}});
    // The earlier page asked, but the answer goes to the page that registered last.
    QVERIFY(!later.take(QStringLiteral("cancelDownloadAudio")).isEmpty());
    QVERIFY(earlier.received().isEmpty());

    earlier.socket().close();
    // Gives the event loop a turn, so that the close can get on its way before the next request.
    // Losing the earlier page must not clear the later one as the receiver.
    QTest::qWait(0);
    later.send(QStringLiteral("sounds"), QStringLiteral("requestDownloadAudio"), {{QStringLiteral("title"), "Wind"}});
    QVERIFY(!later.take(QStringLiteral("cancelDownloadAudio")).isEmpty());
}

void TestStoreBridge::requestReplies_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("reply");

    // One request gives two rows, one for each answer. The key appears only in the message of a
    // failed check.
    struct Request
    {
        const char* event;
        const char* key;
        const char* confirmed;
        const char* cancelled;
    };
    // The replies are compared as exact text, so their keys must stand in the sorted order in
    // which QJsonObject writes them: payload, vantorStoreEvent, vantorStoreModule. Only the
    // confirmed plugin install carries needToDownload, and no reply repeats the url or the hash.
    const Request requests[] = {
        {"requestInstallPlugin", "SureInstallPlugin",
            R"({"payload":{"needToDownload":true,"title":"Clock “1”"},"vantorStoreEvent":"confirmInstallPlugin","vantorStoreModule":"plugins"})",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"cancelInstallPlugin","vantorStoreModule":"plugins"})"},
        {"requestUninstallPlugin", "SureUninstallPlugin",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"confirmUninstallPlugin","vantorStoreModule":"plugins"})",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"cancelUninstallPlugin","vantorStoreModule":"plugins"})"},
        {"requestInstallIconPack", "SureInstallIconLibrary",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"confirmInstallIconPack","vantorStoreModule":"plugins"})",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"cancelInstallIconPack","vantorStoreModule":"plugins"})"},
        {"requestUninstallIconPack", "SureUninstallIconLibrary",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"confirmUninstallIconPack","vantorStoreModule":"plugins"})",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"cancelUninstallIconPack","vantorStoreModule":"plugins"})"},
        {"requestDownloadAudio", "SureDownFile",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"confirmDownloadAudio","vantorStoreModule":"plugins"})",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"cancelDownloadAudio","vantorStoreModule":"plugins"})"},
        {"requestDeleteAudio", "SureDeleteFile",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"confirmDeleteAudio","vantorStoreModule":"plugins"})",
            R"({"payload":{"title":"Clock “1”"},"vantorStoreEvent":"cancelDeleteAudio","vantorStoreModule":"plugins"})"},
    };
    for (const Request& request : requests) {
        QTest::addRow("%s OK", request.event) << request.event << true << request.key << QByteArray(request.confirmed);
        QTest::addRow("%s Cancel", request.event)
            << request.event << false << request.key << QByteArray(request.cancelled);
    }
}

void TestStoreBridge::requestReplies()
{
    QFETCH(QString, event);
    QFETCH(bool, ok);
    QFETCH(QString, key);
    QFETCH(QByteArray, reply);

    // Collects every question, so that asking twice for one request would show as a second entry.
    QList<CustomMessageBox::Request> asked;
    CustomMessageBox::setAnswerHook([&asked, ok](const CustomMessageBox::Request& request) {
        asked.append(request);
        return ok ? QMessageBox::Ok : QMessageBox::Cancel;
    });
    StorePageClient page;
    QVERIFY(page.connectTo(m_store->getServerPort()));
    QVERIFY(page.registerWith(m_store->bridge()->token()));
    // The curly quotes lie outside ASCII and have to come through the socket, the question and the
    // reply unchanged.
    const QString title = QString::fromUtf8("Clock “1”");
    // An item of the request's kind that the store cache does not list and nothing on disk names: nothing is
    // installed, so no "uninstall" notice is left out by the table below but the plugin uninstall's own. Its server
    // says nothing, so a download it starts stays pending.
    const QString fileName = event == QLatin1String("requestInstallIconPack") ? QStringLiteral("none.vtIconPack.zip")
        : event == QLatin1String("requestDownloadAudio")                      ? QStringLiteral("none.wav")
                                                                              : QStringLiteral("none.vtPlugin.zip");
    vt::test::LoopbackHttpServer server;
    QVERIFY(server.start());
    server.handle(QStringLiteral("/files/") + fileName, [](const vt::test::LoopbackHttpServer::Request&) {
        vt::test::LoopbackHttpServer::Response response;
        response.silent = true;
        return response;
    });
    const QString url = server.url(QStringLiteral("/files/") + fileName).toString();
    // The url has two blanks on each side, and the pending download is compared with the plain
    // one, so the store must trim it. The hash is 64 hexadecimal digits, the length of a SHA-256
    // value.
    page.send(QStringLiteral("plugins"), event,
        {{QStringLiteral("url"), QString(QStringLiteral("  ") + url + QStringLiteral("  "))},
            {QStringLiteral("title"), title}, {QStringLiteral("sha256"), QString(64, QLatin1Char('a'))}});
    // Only the first message is compared here; a confirmed plugin uninstall sends its notice after
    // the reply.
    QTRY_VERIFY(!page.received().isEmpty());
    QCOMPARE(QJsonDocument(page.received().first()).toJson(QJsonDocument::Compact), reply);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, CustomMessageBox::Kind::Question);
    QCOMPARE(asked.first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // The question belongs to the store window: it opens over it and cannot fall behind it.
    QCOMPARE(asked.first().parent, m_store->window());
    QVERIFY2(asked.first().text.contains(title), qPrintable(key + ": " + asked.first().text));
    if (ok && event == QLatin1String("requestUninstallPlugin")) {
        // The plugin is not installed: the page is told it is gone, under "plugins".
        const QJsonObject notice = page.take(QStringLiteral("uninstall"));
        QCOMPARE(notice.value(QStringLiteral("vantorStoreModule")).toString(), QStringLiteral("plugins"));
    }
    // Only confirmed installs and the confirmed audio download start a transfer. Removals and
    // cancelled requests must leave the list of pending downloads empty.
    const bool registers = ok
        && (event == QLatin1String("requestInstallPlugin") || event == QLatin1String("requestInstallIconPack")
            || event == QLatin1String("requestDownloadAudio"));
    QCOMPARE(m_store->pendingDownloads().size(), registers ? 1 : 0);
    if (registers) {
        QCOMPARE(m_store->pendingDownloads().first().url, url);
        // The download that is still running goes with the store, and its partial file with it.
        QTRY_COMPARE(server.count("GET", QStringLiteral("/files/") + fileName), 1);
    }
}

// Only http and https addresses are opened. The accepted row with blanks is expected back trimmed.
void TestStoreBridge::openUrlOnlyOpensWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");

    QTest::newRow("https, blanks trimmed") << "  https://example.org/help  " << true;
    QTest::newRow("http") << "http://127.0.0.1/x" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("no scheme") << "/usr/bin/xterm" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
}

void TestStoreBridge::openUrlOnlyOpensWebAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    {
        // The list outlasts each row, so addresses from earlier rows must go before the exact
        // comparison below.
        QMutexLocker lock(&openedMutex);
        opened.clear();
    }
    StorePageClient page;
    QVERIFY(page.connectTo(m_store->getServerPort()));
    QVERIFY(page.registerWith(m_store->bridge()->token()));
    page.send(QString(), QStringLiteral("openUrl"), {{QStringLiteral("url"), url}});
    // Events are handled in order: once showVantor arrived, the openUrl was decided.
    QSignalSpy shown(m_store, &VTStore::sigShowVantor);
    page.send(QString(), QStringLiteral("showVantor"));
    // The spy has to exist before this wait, and its event is sent after openUrl on the same
    // socket, so its arrival marks the earlier one as dealt with.
    QVERIFY(shown.wait());
    if (opens) {
        // Waits rather than compares at once, because the decision to open may be carried out a
        // little later than the next event.
        QTRY_COMPARE(openedUrls(), QStringList {url.trimmed()});
        return;
    }
    // A web address sent after it is opened; the refused one never joins it.
    const QString sentinel = QStringLiteral("https://example.org/after");
    page.send(QString(), QStringLiteral("openUrl"), {{QStringLiteral("url"), sentinel}});
    QTRY_VERIFY(openedUrls().contains(sentinel));
    // The whole list is compared: a refused address that had been opened after all would stand in
    // front of this one.
    QCOMPARE(openedUrls(), QStringList {sentinel});
}

// The same message is cut in two ways, into 100 frames or into 102400, so neither a limit on
// frames nor one on messages would be enough alone.
void TestStoreBridge::largeMessageBeforeRegistrationIsRefused_data()
{
    QTest::addColumn<qint64>("frameBytes");
    // Large frames are refused on a frame's length, small ones once the message outgrows a registration.
    QTest::newRow("100 MB in frames of 1 MiB") << qint64(1024 * 1024);
    QTest::newRow("100 MB in frames of 1 KiB") << qint64(1024);
}

void TestStoreBridge::largeMessageBeforeRegistrationIsRefused()
{
    QFETCH(qint64, frameBytes);
    constexpr qint64 kMessageBytes = 100 * 1024 * 1024;
    vt::test::LogCapture log;
    vt::test::MainThreadGap gap;
    // Measures during the whole transfer, so that refusing the message is also shown not to hold
    // up the main thread.
    vt::test::StreamingWebSocketPeer stranger(
        R"({"vantorStoreModule":"","vantorStoreEvent":"registerIndex","payload":{"token":")", kMessageBytes,
        frameBytes);
    // The spy is set before connecting, since the bridge may close the socket soon after the first
    // data.
    QSignalSpy closed(&stranger, &vt::test::StreamingWebSocketPeer::disconnected);
    stranger.connectTo(m_store->getServerPort());
    QVERIFY(closed.wait(20000));
    QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
    // Refused early on, not after the bridge had taken the whole message in.
    QVERIFY2(stranger.sentBytes() < kMessageBytes / 4, qPrintable(QString::number(stranger.sentBytes())));

    // The page itself still gets in.
    StorePageClient page;
    QVERIFY(page.connectTo(m_store->getServerPort()));
    QVERIFY(page.registerWith(m_store->bridge()->token()));
}

void TestStoreBridge::silentSocketIsClosed()
{
    vt::test::LogCapture log;
    StorePageClient page;
    QVERIFY(page.connectTo(m_store->getServerPort()));
    // This page connects before the silent one, so its own time limit has passed too by the end;
    // only its registration keeps it open.
    QVERIFY(page.registerWith(m_store->bridge()->token()));
    StorePageClient silent;
    QVERIFY(silent.connectTo(m_store->getServerPort()));
    QSignalSpy closed(&silent.socket(), &QWebSocket::disconnected);

    // The five extra seconds allow for a late timer and for the close to reach the client.
    QVERIFY(closed.wait(StoreBridge::kRegistrationTimeoutMs + 5000));
    QCOMPARE(silent.socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    // Exactly one warning: the silent socket was reported once and the registered page not at all.
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("no registration within")), 1);
    // The page that registered is kept, however long it has been open.
    QCOMPARE(page.socket().state(), QAbstractSocket::ConnectedState);
}

void TestStoreBridge::strangersCannotCrowdOutThePage()
{
    // Registered first, which makes it the oldest connection and the first to go if age alone
    // decided.
    StorePageClient page;
    QVERIFY(page.connectTo(m_store->getServerPort()));
    QVERIFY(page.registerWith(m_store->bridge()->token()));

    // What the trial opened without the token: each stranger gets in by closing the oldest one still unregistered.
    constexpr int kStrangers = 1000;
    vt::test::LogCapture log;
    std::vector<std::unique_ptr<QWebSocket>> strangers;
    // Hides the file-wide list of the same name; here it counts strangers whose handshake
    // succeeded.
    int opened = 0;
    int closed = 0;
    for (int i = 0; i < kStrangers; ++i) {
        strangers.push_back(std::make_unique<QWebSocket>());
        connect(strangers.back().get(), &QWebSocket::connected, this, [&opened] { ++opened; });
        connect(strangers.back().get(), &QWebSocket::disconnected, this, [&closed] { ++closed; });
        // open() only starts the handshake, so the strangers connect later, while the waits below
        // run the event loop.
        strangers.back()->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_store->getServerPort())));
    }
    // The page holds one of the places. With a limit of 10, for example, 9 strangers could stay
    // and at least 991 of the 1000 would have to be closed.
    const int keptStrangers = StoreBridge::kMaximumConnections - 1;
    const auto stillOpen = [&strangers] {
        return std::count_if(strangers.cbegin(), strangers.cend(),
            [](const auto& stranger) { return stranger->state() == QAbstractSocket::ConnectedState; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(closed >= kStrangers - keptStrangers, 60000);
    // Checked on the sockets themselves as well, because the counter alone does not show how many
    // are connected at the same time.
    QTRY_VERIFY(stillOpen() <= keptStrangers);
    // Strangers are let in before they are closed, so closes cannot outnumber successful
    // connections.
    QVERIFY(opened >= closed);

    QCOMPARE(page.socket().state(), QAbstractSocket::ConnectedState);
    // An open socket is not enough: the page must also still be the one that messages are sent to.
    m_store->sendMessage({{QStringLiteral("vantorStoreEvent"), QStringLiteral("uninstall")}});
    QVERIFY(!page.take(QStringLiteral("uninstall")).isEmpty());
}

QTEST_MAIN(TestStoreBridge)
#include "tst_storebridge.moc"
