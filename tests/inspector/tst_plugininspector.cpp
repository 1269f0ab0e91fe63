/*
 * Checks how the property inspector finds, starts and releases a plugin's settings page. The
 * smaller tests call the script builder and the path lookup directly. The larger ones install a
 * plugin whose page records the call it receives, put a FixedLink in place of the real link and
 * select a tile, so that an issued identifier can be followed to the page and to the tile. Pages
 * load and scripts run asynchronously, so their results are polled with time limits instead of
 * being read at once.
 */
#include "editions/vtcoreconfiguration.h"
#include "inspector/plugininspectorlink.h"
#include "inspector/plugininspectorscript.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "inspectorfixture.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/webviewservices.h"
#include "webengine/webengineview.h"

#include <QApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A page whose three entry points record their arguments, as a plugin's settings page would receive them.
const QString kRecordingPage = QStringLiteral(
    "<html><head><script>"
    "window.recorded = null;"
    "function record(name, args) { window.recorded = [name].concat(Array.prototype.slice.call(args)); }"
    "function connectQuenbyVTSocket() { record('connectQuenbyVTSocket', arguments); }"
    "function connectElgatoStreamDeckSocket() { record('connectElgatoStreamDeckSocket', arguments); }"
    "function connectSocket() { record('connectSocket', arguments); }"
    "</script></head><body></body></html>");

// Creates missing folders first, since QFile doesn't. A failed open is recorded as a test failure
// and leaves this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Turns the asynchronous runJavaScript() into a plain call by running the event loop until the
// callback has set done. The script has to return the JSON text of an array; other JSON, or no
// answer within 10 seconds, gives an empty array.
QJsonArray evaluate(QWebEnginePage* page, const QString& script)
{
    QJsonArray result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = QJsonDocument::fromJson(value.toString().toUtf8()).array();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return {};
    return result;
}

// The arguments the page's entry point received, with the entry point's name first; empty when none was called.
QJsonArray recorded(QWebEnginePage* page)
{
    // Six entries are the entry point's name and its five arguments. Until the page has been
    // called, window.recorded is null, which is read as an empty array of size 0, so the poll goes
    // on.
    QJsonArray result;
    (void)QTest::qWaitFor(
        [&] { return (result = evaluate(page, "JSON.stringify(window.recorded)")).size() == 6; }, 20000);
    return result;
}

// An installed plugin folder with a settings page that records its start, loaded into the plugin catalogue.
QString installRecordingPlugin(const QJsonObject& manifest)
{
    // The folder name is fixed, so a second installation writes over the files of the first.
    const QString folder
        = VTPluginManager::instance()->getThirdPartyPluginsPath() + QStringLiteral("/com.example.tools.vtPlugin");
    writeFile(folder + "/inspector.html", kRecordingPage.toUtf8());
    writeFile(folder + "/manifest.json", QJsonDocument(manifest).toJson());
    VTPluginManager::instance()->loadPlugin(folder);
    return folder;
}

// Takes the place of the real link and records which identifiers the panel obtains and gives back.
// Its answers are predictable, which lets tests compare them with what reaches the page.
class FixedLink : public PluginInspectorLink
{
public:
    unsigned short serverPort() const override { return 18618; }
    QString issueInspectorIdentifier() override
    {
        // The number is the list's size before the append, so the first identifier is ID0 and the
        // second ID1.
        issued.append(QStringLiteral("ID%1").arg(issued.size()));
        return issued.last();
    }
    void revokeInspectorIdentifier(const QString& identifier) override { revoked.append(identifier); }
    // Answers with the folder's name, so a test can see in the page's arguments which folder the
    // panel passed.
    QJsonObject pluginInfo(const QString&, const QString& folder) const override
    {
        return {{"plugin", QFileInfo(folder).fileName()}};
    }
    QStringList issued;
    QStringList revoked;
};

} // namespace

class TstPluginInspector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void argumentsArriveUnchanged_data();
    void argumentsArriveUnchanged();
    void entryPoint_data();
    void entryPoint();
    void inspectorPath_data();
    void inspectorPath();
    void selectedPluginKeyStartsItsPage();
    void anotherKeyReleasesThePage();
};

void TstPluginInspector::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TstPluginInspector::cleanup()
{
    // Runs after each test function, failed ones included. The links are locals of the tests, so
    // the shared instance must not go on pointing to one that is gone.
    PluginInspectorLink::setInstance(nullptr);
}

void TstPluginInspector::argumentsArriveUnchanged_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::newRow("apostrophe") << "it's";
    // Put into a script without escaping, the backslash and n at the end would turn into a line
    // break.
    QTest::newRow("backslash") << "C:\\path\\n";
    QTest::newRow("newline") << "line\nnext";
    // JSON allows these two separators unescaped, but older JavaScript rules treat them as line
    // ends inside a string literal.
    QTest::newRow("line separator") << QString("a") + QChar(0x2028) + "b" + QChar(0x2029);
    QTest::newRow("quotes and script end") << "\"');</script><script>alert(1)//";
    // Six plain characters that must arrive as they are and not be decoded into an apostrophe.
    QTest::newRow("unicode escape text") << "\\u0027";
}

// Puts the same text into the identifier and both objects, runs the built script in a real page
// and compares what arrives. Comparing script text alone wouldn't show how the engine reads the
// quoting.
void TstPluginInspector::argumentsArriveUnchanged()
{
    QFETCH(QString, hostile);

    QWebEngineView view;
    // Attached before setHtml() so that the end of loading can't be missed. The script must wait
    // for it, because the entry points exist only once the page has loaded.
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.setHtml(kRecordingPage);
    QVERIFY(loaded.wait(20000));

    PluginInspectorScript::Arguments arguments;
    arguments.port = 4242;
    arguments.identifier = hostile;
    arguments.pluginInfo = {{"name", hostile}};
    arguments.actionInfo = {{"payload", QJsonObject {{"settings", QJsonObject {{"text", hostile}}}}}};
    view.page()->runJavaScript(PluginInspectorScript::build("connectQuenbyVTSocket", arguments));

    const QJsonArray got = recorded(view.page());
    QCOMPARE(got.size(), 6);
    QCOMPARE(got.at(0).toString(), QStringLiteral("connectQuenbyVTSocket"));
    // The port goes over as text, not as a number.
    QCOMPARE(got.at(1).toString(), QStringLiteral("4242"));
    QCOMPARE(got.at(2).toString(), hostile);
    QCOMPARE(got.at(3).toString(), QStringLiteral("registerPropertyInspector"));
    // Both objects arrive as JSON text and are parsed again, so key order and spacing don't
    // matter.
    QCOMPARE(QJsonDocument::fromJson(got.at(4).toString().toUtf8()).object(), arguments.pluginInfo);
    QCOMPARE(QJsonDocument::fromJson(got.at(5).toString().toUtf8()).object(), arguments.actionInfo);
}

void TstPluginInspector::entryPoint_data()
{
    QTest::addColumn<QJsonObject>("manifest");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("expected");

    QTest::newRow("API version") << QJsonObject {{"APIVersion", "1"}} << "com.a.b"
                                 << "connectQuenbyVTSocket";
    // An empty version counts the same as a missing one.
    QTest::newRow("empty API version") << QJsonObject {{"APIVersion", ""}} << "com.a.b"
                                       << "connectElgatoStreamDeckSocket";
    QTest::newRow("no manifest") << QJsonObject() << "com.a.b"
                                 << "connectElgatoStreamDeckSocket";
    // This UUID comes before the API version, which alone would have chosen the function of the
    // first row. The next row shows that letter case counts in the comparison.
    QTest::newRow("vMix shortcut") << QJsonObject {{"APIVersion", "1"}} << "com.vmix.shortcuts.shortcut"
                                   << "connectSocket";
    QTest::newRow("vMix in other case") << QJsonObject() << "com.vmix.shortcuts.Shortcut"
                                        << "connectElgatoStreamDeckSocket";
}

void TstPluginInspector::entryPoint()
{
    QFETCH(QJsonObject, manifest);
    QFETCH(QString, uuid);
    QFETCH(QString, expected);
    QCOMPARE(PluginInspectorScript::entryPoint(manifest, uuid), expected);
}

void TstPluginInspector::inspectorPath_data()
{
    QTest::addColumn<QJsonObject>("manifest");
    QTest::addColumn<QString>("expectedFile");

    const QJsonObject top {{"PropertyInspectorPath", "ui/top.html"},
        {"Actions", QJsonArray {QJsonObject {{"UUID", "com.a.b"}, {"PropertyInspectorPath", "ui/own.html"}}}}};
    // A copy of top in which only the action's own path is emptied, so the result can come only
    // from the top-level path.
    QJsonObject emptyOwn = top;
    emptyOwn["Actions"] = QJsonArray {QJsonObject {{"UUID", "com.a.b"}, {"PropertyInspectorPath", ""}}};
    QTest::newRow("the action's own page") << top << "ui/own.html";
    QTest::newRow("empty own path uses the top-level one") << emptyOwn << "ui/top.html";
    // A file of exactly this name is created by the test, so it is the suffix that rules it out
    // and not a missing file.
    QTest::newRow("upper-case suffix not loaded")
        << QJsonObject {{"PropertyInspectorPath", "ui/page.HTML"}} << QString();
    QTest::newRow("missing file") << QJsonObject {{"PropertyInspectorPath", "ui/none.html"}} << QString();
    // The target exists, so it is refused for where it lies.
    QTest::newRow("path out of the plugin folder")
        << QJsonObject {{"PropertyInspectorPath", "../outside.html"}} << QString();
    // The path as written stays inside the folder and only the link's target lies outside, so
    // comparing path text wouldn't be enough.
    QTest::newRow("link out of the plugin folder")
        << QJsonObject {{"PropertyInspectorPath", "ui/link.html"}} << QString();
    QTest::newRow("no page") << QJsonObject {{"Name", "x"}} << QString();
}

void TstPluginInspector::inspectorPath()
{
    QFETCH(QJsonObject, manifest);
    QFETCH(QString, expectedFile);

    // A fresh folder for each row, removed with its content when the test function returns.
    QTemporaryDir root;
    const QString plugin = root.filePath("com.a.vtPlugin");
    writeFile(plugin + "/ui/own.html", "<html></html>");
    writeFile(plugin + "/ui/top.html", "<html></html>");
    writeFile(plugin + "/ui/page.HTML", "<html></html>");
    writeFile(root.filePath("outside.html"), "<html></html>");
    QVERIFY(QFile::link(root.filePath("outside.html"), plugin + "/ui/link.html"));

    const QByteArray tag = QTest::currentDataTag();
    // ignoreMessage() also fails the test if the warning never comes, so these two rows check that
    // the refusal is logged as well as made.
    if (tag.contains("out of the plugin folder"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside its plugin folder refused"));
    const QString url = VTPropertyInspectorWidget::pluginInspectorUrl(plugin, manifest, "com.a.b");
    if (expectedFile.isEmpty())
        QVERIFY(url.isEmpty());
    else
        QCOMPARE(url, "file:///" + QFileInfo(plugin + "/" + expectedFile).absoluteFilePath());
}

void TstPluginInspector::selectedPluginKeyStartsItsPage()
{
    installRecordingPlugin({{"APIVersion", "2"}, {"PropertyInspectorPath", "inspector.html"},
        {"Actions", QJsonArray {QJsonObject {{"UUID", "com.example.tools.note"}}}}});
    // Installed before the tile is shown, because the panel takes the page's identifier from it.
    // Being declared before the panel, it is also destroyed after it.
    FixedLink link;
    PluginInspectorLink::setInstance(&link);

    vt::test::InspectorFixture fixture;
    // The apostrophe and backslash in the settings take the whole way from the stored key to the
    // page here, not just through the script builder.
    VTActionCanvasLabel* tile
        = fixture.tile("com.example.tools.note", QJsonObject {{"text", "it's \\ fine"}}, "Keypad");
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(tile);
    WebView* shown = panel.propertyInspectorWebView();
    // Null means that no page was started for the key; stopping here keeps the next line from
    // using a null pointer.
    QVERIFY(shown);
    auto* view = qobject_cast<QWebEngineView*>(shown->widget());
    QVERIFY(view);
    // The page runs in the plugin host's view: in the plugins' web profile, on the application's background.
    QCOMPARE(view->page()->profile(), WebEngineView::pluginProfile());
    QCOMPARE(view->page()->backgroundColor(),
        WebViewServices::instance().backgroundColor(VTCoreConfiguration::getSoftwareUUID()));

    const QJsonArray got = recorded(view->page());
    QCOMPARE(got.size(), 6);
    QCOMPARE(got.at(0).toString(), QStringLiteral("connectQuenbyVTSocket"));
    QCOMPARE(got.at(1).toString(), QStringLiteral("18618"));
    // The page and the tile must both hold the identifier that was issued last.
    QCOMPARE(got.at(2).toString(), link.issued.last());
    QCOMPARE(tile->getPropertyInspectorContext(), link.issued.last());
    QCOMPARE(QJsonDocument::fromJson(got.at(4).toString().toUtf8()).object().value("plugin").toString(),
        QStringLiteral("com.example.tools.vtPlugin"));
    // The last argument describes the selected key. Its context is the tile's own and is separate
    // from the inspector identifier checked above.
    const QJsonObject action = QJsonDocument::fromJson(got.at(5).toString().toUtf8()).object();
    QCOMPARE(action.value("action").toString(), QStringLiteral("com.example.tools.note"));
    QCOMPARE(action.value("context").toString(), tile->getContext());
    QCOMPARE(action.value("payload").toObject().value("settings").toObject().value("text").toString(),
        QStringLiteral("it's \\ fine"));
    QCOMPARE(action.value("payload").toObject().value("controller").toString(), QStringLiteral("Keypad"));
}

// Follows the identifiers through two changes: ID0 is taken from the first tile and revoked when
// the second is selected, ID1 goes to the second tile, and showing the tips page clears that too.
void TstPluginInspector::anotherKeyReleasesThePage()
{
    installRecordingPlugin({{"APIVersion", "2"}, {"PropertyInspectorPath", "inspector.html"},
        {"Actions", QJsonArray {QJsonObject {{"UUID", "com.example.tools.note"}}}}});
    FixedLink link;
    PluginInspectorLink::setInstance(&link);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* first = fixture.tile("com.example.tools.note");
    // Has the same action UUID as the first tile, so the release can't depend on a change of
    // plugin or action.
    VTActionCanvasLabel* second = fixture.tile("com.example.tools.note", {}, "Keypad", {}, 1, 0);
    VTPropertyInspectorWidget panel;
    panel.showActionPropertyInspectorWidget(first);
    // The identifier may be issued only after the call has returned, so it is waited for before it
    // is read.
    QTRY_VERIFY_WITH_TIMEOUT(!link.issued.isEmpty(), 20000);
    const QString firstIdentifier = link.issued.last();

    panel.showActionPropertyInspectorWidget(second);
    // Checked without waiting: the first tile has to be released by the time the call returns.
    QVERIFY(first->getPropertyInspectorContext().isEmpty());
    QVERIFY(link.revoked.contains(firstIdentifier));
    // Two in all, one for each selection; a further one would make this wait fail.
    QTRY_VERIFY_WITH_TIMEOUT(link.issued.size() == 2, 20000);
    QCOMPARE(second->getPropertyInspectorContext(), link.issued.last());

    panel.showSelectActionTipsWidget();
    // With no key selected the panel must give up the web view itself, not just leave it empty.
    QVERIFY(!panel.propertyInspectorWebView());
    QVERIFY(second->getPropertyInspectorContext().isEmpty());
}

int main(int argc, char* argv[])
{
    // Qt requires this attribute to be set before the application object is created; WebEngine
    // relies on shared OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstPluginInspector test;
    // qExec() returns the number of failed tests, which becomes the exit code, so 0 means that all
    // passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plugininspector.moc"
