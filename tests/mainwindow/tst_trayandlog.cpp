// The tray icon's menu, the toolbar's buttons and forum page, and the log window's lines.

#include "appcore/desktoprequests.h"
#include "editions/vtcoreconfiguration.h"
#include "mainwindow/vtdebugger.h"
#include "mainwindow/vtsystemtrayicon.h"
#include "mainwindow/vttoolbarwidget.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QtTest>

namespace {

// Guards the list below: recordOpened() appends from the thread that opens the page while the
// test's own thread keeps asking for a copy.
QMutex openedMutex;

// The list is made on first use. Hold openedMutex for as long as the returned reference is used,
// as both callers do.
QStringList& openedList()
{
    static QStringList urls;
    return urls;
}

// The forum page opens on a short-lived thread.
bool recordOpened(const QString& url)
{
    QMutexLocker locker(&openedMutex);
    openedList() << url;
    return true;
}

// Returns a copy taken under the lock, so the caller can look at it at leisure while another page
// is being recorded.
QStringList openedUrls()
{
    QMutexLocker locker(&openedMutex);
    return openedList();
}

} // namespace

// Each test builds its own tray icon, toolbar or log window, so nothing carries over between tests
// except openedList(), which is not cleared. A second test that opens a page would have to allow
// for the entry toolbarButtons() leaves there.
class TestTrayAndLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void trayMenu_data();
    void trayMenu();
    void traySignals();
    void toolbarButtons();
    void forumPage_data();
    void forumPage();
    void logWindowKeepsLinesOnlyWhileShown();
    void logWindowDropsTheOldestLines();
};

void TestTrayAndLog::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TestTrayAndLog::trayMenu_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<QStringList>("entries");
    // An empty string stands for a separator: the full menu is four entries with three separators
    // between them.
    QTest::newRow("everything") << true << true << QStringList {"显示主界面", "", "商店", "", "设置", "", "退出"};
    QTest::newRow("no store") << false << true << QStringList {"显示主界面", "", "设置", "", "退出"};
    // Leaving out both entries must take their separators along: one remains, not three in a row.
    QTest::newRow("only show and exit") << false << false << QStringList {"显示主界面", "", "退出"};
}

void TestTrayAndLog::trayMenu()
{
    QFETCH(bool, store);
    QFETCH(bool, setting);
    QFETCH(QStringList, entries);
    VTSystemTrayIcon tray(store, setting);
    QStringList shown;
    // Flattens the menu to strings, so that one comparison covers the texts, their order and the
    // places of the separators.
    for (QAction* action : tray.contextMenu()->actions()) {
        shown << (action->isSeparator() ? QString() : action->text());
    }
    QCOMPARE(shown, entries);
}

void TestTrayAndLog::traySignals()
{
    VTSystemTrayIcon tray(true, true);
    QSignalSpy show(&tray, &VTSystemTrayIcon::sigShowVantor);
    QSignalSpy store(&tray, &VTSystemTrayIcon::sigShowStore);
    QSignalSpy setting(&tray, &VTSystemTrayIcon::sigShowSetting);
    QSignalSpy exit(&tray, &VTSystemTrayIcon::sigExitVantor);
    const QList<QAction*> actions = tray.contextMenu()->actions();
    // Separators are triggered too. The counts of exactly 1 below show that they raise none of the
    // four signals and that no entry raises another's.
    for (QAction* action : actions) {
        action->trigger();
    }
    QCOMPARE(show.count(), 1);
    QCOMPARE(store.count(), 1);
    QCOMPARE(store.first().first().toString(), QStringLiteral("discover"));
    QCOMPARE(setting.count(), 1);
    QCOMPARE(exit.count(), 1);
}

void TestTrayAndLog::toolbarButtons()
{
    VTToolbarWidget toolbar;
    QCOMPARE(toolbar.height(), 50);
    QCOMPARE(toolbar.storeButton()->size(), QSize(32, 32));
    QSignalSpy store(&toolbar, &VTToolbarWidget::sigShowVantorStoreInterface);
    QSignalSpy setting(&toolbar, &VTToolbarWidget::sigShowVantorSettingInterface);
    // The store and tutorials buttons raise the same signal and differ in the page name it
    // carries, hence two store signals, read back in the order of the clicks.
    toolbar.storeButton()->click();
    toolbar.tutorialsButton()->click();
    toolbar.settingButton()->click();
    QCOMPARE(store.count(), 2);
    QCOMPARE(store.at(0).first().toString(), QStringLiteral("discover"));
    QCOMPARE(store.at(1).first().toString(), QStringLiteral("tutorials"));
    QCOMPARE(setting.count(), 1);

    // The recorder has to be in place before the click and is taken out after the page has been
    // recorded, because the page opens on another thread.
    DesktopRequests::setUrlOpener(&recordOpened);
    toolbar.forumButton()->click();
    // The click can return before that thread has recorded anything, so the size is polled rather
    // than read once.
    QTRY_COMPARE(openedUrls().size(), 1);
    DesktopRequests::setUrlOpener(nullptr);
    const QStringList opened = openedUrls();
    // The expected code is worked out from the current edition and language, so the check does not
    // depend on the language of the machine.
    QVERIFY(opened.first().endsWith(QStringLiteral("/?lang=")
        + VTToolbarWidget::forumLanguageCode(
            VTCoreConfiguration::getSoftwareUUID(), Utilities::getLanguage(VTCoreConfiguration::getSoftwareUUID()))));
}

void TestTrayAndLog::forumPage_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("query");
    // Index 0 means a different language from one edition to the next, so it has a row for each of
    // five editions; the other indices are tried with one edition.
    QTest::newRow("index 0 is Chinese") << "Corvel" << 0 << "?lang=zh";
    QTest::newRow("index 0 of TORVEK is English") << "TORVEK" << 0 << "?lang=en";
    QTest::newRow("index 0 of VQR-ONE is English") << "VQR-ONE" << 0 << "?lang=en";
    QTest::newRow("index 0 of Talvoreq is Arabic") << "Talvoreq" << 0 << "?lang=ar";
    QTest::newRow("index 0 of VOSKAR_DECK is Korean") << "VOSKAR_DECK" << 0 << "?lang=ko";
    QTest::newRow("1") << "Corvel" << 1 << "?lang=en";
    QTest::newRow("2") << "Corvel" << 2 << "?lang=pt";
    QTest::newRow("5") << "Corvel" << 5 << "?lang=de";
    QTest::newRow("6") << "Corvel" << 6 << "?lang=fr";
    QTest::newRow("7") << "Corvel" << 7 << "?lang=ja";
    // An index the table has no entry for falls back to English.
    QTest::newRow("an index past the table") << "Corvel" << 12 << "?lang=en";
}

void TestTrayAndLog::forumPage()
{
    QFETCH(QString, edition);
    QFETCH(int, language);
    QFETCH(QString, query);
    const QString url = VTToolbarWidget::forumUrl(edition, language);
    // The slash belongs to the check: edition Corvel with language 5 must end in "/?lang=de".
    QVERIFY2(url.endsWith(QStringLiteral("/") + query), qPrintable(url));
    // This edition's page takes no language, whichever index the row brings.
    QVERIFY(!VTToolbarWidget::forumUrl(QStringLiteral("ZORI"), language).contains(QStringLiteral("?lang=")));
}

void TestTrayAndLog::logWindowKeepsLinesOnlyWhileShown()
{
    VTDebugger log;
    QCOMPARE(log.windowTitle(), QStringLiteral("Debugger"));
    // A line that arrives while the window is hidden is dropped, not held back until it is shown.
    log.onPrintLog(QStringLiteral("before it was opened"));
    log.show();
    log.onPrintLog(QStringLiteral("while open"));
    log.hide();
    log.onPrintLog(QStringLiteral("after it was hidden"));
    const QStringList lines = log.text().split(QLatin1Char('\n'));
    // Splitting an empty text also gives one (empty) entry, so the size alone does not prove that
    // a line was kept; the pattern below does.
    QCOMPARE(lines.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} while open$"))
                .match(lines.first())
                .hasMatch());
}

void TestTrayAndLog::logWindowDropsTheOldestLines()
{
    VTDebugger log;
    log.show();
    for (int line = 1; line <= VTDebugger::MaximumLines + 1; ++line) {
        log.onPrintLog(QStringLiteral("line %1").arg(line));
    }
    const QStringList lines = log.text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), VTDebugger::MaximumLines);
    QVERIFY(lines.first().endsWith(QStringLiteral(" line 2")));
    // The number is written out, so changing MaximumLines from 1000 makes this fail until it is
    // changed here too.
    QVERIFY(lines.last().endsWith(QStringLiteral(" line 1001")));
}

QTEST_MAIN(TestTrayAndLog)
#include "tst_trayandlog.moc"
