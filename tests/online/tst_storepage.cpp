#include "online/storebridge.h"
#include "online/vtstore.h"
#include "platform/dialogs/custommessagebox.h"
#include "plugins/webview.h"
#include "profiles/utilities.h"
#include "support/storecontentserver.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using vt::test::StoreContentServer;

namespace {

const QString kFixture = QStringLiteral(VT_TEST_DATA_DIR "/plugins/com.example.node.vtPlugin");
const QString kPlugin = QStringLiteral("com.example.node.vtPlugin");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the script in the store page and returns its result as text.
QString evaluate(VTStore& store, const QString& script)
{
    QString result;
    bool done = false;
    store.webView()->runJavaScript(script, &store, [&](const QVariant& value) {
        result = value.toString();
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 5000) ? result : QString();
}

} // namespace

// The real store page in the web view, against a loopback content server.
class TestStorePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pageListsTheCatalogueAndInstallsOnClick();
    void unreachableContentServerSaysSo();
};

void TestStorePage::initTestCase()
{
    vt::test::prepareTestEnvironment();
    CustomMessageBox::setAnswerHook([](const CustomMessageBox::Request&) { return QMessageBox::Ok; });
    QDir().mkpath(Utilities::getVantorPluginsPath());
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/../Resources/store/page/index.html"));
}

void TestStorePage::pageListsTheCatalogueAndInstallsOnClick()
{
    StoreContentServer content;
    QVERIFY(content.start());
    const QByteArray archive
        = vt::test::zipArchive({{kPlugin + "/manifest.json", readFile(kFixture + "/manifest.json")},
            {kPlugin + "/bin/plugin.js", readFile(kFixture + "/bin/plugin.js")}});
    content.addItem("plugins", "Node counter", kPlugin + ".zip", archive);
    content.addItem("icons", "Sky", "sky.vtIconPack.zip", "zip");
    qputenv("VT_STORE_CATALOGUE_URL", content.catalogueUrl().toString().toUtf8());
    // Another program holds the bridge's usual port (when another test holds it already, that is the same case): the
    // bridge listens on another port only after a pause, and the page, loaded in the meantime, must still reach it.
    QTcpServer portHolder;
    portHolder.listen(QHostAddress::LocalHost, StoreBridge::kDefaultPort);

    VTStore store;
    QSignalSpy loaded(&store, &VTStore::sigLoadPlugin);
    store.loadStore("discover");
    QTRY_VERIFY_WITH_TIMEOUT(store.isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(store, "String(document.querySelectorAll('#items li').length)"), QString("1"), 20000);
    QCOMPARE(evaluate(store, "document.querySelector('#items li .title').textContent"), QString("Node counter"));
    // The count is of the tab's items (the catalogue holds two, one of them in another tab).
    QCOMPARE(evaluate(store, "document.getElementById('status').textContent"), QString("1 item"));

    evaluate(store, "document.querySelector('#items li .install').click(); 'clicked'");
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().first().toString(), kPlugin);
    // The end of the download is shown, not "downloading…".
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(store, "document.querySelector('#items li .state').textContent"), QString("installed"), 10000);
    QCOMPARE(readFile(Utilities::getVantorPluginsPath() + "/" + kPlugin + "/bin/plugin.js"),
        readFile(kFixture + "/bin/plugin.js"));
    qunsetenv("VT_STORE_CATALOGUE_URL");
}

void TestStorePage::unreachableContentServerSaysSo()
{
    qputenv("VT_STORE_CATALOGUE_URL", "http://127.0.0.1:1/catalogue.json");
    VTStore store;
    store.loadStore("discover");
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(store, "(document.getElementById('status') || {}).textContent"),
        QString("no connection: Connection refused"), 20000);
    qunsetenv("VT_STORE_CATALOGUE_URL");
}

QTEST_MAIN(TestStorePage)
#include "tst_storepage.moc"
