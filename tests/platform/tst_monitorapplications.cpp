/*
 * Starts and stops small helper programs and checks that the application monitor notices.
 * UtilitiesMac answers directly whether a program runs, and MonitorApplicationsTool compares its
 * watch lists with that state on a thread and signals the differences. The tests register a watch
 * with the state known so far, start the thread, change one program at a time and wait for the
 * matching report before the next change, which keeps the order of reports predictable.
 */
#include "platform/monitor/monitorapplicationstool.h"
#include "platform/monitor/utilitiesmac.h"
#include "support/fakeapplication.h"
#include "support/testenvironment.h"

#include <QFileInfo>
#include <QTest>

using vt::test::FakeApplication;

namespace {

// The monitor reports on its own thread; the reports are collected on the test's thread.
struct Reports
{
    explicit Reports(MonitorApplicationsTool* monitor)
    {
        // The context object lives on the test's thread, so a signal from the monitor's thread is
        // queued and arrives only while the event loop runs, as it does inside QTRY_COMPARE. Its
        // destruction also ends the connection, so the captured this is not used after the
        // collector is gone.
        QObject::connect(monitor, &MonitorApplicationsTool::applicationLaunchedStateChanged, &context,
            [this](const QString& identifier, const QString& application, bool launched) {
                seen.append({identifier, application, launched});
            });
    }
    qsizetype count() const { return seen.count(); }
    QVariantList at(qsizetype i) const { return seen.at(i); }

    QObject context;
    QList<QVariantList> seen;
};

} // namespace

class TestMonitorApplications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    // Runs after each test function and data row, also when one failed, so the shared monitor is
    // released before the next test asks for it.
    void cleanup() { MonitorApplicationsTool::release(); }

    void isLaunchedByPathOrName_data();
    void isLaunchedByPathOrName();
    void launchAndEndAreReported();
    void removedWatchIsSilent();
};

void TestMonitorApplications::isLaunchedByPathOrName_data()
{
    QTest::addColumn<bool>("byPath");
    QTest::newRow("absolute path") << true;
    QTest::newRow("executable name") << false;
}

void TestMonitorApplications::isLaunchedByPathOrName()
{
    QFETCH(bool, byPath);
    FakeApplication application(QStringLiteral("vt-launch-check"));
    const QString name = byPath ? application.path() : QFileInfo(application.path()).fileName();
    QVERIFY(!UtilitiesMac::applicationIsLaunched(name));
    QVERIFY(application.start());
    QVERIFY(UtilitiesMac::applicationIsLaunched(name));
    // Only the whole name matches, and another folder is another application.
    QVERIFY(!UtilitiesMac::applicationIsLaunched(name.chopped(1)));
    QVERIFY(!UtilitiesMac::applicationIsLaunched(QStringLiteral("/usr/bin/vt-launch-check")));
    application.stop();
    QVERIFY(!UtilitiesMac::applicationIsLaunched(name));
}

void TestMonitorApplications::launchAndEndAreReported()
{
    FakeApplication watched(QStringLiteral("vt-watched-app"));
    FakeApplication running(QStringLiteral("vt-running-app"));
    QVERIFY(running.start());

    MonitorApplicationsTool* monitor = MonitorApplicationsTool::instance();
    // A scan every 50 ms keeps the waits below well within the default timeout of QTRY_COMPARE.
    monitor->setScanInterval(50);
    Reports changes(monitor);
    // The flag is the state already known to the caller, and only a departure from it is reported.
    // The second program runs already and is passed as true, so the first report can only be the
    // start of the watched one.
    monitor->addMonitorApplication(QStringLiteral("PLUGIN1"),
        {{watched.path(), false}, {running.path(), UtilitiesMac::applicationIsLaunched(running.path())}});
    monitor->startThread();

    QVERIFY(watched.start());
    QTRY_COMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0), (QVariantList {QStringLiteral("PLUGIN1"), watched.path(), true}));

    running.stop();
    QTRY_COMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1), (QVariantList {QStringLiteral("PLUGIN1"), running.path(), false}));
    watched.stop();
    QTRY_COMPARE(changes.count(), 3);
    QCOMPARE(changes.at(2), (QVariantList {QStringLiteral("PLUGIN1"), watched.path(), false}));
}

void TestMonitorApplications::removedWatchIsSilent()
{
    FakeApplication watched(QStringLiteral("vt-removed-app"));
    FakeApplication other(QStringLiteral("vt-other-app"));
    MonitorApplicationsTool* monitor = MonitorApplicationsTool::instance();
    monitor->setScanInterval(50);
    Reports changes(monitor);
    monitor->addMonitorApplication(QStringLiteral("GONE"), {{watched.path(), false}});
    monitor->addMonitorApplication(QStringLiteral("KEPT"), {{other.path(), false}});
    monitor->startThread();
    monitor->removeMonitorApplication(QStringLiteral("GONE"));
    QVERIFY(monitor->monitoredApplications(QStringLiteral("GONE")).isEmpty());

    // The removed watch's program starts first, so a scan that finds the other program would have
    // found this one too.
    QVERIFY(watched.start());
    QVERIFY(other.start());
    // The kept watch's report shows that a scan ran after both started.
    QTRY_COMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("KEPT"));
    // Both programs are running and registered as true, so adding the watch gives no report by
    // itself. Once the other program stops, exactly one more report is due, making two.
    monitor->addMonitorApplication(QStringLiteral("KEPT"), {{other.path(), true}, {watched.path(), true}});
    other.stop();
    QTRY_COMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1), (QVariantList {QStringLiteral("KEPT"), other.path(), false}));
}

QTEST_GUILESS_MAIN(TestMonitorApplications)
#include "tst_monitorapplications.moc"
