#include "appcore/splashprocess.h"
#include "editions/vtcoreconfiguration.h"
#include "support/testenvironment.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// The splash helper program, started for real: it shows the edition's picture until it is closed, and a picture or
// program that is not there leaves start-up without a splash.
class TestSplashProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsThePictureUntilClosed();
    void endsWhenItsStarterGoesAway();
    void failures_data();
    void failures();
};

void TestSplashProcess::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY2(QFileInfo(SplashProcess::defaultProgram()).isExecutable(), "the build makes the splash program");
}

void TestSplashProcess::showsThePictureUntilClosed()
{
    const QString picture = VTCoreConfiguration::getSplashImage();
    const QSize size = QImage(picture).size();
    QVERIFY(!size.isEmpty());
    SplashProcess splash;
    QVERIFY(splash.start(picture));
    QProcess& process = splash.process();
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
    QCOMPARE(process.readLine().trimmed(), QStringLiteral("shown %1x%2").arg(size.width()).arg(size.height()).toUtf8());
    QVERIFY(splash.isRunning());

    splash.close();
    QVERIFY(!splash.isRunning());
}

void TestSplashProcess::endsWhenItsStarterGoesAway()
{
    SplashProcess splash;
    QVERIFY(splash.start(VTCoreConfiguration::getSplashImage()));
    QTRY_VERIFY_WITH_TIMEOUT(splash.process().canReadLine(), 10000);
    // What a starter that dies leaves behind: the splash's input closes.
    splash.process().closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(!splash.isRunning(), 10000);
    QCOMPARE(splash.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(splash.process().exitCode(), 0);
}

void TestSplashProcess::failures_data()
{
    QTest::addColumn<QByteArray>("pictureBytes");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("started");
    const QString splash = SplashProcess::defaultProgram();
    QTest::newRow("a picture that cannot be read ends the splash") << QByteArray("not a picture") << splash << true;
    QTest::newRow("no picture file, no splash") << QByteArray() << splash << false;
    QTest::newRow("no splash program, no splash") << QByteArray("not needed") << "absent" << false;
    // As a splash without a display does: the picture then goes nowhere, and start-up goes on.
    QTest::newRow("a splash program that ends at once")
        << QByteArray(4 * 1024 * 1024, 'x') << QStringLiteral("/bin/true") << true;
}

void TestSplashProcess::failures()
{
    QFETCH(QByteArray, pictureBytes);
    QFETCH(QString, program);
    QFETCH(bool, started);
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("splash.png"));
    if (!pictureBytes.isEmpty()) {
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureBytes);
    }
    if (program == QLatin1String("absent"))
        program = folder.filePath(program);
    if (!started)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No splash: ")));

    SplashProcess splash;
    QCOMPARE(splash.start(picture, program), started);
    if (started) {
        // It ends by itself, without waiting to be closed.
        QTRY_VERIFY_WITH_TIMEOUT(!splash.isRunning(), 10000);
        QCOMPARE(splash.process().exitCode(), program.endsWith(QLatin1String("true")) ? 0 : 1);
    }
}

QTEST_GUILESS_MAIN(TestSplashProcess)
#include "tst_splashprocess.moc"
