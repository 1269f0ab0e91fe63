/*
 * Checks the label that previews GIF animations and the label that stands for a screensaver
 * picture. In the preview tests a path passes the label's checks, a decoder child reports its
 * frames through a signal, and a timer child shows them one per tick. The tests reach both
 * children with findChild and compare the label's pixmap with frames decoded separately. The
 * screensaver tests send simulated mouse events and look at what reaches the parent widget or
 * opens as a popup. The GIF files of a test live in a temporary folder that is renewed before
 * every test function and data row.
 */
#include "devices/vtgifdisplaylabel.h"
#include "devices/vtscreensaverlabel.h"
#include "platform/image/vtgiftool.h"
#include "support/animationfile.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Stands in the label before a picture is asked for, so a refused file can be shown to leave the
// earlier text in place.
const QString kNotes = QStringLiteral("upload notes");

// Counts the mouse events that reach it, to see whether a child let them through.
class MouseCountingWidget : public QWidget
{
public:
    // Presses, releases and double clicks share this count, so one plain click adds two.
    int events = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++events; }
    void mouseReleaseEvent(QMouseEvent*) override { ++events; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++events; }
};

// The index of the decoded frame the label shows, -1 for no picture or one that is none of them.
int shownFrame(const QLabel& label, const QList<QImage>& frames)
{
    // QImage equality also compares the pixel format, and a pixmap may come back in another format
    // than the decoder used. Both sides are therefore brought to RGB32 before comparing.
    const QImage shown = label.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.isNull())
        return -1;
    for (int index = 0; index < frames.size(); ++index) {
        if (frames.at(index).convertToFormat(QImage::Format_RGB32) == shown)
            return index;
    }
    return -1;
}

// A GIF header and screen descriptor with no picture after them: a file that starts as a GIF and holds nothing.
QByteArray gifWithoutFrames()
{
    QByteArray bytes("GIF89a");
    // The length is given because the literal holds zero bytes: without it, append would stop at
    // the first of them and add a single byte.
    bytes.append("\x04\x00\x04\x00\x00\x00\x00", 7);
    bytes.append('\x3b');
    return bytes;
}

} // namespace

class TestUploadLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    void init();

    void previewRefusesFilesItCannotPlay_data();
    void previewRefusesFilesItCannotPlay();
    void previewCyclesFramesOnTheTimerAndRestartsAtTheFirst();
    void playbackNeedsFramesAndADelay_data();
    void playbackNeedsFramesAndADelay();
    void newerSourceWinsOverAnEarlierSlowerOne();

    void screensaverLabelKeepsMouseEventsFromTheView();
    void screensaverMenuOnlyWhereChangesAreAllowed_data();
    void screensaverMenuOnlyWhereChangesAreAllowed();

private:
    QString writeGif(const QString& name, int frames, int delayMs, const QSize& size = QSize(40, 30));

    std::unique_ptr<QTemporaryDir> m_files;
};

// A new folder per data row means a file written by one row can't be found by the next, which the
// missing file row relies on.
void TestUploadLabels::init()
{
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
}

// Gives back the path of the written file, or an empty string when writing failed.
QString TestUploadLabels::writeGif(const QString& name, int frames, int delayMs, const QSize& size)
{
    const QString path = m_files->filePath(name);
    return vt::test::writeBytes(path, vt::test::gifAnimation(vt::test::webSafeFrames(frames, size), delayMs))
        ? path
        : QString();
}

void TestUploadLabels::previewRefusesFilesItCannotPlay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("logged");
    // The first two rows carry this playable animation, so only the file name can be the reason
    // for their refusal. The suffix check is thus case-sensitive.
    const QByteArray animation = vt::test::gifAnimation(vt::test::webSafeFrames(3, QSize(40, 30)), 50);
    QTest::newRow("suffix in capitals") << "anim.GIF" << animation << "not a .gif file";
    QTest::newRow("animation named as a still picture") << "anim.png" << animation << "not a .gif file";
    QTest::newRow("text named .gif") << "notes.gif" << QByteArray("not a picture") << "does not read as an animation";
    QTest::newRow("missing file") << "missing.gif" << QByteArray() << "does not read as an animation";
    QTest::newRow("GIF header without frames") << "empty.gif" << gifWithoutFrames() << "no frame that can be read";
}

void TestUploadLabels::previewRefusesFilesItCannotPlay()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, logged);
    const QString path = m_files->filePath(name);
    // Empty content means that no file is created at all, which is how the missing file row works.
    if (!content.isEmpty())
        QVERIFY(vt::test::writeBytes(path, content));

    VTGifDisplayLabel label;
    label.setText(kNotes);
    // The spy is in place before the refused request, so a decoding started by that request would
    // be counted too.
    QSignalSpy decoded(label.findChild<VTGIFTool*>(), &VTGIFTool::sigGifDecodeFinished);
    vt::test::LogCapture log;
    QVERIFY(!label.setGifSource(path));
    QCOMPARE(log.count(QtWarningMsg, logged), 1);
    QCOMPARE(label.text(), kNotes);
    QVERIFY(label.pixmap().isNull());

    // A refused file asks for no decoding: a good file asked for afterwards is the first and only one delivered.
    QVERIFY(label.setGifSource(writeGif(QStringLiteral("good.gif"), 2, 50)));
    QVERIFY(decoded.wait(10000));
    QCOMPARE(decoded.count(), 1);
    // Two frames identify the delivery as that of good.gif.
    QCOMPARE(decoded.first().first().value<GifInfo>().frames.size(), 2);
}

void TestUploadLabels::previewCyclesFramesOnTheTimerAndRestartsAtTheFirst()
{
    const QString path = writeGif(QStringLiteral("three.gif"), 3, 60);
    // The reference frames come from the same decoder instead of the drawn originals, so the
    // comparison is exact even if encoding altered a colour.
    const QList<QImage> frames = VTGIFTool::decodeGifInRealTime(path).frames;
    QCOMPARE(frames.size(), 3);

    VTGifDisplayLabel label;
    label.setText(kNotes);
    auto* timer = label.findChild<QTimer*>();
    QVERIFY(timer);
    // Connected after the label's own handler, so each entry is the frame that tick showed, whatever the load.
    QList<int> ticks;
    connect(timer, &QTimer::timeout, this, [&] { ticks.append(shownFrame(label, frames)); });

    QVERIFY(label.setGifSource(path));
    // The first frame appears before any tick.
    QCOMPARE(shownFrame(label, frames), 0);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 5, 10000);
    // The first tick shows frame 0 again, then the index runs 1, 2 and wraps to 0. Only the first
    // five entries are compared because more ticks may arrive while waiting.
    QCOMPARE(ticks.mid(0, 5), (QList<int> {0, 1, 2, 0, 1}));
    QCOMPARE(timer->interval(), 60);
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);

    label.stopDisplay();
    QVERIFY(!timer->isActive());
    QVERIFY(label.pixmap().isNull());

    ticks.clear();
    label.startDisplay();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2, 10000);
    // Had playback resumed where it stopped, the entry after 0, 1, 2, 0, 1 would be 2; starting
    // with 0 proves the rewind.
    QCOMPARE(ticks.mid(0, 2), (QList<int> {0, 1}));
}

void TestUploadLabels::playbackNeedsFramesAndADelay_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<bool>("plays");
    QTest::newRow("frames without a delay") << 0 << 3 << false;
    QTest::newRow("a delay without frames") << 80 << 0 << false;
    QTest::newRow("one frame and a delay") << 80 << 1 << true;
}

void TestUploadLabels::playbackNeedsFramesAndADelay()
{
    QFETCH(int, delayMs);
    QFETCH(int, frameCount);
    QFETCH(bool, plays);
    GifInfo info;
    info.frames = vt::test::webSafeFrames(frameCount, QSize(8, 8));
    info.delay = delayMs;

    VTGifDisplayLabel label;
    // Hands over the frames directly, so neither a file nor the decoder takes part and only the
    // start condition is tested.
    label.setGifInfo(info);
    label.startDisplay();
    auto* timer = label.findChild<QTimer*>();
    QCOMPARE(timer->isActive(), plays);
    if (plays) {
        QCOMPARE(timer->interval(), delayMs);
        // The wait leaves time for a first tick, 80 ms in this row, to bring the picture.
        QTRY_COMPARE(shownFrame(label, info.frames), 0);
    }
}

void TestUploadLabels::newerSourceWinsOverAnEarlierSlowerOne()
{
    // The first file takes far longer to decode than the second, asked for right after it.
    const QString slow = writeGif(QStringLiteral("slow.gif"), 40, 50, QSize(320, 240));
    const QString quick = writeGif(QStringLiteral("quick.gif"), 2, 70, QSize(8, 8));
    const QList<QImage> quickFrames = VTGIFTool::decodeGifInRealTime(quick).frames;

    VTGifDisplayLabel label;
    QSignalSpy decoded(label.findChild<VTGIFTool*>(), &VTGIFTool::sigGifDecodeFinished);
    QVERIFY(label.setGifSource(slow));
    QVERIFY(label.setGifSource(quick));
    QCOMPARE(shownFrame(label, quickFrames), 0);
    // Waiting for both deliveries gives the slow file's result its chance to replace the quick one
    // before the checks below.
    QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 2, 20000);

    auto* timer = label.findChild<QTimer*>();
    QCOMPARE(timer->interval(), 70);
    QList<int> ticks;
    connect(timer, &QTimer::timeout, this, [&] { ticks.append(shownFrame(label, quickFrames)); });
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, 10000);
    // A frame of the slow file would be logged as -1, since its 320x240 pictures can't equal the
    // 8x8 ones.
    QCOMPARE(ticks.mid(0, 3), (QList<int> {0, 1, 0}));
}

void TestUploadLabels::screensaverLabelKeepsMouseEventsFromTheView()
{
    MouseCountingWidget view;
    view.resize(400, 260);
    // The view owns the label and deletes it. Qt passes a mouse event that a child ignores on to
    // its parent, which is what the count would reveal.
    auto* label = new VTScreensaverLabel(&view, false);
    label->setGeometry(20, 15, 360, 230);
    label->setText(kNotes);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QPoint inside(30, 30);
    QTest::mousePress(label, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(label, Qt::LeftButton, {}, inside);
    QTest::mouseDClick(label, Qt::LeftButton, {}, inside);
    QTest::mouseClick(label, Qt::RightButton, {}, inside);
    QCOMPARE(view.events, 0);

    // The same clicks beside the label do reach the view, so the count above is not blind.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));
    // The point (5, 5) lies outside the label, which begins at (20, 15); press and release make
    // two.
    QCOMPARE(view.events, 2);
}

void TestUploadLabels::screensaverMenuOnlyWhereChangesAreAllowed_data()
{
    QTest::addColumn<bool>("allowedAtConstruction");
    QTest::addColumn<bool>("allowedLater");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("menuShown");
    QTest::newRow("as the device view makes it") << false << false << Qt::RightButton << false;
    QTest::newRow("allowed from the start") << true << true << Qt::RightButton << true;
    QTest::newRow("allowed afterwards") << false << true << Qt::RightButton << true;
    // Together with the row above, this shows that the later setting decides, not the
    // constructor's.
    QTest::newRow("allowed, then taken back") << true << false << Qt::RightButton << false;
    QTest::newRow("left button") << true << true << Qt::LeftButton << false;
}

void TestUploadLabels::screensaverMenuOnlyWhereChangesAreAllowed()
{
    QFETCH(bool, allowedAtConstruction);
    QFETCH(bool, allowedLater);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, menuShown);

    VTScreensaverLabel label(nullptr, allowedAtConstruction);
    label.setCanUpdateImage(allowedLater);
    label.resize(360, 230);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));

    // Runs inside the menu's own event loop when a menu opened, after the click otherwise.
    bool looked = false;
    QStringList menuTexts;
    // Queued before the click because an open menu blocks inside mouseClick, and nothing after
    // that call would run until the menu closes.
    QTimer::singleShot(0, this, [&] {
        looked = true;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                menuTexts.append(action->text());
            // Ends the menu's event loop so that the click below can return.
            menu->close();
        }
    });
    QTest::mouseClick(&label, button, {}, QPoint(10, 10));
    // Without a menu the queued look may still be pending when the click returns, so the test
    // waits for it before judging the list.
    QTRY_VERIFY(looked);
    QCOMPARE(menuTexts, menuShown ? QStringList {QStringLiteral("更换图像")} : QStringList {});
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestUploadLabels)
#include "tst_uploadlabels.moc"
