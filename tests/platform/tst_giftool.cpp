/*
 * Decodes small picture files and checks the resulting record of frames, delay and size, first by
 * direct call and then through a tool object that works in the background. The direct call returns
 * the record; the background call delivers it with sigGifDecodeFinished, which needs a running
 * event loop. Further tests cover unreadable input, the order of several requests and a tool
 * destroyed with requests still open.
 */
#include "platform/image/vtgiftool.h"
#include "support/animationfile.h"
#include "support/testenvironment.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two 4 x 4 frames, red for 100 ms, then blue for 200 ms.
const QString kAnimation = QStringLiteral(VT_TEST_DATA_DIR "/two-frames.gif");

} // namespace

class TstGifTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    void decodesEveryFrame();
    void firstFrameAndStillPictures();
    void unreadableFileGivesAnEmptyRecord();
    void decodesOnAWorkerThread();
    void recordsArriveInTheOrderAsked();
    void toolGoingAwayWhileDecodingIsSafe();
};

void TstGifTool::decodesEveryFrame()
{
    const GifInfo info = VTGIFTool::decodeGifInRealTime(kAnimation);
    QCOMPARE(info.frames.size(), 2);
    // The record has one delay for the whole animation. With frames of 100 and 200 ms the first
    // frame's value is expected, not the mean of 150.
    QCOMPARE(info.delay, 100);
    QCOMPARE(QSize(info.width, info.height), QSize(4, 4));
    QCOMPARE(info.frames.at(0).pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(info.frames.at(1).pixelColor(2, 3), QColor(Qt::blue));
}

void TstGifTool::firstFrameAndStillPictures()
{
    // The second argument limits decoding to the first frame, so one frame comes back instead of
    // two.
    const GifInfo first = VTGIFTool::decodeGifInRealTime(kAnimation, true);
    QCOMPARE(first.frames.size(), 1);
    QCOMPARE(first.frames.at(0).pixelColor(0, 0), QColor(Qt::red));

    QTemporaryDir folder;
    // Width and height differ, so a record that swapped them would fail. A still picture counts as
    // one frame with delay 0.
    QImage still(6, 3, QImage::Format_RGB32);
    still.fill(Qt::green);
    const QString path = folder.filePath(QStringLiteral("still.png"));
    QVERIFY(still.save(path));
    const GifInfo picture = VTGIFTool::decodeGifInRealTime(path);
    QCOMPARE(picture.frames.size(), 1);
    QCOMPARE(QSize(picture.width, picture.height), QSize(6, 3));
    QCOMPARE(picture.delay, 0);
}

void TstGifTool::unreadableFileGivesAnEmptyRecord()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("broken.gif"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text starts with a real GIF signature, so the file can be recognised as a GIF and still
    // fail to decode.
    file.write("GIF89a but nothing more");
    file.close();
    // A damaged file and a missing one must give the same result: no frames and zeros.
    for (const QString& input : {path, folder.filePath(QStringLiteral("missing.gif"))}) {
        const GifInfo info = VTGIFTool::decodeGifInRealTime(input);
        QVERIFY(info.isEmpty());
        QCOMPARE(info.delay, 0);
        QCOMPARE(info.width, 0);
    }
}

void TstGifTool::decodesOnAWorkerThread()
{
    VTGIFTool tool;
    QSignalSpy finished(&tool, &VTGIFTool::sigGifDecodeFinished);
    tool.getWorkThreadDecodeGif(kAnimation);
    tool.getWorkThreadDecodeGif(QStringLiteral("/nowhere/missing.gif"));
    // The count reaches 2 only if the failed request is answered as well, with an empty record.
    QTRY_COMPARE(finished.count(), 2);
    QList<int> frameCounts;
    for (const QVariantList& arguments : std::as_const(finished))
        frameCounts.append(int(arguments.at(0).value<GifInfo>().frames.size()));
    // Sorting leaves the order of arrival out of this test: 0 is the missing file, 2 the
    // animation.
    std::sort(frameCounts.begin(), frameCounts.end());
    QCOMPARE(frameCounts, QList<int>({0, 2}));
}

void TstGifTool::recordsArriveInTheOrderAsked()
{
    // The large file is asked for first and takes far longer to decode than the small ones after it.
    QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("large.gif"));
    QVERIFY(vt::test::writeBytes(large, vt::test::gifAnimation(vt::test::webSafeFrames(40, QSize(320, 240)), 50)));
    VTGIFTool tool;
    QSignalSpy finished(&tool, &VTGIFTool::sigGifDecodeFinished);
    tool.getWorkThreadDecodeGif(large);
    tool.getWorkThreadDecodeGif(kAnimation);
    tool.getWorkThreadDecodeGif(kAnimation, true);
    // Forty large frames may need more than the default wait of five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
    QList<int> frameCounts;
    for (const QVariantList& arguments : std::as_const(finished))
        frameCounts.append(int(arguments.at(0).value<GifInfo>().frames.size()));
    // Each request has its own frame count, so the unsorted list shows the order of arrival.
    QCOMPARE(frameCounts, QList<int>({40, 2, 1}));
}

void TstGifTool::toolGoingAwayWhileDecodingIsSafe()
{
    // Declared outside the block because the lambda refers to it and the events are processed
    // after the tool is gone.
    int delivered = 0;
    {
        VTGIFTool tool;
        // The receiver outlives the tool, so it is the tool's destruction alone that can keep a
        // record from arriving.
        connect(&tool, &VTGIFTool::sigGifDecodeFinished, this, [&delivered] { ++delivered; });
        for (int i = 0; i < 5; ++i)
            tool.getWorkThreadDecodeGif(kAnimation);
    }
    // The workers were joined before the tool went, so whatever they posted is in the queue now.
    QCoreApplication::processEvents();
    // Qt discards events still queued for an object when that object is destroyed, so none of the
    // five requests reaches the lambda.
    QCOMPARE(delivered, 0);
}

QTEST_GUILESS_MAIN(TstGifTool)
#include "tst_giftool.moc"
