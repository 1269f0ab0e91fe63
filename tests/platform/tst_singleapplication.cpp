/*
 * Checks the single-instance guard with real processes. The test program holds one server name as
 * its primary instance, while helper processes play second starts, restarts and crashes under that
 * name or under fresh ones. Helpers report through a log file that is new for each test function
 * or data row; the cases poll that log, exit codes and process states instead of looking inside
 * the guard. What a case leaves running is ended in cleanup, through its QProcess or, for a
 * process the helper itself started, through its pid.
 */
#include "platform/singleapplication/processliveness.h"
#include "platform/singleapplication/singleapplication.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <signal.h>

namespace {

// Sockets and lock files of this run live in a folder of their own, gone when the test ends.
QTemporaryDir* socketFolder()
{
    // Created on the first call, which main makes before the application object exists, and
    // destroyed after main has returned. The folder therefore outlives the application whose
    // socket lies in it.
    static QTemporaryDir folder;
    return &folder;
}

QString uniqueServerName()
{
    // The name is a full path. Id128 gives 32 hex digits without braces or dashes, and 12 of them
    // are enough to tell the names apart while keeping the path short, since Unix socket paths are
    // limited to roughly a hundred bytes.
    return socketFolder()->filePath(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

// One log line, written as the event, a single space and the pid of the process that reported it.
struct LogLine
{
    QString event;
    qint64 pid = 0;
};

} // namespace

// Runs inside the test's own SingleApplication (see main below), which is the primary of its server name; the
// helper program plays the other processes.
class TestSingleApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void secondStartRaisesInstanceStartedAndEnds();
    void pressesAreThrottled_data();
    void pressesAreThrottled();
    void restartEndsWithOneInstance();
    void restartedProcessNeverHandsOverToItsPredecessor();
    void staleSocketOfACrashedInstanceDoesNotBlock();
    void simultaneousStartsLeaveOnePrimary();
    void unusableLockFileDoesNotKeepTheProgramFromStarting();

private:
    // The static cast holds because main creates a SingleApplication as the application object
    // before any test runs.
    SingleApplication* app() const { return static_cast<SingleApplication*>(QCoreApplication::instance()); }
    // The returned process belongs to m_helpers and is deleted in cleanup, so callers must not
    // delete it or keep the pointer beyond their test.
    QProcess* startHelper(const QString& serverName, const QStringList& extra = {},
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    QList<LogLine> readLog() const;
    int count(const QString& event) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_logPath;
    QList<QProcess*> m_helpers;
    // Pids of processes that were started by a helper and not by this test. No QProcess stands for
    // them, so they can only be watched and signalled by number.
    QList<qint64> m_detached;
};

void TestSingleApplication::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // The cases that use the application's own server name or its press signal build on this
    // process being the primary.
    QVERIFY(app()->isPrimary());
    QVERIFY(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/vt-single-instance-helper"));
}

void TestSingleApplication::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_logPath = m_dir->filePath("events.log");
}

void TestSingleApplication::cleanup()
{
    // A helper gets SIGTERM and five seconds to end by itself. One that ignores this is killed by
    // the QProcess destructor.
    for (QProcess* helper : std::as_const(m_helpers)) {
        if (helper->state() != QProcess::NotRunning) {
            helper->terminate();
            helper->waitForFinished(5000);
        }
        delete helper;
    }
    m_helpers.clear();
    for (qint64 pid : std::as_const(m_detached)) {
        // The pid may have ended by now, so it is looked up before the signal is sent. The end is
        // then polled, because waitForFinished works only for a process this program started.
        if (ProcessLiveness::isRunning(pid))
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessLiveness::isRunning(pid), 5000);
    }
    m_detached.clear();
}

QProcess* TestSingleApplication::startHelper(
    const QString& serverName, const QStringList& extra, const QProcessEnvironment& environment)
{
    auto* helper = new QProcess;
    m_helpers.append(helper);
    helper->setProcessEnvironment(environment);
    helper->setProcessChannelMode(QProcess::ForwardedChannels);
    helper->start(QCoreApplication::applicationDirPath() + "/vt-single-instance-helper",
        QStringList {"--server-name", serverName, "--log", m_logPath} + extra);
    return helper;
}

QList<LogLine> TestSingleApplication::readLog() const
{
    QList<LogLine> lines;
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly))
        return lines;
    // The empty piece after the last newline splits into one part and is skipped, as is any other
    // line that does not hold exactly one space.
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            lines.append({QString::fromUtf8(parts.at(0)), parts.at(1).toLongLong()});
    }
    return lines;
}

// Reads the file again on each call, so the QTRY macros can poll it. Before a helper has written
// anything the log cannot be opened and the count is 0.
int TestSingleApplication::count(const QString& event) const
{
    int n = 0;
    for (const LogLine& line : readLog())
        n += line.event == event ? 1 : 0;
    return n;
}

void TestSingleApplication::secondStartRaisesInstanceStartedAndEnds()
{
    QSignalSpy started(app(), &SingleApplication::instanceStarted);
    QProcess* second = startHelper(app()->serverName());
    QSignalSpy finished(second, &QProcess::finished);
    // Waiting runs the event loop, which this process needs in order to answer the second start.
    // The spy was set up before the helper began, so an early signal is not lost.
    QVERIFY(started.wait());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(count("primary"), 0);
    QCOMPARE(started.count(), 1);
}

void TestSingleApplication::pressesAreThrottled_data()
{
    QTest::addColumn<QList<qint64>>("pressTimesMs");
    QTest::addColumn<bool>("throughWindow");
    QTest::addColumn<int>("expected");

    // The times are readings of a replaced clock, so no row really waits. The rows at 999 and 1000
    // ms pin the limit: a press exactly one second later counts again. Rows also start over from
    // small times, so a first press at 0 has to count even after a row that ended later.
    QTest::newRow("one press") << QList<qint64> {0} << false << 1;
    QTest::newRow("two presses within a second") << QList<qint64> {0, 999} << false << 1;
    QTest::newRow("second press a second later") << QList<qint64> {0, 1000} << false << 2;
    // Counted are 0, 1250 and 2300. The presses at 100 and 200 follow the first too closely, 1300
    // comes 50 ms after 1250, and 2300 comes 1050 ms after it.
    QTest::newRow("burst, pause, burst") << QList<qint64> {0, 100, 200, 1250, 1300, 2300} << false << 3;
    QTest::newRow("a press reaching window and widget counts once") << QList<qint64> {5000} << true << 1;
    QTest::newRow("presses through the window a second apart") << QList<qint64> {0, 1500} << true << 2;
}

void TestSingleApplication::pressesAreThrottled()
{
    QFETCH(QList<qint64>, pressTimesMs);
    QFETCH(bool, throughWindow);
    QFETCH(int, expected);

    qint64 now = 0;
    app()->setClock([&now] { return now; });
    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QSignalSpy pressed(app(), &SingleApplication::pressedWindow);
    for (qint64 at : pressTimesMs) {
        now = at;
        if (throughWindow) {
            // An event sent to the window is passed on by Qt to the widget under it, so the
            // application sees the same press twice. The other branch sends it to the widget
            // directly, and it is seen once.
            QTest::mousePress(widget.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
            QTest::mouseRelease(widget.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(10, 10));
            QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(10, 10));
        }
    }
    QCOMPARE(pressed.count(), expected);
    app()->setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
}

void TestSingleApplication::restartEndsWithOneInstance()
{
    const QString name = uniqueServerName();
    QProcess* first = startHelper(name, {"--restart-once", "--linger-ms", "400"});
    QSignalSpy firstFinished(first, &QProcess::finished);
    QVERIFY(firstFinished.wait(15000));
    QCOMPARE(first->exitCode(), 0);
    // The successor is no child of this test, so its second "primary" line is the sign that it has
    // come up. The log then reads primary, restarting, ended, primary.
    QTRY_COMPARE_WITH_TIMEOUT(count("primary"), 2, 15000);

    const QList<LogLine> lines = readLog();
    QCOMPARE(lines.size(), 4);
    const qint64 oldPid = lines.at(0).pid;
    QCOMPARE(lines.at(0).event, QStringLiteral("primary"));
    QCOMPARE(lines.at(1).event, QStringLiteral("restarting"));
    QCOMPARE(lines.at(2).event, QStringLiteral("ended"));
    QCOMPARE(lines.at(2).pid, oldPid);
    // The successor became the instance only after the old one had finished its shutdown.
    QCOMPARE(lines.at(3).event, QStringLiteral("primary"));
    const qint64 newPid = lines.at(3).pid;
    QVERIFY(newPid != oldPid);
    // Noted before the remaining checks, so that cleanup ends the successor even if one of them
    // fails.
    m_detached.append(newPid);
    QVERIFY(ProcessLiveness::isRunning(newPid));

    // And it is the one instance: a further start is handed to it and ends.
    QProcess* later = startHelper(name);
    QSignalSpy laterFinished(later, &QProcess::finished);
    QVERIFY(laterFinished.wait(10000));
    QCOMPARE(later->exitCode(), 0);
    QTRY_COMPARE(count("instance-started"), 1);
    // The last line carries the successor's pid, which shows that it was the one to receive the
    // later start.
    QCOMPARE(readLog().last().pid, newPid);
    QCOMPARE(count("primary"), 2);
}

void TestSingleApplication::restartedProcessNeverHandsOverToItsPredecessor()
{
    // The old instance still answers here (as it might while shutting down); its successor must wait for it to
    // end rather than hand itself over and leave no instance at all. This one gives up waiting after 1.5 s.
    const QString name = uniqueServerName();
    QProcess* old = startHelper(name);
    QTRY_COMPARE_WITH_TIMEOUT(count("primary"), 1, 10000);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Gives the new process the pid of the old one as its predecessor, the way a restart would,
    // although the old one is not going to end.
    environment.insert("VANTOR_SINGLE_INSTANCE_PREDECESSOR", QString::number(old->processId()));
    QProcess* successor = startHelper(name, {"--restart-timeout-ms", "1500"}, environment);
    QSignalSpy successorFinished(successor, &QProcess::finished);
    QVERIFY(successorFinished.wait(10000));
    QCOMPARE(successor->exitCode(), 0);
    QCOMPARE(count("instance-started"), 0);
    QCOMPARE(count("primary"), 1);
    QCOMPARE(old->state(), QProcess::Running);
}

void TestSingleApplication::staleSocketOfACrashedInstanceDoesNotBlock()
{
    const QString name = uniqueServerName();
    QProcess* crashed = startHelper(name);
    QTRY_COMPARE_WITH_TIMEOUT(count("primary"), 1, 10000);
    // kill sends SIGKILL, so the helper gets no chance to remove its socket. The check for the
    // file makes sure that the case really starts from a stale socket.
    crashed->kill();
    QVERIFY(crashed->waitForFinished(5000));
    QVERIFY(QFileInfo::exists(SingleApplication::socketPathFor(name))); // left behind by the crash

    QProcess* next = startHelper(name);
    // Two are expected because the line of the killed helper is still in the log.
    QTRY_COMPARE_WITH_TIMEOUT(count("primary"), 2, 10000);
    QCOMPARE(next->state(), QProcess::Running);
    QProcess* later = startHelper(name);
    QSignalSpy laterFinished(later, &QProcess::finished);
    QVERIFY(laterFinished.wait(10000));
    QTRY_COMPARE(count("instance-started"), 1);
    QCOMPARE(readLog().last().pid, next->processId());
}

void TestSingleApplication::simultaneousStartsLeaveOnePrimary()
{
    const QString name = uniqueServerName();
    QList<QProcess*> starts;
    for (int i = 0; i < 4; ++i)
        starts.append(startHelper(name));
    // Three of them hand over to the fourth and end; the fourth keeps running.
    QTRY_COMPARE_WITH_TIMEOUT(count("instance-started"), 3, 15000);
    QCOMPARE(count("primary"), 1);
    const auto stillRunning = [&starts] {
        return std::count_if(starts.cbegin(), starts.cend(),
            [](const QProcess* start) { return start->state() != QProcess::NotRunning; });
    };
    // Polled, because the primary can log a handover before the process that sent it has ended.
    QTRY_COMPARE_WITH_TIMEOUT(stillRunning(), 1, 10000);
    for (const QProcess* start : std::as_const(starts)) {
        if (start->state() == QProcess::NotRunning)
            QCOMPARE(start->exitCode(), 0);
    }
}

void TestSingleApplication::unusableLockFileDoesNotKeepTheProgramFromStarting()
{
    const QString name = uniqueServerName();
    // A directory cannot be opened as a file for writing, so taking the lock fails for every start
    // under this name.
    QVERIFY(QDir().mkpath(SingleApplication::socketPathFor(name) + ".lock")); // a folder where the file should be
    QProcess* first = startHelper(name);
    QTRY_COMPARE_WITH_TIMEOUT(count("primary"), 1, 10000);
    QCOMPARE(first->state(), QProcess::Running);
    // The socket still keeps it single.
    QProcess* second = startHelper(name);
    QSignalSpy secondFinished(second, &QProcess::finished);
    QVERIFY(secondFinished.wait(10000));
    QTRY_COMPARE(count("instance-started"), 1);
    QCOMPARE(count("primary"), 1);
}

// Written by hand instead of using QTEST_MAIN, because the application object has to be a
// SingleApplication with a server name of its own. That keeps the run apart from any instance
// already on the machine.
int main(int argc, char** argv)
{
    SingleApplication::Options options;
    options.serverName = uniqueServerName();
    SingleApplication app(argc, argv, options);
    TestSingleApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleapplication.moc"
