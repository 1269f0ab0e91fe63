/*
 * Runs a VTStore end to end over loopback connections. A page client sends the requests, a local
 * content server supplies the archives, sounds and catalogue, and the checks read back the
 * answering messages, the store's signals, the folders on disk and the store cache. The server,
 * the store and the page client are new for every test function and data row, while the plugin
 * services, the message box hook and the plugin, icon and audio folders last for the whole run.
 * What one test leaves in a folder is therefore there for the next, and several tests empty a
 * folder before they compare its contents.
 */
#include "online/storebridge.h"
#include "online/vtstore.h"
#include "platform/dialogs/custommessagebox.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"
#include "support/fakepluginhostservices.h"
#include "support/mainthreadgap.h"
#include "support/peakmemory.h"
#include "support/storecontentserver.h"
#include "support/storepageclient.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using vt::test::LoopbackHttpServer;
using vt::test::MainThreadGap;
using vt::test::PeakMemory;
using vt::test::StoreContentServer;
using vt::test::StorePageClient;
using Files = QList<QPair<QString, QByteArray>>;

namespace {

// The build has to define VT_TEST_DATA_DIR as a string literal, because it is joined to the path
// by literal concatenation at compile time.
const QString kFixture = QStringLiteral(VT_TEST_DATA_DIR "/plugins/com.example.node.vtPlugin");
// The same string is the top folder inside the archive, the folder name after the install and the
// fileName in the cache. Only the download carries an extra ".zip".
const QString kPlugin = QStringLiteral("com.example.node.vtPlugin");

// A file that cannot be opened reads as an empty array, just like an empty file. Comparing the
// result with non-empty content therefore also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent folders are created first because opening a file for writing does not create them.
// The file closes when the function returns, so the data is in place before the caller sends its
// request.
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The Node.js plugin of the test data, packed as the store serves it.
Files nodePluginFiles()
{
    return {{kPlugin + "/manifest.json", readFile(kFixture + "/manifest.json")},
        {kPlugin + "/bin/plugin.js", readFile(kFixture + "/bin/plugin.js")}};
}

// Returns the first entry with this fileName, or an empty object when there is none. The tests use
// the empty object as proof that the store recorded nothing or removed its record.
QJsonObject cacheEntry(const QString& category, const QString& fileName)
{
    const QJsonArray entries = VTStoreCacheHandler::getDownloadedStoreCacheData(category, QString());
    for (const QJsonValue& entry : entries) {
        if (entry.toObject().value("fileName").toString() == fileName)
            return entry.toObject();
    }
    return {};
}

// Everything under a folder, relative to it, hidden entries included.
QStringList treeOf(const QString& folder)
{
    // Folders are listed as well as files, so one installed pack gives "x.vtIconPack" and
    // "x.vtIconPack/icons.json". An empty or missing folder gives an empty list.
    QStringList names;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order, so the names are sorted to make them comparable with a fixed
    // list.
    names.sort();
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name without that ending, and init() and cleanup() run around
// each row.
class TestStoreInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void nodePluginInstallsAndRegisters();
    void refusedArchivesKeepTheOldVersion_data();
    void refusedArchivesKeepTheOldVersion();
    void theConfirmedAddressIsFetchedAsItIs();
    void hostileDownloadsEndWithAMessage_data();
    void hostileDownloadsEndWithAMessage();
    void theCategoryDecidesWhatAnItemMayBe_data();
    void theCategoryDecidesWhatAnItemMayBe();
    void notPlainNamesNameNoItem_data();
    void notPlainNamesNameNoItem();
    void iconPackInstallAndUninstall();
    void soundDownloadAndDelete();
    void catalogueForThePage_data();
    void catalogueForThePage();

private:
    // Sends the confirmed request and waits until the store says how the install ended: the "installed" or
    // "installFailed" message, or an empty object when it said neither.
    QJsonObject requestAndDownload(
        const QString& module, const QString& event, const QString& url, const QString& title, const QString& sha256);
    QJsonObject itemOf(const QString& url) const;

    // Created once in initTestCase() and kept until the plugin manager has been released, unlike
    // the three members below, which are replaced for each test.
    std::unique_ptr<vt::test::FakePluginHostServices> m_services;
    // These three are declared in the order init() creates them, so implicit destruction would
    // also take the page first and the content server last, as cleanup() does.
    std::unique_ptr<StoreContentServer> m_content;
    std::unique_ptr<VTStore> m_store;
    std::unique_ptr<StorePageClient> m_page;
};

void TestStoreInstall::initTestCase()
{
    vt::test::prepareTestEnvironment();
    m_services = std::make_unique<vt::test::FakePluginHostServices>();
    // A port of 0 means the plugin server has none yet. The macro keeps the event loop running
    // while it polls, for up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(VTPluginServer::instance()->getServerPort() != 0, 10000);
    // Each message box request is answered with Ok, so a question from the store does not leave
    // the run waiting for a click. The hook is global and stays set until cleanupTestCase().
    CustomMessageBox::setAnswerHook([](const CustomMessageBox::Request&) { return QMessageBox::Ok; });
    QDir().mkpath(Utilities::getVantorPluginsPath());
    QDir().mkpath(Utilities::getVantorIconsPath());
    QDir().mkpath(Utilities::getVantorAudioPath());
}

// Each step needs the one before it: the bridge must be listening before the page can connect to
// its port, and the page must be connected before it can register with the bridge's token. If a
// check fails here, Qt Test does not run the test function that would have followed.
void TestStoreInstall::init()
{
    m_content = std::make_unique<StoreContentServer>();
    QVERIFY(m_content->start());
    m_store = std::make_unique<VTStore>();
    QTRY_VERIFY(m_store->bridge()->isListening());
    m_page = std::make_unique<StorePageClient>();
    QVERIFY(m_page->connectTo(m_store->getServerPort()));
    QVERIFY(m_page->registerWith(m_store->bridge()->token()));
}

// Teardown reverses init(), so the store never outlives the page's connection partner the other
// way round: the client goes first, then the store, and the content server it downloads from goes
// last. Resetting a null pointer does nothing, so this also works after an init() that stopped
// early.
void TestStoreInstall::cleanup()
{
    m_page.reset();
    m_store.reset();
    m_content.reset();
}

// The plugin manager is released while the fake host services still exist; they are destroyed
// last.
void TestStoreInstall::cleanupTestCase()
{
    CustomMessageBox::setAnswerHook({});
    VTPluginManager::release();
    m_services.reset();
}

// Finds the catalogue entry for an address, mainly to get the digest that the catalogue lists,
// which some tests make differ from that of the served bytes. An unknown address gives an empty
// object, and its sha256 then reads as an empty string.
QJsonObject TestStoreInstall::itemOf(const QString& url) const
{
    for (const QJsonValue& item : m_content->items()) {
        if (item.toObject().value("url").toString() == url)
            return item.toObject();
    }
    return {};
}

QJsonObject TestStoreInstall::requestAndDownload(
    const QString& module, const QString& event, const QString& url, const QString& title, const QString& sha256)
{
    // Counted before sending, so the search below starts after older messages. Without it, the
    // second download in soundDownloadAndDelete() could take the "installed" of the first one as
    // its own end.
    const int before = m_page->received().size();
    m_page->send(module, event, {{"url", url}, {"title", title}, {"sha256", sha256}});
    // Stays empty if the 30 s run out. The wait's own result is dropped because the caller's
    // comparison of vantorStoreEvent then fails and reports it.
    QJsonObject end;
    (void)QTest::qWaitFor(
        [&] {
            // Fetched anew on each poll, since messages arrive while qWaitFor() runs the event
            // loop. Other messages, such as the confirmation, are passed over and callers can
            // still take() them afterwards.
            const QList<QJsonObject> received = m_page->received();
            for (qsizetype index = before; index < received.size(); ++index) {
                const QString name = received.at(index).value("vantorStoreEvent").toString();
                if (name == QLatin1String("installed") || name == QLatin1String("installFailed")) {
                    end = received.at(index);
                    return true;
                }
            }
            return false;
        },
        30000);
    return end;
}

void TestStoreInstall::nodePluginInstallsAndRegisters()
{
    const QString url
        = m_content->addItem("plugins", "Node counter", kPlugin + ".zip", vt::test::zipArchive(nodePluginFiles()));
    // The spy has to exist before the request is sent, because the signal is emitted while
    // requestAndDownload() is still waiting.
    QSignalSpy loaded(m_store.get(), &VTStore::sigLoadPlugin);
    const QJsonObject end = requestAndDownload(
        "plugins", "requestInstallPlugin", url, "Node counter", itemOf(url).value("sha256").toString());
    QCOMPARE(end.value("vantorStoreEvent").toString(), QString("installed"));
    QCOMPARE(end.value("payload").toObject().value("title").toString(), QString("Node counter"));
    const QJsonObject confirmation = m_page->take("confirmInstallPlugin");
    QCOMPARE(confirmation.value("payload").toObject().value("needToDownload"), QJsonValue(true));

    QCOMPARE(loaded.size(), 1);
    // The signal carries the path with native separators, so the expected value is converted too.
    // On Windows the two spellings would otherwise differ.
    const QString pluginsFolder = QDir::toNativeSeparators(Utilities::getVantorPluginsPath());
    QCOMPARE(loaded.first(), (QVariantList {kPlugin, pluginsFolder}));
    const QString folder = QDir(pluginsFolder).filePath(kPlugin);
    QCOMPARE(readFile(folder + "/bin/plugin.js"), readFile(kFixture + "/bin/plugin.js"));
    // Nothing of the download or the unpack is left beside the plugins, the archive included.
    QCOMPARE(
        QDir(pluginsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList {kPlugin}));
    // The cache is keyed by the name without ".zip": the download "com.example.node.vtPlugin.zip"
    // is recorded as "com.example.node.vtPlugin".
    const QJsonObject entry = cacheEntry("plugins", kPlugin);
    QCOMPARE(entry.value("title").toString(), QString("Node counter"));
    QCOMPARE(entry.value("serverFile").toString(), url);
    QVERIFY(VTStoreCacheHandler::isPluginInstall("Node counter", kPlugin));

    // What the main window does with the signal: the catalogue loads the folder and the plugin host starts it.
    QSignalSpy registered(VTPluginServer::instance(), &VTPluginServer::sigRegisterPlugin);
    const auto pair = VTPluginManager::instance()->loadPlugin(folder);
    QCOMPARE(pair.first, kPlugin);
    // wait() counts only signals emitted after it starts, so the registration has to arrive
    // through the event loop once loadPlugin() has returned.
    QVERIFY(registered.wait(20000));
    // Collected with "or" across the whole list, so other plugins in it cannot turn a match back
    // to false.
    bool running = false;
    for (const PluginCode& code : VTPluginManager::instance()->getAllPluginCode())
        running = running || (code.folderName == kPlugin && code.isRegistered);
    QVERIFY(running);

    // Asked again, the plugin is present: nothing is downloaded and the catalogue shows it again.
    QSignalSpy shownAgain(m_store.get(), &VTStore::sigShowRedownloadedPlugin);
    // No digest is sent this time; the plugin's folder is already there, so nothing has to be
    // fetched and compared.
    m_page->send("plugins", "requestInstallPlugin", {{"url", url}, {"title", "Node counter"}});
    const QJsonObject again = m_page->take("confirmInstallPlugin");
    QCOMPARE(again.value("payload").toObject().value("needToDownload"), QJsonValue(false));
    QCOMPARE(shownAgain.size(), 1);
    QVERIFY(m_store->pendingDownloads().isEmpty());
    QVERIFY(QFileInfo(QDir(pluginsFolder).filePath(kPlugin)).isDir());
}

// In the first row the archive itself is well formed and only the digest is wrong. In the others
// the digest matches the served bytes, so the refusal has to come from what the archive holds.
void TestStoreInstall::refusedArchivesKeepTheOldVersion_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<bool>("tampered");

    const QString name = "x.vtIconPack";
    QTest::newRow("tampered download") << Files {{name + "/icons.json", "new"}} << true;
    QTest::newRow("zip slip") << Files {{name + "/icons.json", "new"}, {"../escaped.txt", "bad"}} << false;
    QTest::newRow("two folders") << Files {{name + "/icons.json", "new"}, {"y.vtIconPack/icons.json", "y"}} << false;
    QTest::newRow("loose file beside the folder")
        << Files {{name + "/icons.json", "new"}, {"readme.txt", "r"}} << false;
    // The download is still called x.vtIconPack.zip, so its single top folder does not match its
    // name.
    QTest::newRow("folder of another name") << Files {{"y.vtIconPack/icons.json", "new"}} << false;
    // An empty file list is a marker: the test serves the plain bytes "not a zip" in its place.
    QTest::newRow("not an archive") << Files {} << false;
}

void TestStoreInstall::refusedArchivesKeepTheOldVersion()
{
    QFETCH(Files, files);
    QFETCH(bool, tampered);

    // An icon pack is downloaded again whenever it is asked for: the new version is to replace the old one.
    const QString icons = Utilities::getVantorIconsPath();
    // Emptied so that the exact tree comparison at the end sees only the old pack written next and
    // whatever this install leaves.
    QDir(icons).removeRecursively();
    QVERIFY(writeFile(icons + "/x.vtIconPack/icons.json", "old"));
    const QByteArray archive = files.isEmpty() ? QByteArray("not a zip") : vt::test::zipArchive(files);
    // The last argument supplies the bytes from which the listed digest is made. For the tampered
    // row these are a different archive, with "listed" as its content where the served one has
    // "new".
    const QString url = m_content->addItem("icons", "X", "x.vtIconPack.zip", archive,
        tampered ? vt::test::zipArchive({{"x.vtIconPack/icons.json", "listed"}}) : archive);

    QSignalSpy loaded(m_store.get(), &VTStore::sigLoadIconPack);
    const QJsonObject failure
        = requestAndDownload("icons", "requestInstallIconPack", url, "X", itemOf(url).value("sha256").toString());
    QCOMPARE(failure.value("vantorStoreEvent").toString(), QString("installFailed"));
    QCOMPARE(failure.value("payload").toObject().value("title").toString(), QString("X"));
    // The wording differs from row to row, so only the presence of a reason is checked.
    QVERIFY(!failure.value("payload").toObject().value("reason").toString().isEmpty());
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(readFile(icons + "/x.vtIconPack/icons.json"), QByteArray("old"));
    // The refused archive goes too: only the old pack is left.
    QCOMPARE(treeOf(icons), (QStringList {"x.vtIconPack", "x.vtIconPack/icons.json"}));
    // An entry "../escaped.txt" unpacked inside the icons folder would land in its parent, which
    // is where this looks.
    QVERIFY(!QFile::exists(QFileInfo(icons).absolutePath() + "/escaped.txt"));
    QVERIFY(cacheEntry("icons", "x.vtIconPack").isEmpty());
}

void TestStoreInstall::theConfirmedAddressIsFetchedAsItIs()
{
    const QString pack = "x.vtIconPack";
    const QByteArray archive = vt::test::zipArchive({{pack + "/icons.json", "[]"}});
    // The query is added after the item was listed, so itemOf() would not find this address. That
    // is why the digest is computed directly from the archive below.
    const QString url = m_content->addItem("icons", "X", pack + ".zip", archive) + "?sig=1";
    const QJsonObject end
        = requestAndDownload("icons", "requestInstallIconPack", url, "X", StoreContentServer::sha256(archive));
    QCOMPARE(end.value("vantorStoreEvent").toString(), QString("installed"));
    // Comparing the whole list shows two things: the query reached the server unchanged, and the
    // file was fetched exactly once. The "/files/" filter keeps other requests out of the count.
    QList<QUrl> fetched;
    for (const LoopbackHttpServer::Request& request : m_content->http().requests()) {
        if (request.path.startsWith("/files/"))
            fetched.append(request.url);
    }
    QCOMPARE(fetched, (QList<QUrl> {QUrl(url)}));
    QVERIFY(m_store->pendingDownloads().isEmpty());
}

// A server that never ends, sends too much or stalls ends the install with a message, and leaves nothing behind.
void TestStoreInstall::hostileDownloadsEndWithAMessage_data()
{
    QTest::addColumn<QString>("kind");
    // Compared in full, so the figures must agree with the limits the test sets: 32 MiB for the
    // size, and 1000 ms, reported as "1 s", for the stall.
    QTest::addColumn<QString>("reason");
    QTest::newRow("body without end") << "endless"
                                      << "the download failed: the download is larger than the limit of 32 MiB";
    QTest::newRow("announced length beyond the limit")
        << "huge"
        << "the download failed: the download is larger than the limit of 32 MiB";
    QTest::newRow("stall after the first bytes") << "stall"
                                                 << "the download failed: the server sent nothing for 1 s";
    QTest::newRow("missing file") << "missing"
                                  << "the download failed: the server answered HTTP 404";
}

void TestStoreInstall::hostileDownloadsEndWithAMessage()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString icons = Utilities::getVantorIconsPath();
    QDir(icons).removeRecursively();
    QVERIFY(writeFile(icons + "/x.vtIconPack/icons.json", "old"));
    const QString path = "/files/x.vtIconPack.zip";
    // The kind "missing" matches no branch, so nothing is served at the path and the server
    // answers 404.
    if (kind == QLatin1String("endless"))
        m_content->http().serveMade(path, LoopbackHttpServer::kEndless);
    else if (kind == QLatin1String("huge"))
        m_content->http().serveMade(path, qint64(16) * 1024 * 1024 * 1024);
    else if (kind == QLatin1String("stall"))
        m_content->http().stallAfter(path, QByteArray(100000, 'x'), 1000);
    // The limits belong to this row's store, and the next init() creates a new one, so they need
    // no resetting.
    m_store->setDownloadSizeLimit(qint64(32) * 1024 * 1024);
    m_store->setStallTimeoutMs(1000);

    // Both gauges start just before the request and are read right after it ends, so they cover
    // the download and little else.
    MainThreadGap gap;
    PeakMemory memory;
    // The digest is a filler of 64 characters. It keeps the request from being refused for lack of
    // a digest, and each row ends before the download could be compared with it.
    const QJsonObject end = requestAndDownload(
        "icons", "requestInstallIconPack", m_content->http().url(path).toString(), "X", QString(64, QLatin1Char('a')));
    QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
    QVERIFY2(memory.withinLimit(), qPrintable(memory.describe()));
    QCOMPARE(end.value("vantorStoreEvent").toString(), QString("installFailed"));
    QCOMPARE(end.value("payload").toObject().value("reason").toString(), reason);
    QCOMPARE(treeOf(icons), (QStringList {"x.vtIconPack", "x.vtIconPack/icons.json"}));
    QVERIFY(m_store->pendingDownloads().isEmpty());
}

void TestStoreInstall::theCategoryDecidesWhatAnItemMayBe_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    // "listed": the digest of the bytes, "none": no digest, or an address to list in place of the served one.
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("reason");

    const QByteArray plugin = vt::test::zipArchive(nodePluginFiles());
    const QByteArray sound
        = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0";
    QTest::newRow("icon pack that is a plugin") << "requestInstallIconPack" << kPlugin + ".zip" << plugin << "listed"
                                                << "an icon pack must be a .vtIconPack archive";
    QTest::newRow("sound that is a plugin") << "requestDownloadAudio" << kPlugin + ".zip" << plugin << "listed"
                                            << "a sound must be an audio file";
    // The name is acceptable for a sound here, so the refusal has to come from the content, which
    // is recognised as application/zip. The two rows above are already refused for what the name
    // says.
    QTest::newRow("sound named as audio holding an archive") << "requestDownloadAudio"
                                                             << "rain.wav" << plugin << "listed"
                                                             << "a sound must be an audio file, not application/zip";
    QTest::newRow("plugin that is an icon pack")
        << "requestInstallPlugin"
        << "sky.vtIconPack.zip" << vt::test::zipArchive({{"sky.vtIconPack/icons.json", "[]"}}) << "listed"
        << "a plugin must be a .vtPlugin archive";
    QTest::newRow("sound without a digest") << "requestDownloadAudio"
                                            << "rain.wav" << sound << "none"
                                            << "the catalogue lists no digest for it";
    QTest::newRow("plugin without a digest") << "requestInstallPlugin" << kPlugin + ".zip" << plugin << "none"
                                             << "the catalogue lists no digest for it";
    // A digest is sent along with this address, so the scheme is what remains to be refused.
    QTest::newRow("local file as a sound") << "requestDownloadAudio"
                                           << "passwd.wav" << sound << "file:///etc/passwd.wav"
                                           << "the store fetches only http and https addresses";
}

void TestStoreInstall::theCategoryDecidesWhatAnItemMayBe()
{
    QFETCH(QString, event);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, listing);
    QFETCH(QString, reason);
    // All three folders are emptied, whichever category the row asks for, so that a file put in
    // the wrong one is noticed too.
    const QStringList folders {
        Utilities::getVantorPluginsPath(), Utilities::getVantorIconsPath(), Utilities::getVantorAudioPath()};
    for (const QString& folder : folders) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    // The catalogue lists the item under "sounds" in every row. The category that counts is the
    // one named by the request the page sends.
    QString url = m_content->addItem("sounds", "Item", fileName, bytes);
    if (listing.contains(QLatin1Char(':')))
        url = listing;
    const QString sha256 = listing == QLatin1String("none") ? QString() : StoreContentServer::sha256(bytes);
    QSignalSpy plugins(m_store.get(), &VTStore::sigLoadPlugin);
    QSignalSpy iconPacks(m_store.get(), &VTStore::sigLoadIconPack);
    // The module has to fit the event, and anything other than the two install events falls to
    // "sounds".
    const QString module = event == QLatin1String("requestInstallPlugin") ? "plugins"
        : event == QLatin1String("requestInstallIconPack")                ? "icons"
                                                                          : "sounds";
    const QJsonObject end = requestAndDownload(module, event, url, "Item", sha256);
    QCOMPARE(end.value("vantorStoreEvent").toString(), QString("installFailed"));
    QCOMPARE(end.value("payload").toObject().value("reason").toString(), reason);
    QCOMPARE(plugins.size(), 0);
    QCOMPARE(iconPacks.size(), 0);
    for (const QString& folder : folders)
        QVERIFY2(treeOf(folder).isEmpty(), qPrintable(folder + ": " + treeOf(folder).join(", ")));
    QVERIFY(cacheEntry(module, fileName).isEmpty());
}

void TestStoreInstall::notPlainNamesNameNoItem_data()
{
    QTest::addColumn<QString>("fileName");

    // Without its ".zip" ending this name is ".", which would mean the icons folder itself.
    QTest::newRow("dot dot zip") << "..zip";
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    // The test decodes this before building the address, so the name becomes "..\x.zip", with a
    // separator on Windows that a search for "/" would miss.
    QTest::newRow("backslash") << "..%5Cx.zip";
}

void TestStoreInstall::notPlainNamesNameNoItem()
{
    QFETCH(QString, fileName);
    // A witness in the icons folder: it would disappear if one of these names were resolved to the
    // folder and removed.
    QVERIFY(writeFile(Utilities::getVantorIconsPath() + "/kept.txt", "kept"));
    QSignalSpy uninstalled(m_store.get(), &VTStore::sigUninstallIconPack);
    const QString url = QStringLiteral("http://127.0.0.1:1/files/") + QUrl::fromPercentEncoding(fileName.toUtf8());
    m_page->send("icons", "requestInstallIconPack", {{"url", url}, {"title", "X"}});
    // The install is confirmed first and then reported as failed. The uninstall and delete
    // requests below are confirmed as well, and the silent spy and the intact file show that
    // nothing was acted on.
    QVERIFY(!m_page->take("confirmInstallIconPack").isEmpty());
    QVERIFY(!m_page->take("installFailed").isEmpty());
    m_page->send("icons", "requestUninstallIconPack", {{"url", url}, {"title", "X"}});
    QVERIFY(!m_page->take("confirmUninstallIconPack").isEmpty());
    m_page->send("sounds", "requestDeleteAudio", {{"url", url}, {"title", "X"}});
    QVERIFY(!m_page->take("confirmDeleteAudio").isEmpty());
    QVERIFY(m_store->pendingDownloads().isEmpty());
    QCOMPARE(uninstalled.size(), 0);
    QCOMPARE(readFile(Utilities::getVantorIconsPath() + "/kept.txt"), QByteArray("kept"));
}

void TestStoreInstall::iconPackInstallAndUninstall()
{
    const QString pack = "sky.vtIconPack";
    const QString icons = Utilities::getVantorIconsPath();
    // An older pack is already in place, so the install has to replace it; the later comparison
    // with "[]" tells the new content from "old".
    QVERIFY(writeFile(icons + "/" + pack + "/icons.json", "old"));
    const QString url = m_content->addItem(
        "icons", "Sky", pack + ".zip", vt::test::zipArchive({{pack + "/icons.json", "[]"}, {pack + "/a.png", "p"}}));
    QSignalSpy loaded(m_store.get(), &VTStore::sigLoadIconPack);
    QCOMPARE(requestAndDownload("icons", "requestInstallIconPack", url, "Sky", itemOf(url).value("sha256").toString())
                 .value("vantorStoreEvent")
                 .toString(),
        QString("installed"));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first(), (QVariantList {pack, QDir::toNativeSeparators(icons)}));
    QCOMPARE(readFile(icons + "/" + pack + "/icons.json"), QByteArray("[]"));
    QCOMPARE(cacheEntry("icons", pack).value("title").toString(), QString("Sky"));

    QSignalSpy uninstalled(m_store.get(), &VTStore::sigUninstallIconPack);
    // The uninstall shows as a signal with the same two arguments as the load, the pack and its
    // folder, and as the loss of the cache entry.
    m_page->send("icons", "requestUninstallIconPack", {{"url", url}, {"title", "Sky"}});
    QVERIFY(!m_page->take("confirmUninstallIconPack").isEmpty());
    QCOMPARE(uninstalled.size(), 1);
    QCOMPARE(uninstalled.first(), (QVariantList {pack, QDir::toNativeSeparators(icons)}));
    QVERIFY(cacheEntry("icons", pack).isEmpty());
}

void TestStoreInstall::soundDownloadAndDelete()
{
    // Starts with RIFF and has WAVE at offset 8, the marks of a WAV file, so the content check
    // lets it through as a sound.
    const QByteArray sound = "RIFF....WAVEfmt ";
    const QString url = m_content->addItem("sounds", "Rain", "rain.wav", sound);
    const QString audio = Utilities::getVantorAudioPath();
    QCOMPARE(requestAndDownload("sounds", "requestDownloadAudio", url, "Rain", itemOf(url).value("sha256").toString())
                 .value("vantorStoreEvent")
                 .toString(),
        QString("installed"));
    QVERIFY(!m_page->take("confirmDownloadAudio").isEmpty());
    // A sound keeps its whole file name as the cache key, extension included, whereas a pack is
    // recorded without its ".zip".
    QCOMPARE(cacheEntry("sounds", "rain.wav").value("title").toString(), QString("Rain"));
    QCOMPARE(readFile(audio + "/rain.wav"), sound);

    m_page->send("sounds", "requestDeleteAudio", {{"url", url}, {"title", "Rain"}});
    QVERIFY(!m_page->take("confirmDeleteAudio").isEmpty());
    // Checked as soon as the confirmation is read, so the store has to have deleted the file by
    // then.
    QVERIFY(!QFile::exists(audio + "/rain.wav"));
    QVERIFY(cacheEntry("sounds", "rain.wav").isEmpty());

    // A sound whose bytes do not match the catalogue is not kept.
    const QString tampered = m_content->addItem("sounds", "Wind", "wind.wav", sound, "other");
    QCOMPARE(requestAndDownload(
                 "sounds", "requestDownloadAudio", tampered, "Wind", itemOf(tampered).value("sha256").toString())
                 .value("payload")
                 .toObject()
                 .value("reason")
                 .toString(),
        QString("the download does not match its digest"));
    QVERIFY(!QFile::exists(audio + "/wind.wav"));
    // Looks at the whole folder and not just wind.wav, so a partial download under another name
    // would show up too.
    QVERIFY(treeOf(audio).isEmpty());
    QVERIFY(cacheEntry("sounds", "wind.wav").isEmpty());
}

void TestStoreInstall::catalogueForThePage_data()
{
    // "served" stands for the content server's own catalogue and "served:" plus a path for another
    // document on that server. Anything else is used as the address unchanged.
    QTest::addColumn<QString>("address");
    // The items the page is sent, or -1 when it is told "no connection".
    QTest::addColumn<int>("items");
    // Matched as a part of the message and not in full, and looked at only in the rows that expect
    // -1.
    QTest::addColumn<QString>("reason");

    QTest::newRow("content server") << "served" << 1 << "";
    QTest::newRow("large catalogue") << "served:/large.json" << 20000 << "";
    QTest::newRow("nothing listening") << "http://127.0.0.1:1/catalogue.json" << -1 << "Connection refused";
    QTest::newRow("not a catalogue") << "served:/files/rain.wav" << -1 << "the server sent no catalogue";
    QTest::newRow("no address") << "" << -1 << "the store has no catalogue address it may read";
    QTest::newRow("catalogue without end") << "served:/endless.json" << -1 << "larger than the limit of 8 MiB";
    QTest::newRow("huge catalogue") << "served:/huge.json" << -1 << "larger than the limit of 8 MiB";
    QTest::newRow("stalled catalogue") << "served:/stalled.json" << -1 << "the server sent nothing for 1 s";
}

void TestStoreInstall::catalogueForThePage()
{
    QFETCH(QString, address);
    QFETCH(int, items);
    QFETCH(QString, reason);
    m_content->addItem("sounds", "Rain", "rain.wav", "RIFF");
    // The documents for all rows are set up each time, so the rows differ only in the address the
    // store is given.
    QJsonArray many;
    for (int index = 0; index < 20000; ++index)
        many.append(QJsonObject {{"category", "sounds"}, {"title", QString("Sound %1").arg(index)},
            {"url", QString("files/%1.wav").arg(index)}, {"sha256", QString(64, QLatin1Char('a'))}});
    m_content->http().serve("/large.json", QJsonDocument(QJsonObject {{"items", many}}).toJson(), false);
    m_content->http().serveMade("/endless.json", LoopbackHttpServer::kEndless);
    m_content->http().serveMade("/huge.json", qint64(200) * 1024 * 1024);
    // Blanks are valid before a JSON value, and 100000 of them stay well below the 8 MiB limit, so
    // the row ends by the stall timeout and not by a size or parse error.
    m_content->http().stallAfter("/stalled.json", QByteArray(100000, ' '), 10, false);
    if (address == QLatin1String("served")) {
        address = m_content->catalogueUrl().toString();
    } else if (address.startsWith(QLatin1String("served:"))) {
        // "served:" has 7 characters, so "served:/large.json" leaves "/large.json".
        address = m_content->http().url(address.mid(7)).toString();
    }
    // Set before the request goes out, because the store reads its catalogue address from the
    // environment.
    qputenv("VT_STORE_CATALOGUE_URL", address.toUtf8());
    m_store->setStallTimeoutMs(1000);
    MainThreadGap gap;
    PeakMemory memory;
    m_page->send("sounds", "requestCatalogue");
    const QJsonObject payload = m_page->take("catalogue", 20000).value("payload").toObject();
    // Removed before the first check, since a failing check returns from the function at once and
    // would leave the variable set for later rows.
    qunsetenv("VT_STORE_CATALOGUE_URL");
    QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
    QVERIFY2(memory.withinLimit(), qPrintable(memory.describe()));
    if (items == 1) {
        QCOMPARE(payload.value("items").toArray(), m_content->items());
    } else if (items > 0) {
        // The catalogue lists relative addresses and the page must get absolute ones: the last
        // item, "files/19999.wav", arrives as the content server's address for "/files/19999.wav".
        // Checking the last of 20000 also shows that the list was neither cut short nor reordered
        // at its end.
        QCOMPARE(payload.value("items").toArray().size(), items);
        QCOMPARE(payload.value("items").toArray().last().toObject().value("url").toString(),
            m_content->http().url("/files/19999.wav").toString());
    }
    if (items > 0) {
        QVERIFY(!payload.contains("error"));
    } else {
        // The error text is the same for each failure; the cause is told apart by the reason
        // alone.
        QCOMPARE(payload.value("error").toString(), QString("no connection"));
        QVERIFY2(payload.value("reason").toString().contains(reason), qPrintable(payload.value("reason").toString()));
    }
}

// Supplies main() with an application object and event loop support. The .moc file has to be
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStoreInstall)
#include "tst_storeinstall.moc"
