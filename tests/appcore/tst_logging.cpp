/*
 * Checks the log handler from single formatted lines up to whole files on disk. Some tests call
 * formatLine or write on a handler of their own in a fresh scratch folder; others install the
 * global handler, so that qWarning and its relatives reach a file under the app data folder. The
 * results are then read back through linesOf, and withoutStamp takes off the part that depends on
 * the clock. The installed handler is state of the whole process, so tests that install it
 * uninstall it before reading, and cleanup does so again after each test.
 */
#include "appcore/loghandler.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Gives the lines of a log without their endings. A file that cannot be opened gives an empty
// list, just as an empty file does, so a count of 0 does not tell whether the file exists.
QStringList linesOf(const QString& path)
{
    // Opened without QIODevice::Text, so the \r\n endings arrive unchanged and the split below
    // checks them too: a line ended by a bare \n would stay joined to the next one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // Text that ends in \r\n splits into one empty piece too many: "a\r\nb\r\n" gives "a", "b" and
    // "". An empty file gives a single empty piece, which also goes, leaving no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// Strips the time stamp, which the tests cannot know to the second.
QString withoutStamp(const QString& line)
{
    // Anchored at the start, so a date inside the message text stays. A line without a stamp comes
    // back unchanged; the stamp's own format is compared in lineFormat.
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] "));
    QString rest = line;
    return rest.replace(stamp, QString());
}

// Scratch folders live in the test's own HOME, like everything else the tests write.
QString scratch()
{
    // QTemporaryDir replaces the XXXXXX with letters that make the name unique, so each test and
    // each data row starts without a log from another.
    return QDir::homePath() + QStringLiteral("/scratch-XXXXXX");
}

} // namespace

class tst_Logging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    // QtTest calls this after each test function and each data row, also when a failed check left
    // the test early. Without it a handler left installed would go on catching the messages of
    // later tests. It also runs where nothing is installed, so uninstall has to accept that.
    void cleanup() { LogHandler::uninstall(); }

    void lineFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");

        QTest::newRow("debug") << int(QtDebugMsg) << QStringLiteral("opened")
                               << QStringLiteral("[2026-03-04 05:06:07] Debug: opened\r\n");
        QTest::newRow("info") << int(QtInfoMsg) << QStringLiteral("已设置默认插件数据！")
                              << QStringLiteral("[2026-03-04 05:06:07] Info: 已设置默认插件数据！\r\n");
        QTest::newRow("warning") << int(QtWarningMsg) << QStringLiteral("a b")
                                 << QStringLiteral("[2026-03-04 05:06:07] Warning: a b\r\n");
        QTest::newRow("critical") << int(QtCriticalMsg) << QStringLiteral("lost")
                                  << QStringLiteral("[2026-03-04 05:06:07] Critical: lost\r\n");
        QTest::newRow("fatal") << int(QtFatalMsg) << QStringLiteral("end")
                               << QStringLiteral("[2026-03-04 05:06:07] Fatal: end\r\n");
        // Text with place markers would be changed if the line were built by chained QString::arg
        // calls, where a later call fills in a %1 that came from the message.
        QTest::newRow("percent signs stay as they are")
            << int(QtWarningMsg) << QStringLiteral("%1 %2 100%")
            << QStringLiteral("[2026-03-04 05:06:07] Warning: %1 %2 100%\r\n");
        // Libraries that name the level in their own text (the media player's "Warning: ...") get it once.
        QTest::newRow("level named by the text") << int(QtWarningMsg) << QStringLiteral("Warning: \"no server\"")
                                                 << QStringLiteral("[2026-03-04 05:06:07] Warning: \"no server\"\r\n");
        // The level is recognised whatever its case, and both spaces after the colon go with it.
        QTest::newRow("level named in other letters") << int(QtCriticalMsg) << QStringLiteral("critical:  lost")
                                                      << QStringLiteral("[2026-03-04 05:06:07] Critical: lost\r\n");
        // Just the message's own level is taken off the text; the name of a different one is
        // content and stays.
        QTest::newRow("another level named by the text")
            << int(QtWarningMsg) << QStringLiteral("Error: lost")
            << QStringLiteral("[2026-03-04 05:06:07] Warning: Error: lost\r\n");
        // "Warnings" begins with the level's name, but no colon follows it directly, so nothing is
        // taken off.
        QTest::newRow("level word inside a text") << int(QtWarningMsg) << QStringLiteral("Warnings: 3")
                                                  << QStringLiteral("[2026-03-04 05:06:07] Warning: Warnings: 3\r\n");
    }

    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, line);
        // A fixed time with one-digit month, day, hour, minute and second, so the expected lines
        // also show the padding with zeros.
        const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7));
        QCOMPARE(LogHandler::formatLine(QtMsgType(type), text, time), line);
    }

    void fileIsNamedAfterTheStartTime()
    {
        const QDateTime start(QDate(2026, 12, 25), QTime(23, 59, 1));
        QCOMPARE(LogHandler::logFileName(start), QStringLiteral("log-2026-12-25-23-59-01.txt"));
        QCOMPARE(LogHandler::defaultLogFilePath(start),
            QDir::toNativeSeparators(
                Utilities::getAppDataLocation() + QStringLiteral("/logs/log-2026-12-25-23-59-01.txt")));
    }

    // Goes through Qt's global message functions, unlike the tests that call write directly. Three
    // messages are sent while the handler is installed and a fourth after its removal, so a count
    // of 3 shows both that none was lost and that uninstall took effect.
    void installedHandlerAppendsEveryMessage()
    {
        const QDateTime start(QDate(2026, 1, 2), QTime(3, 4, 5));
        const QString path = LogHandler::defaultLogFilePath(start);
        // The start time is fixed, so every run uses the same file name. As the handler appends,
        // lines from an earlier run would otherwise be counted. A missing file is no problem,
        // since the result is not looked at.
        QFile::remove(path);

        LogHandler::install(start);
        QVERIFY(LogHandler::installed());
        qWarning("first");
        // The stream sends its message when the temporary object dies at the end of the statement,
        // and puts a space between the items: "second 2".
        qInfo() << "second" << 2;
        qCritical("%s", "数据文件夹中存在被占用的文件，无法完全删除！");
        LogHandler::uninstall();
        qWarning("after uninstall");

        const QStringList lines = linesOf(path);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(withoutStamp(lines.at(0)), QStringLiteral("Warning: first"));
        QCOMPARE(withoutStamp(lines.at(1)), QStringLiteral("Info: second 2"));
        QCOMPARE(withoutStamp(lines.at(2)), QStringLiteral("Critical: 数据文件夹中存在被占用的文件，无法完全删除！"));
    }

    void webConsoleCategoryStartsAtWarnings()
    {
        // One second later than in the test above, which gives this test a log file of its own.
        const QDateTime start(QDate(2026, 1, 2), QTime(3, 4, 6));
        const QString path = LogHandler::defaultLogFilePath(start);
        QFile::remove(path);

        LogHandler::install(start);
        // Sent through the category, an info message has to be missing from the file, while the
        // plain qInfo in the test above is kept. The threshold belongs to the category, not to the
        // handler as a whole.
        qCInfo(jsLogCategory, "page says hello");
        qCWarning(jsLogCategory, "page warns");
        qCCritical(jsLogCategory, "page failed");
        LogHandler::uninstall();

        const QStringList lines = linesOf(path);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(withoutStamp(lines.at(0)), QStringLiteral("Warning: page warns"));
        QCOMPARE(withoutStamp(lines.at(1)), QStringLiteral("Critical: page failed"));
    }

    void knownImageWarningsAreDropped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dropped");

        QTest::newRow("sRGB profile") << QStringLiteral("libpng warning: iCCP: known incorrect sRGB profile") << true;
        QTest::newRow("cHRM chunk") << QStringLiteral("libpng warning: iCCP: cHRM chunk does not match sRGB") << true;
        QTest::newRow("corrupt JPEG") << QStringLiteral("Corrupt JPEG data: 2 extraneous bytes before marker 0xd9")
                                      << true;
        // The filter knows particular texts and does not silence libpng as a whole. The row after
        // this one shows that a known text counts only at the start of a message.
        QTest::newRow("other libpng warning")
            << QStringLiteral("libpng warning: Image width exceeds user limit") << false;
        QTest::newRow("known text inside another message")
            << QStringLiteral("plugin said: libpng warning: iCCP: known incorrect sRGB profile") << false;
    }

    void knownImageWarningsAreDropped()
    {
        QFETCH(QString, text);
        QFETCH(bool, dropped);

        QTemporaryDir dir(scratch());
        LogHandler handler(dir.filePath(QStringLiteral("log.txt")));
        QCOMPARE(handler.isDropped(text), dropped);
        // Dropping a message is no failure: write returns true for it, and just the line count
        // below tells the two cases apart.
        QVERIFY(handler.write(QtWarningMsg, text));
        QCOMPARE(linesOf(handler.filePath()).size(), dropped ? 0 : 1);
    }

    void longTextsAreCutWithANote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        // Lengths here are counted in UTF-16 units, as QString::size does, not in bytes or visible
        // characters.
        const int limit = LogHandler::MaximumTextLength;
        const QString note = QStringLiteral(" [cut: the message had %1 characters]");
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("at the limit") << QString(limit, 'a') << QString(limit, 'a');
        const QString oneMore = QString(limit + 1, 'b');
        // The note counts towards the limit, so the kept text gives way to it and the whole is
        // exactly limit units long. The number in the note is the length before the cut.
        QTest::newRow("one past the limit")
            << oneMore << QString(limit - note.arg(limit + 1).size(), 'b') + note.arg(limit + 1);
        // What a plugin's address of 8 MB once made of a single line.
        const int huge = 8 * 1024 * 1024;
        // The note has 35 units besides its number. 8388608 adds 7 digits, so limit - 42 letters
        // are kept in front of it.
        QTest::newRow("eight megabytes") << QString(huge, 'c')
                                         << QString(limit - note.arg(huge).size(), 'c') + note.arg(huge);
        // The cut would fall between the two halves of a character: the whole character goes.
        const int before = limit - note.arg(2 * limit).size() - 1;
        // The emoji takes two units, and the first of them lands on the last place before the
        // note. Both halves go, so the result is one unit shorter than the limit. The row relies
        // on 2 * limit and the real length, before + 2 + limit, having equally many digits; check
        // this when MaximumTextLength changes.
        QTest::newRow("no half character at the cut") << QString(before, 'd') + emoji + QString(limit, 'e')
                                                      << QString(before, 'd') + note.arg(before + 2 + limit);
    }

    void longTextsAreCutWithANote()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);

        QTemporaryDir dir(scratch());
        LogHandler handler(dir.filePath(QStringLiteral("log.txt")));
        QVERIFY(handler.write(QtInfoMsg, text));
        // A second message shows that the cut line still ends in its own \r\n and does not run
        // into the next one.
        QVERIFY(handler.write(QtInfoMsg, QStringLiteral("next")));
        const QStringList lines = linesOf(handler.filePath());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(withoutStamp(lines.at(0)), QStringLiteral("Info: ") + kept);
        QCOMPARE(withoutStamp(lines.at(1)), QStringLiteral("Info: next"));
        // A line made again from a cut text is cut no further.
        const QString again = LogHandler::formatLine(QtInfoMsg, kept, QDateTime::currentDateTime());
        QCOMPARE(withoutStamp(again), QStringLiteral("Info: %1\r\n").arg(kept));
    }

    void removedLogFolderIsMadeAgain()
    {
        QTemporaryDir dir(scratch());
        // The logs folder does not exist yet either, so the first write has to make it as well.
        LogHandler handler(dir.filePath(QStringLiteral("logs/log.txt")));
        QVERIFY(handler.write(QtInfoMsg, QStringLiteral("before")));
        QVERIFY(QDir(dir.filePath(QStringLiteral("logs"))).removeRecursively());

        // On Unix a handler that held on to the deleted file could go on writing to it without an
        // error. The check below therefore looks at the path itself, which must hold the new line
        // alone.
        QVERIFY(handler.write(QtInfoMsg, QStringLiteral("after")));
        const QStringList lines = linesOf(handler.filePath());
        QCOMPARE(lines.size(), 1);
        QCOMPARE(withoutStamp(lines.first()), QStringLiteral("Info: after"));
    }

    void unwritableFileIsReported()
    {
        QTemporaryDir dir(scratch());
        // An ordinary file takes the place of the folder, so the folder cannot be made. Unlike
        // missing permissions, this also stops a test run as root.
        QFile blocker(dir.filePath(QStringLiteral("logs")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        LogHandler handler(dir.filePath(QStringLiteral("logs/log.txt")));
        QVERIFY(!handler.write(QtWarningMsg, QStringLiteral("goes to the standard error output")));
    }

    void seriousLinesAlsoGoToStandardError_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("echoed");
        QTest::newRow("debug stays in the file") << int(QtDebugMsg) << false;
        QTest::newRow("info stays in the file") << int(QtInfoMsg) << false;
        QTest::newRow("warning is echoed") << int(QtWarningMsg) << true;
        QTest::newRow("critical is echoed") << int(QtCriticalMsg) << true;
    }

    void seriousLinesAlsoGoToStandardError()
    {
        QFETCH(int, type);
        QFETCH(bool, echoed);
        QTemporaryDir dir(scratch());
        LogHandler handler(dir.filePath(QStringLiteral("log.txt")));

        const QString captured = dir.filePath(QStringLiteral("stderr.txt"));
        // Redirects the file descriptor itself, which catches output whether it comes through
        // stdio or not. This flush keeps earlier buffered text out of the captured file.
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        const int target = ::open(QFile::encodeName(captured).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(saved >= 0 && target >= 0);
        ::dup2(target, STDERR_FILENO);
        // The result is stored and checked later, because a failing QVERIFY returns at once and
        // would leave standard error redirected for the rest of the run.
        const bool written = handler.write(QtMsgType(type), QStringLiteral("line of the run"));
        // Pushes out anything still buffered while the descriptor points to the captured file;
        // after the next dup2 it would go to the real standard error.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(target);

        QVERIFY(written);
        QCOMPARE(linesOf(handler.filePath()).size(), 1);
        QFile echo(captured);
        QVERIFY(echo.open(QIODevice::ReadOnly));
        QCOMPARE(echo.readAll().contains("line of the run"), echoed);
    }

    void repeatedWarningsGiveAFewLinesThenASummary()
    {
        QTemporaryDir dir(scratch());
        LogHandler handler(dir.filePath(QStringLiteral("log.txt")));
        qint64 nowMs = 0;
        // Lets through 3 warnings of a kind per 10000 ms. The clock is a variable of the test, so
        // the interval passes without waiting.
        handler.setWarningLimiter(RepeatedMessageLimiter(3, 10000, [&nowMs] { return nowMs; }));

        for (int frame = 0; frame < 1000; ++frame) {
            // The frame number differs each time, yet the messages count as one kind, as the # in
            // the summary shows. Held back messages still make write return true.
            QVERIFY(handler.write(QtWarningMsg, QStringLiteral("dropped bad frame %1").arg(frame)));
        }
        // Lines of other levels and kinds are not held back by the flood.
        QVERIFY(handler.write(QtCriticalMsg, QStringLiteral("dropped bad frame 1000")));
        QVERIFY(handler.write(QtDebugMsg, QStringLiteral("dropped bad frame 1001")));
        // The interval is now over, and the next warning brings out the summary ahead of itself,
        // although it is of another kind. Of 1000 warnings 3 were written, so 997 are reported;
        // the critical and debug lines are not in that number.
        nowMs += 10000;
        QVERIFY(handler.write(QtWarningMsg, QStringLiteral("another warning")));

        QStringList lines;
        for (const QString& line : linesOf(handler.filePath())) {
            lines.append(withoutStamp(line));
        }
        QCOMPARE(lines,
            (QStringList {
                "Warning: dropped bad frame 0",
                "Warning: dropped bad frame 1",
                "Warning: dropped bad frame 2",
                "Critical: dropped bad frame 1000",
                "Debug: dropped bad frame 1001",
                "Warning: 997 more messages like \"Warning: dropped bad frame #\" left out in 10 s",
                "Warning: another warning",
            }));
    }

    void summaryIsWrittenWhenTheHandlerIsRemoved()
    {
        const QDateTime start = QDateTime::currentDateTime().addSecs(-7200);
        const QString path = LogHandler::defaultLogFilePath(start);
        QFile::remove(path);
        LogHandler::install(start);
        // Uses the default limiter. The 15 expected below is 20 less DefaultMessagesPerInterval,
        // so it fits a default of 5 and has to change along with it.
        for (int i = 0; i < 20; ++i) {
            qWarning("device sent garbage %d", i);
        }
        // No later message comes to bring out the summary, so uninstall has to write it before the
        // handler goes.
        LogHandler::uninstall();
        const QStringList lines = linesOf(path);
        QCOMPARE(lines.size(), RepeatedMessageLimiter::DefaultMessagesPerInterval + 1);
        QVERIFY2(withoutStamp(lines.last()).startsWith(QStringLiteral("Warning: 15 more messages like")),
            qPrintable(lines.last()));
    }

    void fileIsRotatedAtItsSizeLimit()
    {
        QTemporaryDir dir(scratch());
        const QString path = dir.filePath(QStringLiteral("log-1.txt"));
        LogHandler handler(path);
        // Each line takes 40 bytes: 22 for the stamp, 7 for "Debug: ", 9 for the text and 2 for
        // the ending. At most 25 fit into one file, so 200 lines need at least 8 files.
        constexpr qint64 limit = 1000;
        handler.setMaximumFileBytes(limit);
        constexpr int lineCount = 200;
        for (int i = 0; i < lineCount; ++i) {
            // Padding to four digits keeps the lines equally long. Debug messages are used because
            // the limiter would hold back warnings that differ just in a number.
            QVERIFY(handler.write(QtDebugMsg, QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0'))));
        }

        QCOMPARE(LogHandler::rotatedFilePath(path, 2), dir.filePath(QStringLiteral("log-1.2.txt")));
        QStringList kept;
        // Goes from the highest generation, the oldest file, down to 0, the one being written, so
        // that kept ends up in the order of writing.
        for (int generation = LogHandler::KeptRotatedFiles; generation >= 0; --generation) {
            const QString file = generation == 0 ? path : LogHandler::rotatedFilePath(path, generation);
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            // The limit holds for the finished file, so a line that would go past it has to start
            // a new one.
            QVERIFY(QFileInfo(file).size() <= limit);
            for (const QString& line : linesOf(file)) {
                kept.append(withoutStamp(line));
            }
        }
        QVERIFY(!QFileInfo::exists(LogHandler::rotatedFilePath(path, LogHandler::KeptRotatedFiles + 1)));
        // The newest lines are kept, in order, up to the last one written.
        QVERIFY(kept.size() < lineCount);
        const int first = lineCount - kept.size();
        for (int i = 0; i < kept.size(); ++i) {
            QCOMPARE(kept.at(i), QStringLiteral("Debug: line %1").arg(first + i, 4, 10, QLatin1Char('0')));
        }
    }

    void linesFromManyThreadsStayWhole()
    {
        QTemporaryDir dir(scratch());
        LogHandler handler(dir.filePath(QStringLiteral("log.txt")));
        constexpr int threadCount = 8;
        constexpr int linesPerThread = 200;

        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < threadCount; ++t) {
            // The handler is shared by reference, as that is what is being tested, while t is
            // copied because the loop goes on changing it.
            threads.emplace_back(QThread::create([&handler, t] {
                for (int i = 0; i < linesPerThread; ++i) {
                    handler.write(QtDebugMsg, QStringLiteral("thread %1 line %2").arg(t).arg(i));
                }
            }));
            threads.back()->start();
        }
        for (auto& thread : threads) {
            // The threads must have finished before the file is read, or lines still to come would
            // be missing from the count.
            QVERIFY(thread->wait(10000));
        }

        const QStringList lines = linesOf(handler.filePath());
        // The count finds lost lines and the pattern below finds mixed ones. The order between
        // threads is left open, since it depends on scheduling.
        QCOMPARE(lines.size(), threadCount * linesPerThread);
        static const QRegularExpression whole(QStringLiteral("^Debug: thread \\d line \\d+$"));
        for (const QString& line : lines) {
            QVERIFY2(whole.match(withoutStamp(line)).hasMatch(), qPrintable(line));
        }
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc output has to be included below
// because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(tst_Logging)
#include "tst_logging.moc"
