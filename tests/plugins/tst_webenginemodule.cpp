// The web engine loaded on first use: a process that has shown no page maps none of it and has no OpenGL context
// shared for it (which would load the graphics driver); the first view installs that context (valid where the
// platform makes OpenGL contexts), loads the module from the program's folder and drives the page through the
// interface; a module that cannot be loaded gives no view, a log line saying why, and a plain notice where the page
// would be.

#include "online/vtstore.h"
#include "plugins/webenginemodule.h"
#include "plugins/webview.h"
#include "support/logcapture.h"
#include "support/mappedlibrary.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// Whether this platform makes OpenGL contexts at all (the sanitizer run's offscreen tests have no display for one).
bool platformMakesOpenGLContexts()
{
    QOpenGLContext probe;
    return probe.create();
}

} // namespace

class TstWebEngineModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    // Runs first: once loaded the module stays.
    void missingModuleLeavesANotice();
    void firstViewLoadsTheModule();
};

void TstWebEngineModule::missingModuleLeavesANotice()
{
    QTemporaryDir empty;
    WebEngineModule::setModulePath(empty.filePath(QStringLiteral("vt_webengine")));
    vt::test::LogCapture log;
    QVERIFY(!WebEngineModule::createView(QString(), QString(), QString(), WebView::Content::PluginPage));
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("could not be loaded")), 1);

    VTStore store;
    store.loadStore(QString());
    QVERIFY(!store.webView());
    QVERIFY(store.findChild<QWidget*>(QStringLiteral("WebEngineUnavailableNotice")));
    // The reason is told once; later pages only say they are not shown.
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("could not be loaded")), 1);
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("No web view without the web engine module")), 2);
    QVERIFY(!vt::test::isLibraryMapped("libQt6WebEngineCore"));
    WebEngineModule::setModulePath(QString());
}

void TstWebEngineModule::firstViewLoadsTheModule()
{
    QVERIFY(!vt::test::isLibraryMapped("libQt6WebEngineCore"));
    QVERIFY(!QOpenGLContext::globalShareContext());
    WebView* view
        = WebEngineModule::createView(QString(), QStringLiteral("Vantor"), QString(), WebView::Content::WebPage);
    QVERIFY(view);
    std::unique_ptr<QWidget> owner(view->widget());
    QVERIFY(vt::test::isLibraryMapped("libQt6WebEngineCore"));
    QVERIFY(QOpenGLContext::globalShareContext());
    QCOMPARE(QOpenGLContext::globalShareContext()->isValid(), platformMakesOpenGLContexts());

    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("page.html"));
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<title>module</title><script>var answer = 42;</script>");
    file.close();

    QObject context;
    bool started = false;
    bool finished = false;
    view->whenLoadStarted(&context, [&] { started = true; });
    view->whenLoadFinished(&context, [&](bool ok) { finished = ok; });
    view->load(QUrl::fromLocalFile(page));
    QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
    QVERIFY(started);
    QCOMPARE(view->url(), QUrl::fromLocalFile(page));

    // A result reaches its handler, unless the handler's context is gone by then.
    bool calledGone = false;
    auto* gone = new QObject;
    view->runJavaScript(QStringLiteral("answer"), gone, [&](const QVariant&) { calledGone = true; });
    delete gone;
    QVariant result;
    view->runJavaScript(QStringLiteral("answer + 1"), &context, [&](const QVariant& value) { result = value; });
    QTRY_COMPARE_WITH_TIMEOUT(result.toInt(), 43, 10000);
    QVERIFY(!calledGone);
}

QTEST_MAIN(TstWebEngineModule)
#include "tst_webenginemodule.moc"
