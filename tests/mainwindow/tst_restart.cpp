// A restart of the real start-up sequence under an X server: the program starts again in place, as the same process
// of its starter with the same output, takes the single instance again, and is the one process a further start finds
// running and a signal from its starter ends.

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
    void restartKeepsTheStartersProcess();
};

void TestRestart::restartKeepsTheStartersProcess()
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
    first.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    connect(&first, &QProcess::readyRead, this, [&] { output += first.readAll(); });
    first.start(program, {QStringLiteral("--RunInBackground")});
    QVERIFY(first.waitForStarted());
    const qint64 started = first.processId();
    // The restarted start writes to the output it was given, as the same child of its starter: a starter that waits
    // for its child (scripts/run) still waits, and keeps its helpers.
    QVERIFY2(QTest::qWaitFor([&] { return output.count("vt-restart-helper shown") == 2; }, left()),
        "the restarted program did not show its window");
    QVERIFY(QFile::exists(marker));
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(helperProcesses(program, marker), QList<qint64> {started});
    QCOMPARE(startsLogged(home.filePath(QStringLiteral(".local/share/Corvel/Vantor/logs"))), 2);

    // The restarted program holds the single instance: a further start finds it running and ends.
    QProcess further;
    further.setProcessEnvironment(environment);
    further.start(program);
    QVERIFY(further.waitForFinished(left()));
    QCOMPARE(further.exitCode(), 0);
    QVERIFY2(further.readAllStandardOutput().contains("is already running"), "the further start did not find it");
    QCOMPARE(helperProcesses(program, marker), QList<qint64> {started});

    // The starter still ends it, as Ctrl+C under scripts/run does.
    ::kill(pid_t(started), SIGTERM);
    QVERIFY2(first.waitForFinished(left()), "the restarted program did not end on SIGTERM");
    QVERIFY2(QTest::qWaitFor([&] { return helperProcesses(program, marker).isEmpty(); }, left()),
        "a process of the program outlived SIGTERM");
}

QTEST_GUILESS_MAIN(TestRestart)
#include "tst_restart.moc"
