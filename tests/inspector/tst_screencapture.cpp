/*
 * Runs the screen capture helper directly and through the inspector's picture label, and checks
 * what it prints, writes and leaves in the stored action. Two tests start the helper as a plain
 * process; the other two call startScreenCapture on a label tied to a window and a tile, then wait
 * for sigScreenshotCompleted. The capture command is set through static methods, so a change to it
 * outlives the label and has to be undone after the test.
 */
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspectorfixture.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vt::test::builtIn;

namespace {

// Goes to the stored action, not the tile, so a test sees what was saved. A missing state or key
// ends in an empty string, since Qt's JSON lookups give undefined values here and do not fail.
QString storedImage(const vt::test::InspectorFixture& fixture)
{
    return fixture.storedAction().value("States").toArray().at(0).toObject().value("Image").toString();
}

} // namespace

class TstScreenCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void helperAnswersOnStandardOutputAndInAFile();
    void helperWithoutOutputRefuses();
    void captureBecomesTheKeyPicture();
    void helperThatCannotStartRestoresTheWindow();
};

void TstScreenCapture::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(QFileInfo::exists(VTActionPropertyInspectorLabel::screenCaptureProgram()));
}

void TstScreenCapture::cleanup()
{
    // Runs after a failed test too, so the region arguments or the nonexistent program cannot
    // reach the next test.
    VTActionPropertyInspectorLabel::setScreenCaptureCommand(QString());
}

void TstScreenCapture::helperAnswersOnStandardOutputAndInAFile()
{
    QTemporaryDir folder;
    const QString output = folder.filePath("capture.png");
    QProcess helper;
    helper.start(VTActionPropertyInspectorLabel::screenCaptureProgram(),
        {"-language", "en", "-softwareUUID", "Corvel", "-output", output, "-region", "0,0,40,30"});
    QVERIFY(helper.waitForFinished(20000));

    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(helper.readAllStandardOutput().trimmed(), QByteArray("vantor_screenshot"));
    // The region's last two numbers are the width and height. A missing or unreadable file loads
    // as a null image of size 0 x 0 and fails here as well.
    QCOMPARE(QImage(output).size(), QSize(40, 30));
}

void TstScreenCapture::helperWithoutOutputRefuses()
{
    QProcess helper;
    helper.start(VTActionPropertyInspectorLabel::screenCaptureProgram(), {"-region", "0,0,40,30"});
    QVERIFY(helper.waitForFinished(20000));
    QVERIFY(helper.exitCode() != 0);
    QVERIFY(helper.readAllStandardOutput().isEmpty());
}

void TstScreenCapture::captureBecomesTheKeyPicture()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.open"));
    QWidget window;
    window.show();
    VTActionPropertyInspectorLabel well;
    well.setVantorWidget(&window);
    well.setActionCanvasLabel(tile);
    VTActionPropertyInspectorLabel::setScreenCaptureCommand(QString(), {"-region", "0,0,24,24"});
    QSignalSpy done(&well, &VTActionPropertyInspectorLabel::sigScreenshotCompleted);

    well.startScreenCapture();
    // The wait counts signals that arrive while it runs, so completion has to come from the event
    // loop and not from inside startScreenCapture.
    QVERIFY(done.wait(20000));

    const QString name = storedImage(fixture);
    QVERIFY(name.endsWith(".png"));
    // The state stores a bare file name, which is resolved against the page's Images folder.
    QCOMPARE(QImage(QDir(fixture.page().folderPath).filePath("Images/" + name)).size(), QSize(24, 24));
}

void TstScreenCapture::helperThatCannotStartRestoresTheWindow()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.open"));
    QWidget window;
    window.show();
    VTActionPropertyInspectorLabel well;
    well.setVantorWidget(&window);
    well.setActionCanvasLabel(tile);
    const QString before = storedImage(fixture);
    VTActionPropertyInspectorLabel::setScreenCaptureCommand(QStringLiteral("/nonexistent/ScreenCaptureTool"));
    QSignalSpy done(&well, &VTActionPropertyInspectorLabel::sigScreenshotCompleted);

    // Has to be announced before the start; the test also fails if the message does not come.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("could not be started"));
    well.startScreenCapture();
    QVERIFY(done.wait(5000));

    // Polled, because a window state can change some time after the signal.
    QTRY_VERIFY(!window.isMinimized());
    QCOMPARE(storedImage(fixture), before);
}

QTEST_MAIN(TstScreenCapture)
#include "tst_screencapture.moc"
