/*
 * Runs VTUser through sign-in, sign-out, product updates, downloads and stored notices, and checks
 * the results on disk, on the server and in signals. init() gives each test, and each data row, a
 * new loopback service, empty plugin and icon folders and an empty token, while the plugin host
 * and the URL recorder live for the whole run. The usual path is to install folders at some
 * version, offer items on the service, then sign in with an enciphered token. VTUser then compares
 * versions, fetches archives, swaps folders and emits its signals. The tests wait on those signals
 * or poll the notice file, since replies arrive through the event loop.
 */
#include "appcore/packageenvelope.h"
#include "editions/vtcoreconfiguration.h"
#include "online/vtuser.h"
#include "platform/crypto/qtaeshandler.h"
#include "plugins/pluginlaunchinfo.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "settings/notificationcachefile.h"
#include "support/fakeaccountservice.h"
#include "support/fakepluginhostservices.h"
#include "support/logcapture.h"
#include "support/openedurls.h"
#include "support/storecontentserver.h"
#include "support/testarchive.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using vt::test::FakeAccountService;
using vt::test::LoopbackHttpServer;

namespace {

// VT_TEST_DATA_DIR must be a string literal: the compiler joins it to the path before
// QStringLiteral takes the whole.
const QString kFixture = QStringLiteral(VT_TEST_DATA_DIR "/plugins/com.example.node.vtPlugin");
const QString kNodePlugin = QStringLiteral("com.example.node.vtPlugin");

QString pluginsFolder()
{
    return Utilities::getVantorPluginsPath();
}

QJsonObject manifestWithVersion(const QString& version)
{
    // Only Version differs from the fixture. An empty string removes the key instead of storing
    // "", which is how the tests get an installed item without a version.
    QJsonObject manifest = QJsonDocument::fromJson(vt::test::readFile(kFixture + "/manifest.json")).object();
    if (version.isEmpty())
        manifest.remove("Version");
    else
        manifest.insert("Version", version);
    return manifest;
}

QByteArray jsonBytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

// An installed item folder with a manifest of that version ("" for none).
void installFolder(const QString& holder, const QString& name, const QString& version)
{
    // QVERIFY leaves a failing function with a bare return, so a helper that uses it has to return
    // void. It ends this helper and not the calling test, though the test is still marked as
    // failed.
    QVERIFY(vt::test::writeFile(holder + "/" + name + "/manifest.json", jsonBytes(manifestWithVersion(version))));
    QVERIFY(
        vt::test::writeFile(holder + "/" + name + "/bin/plugin.js", vt::test::readFile(kFixture + "/bin/plugin.js")));
}

// The Node.js fixture plugin packed as the service serves it, its manifest at that version.
QByteArray nodePluginArchive(const QString& name, const QString& version)
{
    // The name becomes the archive's top folder and is independent of the item's file name. The
    // "folder" fault below depends on that: it offers a zip under one plugin's name with another
    // plugin's folder inside.
    return vt::test::zipArchive({{name + "/manifest.json", jsonBytes(manifestWithVersion(version))},
        {name + "/bin/plugin.js", vt::test::readFile(kFixture + "/bin/plugin.js")}});
}

QString installedVersion(const QString& holder, const QString& name)
{
    // Reads through the application's own manifest reader, so the tests see the version the client
    // sees. A manifest without Version gives an empty string.
    return Utilities::getManifestJsonData(holder + "/" + name).value("Version").toString();
}

QJsonArray storedNotices()
{
    // Reads the file afresh at each call, so it can be polled. A missing or unreadable file parses
    // to a null document and ends as an empty array, which lets a test wait for the first notice
    // without checking that the file exists.
    return QJsonDocument::fromJson(vt::test::readFile(notificationCacheFilePath()))
        .object()
        .value("notifications")
        .toArray();
}

QString encipheredToken(const QString& plain)
{
    // Gives the form in which VTUser takes and stores a token. The client deciphers it only for
    // the request headers, so tests pass this value to setToken, loginWidthToken and onGetPlugin
    // and expect the plain text on the server.
    return QtAESHandler(PackageEnvelope::libraryKey()).encryptECB(plain.toUtf8());
}

PluginCode runningPlugin(const QString& folderName)
{
    // One folder can have several entries. Those not yet registered and those of a property
    // inspector are passed over, so a match is the plugin's own entry after it has registered.
    // Without a match the caller gets a default PluginCode, so poll its process before
    // dereferencing it.
    for (const PluginCode& code : VTPluginManager::instance()->getAllPluginCode()) {
        if (code.folderName == folderName && code.isRegistered && !code.isPropertyInspector)
            return code;
    }
    return {};
}

bool processIsGone(qint64 pid)
{
    // An empty read means that the pid has no entry any more. Otherwise the third field separated
    // by spaces is the state: "812 (node) Z 1" splits so that value(2) is "Z".
    const QByteArray stat = vt::test::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process that has ended but is not reaped yet shows as a zombie.
    return stat.isEmpty() || stat.split(' ').value(2) == "Z";
}

} // namespace

// The account client against a loopback stand-in for the account service, with a real keychain (a private Secret
// Service), real archives on disk and a real Node.js plugin.
class TestAccountClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once before the tests and cleanupTestCase() once after them.
    // init() runs before each test function, and again before each row where a _data slot supplies
    // rows.
    void initTestCase();
    void init();
    void cleanupTestCase();
    void haveNewVersion_data();
    void haveNewVersion();
    void userTokenIsKeptInTheKeychain_data();
    void userTokenIsKeptInTheKeychain();
    void startWithoutTokenSendsBothRequestsAndSignsOutLocally();
    void signInSignOutAndPagesNeverShowTheToken();
    void aFailingProductReplySignsOutAfterASuccessfulInfoReply();
    void getAllUpdatesOnlyInstalledItemsThatAreOlderOrUnversioned();
    void anUpdateReplacesARunningNodePluginInPlace();
    void aFailedUpdateKeepsTheOldVersionAndCanBeRetried_data();
    void aFailedUpdateKeepsTheOldVersionAndCanBeRetried();
    void anUpToDateRequestedItemGivesTheShortNotice();
    void aRunningDownloadIsNotStartedTwiceAndCancelKeepsOtherFiles();
    void theNotificationCacheKeepsOtherKeysNewestFirst();

private:
    // Host services for the plugin server and manager. They must outlast every test that loads a
    // plugin, so they are made once and go last.
    std::unique_ptr<vt::test::FakePluginHostServices> m_services;
    // Replaced in init(), so request counts, offered items and faults set by one test do not reach
    // the next.
    std::unique_ptr<FakeAccountService> m_service;
    // Records the pages VTUser asks to open. It is shared by all tests, so a test clears it before
    // counting.
    std::unique_ptr<vt::test::OpenedUrls> m_opened;
};

void TestAccountClient::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // A skip here skips the whole class, because Qt Test runs no test function after it. The token
    // tests need a keychain that can be written and emptied freely.
    if (!qEnvironmentVariableIsSet("VT_TEST_KEYRING"))
        QSKIP("needs the private Secret Service of tests/platform/run-with-keyring.sh");
    m_services = std::make_unique<vt::test::FakePluginHostServices>();
    // The port stays 0 until the server listens. A plugin started earlier would have no port to
    // connect to.
    QTRY_VERIFY_WITH_TIMEOUT(VTPluginServer::instance()->getServerPort() != 0, 10000);
    m_opened = std::make_unique<vt::test::OpenedUrls>();
}

void TestAccountClient::init()
{
    m_service = std::make_unique<FakeAccountService>();
    QVERIFY(m_service->start());
    m_service->pointSettingsAtIt();
    QFile::remove(notificationCacheFilePath());
    // A folder left by an earlier test would count as installed and could start downloads that the
    // next test does not expect. Both folders are then made again, because the tests write and
    // list directly below them.
    QDir(pluginsFolder()).removeRecursively();
    QDir(Utilities::getVantorIconsPath()).removeRecursively();
    QVERIFY(QDir().mkpath(pluginsFolder()));
    QVERIFY(QDir().mkpath(Utilities::getVantorIconsPath()));
    // The keychain lies outside the folders wiped above, so the token has to be emptied
    // separately. Saving an empty string makes getUserToken() return empty.
    QVERIFY(Utilities::saveUserToken(QString()));
}

void TestAccountClient::cleanupTestCase()
{
    m_opened.reset();
    // The manager is released while the host services still exist, hence this order.
    VTPluginManager::release();
    m_services.reset();
}

void TestAccountClient::haveNewVersion_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("newer");

    // As text, "1.0.10" sorts before "1.0.2"; as numbers, 10 is greater than 2, so the candidate
    // is newer.
    QTest::newRow("patch compared as a number") << "1.0.2"
                                                << "1.0.10" << true;
    QTest::newRow("build part") << "2.10.179.426"
                                << "2.10.179.427" << true;
    // Parts are compared from the left and the first difference decides: 180 beats 179, and the
    // build 427 is not weighed against the candidate's missing one.
    QTest::newRow("a greater patch beats a build") << "2.10.179.427"
                                                   << "2.10.180" << true;
    QTest::newRow("older candidate") << "2.10.180"
                                     << "2.10.179.999" << false;
    QTest::newRow("a missing part counts as 0") << "1.2"
                                                << "1.2.0" << false;
    // An empty string on either side gives false.
    // getAllUpdatesOnlyInstalledItemsThatAreOlderOrUnversioned nevertheless expects an installed
    // item without a version to be updated, so that decision cannot rest on this function's result
    // alone.
    QTest::newRow("empty candidate") << "1.0.0"
                                     << "" << false;
    QTest::newRow("empty installed") << ""
                                     << "1.0.0" << false;
    // "1.0.x" is read as 1.0.0, which is below 1.0.1.
    QTest::newRow("a part that is no number counts as 0") << "1.0.x"
                                                          << "1.0.1" << true;
    QTest::newRow("equal") << "3.1.4.1"
                           << "3.1.4.1" << false;
    QTest::newRow("parts after the fourth are ignored") << "1.0.0.0.1"
                                                        << "1.0.0.0.9" << false;
    // The builds are 2^32 and 2^32 + 1. If both failed a 32-bit conversion and became 0, the
    // versions would be equal and the result false, so the build needs a wider type.
    QTest::newRow("build beyond 32 bits") << "1.0.0.4294967296"
                                          << "1.0.0.4294967297" << true;
    // The major part keeps the 32-bit limit: 4294967296 does not fit and becomes 0, so 0.0 is
    // compared with 1.0 and the candidate is newer. Widening this part would turn the result
    // around.
    QTest::newRow("major beyond 32 bits counts as 0") << "4294967296.0"
                                                      << "1.0" << true;
}

void TestAccountClient::haveNewVersion()
{
    QFETCH(QString, installed);
    QFETCH(QString, candidate);
    QFETCH(bool, newer);
    // The leading :: is needed because the test method of the same name hides the global function.
    QCOMPARE(::haveNewVersion(installed, candidate), newer);
}

void TestAccountClient::userTokenIsKeptInTheKeychain_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("server token") << "7n8q/YLgqGkOWdUx4Z3raw==";
    QTest::newRow("non-ASCII") << "令牌-✓";
    QTest::newRow("one character") << "x";
    QTest::newRow("empty token reads back empty") << "";
}

void TestAccountClient::userTokenIsKeptInTheKeychain()
{
    QFETCH(QString, token);
    // Holds only because init() has emptied the keychain; a token left by the previous row would
    // show here.
    QVERIFY(Utilities::getUserToken().isEmpty());
    QVERIFY(Utilities::saveUserToken(token));
    QCOMPARE(Utilities::getUserToken(), token);

    // No file of the application's data holds it, in any form.
    if (token.size() >= 2) {
        // Tokens shorter than two characters are left out: "x" may occur in any file by chance,
        // and an empty byte array is contained in every other one. Hidden files are searched as
        // well.
        QDirIterator files(Utilities::getAppDataLocation(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QVERIFY2(!vt::test::readFile(path).contains(token.toUtf8()), qPrintable(path));
        }
    }
    QVERIFY(Utilities::saveUserToken(QString()));
    QVERIFY(Utilities::getUserToken().isEmpty());
}

void TestAccountClient::startWithoutTokenSendsBothRequestsAndSignsOutLocally()
{
    VTUser user;
    QSignalSpy signedOut(&user, &VTUser::sigLocalSignOut);
    QSignalSpy state(&user, &VTUser::sigUpdateLoginState);
    user.initUser();
    // Each of the two requests ends in its own sigLocalSignOut, so a receiver has to cope with the
    // signal coming twice. No login state is emitted at all.
    QTRY_COMPARE(signedOut.size(), 2);
    QCOMPARE(state.size(), 0);
    QVERIFY(!user.isLogin());

    const QList<LoopbackHttpServer::Request> requests = m_service->http().requests();
    QCOMPARE(requests.size(), 2);
    for (const LoopbackHttpServer::Request& request : requests) {
        // value() gives an empty result for an absent header too, so contains() is what proves
        // that the header went out with an empty value.
        QVERIFY(request.headers.contains("authorization"));
        QVERIFY(request.headers.value("authorization").isEmpty());
        QVERIFY(request.headers.value("satoken").isEmpty());
    }
    QCOMPARE(m_service->requestCount("/user/info"), 1);
    QCOMPARE(m_service->requestCount("/client/order/product"), 1);

    // The start also records the running version. It goes to the user's native settings under the
    // software name.
    const QSettings record(
        QSettings::NativeFormat, QSettings::UserScope, "Qenby System GmbH", VTCoreConfiguration::getSoftwareName());
    QCOMPARE(record.value("last_started_software_version").toString(), PluginLaunchInfo::getApplicationVersion());
}

void TestAccountClient::signInSignOutAndPagesNeverShowTheToken()
{
    const QString plain = QStringLiteral("plain-token-5f2c");
    const QString enciphered = encipheredToken(plain);
    const QJsonObject account {{"nickName", "Ada"}, {"avatar", ""}};
    m_service->setUserInfo(200, account);
    m_service->setProducts(200, {});
    // Made before VTUser, so that whatever is logged from its construction onwards is captured for
    // the check at the end.
    vt::test::LogCapture log;

    VTUser user;
    QSignalSpy state(&user, &VTUser::sigUpdateLoginState);
    user.setToken(nullptr, enciphered);
    QVERIFY(state.wait(5000));
    // The signal carries the new state and the account object. Nothing is connected to it here, so
    // the test hands the same values to updateLoginState() itself, as a connected receiver would.
    QCOMPARE(state.first(), (QVariantList {true, account}));
    // The service sees the deciphered token; what the client keeps is the enciphered form.
    QCOMPARE(m_service->http().requests().value(0).headers.value("satoken"), plain.toUtf8());
    user.updateLoginState(true, account);
    QVERIFY(user.isLogin());
    QCOMPARE(Utilities::getUserToken(), enciphered);
    // The account is also kept locally as JSON text. It is compared as a parsed object, so spacing
    // and key order do not matter.
    QCOMPARE(QJsonDocument::fromJson(Utilities::getLocalUserInfo().toUtf8()).object(), account);

    // Drops pages recorded by earlier tests, since the count of 3 below must cover these calls
    // alone.
    m_opened->clear();
    user.createUser();
    user.login();
    user.viewUserInfo();
    const QString site = m_service->siteUrl();
    QTRY_COMPARE(m_opened->urls().size(), 3);
    QStringList urls = m_opened->urls();
    // Sorted so that the order in which the pages open does not matter. Comparing the full
    // addresses also shows that no token is added to a query.
    urls.sort();
    QCOMPARE(urls,
        (QStringList {
            site + "/login?page=userInfo", site + "/login?redirect_uri=true", site + "/register?redirect_uri=true"}));

    user.logout();
    // Sign-out uses the same signal with false and an empty object. The stored token is checked
    // after updateLoginState(false) has run as well.
    QCOMPARE(state.last(), (QVariantList {false, QJsonObject()}));
    user.updateLoginState(false, QJsonObject());
    QVERIFY(!user.isLogin());
    QVERIFY(Utilities::getUserToken().isEmpty());

    // Checked last, so the lines of sign-in, page opening and sign-out are all covered, for the
    // plain token and the enciphered one.
    for (const vt::test::LogCapture::Line& line : log.lines()) {
        QVERIFY2(!line.text.contains(plain), qPrintable(line.text));
        QVERIFY2(!line.text.contains(enciphered), qPrintable(line.text));
    }
}

void TestAccountClient::aFailingProductReplySignsOutAfterASuccessfulInfoReply()
{
    const QString enciphered = encipheredToken("tok");
    m_service->setUserInfo(200, {{"nickName", "Ada"}});
    // The sign-in's own product request succeeds, the next one fails.
    int productRequests = 0;
    // The counter is raised before the comparison: request 1 gives 1 == 1 and answers 200, request
    // 2 gives 2 == 1 and answers 500.
    m_service->http().handle("/interface/client/order/product",
        [&productRequests](const auto&) { return FakeAccountService::answer(++productRequests == 1 ? 200 : 500, {}); });
    VTUser user;
    QSignalSpy state(&user, &VTUser::sigUpdateLoginState);
    QSignalSpy signedOut(&user, &VTUser::sigLocalSignOut);
    // With this connection the sign-in completes without help from the test, so isLogin() is
    // already true once the wait for the state signal returns.
    connect(&user, &VTUser::sigUpdateLoginState, &user, &VTUser::updateLoginState);
    user.loginWidthToken(enciphered);
    QVERIFY(state.wait(5000));
    QVERIFY(user.isLogin());
    // The sign-in's product request has to arrive before onGetPlugin() sends another. Otherwise
    // the requested one could be counted first and receive the 200.
    QTRY_COMPARE(productRequests, 1);

    user.onGetPlugin(enciphered, "p1");
    QVERIFY(signedOut.wait(5000));
    QCOMPARE(signedOut.size(), 1);
    QVERIFY(!user.isLogin());
    QVERIFY(user.getInfo().isEmpty());
    // Still the one signal from the sign-in: a local sign-out is announced by sigLocalSignOut
    // alone.
    QCOMPARE(state.size(), 1);
    // Only the memory forgets: the start after this one tries the stored token again.
    QCOMPARE(Utilities::getUserToken(), enciphered);
}

void TestAccountClient::getAllUpdatesOnlyInstalledItemsThatAreOlderOrUnversioned()
{
    // The cases are an older item (1.0 against 1.1), an equal one (2.0), one without a version and
    // an icon pack in its own folder. The service adds an item that is not installed and one with
    // an empty id.
    installFolder(pluginsFolder(), "com.example.older.vtPlugin", "1.0");
    installFolder(pluginsFolder(), "com.example.current.vtPlugin", "2.0");
    installFolder(pluginsFolder(), "com.example.unversioned.vtPlugin", "");
    installFolder(Utilities::getVantorIconsPath(), "com.example.pack.vtIconPack", "1.0");
    const QJsonArray plugins {
        m_service->addItem("p-older", "Older", "1.1", "com.example.older.vtPlugin.zip",
            nodePluginArchive("com.example.older.vtPlugin", "1.1")),
        m_service->addItem("p-current", "Current", "2.0", "com.example.current.vtPlugin.zip",
            nodePluginArchive("com.example.current.vtPlugin", "2.0")),
        m_service->addItem("p-missing", "Not installed", "9.0", "com.example.missing.vtPlugin.zip",
            nodePluginArchive("com.example.missing.vtPlugin", "9.0")),
        m_service->addItem("p-unversioned", "Unversioned", "1.0", "com.example.unversioned.vtPlugin.zip",
            nodePluginArchive("com.example.unversioned.vtPlugin", "1.0")),
        QJsonObject {{"id", ""}, {"name", "No id"}, {"version", "5"}, {"download", "http://127.0.0.1:1/x.zip"}},
    };
    const QJsonArray icons {m_service->addItem("i-pack", "Pack", "1.2", "com.example.pack.vtIconPack.zip",
        nodePluginArchive("com.example.pack.vtIconPack", "1.2"))};
    m_service->setProducts(200, plugins, icons);

    VTUser user;
    QSignalSpy updatedPlugins(&user, &VTUser::sigUpdatePlugin);
    QSignalSpy updatedPacks(&user, &VTUser::sigUpdateIconPack);
    QSignalSpy loaded(&user, &VTUser::sigLoadPlugin);
    QSignalSpy items(&user, &VTUser::sigCreateDownloadItem);
    QSignalSpy finished(&user, &VTUser::sigDownloadFinished);
    user.loginWidthToken(encipheredToken("tok"));
    // The older and the unversioned plugin make two, the icon pack makes one.
    QTRY_VERIFY_WITH_TIMEOUT(updatedPlugins.size() == 2 && updatedPacks.size() == 1, 15000);

    QStringList names;
    for (const QVariantList& arguments : updatedPlugins)
        names.append(arguments.first().toString());
    // Downloads may finish in any order, so the names are sorted before they are compared.
    names.sort();
    QCOMPARE(names, (QStringList {"com.example.older.vtPlugin", "com.example.unversioned.vtPlugin"}));
    QCOMPARE(updatedPlugins.first().at(1).toString(), QDir::toNativeSeparators(pluginsFolder()));
    QCOMPARE(updatedPacks.first().first().toString(), QString("com.example.pack.vtIconPack"));
    // An installed item that gets replaced is reported by the update signals, not by
    // sigLoadPlugin.
    QCOMPARE(loaded.size(), 0);
    // Three download items for five plugins and one pack: the current, the missing and the id-less
    // entries never reach the download stage.
    QCOMPARE(items.size(), 3);
    QCOMPARE(finished.size(), 3);
    // Counted on the server, which also rules out a fetch that the client made and then threw
    // away.
    QCOMPARE(m_service->http().count("GET", "/files/com.example.current.vtPlugin.zip"), 0);
    QCOMPARE(m_service->http().count("GET", "/files/com.example.missing.vtPlugin.zip"), 0);
    QCOMPARE(installedVersion(pluginsFolder(), "com.example.older.vtPlugin"), QString("1.1"));
    QCOMPARE(installedVersion(pluginsFolder(), "com.example.unversioned.vtPlugin"), QString("1.0"));
    QCOMPARE(installedVersion(pluginsFolder(), "com.example.current.vtPlugin"), QString("2.0"));
    QVERIFY(!QFileInfo::exists(pluginsFolder() + "/com.example.missing.vtPlugin"));
    QCOMPARE(installedVersion(Utilities::getVantorIconsPath(), "com.example.pack.vtIconPack"), QString("1.2"));

    // A start notice and an installed notice for each, newest first.
    const QJsonArray notices = storedNotices();
    // Three items with two notices each make 6. The newest comes first, so the list starts with an
    // installed notice and ends with the first start notice.
    QCOMPARE(notices.size(), 6);
    QCOMPARE(notices.first().toObject().value("status").toString(), QString("success"));
    QCOMPARE(notices.last().toObject().value("status").toString(), QString("information"));
}

void TestAccountClient::anUpdateReplacesARunningNodePluginInPlace()
{
    installFolder(pluginsFolder(), kNodePlugin, "1.0");
    // Created before loadPlugin(), so a registration that happens early is not missed.
    QSignalSpy registered(VTPluginServer::instance(), &VTPluginServer::sigRegisterPlugin);
    VTPluginManager::instance()->loadPlugin(pluginsFolder() + "/" + kNodePlugin);
    QTRY_VERIFY_WITH_TIMEOUT(runningPlugin(kNodePlugin).process, 20000);
    // Polling for the process above runs the event loop, so the plugin may have registered by now.
    // Waiting without looking at the count first could then time out.
    QVERIFY(registered.size() >= 1 || registered.wait(20000));
    // Only the number is kept, because the process object belongs to the old plugin and may be
    // gone after the update.
    const qint64 oldPid = runningPlugin(kNodePlugin).process->processId();

    m_service->setProducts(200,
        {m_service->addItem(
            "node", "Node counter", "1.1", kNodePlugin + ".zip", nodePluginArchive(kNodePlugin, "1.1"))});
    VTUser user;
    // What a receiver of the signal does: load the new version, which the plugin host starts.
    connect(&user, &VTUser::sigUpdatePlugin, &user, [](const QString& name, const QString& folder) {
        VTPluginManager::instance()->loadPlugin(folder + "/" + name);
    });
    // Qt calls slots in the order of connection, so loadPlugin() has already been called when this
    // spy records the signal and the wait below returns.
    QSignalSpy updated(&user, &VTUser::sigUpdatePlugin);
    registered.clear();
    user.loginWidthToken(encipheredToken("tok"));
    QVERIFY(updated.wait(15000));
    QCOMPARE(installedVersion(pluginsFolder(), kNodePlugin), QString("1.1"));
    // The old process has to end and a new one has to register. The differing pid then shows that
    // the entry found is not the old one.
    QTRY_VERIFY_WITH_TIMEOUT(processIsGone(oldPid), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(runningPlugin(kNodePlugin).process, 20000);
    QVERIFY(runningPlugin(kNodePlugin).process->processId() != oldPid);
    // Nothing of the download or the unpack is left beside the plugins, the archive included.
    QCOMPARE(QDir(pluginsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {kNodePlugin}));
    VTPluginManager::instance()->onUninstallPlugin(kNodePlugin, pluginsFolder());
}

void TestAccountClient::aFailedUpdateKeepsTheOldVersionAndCanBeRetried_data()
{
    QTest::addColumn<QString>("fault");
    // The three faults strike at different stages: the bytes do not match the announced digest,
    // the archive is intact but unpacks to the wrong folder, or no archive arrives.
    QTest::newRow("archive differs from its digest") << "digest";
    QTest::newRow("archive holds another folder") << "folder";
    QTest::newRow("download fails with 404") << "404";
}

void TestAccountClient::aFailedUpdateKeepsTheOldVersionAndCanBeRetried()
{
    QFETCH(QString, fault);
    const QString name = QStringLiteral("com.example.kept.vtPlugin");
    installFolder(pluginsFolder(), name, "1.0");
    QJsonObject item;
    if (fault == "digest")
        item = m_service->addItem(
            "kept", "Kept", "1.1", name + ".zip", nodePluginArchive(name, "1.1"), QByteArray("something else"));
    else if (fault == "folder")
        item = m_service->addItem(
            "kept", "Kept", "1.1", name + ".zip", nodePluginArchive("com.example.other.vtPlugin", "1.1"));
    else {
        item = m_service->addItem("kept", "Kept", "1.1", name + ".zip", nodePluginArchive(name, "1.1"));
        // The item itself is valid; only the request for its file is answered with 404.
        m_service->http().fail("/files/" + name + ".zip", 404);
    }
    m_service->setProducts(200, {item});

    VTUser user;
    QSignalSpy finished(&user, &VTUser::sigDownloadFinished);
    QSignalSpy notices(&user, &VTUser::sigCreateNotification);
    QSignalSpy updated(&user, &VTUser::sigUpdatePlugin);
    user.loginWidthToken(encipheredToken("tok"));
    // A start notice and an error notice. Polling the file waits for the failure to be handled
    // completely, whichever stage it came from.
    QTRY_VERIFY_WITH_TIMEOUT(storedNotices().size() == 2, 10000);
    // sigDownloadFinished is emitted for a failed download too, so it does not mean that something
    // was installed. sigUpdatePlugin does.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(updated.size(), 0);
    QCOMPARE(installedVersion(pluginsFolder(), name), QString("1.0"));
    // The script is compared as well as the version, since a half-replaced folder could still have
    // its old manifest.
    QCOMPARE(vt::test::readFile(pluginsFolder() + "/" + name + "/bin/plugin.js"),
        vt::test::readFile(kFixture + "/bin/plugin.js"));
    const QJsonObject failure = storedNotices().first().toObject();
    QCOMPARE(failure.value("status").toString(), QString("error"));
    QVERIFY(failure.value("title").toString().contains("Kept"));
    // The fourth argument is 3000 for a failure, against 1500 for the short notice of an item that
    // is up to date.
    QCOMPARE(notices.last().at(3).toInt(), 3000);

    // Mended on the service's side, the same product is fetched again.
    m_service->setProducts(
        200, {m_service->addItem("kept", "Kept", "1.1", name + ".zip", nodePluginArchive(name, "1.1"))});
    // Signing in again repeats the product check. The folder is still at 1.0 and the offer is 1.1,
    // so the item qualifies again, provided the failed attempt no longer counts as running.
    user.loginWidthToken(encipheredToken("tok"));
    QVERIFY(updated.wait(10000));
    QCOMPARE(installedVersion(pluginsFolder(), name), QString("1.1"));
}

void TestAccountClient::anUpToDateRequestedItemGivesTheShortNotice()
{
    installFolder(pluginsFolder(), "com.example.same.vtPlugin", "3.0");
    m_service->setProducts(200,
        {m_service->addItem("same", "Same", "3.0", "com.example.same.vtPlugin.zip",
            nodePluginArchive("com.example.same.vtPlugin", "3.0"))});
    VTUser user;
    QSignalSpy shortNotice(&user, &VTUser::sigCreateTmpNotification);
    QSignalSpy items(&user, &VTUser::sigCreateDownloadItem);
    // Asks for one product by its id. Unlike the check at sign-in, which passes over current items
    // silently, this has to tell the user why nothing is downloaded.
    user.onGetPlugin(encipheredToken("tok"), "same");
    QVERIFY(shortNotice.wait(5000));
    QCOMPARE(shortNotice.size(), 1);
    QCOMPARE(shortNotice.first().at(0).toString(), QString("\"Same\"插件已经安装。"));
    QCOMPARE(shortNotice.first().at(3).toInt(), 1500);
    // Equal versions (3.0 and 3.0) stop before the download stage: no item is created and the
    // server sees no request for the file.
    QCOMPARE(items.size(), 0);
    QCOMPARE(m_service->http().count("GET", "/files/com.example.same.vtPlugin.zip"), 0);
    // Not a notice for the list.
    QVERIFY(storedNotices().isEmpty());
}

void TestAccountClient::aRunningDownloadIsNotStartedTwiceAndCancelKeepsOtherFiles()
{
    // This is the path the download itself would use, as the item signal confirms below. A cancel
    // that deleted by path alone would therefore remove the older archive.
    const QString archive = QDir::toNativeSeparators(pluginsFolder() + "/com.example.slow.vtPlugin.zip");
    const QString decoy = pluginsFolder() + "/decoy.txt";
    QVERIFY(vt::test::writeFile(archive, "an archive an earlier download left"));
    QVERIFY(vt::test::writeFile(decoy, "not the download's"));
    const QString address = m_service->http().url("/files/com.example.slow.vtPlugin.zip").toString();
    // The server sends a first piece and then stalls, so the download is still running when the
    // progress handler starts it again and cancels it.
    m_service->http().stallAfter("/files/com.example.slow.vtPlugin.zip", QByteArray(4096, 'z'), 100, false);

    VTUser user;
    QSignalSpy items(&user, &VTUser::sigCreateDownloadItem);
    bool cancelled = false;
    connect(&user, &VTUser::sigUpdateDownloadProgress, &user, [&](const QString& productID, int received, int) {
        if (cancelled || received <= 0)
            return;
        // Set before the calls below, so that progress reported while they run does not enter this
        // part again.
        cancelled = true;
        user.startDownload("getPlugin", productID, "Slow", address, false);
        // A cancel that names another file deletes nothing; the download's own leaves the older archive.
        user.onCancelDownload(productID, decoy);
    });
    // The call returns only after the download has ended. The handler runs inside it, which is why
    // cancelled can be checked on the next line without a wait.
    user.startDownload("getPlugin", "slow", "Slow", address, false, "00");
    QVERIFY(cancelled);
    // The second startDownload() for the same product adds no item while the first is running.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first(), (QVariantList {"slow", "Slow", archive}));

    bool later = false;
    // Keeps the event loop going for 300 ms, so a deletion that was merely postponed would happen
    // before the files are compared.
    QTimer::singleShot(300, this, [&later] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(vt::test::readFile(decoy), QByteArray("not the download's"));
    QCOMPARE(vt::test::readFile(archive), QByteArray("an archive an earlier download left"));
    // A product that is not in the table: nothing.
    user.onCancelDownload("never", archive);
    QVERIFY(QFileInfo::exists(archive));
}

void TestAccountClient::theNotificationCacheKeepsOtherKeysNewestFirst()
{
    VTUser user;
    QSignalSpy button(&user, &VTUser::sigUpdateNotificationButtonState);
    // init() removed the file, so this first notice has to create it.
    user.saveLocalNotification("Tool", "m1", "information", 1, "t1", "plugin");
    QVERIFY(QFileInfo::exists(notificationCacheFilePath()));

    QJsonObject cache = QJsonDocument::fromJson(vt::test::readFile(notificationCacheFilePath())).object();
    // A key that VTUser does not write. Saving the next notice must read the file, change only the
    // list and keep the rest.
    cache.insert("other", QJsonObject {{"kept", true}});
    QVERIFY(vt::test::writeFile(notificationCacheFilePath(), QJsonDocument(cache).toJson()));
    // Larger than 32 bits can hold, so it shows that the timestamp passes through the signature
    // and the JSON file without being cut.
    const qint64 late = Q_INT64_C(1766800000123);
    user.saveLocalNotification("Pack", "m2", "success", late, "t2", "iconpack");

    cache = QJsonDocument::fromJson(vt::test::readFile(notificationCacheFilePath())).object();
    QCOMPARE(cache.value("other").toObject().value("kept").toBool(), true);
    const QJsonArray notices = cache.value("notifications").toArray();
    QCOMPARE(notices.size(), 2);
    // Compares whole objects, so a missing or an additional key fails too.
    QCOMPARE(notices.at(0).toObject(),
        (QJsonObject {{"data", "Pack"}, {"message", "m2"}, {"status", "success"}, {"timestamp", late}, {"title", "t2"},
            {"type", "iconpack"}}));
    QCOMPARE(notices.at(1).toObject().value("title").toString(), QString("t1"));
    // One button signal for each saved notice, with true as its first argument.
    QCOMPARE(button.size(), 2);
    QCOMPARE(button.last().first().toBool(), true);
    // Looks at the raw bytes: the file stays in indented form, with the list as a key of the top
    // object.
    QVERIFY(vt::test::readFile(notificationCacheFilePath()).contains("\n    \"notifications\": ["));
}

QTEST_MAIN(TestAccountClient)
#include "tst_accountclient.moc"
