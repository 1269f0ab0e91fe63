#include "online/storebridge.h"
#include "online/vtstore.h"
#include "platform/dialogs/custommessagebox.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"
#include "support/fakepluginhostservices.h"
#include "support/storecontentserver.h"
#include "support/storepageclient.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using vt::test::StoreContentServer;
using vt::test::StorePageClient;
using Files = QList<QPair<QString, QByteArray>>;

namespace {

const QString kFixture = QStringLiteral(VT_TEST_DATA_DIR "/plugins/com.example.node.vtPlugin");
const QString kPlugin = QStringLiteral("com.example.node.vtPlugin");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    QStringList names;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(folder).relativeFilePath(it.next()));
    names.sort();
    return names;
}

} // namespace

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
    void downloadsNoRequestAskedForAreRefused();
    void notPlainNamesNameNoItem_data();
    void notPlainNamesNameNoItem();
    void iconPackInstallAndUninstall();
    void soundDownloadAndDelete();
    void catalogueForThePage_data();
    void catalogueForThePage();

private:
    // Confirms the request and plays the page's part: downloads the address into the folder the store names and
    // tells it the download completed. False when the store did not accept the download.
    bool requestAndDownload(
        const QString& module, const QString& event, const QString& url, const QString& title, const QString& sha256);
    QJsonObject itemOf(const QString& url) const;

    std::unique_ptr<vt::test::FakePluginHostServices> m_services;
    std::unique_ptr<StoreContentServer> m_content;
    std::unique_ptr<VTStore> m_store;
    std::unique_ptr<StorePageClient> m_page;
    QNetworkAccessManager m_network;
};

void TestStoreInstall::initTestCase()
{
    vt::test::prepareTestEnvironment();
    m_services = std::make_unique<vt::test::FakePluginHostServices>();
    QTRY_VERIFY_WITH_TIMEOUT(VTPluginServer::instance()->getServerPort() != 0, 10000);
    CustomMessageBox::setAnswerHook([](const CustomMessageBox::Request&) { return QMessageBox::Ok; });
    QDir().mkpath(Utilities::getVantorPluginsPath());
    QDir().mkpath(Utilities::getVantorIconsPath());
    QDir().mkpath(Utilities::getVantorAudioPath());
}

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

void TestStoreInstall::cleanup()
{
    m_page.reset();
    m_store.reset();
    m_content.reset();
}

void TestStoreInstall::cleanupTestCase()
{
    CustomMessageBox::setAnswerHook({});
    VTPluginManager::release();
    m_services.reset();
}

QJsonObject TestStoreInstall::itemOf(const QString& url) const
{
    for (const QJsonValue& item : m_content->items()) {
        if (item.toObject().value("url").toString() == url)
            return item.toObject();
    }
    return {};
}

bool TestStoreInstall::requestAndDownload(
    const QString& module, const QString& event, const QString& url, const QString& title, const QString& sha256)
{
    m_page->send(module, event, {{"url", url}, {"title", title}, {"sha256", sha256}});
    QString folder;
    QString fileName;
    if (!QTest::qWaitFor([&] { return m_store->acceptDownload(url, &folder, &fileName); }, 5000))
        return false;
    QNetworkReply* reply = m_network.get(QNetworkRequest(QUrl(url)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(5000) || reply->error() != QNetworkReply::NoError)
        return false;
    if (!writeFile(QDir(folder).filePath(fileName), reply->readAll()))
        return false;
    reply->deleteLater();
    m_store->downloadCompleted(url);
    return true;
}

void TestStoreInstall::nodePluginInstallsAndRegisters()
{
    const QString url
        = m_content->addItem("plugins", "Node counter", kPlugin + ".zip", vt::test::zipArchive(nodePluginFiles()));
    QSignalSpy loaded(m_store.get(), &VTStore::sigLoadPlugin);
    QVERIFY(requestAndDownload(
        "plugins", "requestInstallPlugin", url, "Node counter", itemOf(url).value("sha256").toString()));
    const QJsonObject confirmation = m_page->take("confirmInstallPlugin");
    QCOMPARE(confirmation.value("payload").toObject().value("needToDownload"), QJsonValue(true));

    QVERIFY(loaded.wait(10000));
    const QString pluginsFolder = QDir::toNativeSeparators(Utilities::getVantorPluginsPath());
    QCOMPARE(loaded.first(), (QVariantList {kPlugin, pluginsFolder}));
    const QString folder = QDir(pluginsFolder).filePath(kPlugin);
    QCOMPARE(readFile(folder + "/bin/plugin.js"), readFile(kFixture + "/bin/plugin.js"));
    // Nothing of the unpack is left beside the plugins.
    QCOMPARE(QDir(pluginsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {kPlugin, kPlugin + ".zip"}));
    const QJsonObject entry = cacheEntry("plugins", kPlugin);
    QCOMPARE(entry.value("title").toString(), QString("Node counter"));
    QCOMPARE(entry.value("serverFile").toString(), url);
    QVERIFY(VTStoreCacheHandler::isPluginInstall("Node counter", kPlugin));

    // What the main window does with the signal: the catalogue loads the folder and the plugin host starts it.
    QSignalSpy registered(VTPluginServer::instance(), &VTPluginServer::sigRegisterPlugin);
    const auto pair = VTPluginManager::instance()->loadPlugin(folder);
    QCOMPARE(pair.first, kPlugin);
    QVERIFY(registered.wait(20000));
    bool running = false;
    for (const PluginCode& code : VTPluginManager::instance()->getAllPluginCode())
        running = running || (code.folderName == kPlugin && code.isRegistered);
    QVERIFY(running);

    // Asked again, the plugin is present: nothing is downloaded and the catalogue shows it again.
    QSignalSpy shownAgain(m_store.get(), &VTStore::sigShowRedownloadedPlugin);
    m_page->send("plugins", "requestInstallPlugin", {{"url", url}, {"title", "Node counter"}});
    const QJsonObject again = m_page->take("confirmInstallPlugin");
    QCOMPARE(again.value("payload").toObject().value("needToDownload"), QJsonValue(false));
    QCOMPARE(shownAgain.size(), 1);
    QVERIFY(m_store->pendingDownloads().isEmpty());
    // The archive the first download left is gone; the plugin folder stays.
    QVERIFY(!QFile::exists(QDir(pluginsFolder).filePath(kPlugin + ".zip")));
}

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
    QTest::newRow("folder of another name") << Files {{"y.vtIconPack/icons.json", "new"}} << false;
    QTest::newRow("not an archive") << Files {} << false;
}

void TestStoreInstall::refusedArchivesKeepTheOldVersion()
{
    QFETCH(Files, files);
    QFETCH(bool, tampered);

    // An icon pack is downloaded again whenever it is asked for: the new version is to replace the old one.
    const QString icons = Utilities::getVantorIconsPath();
    QDir(icons).removeRecursively();
    QVERIFY(writeFile(icons + "/x.vtIconPack/icons.json", "old"));
    const QByteArray archive = files.isEmpty() ? QByteArray("not a zip") : vt::test::zipArchive(files);
    const QString url = m_content->addItem("icons", "X", "x.vtIconPack.zip", archive,
        tampered ? vt::test::zipArchive({{"x.vtIconPack/icons.json", "listed"}}) : archive);

    QSignalSpy loaded(m_store.get(), &VTStore::sigLoadIconPack);
    QVERIFY(requestAndDownload("icons", "requestInstallIconPack", url, "X", itemOf(url).value("sha256").toString()));
    const QJsonObject failure = m_page->take("installFailed", 10000);
    QVERIFY(!failure.isEmpty());
    QCOMPARE(failure.value("payload").toObject().value("title").toString(), QString("X"));
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(readFile(icons + "/x.vtIconPack/icons.json"), QByteArray("old"));
    QCOMPARE(treeOf(icons), (QStringList {"x.vtIconPack", "x.vtIconPack.zip", "x.vtIconPack/icons.json"}));
    QVERIFY(!QFile::exists(QFileInfo(icons).absolutePath() + "/escaped.txt"));
    QVERIFY(cacheEntry("icons", "x.vtIconPack").isEmpty());
}

void TestStoreInstall::downloadsNoRequestAskedForAreRefused()
{
    const QString url = m_content->addItem("plugins", "X", "x.vtPlugin.zip", "bytes");
    QString folder;
    QString fileName;
    QVERIFY(!m_store->acceptDownload(url, &folder, &fileName));
    m_page->send("icons", "requestInstallIconPack", {{"url", QString(url + "?sig=1")}, {"title", "X"}});
    QVERIFY(!m_page->take("confirmInstallIconPack").isEmpty());
    QVERIFY(!m_store->acceptDownload(url, &folder, &fileName));
    QVERIFY(m_store->acceptDownload(url + "?sig=1", &folder, &fileName));
}

void TestStoreInstall::notPlainNamesNameNoItem_data()
{
    QTest::addColumn<QString>("fileName");

    QTest::newRow("dot dot zip") << "..zip";
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("backslash") << "..%5Cx.zip";
}

void TestStoreInstall::notPlainNamesNameNoItem()
{
    QFETCH(QString, fileName);
    QVERIFY(writeFile(Utilities::getVantorIconsPath() + "/kept.txt", "kept"));
    QSignalSpy uninstalled(m_store.get(), &VTStore::sigUninstallIconPack);
    const QString url = QStringLiteral("http://127.0.0.1:1/files/") + QUrl::fromPercentEncoding(fileName.toUtf8());
    m_page->send("icons", "requestInstallIconPack", {{"url", url}, {"title", "X"}});
    QVERIFY(!m_page->take("confirmInstallIconPack").isEmpty());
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
    QVERIFY(writeFile(icons + "/" + pack + "/icons.json", "old"));
    const QString url = m_content->addItem(
        "icons", "Sky", pack + ".zip", vt::test::zipArchive({{pack + "/icons.json", "[]"}, {pack + "/a.png", "p"}}));
    QSignalSpy loaded(m_store.get(), &VTStore::sigLoadIconPack);
    QVERIFY(requestAndDownload("icons", "requestInstallIconPack", url, "Sky", itemOf(url).value("sha256").toString()));
    QVERIFY(loaded.wait(10000));
    QCOMPARE(loaded.first(), (QVariantList {pack, QDir::toNativeSeparators(icons)}));
    QCOMPARE(readFile(icons + "/" + pack + "/icons.json"), QByteArray("[]"));
    QCOMPARE(cacheEntry("icons", pack).value("title").toString(), QString("Sky"));

    QSignalSpy uninstalled(m_store.get(), &VTStore::sigUninstallIconPack);
    m_page->send("icons", "requestUninstallIconPack", {{"url", url}, {"title", "Sky"}});
    QVERIFY(!m_page->take("confirmUninstallIconPack").isEmpty());
    QCOMPARE(uninstalled.size(), 1);
    QCOMPARE(uninstalled.first(), (QVariantList {pack, QDir::toNativeSeparators(icons)}));
    QVERIFY(cacheEntry("icons", pack).isEmpty());
}

void TestStoreInstall::soundDownloadAndDelete()
{
    const QByteArray sound = "RIFF....WAVEfmt ";
    const QString url = m_content->addItem("sounds", "Rain", "rain.wav", sound);
    const QString audio = Utilities::getVantorAudioPath();
    QVERIFY(requestAndDownload("sounds", "requestDownloadAudio", url, "Rain", itemOf(url).value("sha256").toString()));
    QVERIFY(!m_page->take("confirmDownloadAudio").isEmpty());
    QTRY_COMPARE(cacheEntry("sounds", "rain.wav").value("title").toString(), QString("Rain"));
    QCOMPARE(readFile(audio + "/rain.wav"), sound);

    m_page->send("sounds", "requestDeleteAudio", {{"url", url}, {"title", "Rain"}});
    QVERIFY(!m_page->take("confirmDeleteAudio").isEmpty());
    QVERIFY(!QFile::exists(audio + "/rain.wav"));
    QVERIFY(cacheEntry("sounds", "rain.wav").isEmpty());

    // A sound whose bytes do not match the catalogue is not kept.
    const QString tampered = m_content->addItem("sounds", "Wind", "wind.wav", sound, "other");
    QVERIFY(requestAndDownload(
        "sounds", "requestDownloadAudio", tampered, "Wind", itemOf(tampered).value("sha256").toString()));
    QVERIFY(!m_page->take("installFailed").isEmpty());
    QVERIFY(!QFile::exists(audio + "/wind.wav"));
    QVERIFY(cacheEntry("sounds", "wind.wav").isEmpty());
}

void TestStoreInstall::catalogueForThePage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("reachable");

    QTest::newRow("content server") << "served" << true;
    QTest::newRow("nothing listening") << "http://127.0.0.1:1/catalogue.json" << false;
    QTest::newRow("not a catalogue") << "served:/files/rain.wav" << false;
    QTest::newRow("no address") << "" << false;
}

void TestStoreInstall::catalogueForThePage()
{
    QFETCH(QString, address);
    QFETCH(bool, reachable);
    m_content->addItem("sounds", "Rain", "rain.wav", "RIFF");
    if (address == QLatin1String("served")) {
        address = m_content->catalogueUrl().toString();
    } else if (address.startsWith(QLatin1String("served:"))) {
        address = m_content->http().url(address.mid(7)).toString();
    }
    qputenv("VT_STORE_CATALOGUE_URL", address.toUtf8());
    m_page->send("sounds", "requestCatalogue");
    const QJsonObject payload = m_page->take("catalogue", 10000).value("payload").toObject();
    qunsetenv("VT_STORE_CATALOGUE_URL");
    if (reachable) {
        QCOMPARE(payload.value("items").toArray(), m_content->items());
        QVERIFY(!payload.contains("error"));
    } else {
        QCOMPARE(payload.value("error").toString(), QString("no connection"));
    }
}

QTEST_MAIN(TestStoreInstall)
#include "tst_storeinstall.moc"
