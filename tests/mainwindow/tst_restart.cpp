// A restart of the real start-up sequence under an X server: the program ends, its successor takes the single
// instance, and exactly one process is left, which a further start finds running.

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>

namespace {

// The processes of the helper program started for this test's marker file.
QList<qint64> helperProcesses(const QString& program, const QString& marker)
{
    QList<qint64> found;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber || QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).canonicalFilePath() != wanted) {
            continue;
        }
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().contains(marker.toUtf8())) {
            found << pid;
        }
    }
    return found;
}

// The starts that reached their shown window, from the log files of the data folder.
int startsLogged(const QString& logFolder)
{
    int starts = 0;
    const QFileInfoList logs = QDir(logFolder).entryInfoList({QStringLiteral("log-*.txt")}, QDir::Files);
    for (const QFileInfo& log : logs) {
        QFile file(log.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly)) {
            starts += int(file.readAll().count("Info: Vantor started"));
        }
    }
    return starts;
}

} // namespace

class TestRestart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restartLeavesExactlyOneInstance();
};

void TestRestart::restartLeavesExactlyOneInstance()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/vt-restart-helper");
    QVERIFY(QFileInfo::exists(program));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString marker = home.filePath(QStringLiteral("restarted"));
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(
        home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(home.filePath(QStringLiteral("devices")));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("VANTOR_VIRTUAL_DEVICES"), home.filePath(QStringLiteral("devices")));
    environment.insert(QStringLiteral("VT_RESTART_MARKER"), marker);

    // Every wait below is for a start or an end of the program, which a sanitizer build on a loaded machine makes
    // slow: they share one budget, kept inside the test's own time-out, rather than each guessing its own. (Waits
    // that fail say so at once: a retrying comparison would go on past the budget to report how late it came.)
    const QDeadlineTimer deadline(100000);
    const auto left = [&deadline] { return int(std::max<qint64>(deadline.remainingTime(), 1)); };

    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(program, {QStringLiteral("--RunInBackground")});
    QVERIFY(first.waitForStarted());
    QVERIFY2(first.waitForFinished(left()), "the first instance did not end for its restart");
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(QFile::exists(marker));

    QList<qint64> running;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     running = helperProcesses(program, marker);
                     return running.size() == 1;
                 },
                 left()),
        "not exactly one instance runs after the restart");
    const qint64 successor = running.first();
    // The successor has claimed the single instance once its window is up.
    const QString logs = home.filePath(QStringLiteral(".local/share/Corvel/Vantor/logs"));
    QVERIFY2(QTest::qWaitFor([&] { return startsLogged(logs) == 2; }, left()), "the successor's window did not show");

    // The successor holds the single instance: a further start finds it running and ends.
    QProcess further;
    further.setProcessEnvironment(environment);
    further.start(program);
    QVERIFY(further.waitForFinished(left()));
    QCOMPARE(further.exitCode(), 0);
    QVERIFY2(further.readAllStandardOutput().contains("is already running"), "the further start did not find it");
    QCOMPARE(helperProcesses(program, marker), QList<qint64> {successor});

    ::kill(pid_t(successor), SIGTERM);
    QVERIFY2(QTest::qWaitFor([&] { return helperProcesses(program, marker).isEmpty(); }, left()),
        "the successor did not end on SIGTERM");
}

QTEST_GUILESS_MAIN(TestRestart)
#include "tst_restart.moc"
