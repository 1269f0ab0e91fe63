/*
 * Checks what the two programs print and how they exit when no display is there. The option
 * parsing is tested in process through InformationRequest::answer; the other tests start the built
 * executables through run(), which strips the display variables, waits for the end and returns
 * exit code and both output streams. Data slots fill rows that the slot of the same name then
 * fetches one at a time. The executables are looked up beside the test's own, so they have to be
 * built into that folder.
 */
#include "appcore/informationrequest.h"
#include "editions/modelcatalogue.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

// The programs in bin/ started the way a user starts them, without any display: what only prints must not need one.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void informationOptions_data();
    void informationOptions();
    void programsAnswerWithoutADisplay_data();
    void programsAnswerWithoutADisplay();
    void applicationWithoutADisplaySaysWhatItNeeds_data();
    void applicationWithoutADisplaySaysWhatItNeeds();
    void keypadListsItsModelsQuotedForTheShell();
    void unknownModelSaysHowToList();

private:
    // The exit code stays -1 for a program that did not start, hung or crashed, so a comparison
    // with 0, 1 or 2 fails in each of these cases.
    struct Result
    {
        int exitCode = -1;
        QString output;
        QString errors;
    };
    // Runs a program of bin/ with no display in its environment, or with the DISPLAY given.
    Result run(const QString& program, const QStringList& arguments, const QString& display = {});
};

void TestCommandLine::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

TestCommandLine::Result TestCommandLine::run(
    const QString& program, const QStringList& arguments, const QString& display)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go too: a value such as offscreen, inherited from the test's own
    // environment, would let a program start without a display and hide the failure looked for.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // An empty argument leaves DISPLAY absent instead of setting it to an empty string.
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(QDir(QCoreApplication::applicationDirPath()).filePath(program), arguments);
    Result result;
    // A program that cannot be started ends up here as well, since waitForFinished then returns
    // false. The second wait collects the killed child before the QProcess is destroyed. Whatever
    // it printed is dropped: the caller gets -1 and two empty texts.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

void TestCommandLine::informationOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answerStart");
    QTest::newRow("version") << QStringList {"vantor", "--version"} << "Vantor 2.1";
    QTest::newRow("short version") << QStringList {"vantor", "-v"} << "Vantor 2.1";
    QTest::newRow("help") << QStringList {"vantor", "--help"} << "Usage: vantor [--RunInBackground]";
    QTest::newRow("help after the start option") << QStringList {"vantor", "--RunInBackground", "-h"} << "Usage:";
    QTest::newRow("start option only") << QStringList {"vantor", "--RunInBackground"} << "";
    QTest::newRow("no option") << QStringList {"vantor"} << "";
}

void TestCommandLine::informationOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, answerStart);
    // Name and version are passed in, so the rows can expect the fixed "Vantor 2.1" whatever
    // version is built. The rows that start the real program compare with VT_APP_VERSION instead.
    const QString answer = InformationRequest::answer(arguments, QStringLiteral("Vantor"), QStringLiteral("2.1"));
    // Any text starts with the empty text, so startsWith alone would accept an unwanted answer in
    // the rows that expect none. Emptiness is therefore compared first.
    QCOMPARE(answer.isEmpty(), answerStart.isEmpty());
    if (!answerStart.isEmpty())
        QVERIFY2(answer.startsWith(answerStart), qPrintable(answer));
}

void TestCommandLine::programsAnswerWithoutADisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("printed");
    QTest::newRow("vantor --help") << "vantor" << QStringList {"--help"} << "--RunInBackground";
    QTest::newRow("vantor --version") << "vantor" << QStringList {"--version"} << QStringLiteral(VT_APP_VERSION);
    QTest::newRow("keypad --help") << "vt-virtual-keypad" << QStringList {"--help"} << "--list-models";
    QTest::newRow("keypad --list-models") << "vt-virtual-keypad" << QStringList {"--list-models"} << "Velk-RV50";
}

void TestCommandLine::programsAnswerWithoutADisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);
    const Result result = run(program, arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QVERIFY2(result.output.contains(printed), qPrintable(result.output));
}

void TestCommandLine::applicationWithoutADisplaySaysWhatItNeeds_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no display set") << QString() << QStringList() << "DISPLAY is not set";
    QTest::newRow("start option, no display set")
        << QString() << QStringList {"--RunInBackground"} << "DISPLAY is not set";
    // No X server serves this number (a socket of it would be /tmp/.X11-unix/X59173).
    QTest::newRow("display that does not answer") << ":59173" << QStringList() << "the display :59173 does not answer";
}

void TestCommandLine::applicationWithoutADisplaySaysWhatItNeeds()
{
    QFETCH(QString, display);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const Result result = run(QStringLiteral("vantor"), arguments, display);
    // A plain failure, not the windowing library's abort (which a shell reports as 134).
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(QLatin1String("needs a display")), qPrintable(result.errors));
    QVERIFY2(result.errors.contains(reason), qPrintable(result.errors));
    QVERIFY2(result.errors.contains(QLatin1String("scripts/run")), qPrintable(result.errors));
    // "Reinstalling the application may fix this problem" is part of Qt's own message when no
    // platform plugin starts. Finding it would mean that Qt had ended the program.
    QVERIFY2(!result.errors.contains(QLatin1String("Reinstalling")), qPrintable(result.errors));
}

void TestCommandLine::keypadListsItsModelsQuotedForTheShell()
{
    const Result result = run(QStringLiteral("vt-virtual-keypad"), {QStringLiteral("--list-models")});
    QCOMPARE(result.exitCode, 0);
    // The output ends with a line break, which would otherwise add an empty last entry and make
    // the count one too high.
    const QStringList lines = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Every USB model, each once; the brackets and the trailing blank are quoted so the line can be pasted.
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    int usbModels = 0;
    for (const QString& key : catalogue.modelKeys())
        usbModels += catalogue.model(key)->hasUsbIds() ? 1 : 0;
    QCOMPARE(lines.size(), usbModels);
    QVERIFY(lines.contains(QStringLiteral("Velk-RV50")));
    QVERIFY(lines.contains(QStringLiteral("'Velk-RV50 '")));
    QVERIFY(lines.contains(QStringLiteral("'Vantor[L714]'")));
    QVERIFY(!lines.contains(QStringLiteral("K6720C")));
}

void TestCommandLine::unknownModelSaysHowToList()
{
    // The platform is given as an argument because run() removes QT_QPA_PLATFORM; with offscreen
    // the program can start without a display and get as far as looking up the model.
    const Result result = run(QStringLiteral("vt-virtual-keypad"),
        {QStringLiteral("--model"), QStringLiteral("No-Such-Model"), QStringLiteral("-platform"),
            QStringLiteral("offscreen")});
    // Differs from the 1 that vantor returns for a missing display.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.errors.contains(QLatin1String("\"No-Such-Model\"")), qPrintable(result.errors));
    QVERIFY2(result.errors.contains(QLatin1String("--list-models")), qPrintable(result.errors));
}

// The guiless main creates only a QCoreApplication, so the test itself runs without a display;
// run() needs that object for applicationDirPath().
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
