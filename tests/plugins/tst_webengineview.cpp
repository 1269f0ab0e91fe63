/*
 * Checks file dialog filters and script literals against tables of inputs, then drives live web
 * engine views and pages. Scripts run asynchronously, so tests that need a page's answer have it
 * write to its title and wait for that title. A hook stands in for the file dialog; it is set on
 * the class, not on one page, so each test that sets it clears it again. Two small subclasses
 * expose members the tests must call directly.
 */
#include "plugins/javascriptliteral.h"
#include "plugins/webviewservices.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"
#include "webengine/namefilters.h"
#include "webengine/webenginepage.h"
#include "webengine/webengineview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// The using declarations make chooseFiles callable from a test and take over the constructors;
// behaviour stays that of WebEnginePage.
class ExposedPage : public WebEnginePage
{
public:
    using WebEnginePage::chooseFiles;
    using WebEnginePage::WebEnginePage;
};

class ExposedView : public WebEngineView
{
public:
    using WebEngineView::createWindow;
    using WebEngineView::WebEngineView;
};

// Expected patterns come from the MIME database at run time, because the suffixes listed for a
// type can differ between systems.
QStringList patterns(const QString& mimeName)
{
    return QMimeDatabase().mimeTypeForName(mimeName).globPatterns();
}

QString comment(const QString& mimeName)
{
    return QMimeDatabase().mimeTypeForName(mimeName).comment();
}

// True means that loadFinished arrived within 30 seconds; the success flag it carries is not
// looked at.
bool loadHtml(QWebEngineView& view, const QString& html)
{
    // The spy must exist before the load starts, or an early signal would be missed and the wait
    // would run out.
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.setHtml(html, QUrl(QStringLiteral("file:///")));
    return loaded.wait(30000);
}

} // namespace

class TstWebEngineView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    void filters_data();
    void filters();
    void imageWildcardListsEveryImageType();
    void stringLiterals_data();
    void stringLiterals();
    void backgroundColour_data();
    void backgroundColour();
    void pluginPagesRunApart();
    void chosenPathReachesThePageUnchanged();
    void cancelledChoiceRunsNoScript();
    void consoleLevels();
    void secondWindowReplacesTheFirst();
};

void TstWebEngineView::filters_data()
{
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("expected");
    // No accepted types gives no filter at all, while an unknown type, in the last row, still
    // gives the combined entry with empty brackets.
    QTest::newRow("nothing") << QStringList() << QStringList();
    const QString png = comment("image/png") + " (*.png)";
    const QString jpeg = comment("image/jpeg") + " (" + patterns("image/jpeg").join(' ') + ")";
    // A suffix contributes only itself, but a type name brings in every pattern of that type; the
    // combined entry comes first, then one per type.
    QTest::newRow("suffix and type") << QStringList {".png",
        "image/jpeg"} << QStringList {"Accepted types (*.png " + patterns("image/jpeg").join(' ') + ")", png, jpeg};
    // The double space must not produce an empty pattern, and ".jpg" stays "*.jpg" alone although
    // its description is that of image/jpeg.
    QTest::newRow("suffixes in one entry") << QStringList {
        ".png  .jpg"} << QStringList {"Accepted types (*.png *.jpg)", png, comment("image/jpeg") + " (*.jpg)"};
    QTest::newRow("unknown type") << QStringList {"x-unknown/none"} << QStringList {"Accepted types ()"};
}

void TstWebEngineView::filters()
{
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, expected);
    QCOMPARE(nameFilters(accepted), expected);
}

void TstWebEngineView::imageWildcardListsEveryImageType()
{
    const QStringList filters = nameFilters({"image/*"});
    int imageTypes = 0;
    QStringList all;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        // Types without patterns are left out of the count, as they have nothing to filter by.
        if (type.name().startsWith("image") && !type.globPatterns().isEmpty()) {
            ++imageTypes;
            all += type.globPatterns();
        }
    }
    // The extra one is the combined entry: three image types would make four filters.
    QCOMPARE(filters.size(), imageTypes + 1);
    QCOMPARE(filters.first(), "Accepted types (" + all.join(' ') + ")");
}

void TstWebEngineView::stringLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    QTest::newRow("plain") << "1.0"
                           << "'1.0'";
    QTest::newRow("quote") << "it's"
                           << "'it\\'s'";
    // Read past the C++ escapes: the three characters a\b become the six characters 'a\\b', quotes
    // included.
    QTest::newRow("backslash") << "a\\b"
                               << "'a\\\\b'";
    QTest::newRow("double quote") << "\"x\""
                                  << "'\\\"x\\\"'";
    QTest::newRow("line breaks") << "a\nb\r"
                                 << "'a\\nb\\r'";
    // Older JavaScript engines treat U+2028 as a line end, which would break off a quoted string.
    QTest::newRow("separator") << QString(QChar(0x2028)) << "'\\u2028'";
    // Escaping the "<" keeps an HTML parser from ending an inline script element in the middle of
    // the literal.
    QTest::newRow("script end") << "</script>"
                                << "'\\u003c/script>'";
}

void TstWebEngineView::stringLiterals()
{
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QCOMPARE(javaScriptStringLiteral(text), literal);
}

void TstWebEngineView::backgroundColour_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("colour");
    QTest::newRow("the dark edition") << "VOSKAR_DECK"
                                      << "#2c2d31";
    // The edition must match exactly: another case or a longer name falls back to the default
    // colour.
    QTest::newRow("lower case") << "voskar_deck"
                                << "#2D2D2D";
    QTest::newRow("longer") << "VOSKAR_DECK2"
                            << "#2D2D2D";
    QTest::newRow("other") << ""
                           << "#2D2D2D";
}

void TstWebEngineView::backgroundColour()
{
    QFETCH(QString, edition);
    QFETCH(QString, colour);
    WebEngineView view(edition, "Vantor", QString(), &WebViewServices::instance());
    QCOMPARE(view.page()->backgroundColor(), QColor::fromString(colour));
}

// A plugin page uses the shared plugin profile and may reach remote addresses from local content;
// a view made with the default content has neither, but can still read local files.
void TstWebEngineView::pluginPagesRunApart()
{
    WebEngineView plugin(QString(), QString(), QString(), nullptr, nullptr, WebEngineView::Content::PluginPage);
    WebEngineView store(QString(), QString(), QString(), nullptr);
    QCOMPARE(plugin.page()->profile(), WebEngineView::pluginProfile());
    QVERIFY(store.page()->profile() != WebEngineView::pluginProfile());
    QVERIFY(plugin.settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
    QVERIFY(!store.settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
    QVERIFY(!store.settings()->testAttribute(QWebEngineSettings::AllowRunningInsecureContent));
    QVERIFY(store.settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
}

void TstWebEngineView::chosenPathReachesThePageUnchanged()
{
    QWebEngineView view;
    // The view is the page's parent, so it deletes the page; setPage alone would not pass on
    // ownership.
    auto* page = new ExposedPage(nullptr, QWebEngineProfile::defaultProfile(), &view);
    view.setPage(page);
    QVERIFY(loadHtml(view, "<script>function onFilePickerReturn(text) { document.title = text; }</script>"));
    // Both kinds of quote and a backslash are the characters that would corrupt the path if any
    // escaping step were missed.
    const QString path = QStringLiteral("/tmp/it's a \\ \"folder\"/file.png");
    QString seenTitle;
    WebEnginePage::setFileDialogHook([&](auto, const QString& title, const QString&, const QStringList&) {
        seenTitle = title;
        return QStringList {path};
    });
    QCOMPARE(page->chooseFiles(QWebEnginePage::FileSelectOpen, {}, {".png"}), QStringList {path});
    // The hook holds references to this function's locals, so it must not outlive them.
    WebEnginePage::setFileDialogHook({});
    QCOMPARE(seenTitle, QStringLiteral("选择单个文件"));
    // The page receives the paths as a compact JSON array, so the title must equal that JSON text,
    // with its own escapes intact.
    const QString json = QString::fromUtf8(QJsonDocument(QJsonArray {path}).toJson(QJsonDocument::Compact));
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), json, 10000);
}

void TstWebEngineView::cancelledChoiceRunsNoScript()
{
    QWebEngineView view;
    auto* page = new ExposedPage(nullptr, QWebEngineProfile::defaultProfile(), &view);
    view.setPage(page);
    QVERIFY(loadHtml(view,
        "<title>untouched</title><script>function onFilePickerReturn(text) { document.title = 'called'; }</script>"));
    WebEnginePage::setFileDialogHook(
        [](auto, const QString&, const QString&, const QStringList&) { return QStringList(); });
    QVERIFY(page->chooseFiles(QWebEnginePage::FileSelectOpenMultiple, {}, {}).isEmpty());
    WebEnginePage::setFileDialogHook({});
    // A script run afterwards comes after any the choice would have run.
    QSignalSpy done(page, &QWebEnginePage::titleChanged);
    page->runJavaScript("document.title = 'after';");
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("after"), 10000);
    // The final title would hide an earlier "called", so the recorded changes are searched
    // instead.
    QVERIFY(!done.contains(QVariantList {QStringLiteral("called")}));
}

void TstWebEngineView::consoleLevels()
{
    WebEngineView view(QString(), QString(), QString(), nullptr);
    QVERIFY(loadHtml(view, "<title>console</title>"));
    vt::test::LogCapture log;
    // The title is set last, so seeing it shows that all three console calls have run.
    view.page()->runJavaScript("console.info('an info'); console.warn('a warning'); console.error('an error');"
                               "document.title = 'logged';");
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("logged"), 10000);
    QTRY_COMPARE(log.count(QtCriticalMsg, "an error"), 1);
    // No further wait is needed, since the warning was issued before the error already seen.
    QCOMPARE(log.count(QtWarningMsg, "a warning"), 1);
    QCOMPARE(log.count(QtInfoMsg, "an info"), 0);
    for (const auto& line : log.lines()) {
        if (line.text.contains("a warning"))
            QCOMPARE(line.category, QStringLiteral("js"));
    }
}

void TstWebEngineView::secondWindowReplacesTheFirst()
{
    ExposedView view("VANTOR", "Vantor", QString(), nullptr);
    QWebEngineView* first = view.createWindow(QWebEnginePage::WebBrowserWindow);
    QPointer<QWidget> firstWindow = view.childWindow();
    QVERIFY(first && firstWindow);
    QCOMPARE(firstWindow->size(), QSize(500, 680));
    QCOMPARE(firstWindow->windowTitle(), QStringLiteral("Vantor"));
    view.createWindow(QWebEnginePage::WebBrowserWindow);
    // No event loop runs in between, so the first window must be deleted within the second
    // createWindow call, not later.
    QVERIFY(firstWindow.isNull());
    QVERIFY(view.childWindow());
}

QTEST_MAIN(TstWebEngineView)
#include "tst_webengineview.moc"
