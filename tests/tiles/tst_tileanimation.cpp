// Animated key pictures on an in-process virtual keypad: GIF and WebP files made here frame by frame, played on the
// models that animate their keys, each frame a JPEG within the animation's byte limit and in the source's order;
// pictures that cannot play fall back to the still picture; every way an animation ends stops its frames.

#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/jpegladder.h"
#include "editions/keypictureformat.h"
#include "keypadtilefixture.h"
#include "profiles/utilities.h"
#include "support/animationfile.h"
#include "support/logcapture.h"
#include "support/picturedifference.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QMovie>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using vt::test::TileFixture;

namespace {

const QString kAction = QStringLiteral("com.example.animation.action");
const QString kHotkey = QStringLiteral("com.corvel.vantor.system.hotkey");
const QString kAnimatedModel = QStringLiteral("Velk-RV20");
// Six frames of 40 ms make a round of 240 ms. Waits are counted in frames, and the timing check is
// worked out from these two values.
constexpr int kFrameCount = 6;
constexpr int kDelayMs = 40;
// An animation's frames are held to a third of what a still picture may take, so the two limits
// must not be swapped in a check.
constexpr int kAnimationLimitBytes = 3000;
constexpr int kStillLimitBytes = 9000;
// A received frame against its source frame scaled to the key; JPEG at 3000 bytes blurs the block edges a little.
constexpr double kMostDifference = 12.0;

// Made anew at each call. The animation file and the expected pictures come from separate calls
// and match because both get the same frames.
QList<QImage> sourceFrames()
{
    return vt::test::webSafeFrames(kFrameCount, QSize(72, 72));
}

QByteArray animationBytes(const QString& format)
{
    // Any format other than "webp" gives a GIF.
    return format == QLatin1String("webp") ? vt::test::webpAnimation(sourceFrames(), kDelayMs)
                                           : vt::test::gifAnimation(sourceFrames(), kDelayMs);
}

// The prefix can be replaced so that a test can write it in capitals; the encoded part stays the
// same.
QString gifDataUri(const QString& prefix = QStringLiteral("data:image/gif;base64,"))
{
    return prefix + QString::fromLatin1(animationBytes(QStringLiteral("gif")).toBase64());
}

// Every picture the keypad receives for one key, in order, with the time it came.
class KeyFrames : public QObject
{
public:
    // Has to be constructed before the picture is shown, or the first frames are missed and the
    // counts start too late.
    KeyFrames(VirtualKeypad* keypad, int location)
    {
        m_clock.start();
        // With this object as the context the connection ends when the recorder is destroyed, so
        // the lambda cannot append to lists that are gone.
        connect(keypad, &VirtualKeypad::keyImageChanged, this, [this, keypad, location](int at) {
            if (at != location)
                return;
            // The bytes are taken at the signal and kept, as the next frame replaces the key's
            // picture.
            pictures.append(keypad->keyImage(location));
            times.append(m_clock.elapsed());
        });
    }

    // Grows together with times: the same index in both lists means the same picture.
    QList<QByteArray> pictures;
    QList<qint64> times;

private:
    QElapsedTimer m_clock;
};

// The source frame a received JPEG shows (-1 for none), by the closest of the frames as the key shows them.
int shownFrame(const QByteArray& jpeg, const QList<QImage>& expected)
{
    const QImage received = QImage::fromData(jpeg, "JPG");
    int best = -1;
    // Starting at the limit does two jobs: it turns down frames that differ too much and then
    // keeps the smallest difference. Differences of 20, 5 and 9 give index 1: 20 is not below 12,
    // 5 is, and 9 is not below 5.
    double bestDifference = kMostDifference;
    for (int i = 0; i < expected.size(); ++i) {
        const double difference = vt::test::meanDifference(received, expected.at(i));
        if (difference < bestDifference) {
            best = i;
            bestDifference = difference;
        }
    }
    return best;
}

// Brings the source frames into the form the keypad receives: scaled to the model's key size
// first, then turned by its key rotation. Leaving out either step would make a correct frame look
// like none of the sources.
QList<QImage> framesOnKey(const QString& modelKey, const QList<QImage>& sources)
{
    const QSize size = Utilities::getDeviceSize(modelKey, QStringLiteral("Keypad"), QSize(80, 80));
    QList<QImage> expected;
    for (const QImage& source : sources)
        expected.append(JpegLadder::rotated(source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
            KeyPictureFormat::getKeyImageRotation(modelKey)));
    return expected;
}

QColor colourOf(const QByteArray& jpeg)
{
    const QImage image = QImage::fromData(jpeg, "JPG");
    // One pixel stands for the whole picture, so this suits pictures of one colour; on 72 by 72 it
    // is the pixel at 36, 18. Bytes that are no JPEG give an invalid colour, which closeTo turns
    // down.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 4);
}

bool closeTo(const QColor& a, const QColor& b)
{
    // The differences of the three channels are added, which leaves room for JPEG rounding: (250,
    // 5, 4) is 5 + 5 + 4 = 14 away from pure red and passes. Only the first colour is checked for
    // validity, so the received one goes first.
    return a.isValid()
        && std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
}

// Gives the page an action at each location showing its own picture ("anim<location>.gif", as each key has its own
// copy), on disk and in the store's cache.
void setPageActions(
    const QString& name, const QString& path, const QList<int>& locations, const QString& uuid = kHotkey)
{
    QJsonObject actions;
    for (int location : locations) {
        // The cells are worked out for kAnimatedModel, so the page has to belong to that model.
        const QPair<int, int> cell = Utilities::getCoordinatesByLocation(kAnimatedModel, location);
        actions.insert(QStringLiteral("%1,%2").arg(cell.first).arg(cell.second),
            QJsonObject {{"ActionID", QString()}, {"UUID", uuid}, {"Name", "Animated"}, {"State", 0},
                {"States", QJsonArray {TileFixture::state(QStringLiteral("anim%1.gif").arg(location))}}});
    }
    ProfileData profile = VTProfileManager::instance()->getProfileData(name, path);
    // This is a copy of the manifest's object. The page's actions are replaced as a whole, its
    // other entries stay, and the object has to be put back into the document afterwards.
    QJsonObject manifest = profile.manifestDocument.object();
    manifest.insert(QStringLiteral("Actions"), actions);
    profile.manifestDocument = QJsonDocument(manifest);
    // A failure here is recorded but returns from this helper alone; the calling test goes on.
    QVERIFY(VTProfileManager::instance()->saveProfile(profile.manifestPath, profile.manifestDocument));
    // The store is given the same manifest that was just saved, so a view loading the page does
    // not get the one from before.
    VTProfileManager::instance()->addTemporaryProfileData(profile);
}

} // namespace

class TstTileAnimation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void framesReachTheKeypadInTheirOrder_data();
    void framesReachTheKeypadInTheirOrder();
    void titleSetWhilePlayingIsDrawnOnTheNextRound();
    void stillPictureWhereNothingMayPlay_data();
    void stillPictureWhereNothingMayPlay();
    void stoppingStopsTheFrames_data();
    void stoppingStopsTheFrames();
    void closedDeviceGetsNoFramesAndResumesWhenOpened();
    void pluginPicturesReplaceAndGiveBackTheAnimation();
    void pageChangeAndRemovalStopTheFramesOnTheView_data();
    void pageChangeAndRemovalStopTheFramesOnTheView();

private:
    // A fixture of the model whose device object is open on a virtual keypad.
    TileFixture* openFixture(const QString& modelKey);
    // A tile of the fixture showing the picture as its state's image; a name that is no data URI is written as the
    // page's custom picture from the bytes.
    VTActionCanvasLabel* showPicture(int location, const QString& image, const QByteArray& bytes = {});
    // Waits until the clock key has shown this many more frames: the time over which a stopped key must stay quiet.
    void letFramesPass(KeyFrames& clock, int frames);
    // The watched key's count of pictures once everything queued so far has reached the keypad; -1 on a timeout.
    qsizetype countAfterQueuedOnes(KeyFrames& clock, const KeyFrames& watched);

    // Declared first and therefore destroyed last: the keypad and the fixture's device both use
    // this folder.
    vt::test::SocketFolder m_folder;
    std::unique_ptr<VirtualKeypad> m_keypad;
    // Declared after the keypad, so it is destroyed before it, in the same order as in cleanup.
    std::unique_ptr<TileFixture> m_fixture;
};

void TstTileAnimation::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // The keypads are started in this same folder. It has to be set before a test opens its
    // device.
    qputenv("VANTOR_VIRTUAL_DEVICES", m_folder.path().toLocal8Bit());
    // A failure here skips all the tests, rather than letting the WebP rows run on empty bytes.
    QVERIFY2(!vt::test::webpAnimation(sourceFrames(), kDelayMs).isEmpty(), "Qt's WebP image plugin is missing");
}

void TstTileAnimation::cleanup()
{
    // The fixture goes first because its device is open on the keypad. Tests that make a keypad of
    // their own leave one or both pointers null, and resetting those does nothing.
    m_fixture.reset();
    m_keypad.reset();
}

TileFixture* TstTileAnimation::openFixture(const QString& modelKey)
{
    // Fills both members, which the tests then use directly. A null result means that the device
    // did not open, so callers check it before touching either.
    return vt::test::openOnVirtualKeypad(modelKey, m_folder.path(), kAction, m_fixture, m_keypad);
}

VTActionCanvasLabel* TstTileAnimation::showPicture(int location, const QString& image, const QByteArray& bytes)
{
    // The check ignores case, as one row writes the prefix in capitals; otherwise that URI would
    // be taken for a file name.
    if (!image.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const QString path = QDir(m_fixture->page.folderPath).filePath(QStringLiteral("Images/") + image);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // A null tile tells the caller that the picture could not be written.
        if (!vt::test::writeBytes(path, bytes))
            return nullptr;
    }
    VTActionCanvasLabel* tile = m_fixture->tile(location);
    ActionData record;
    record.uuid = kAction;
    record.actionID = QStringLiteral("animation-%1").arg(location);
    // The new record replaces the tile's data as a whole, so the tile's place on the page is
    // carried over from the present data.
    record.coordinates = tile->getActionData().coordinates;
    record.states = QJsonArray {TileFixture::state(image)};
    // For an animation this is enough to bring frames to the keypad; the tests of still pictures
    // call sendThisPixmap themselves.
    tile->setActionData(record);
    return tile;
}

void TstTileAnimation::letFramesPass(KeyFrames& clock, int frames)
{
    // The wait is counted in frames of a playing key, not in milliseconds, so it stretches with
    // the machine's speed and a quiet key is compared with one that had the same chance to send.
    const qsizetype target = clock.pictures.size() + frames;
    QTRY_VERIFY_WITH_TIMEOUT(clock.pictures.size() >= target, 10000);
}

qsizetype TstTileAnimation::countAfterQueuedOnes(KeyFrames& clock, const KeyFrames& watched)
{
    // The device writes in order: once a frame of the clock queued after now has come, so has everything before it.
    const qsizetype target = clock.pictures.size() + 2;
    // The QTRY macros leave a function without a value when they fail, which a function returning
    // a count cannot do, so the timeout is reported as -1.
    if (!QTest::qWaitFor([&] { return clock.pictures.size() >= target; }, 10000))
        return -1;
    return watched.pictures.size();
}

void TstTileAnimation::framesReachTheKeypadInTheirOrder_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("format");
    QTest::newRow("GIF file") << kAnimatedModel << "anim.gif"
                              << "gif";
    QTest::newRow("animated WebP file") << kAnimatedModel << "anim.webp"
                                        << "webp";
    QTest::newRow("GIF data URI") << kAnimatedModel << gifDataUri() << "gif";
    // The scheme, type and encoding of a data URI are matched without regard to case, so this row
    // must play like the one before it.
    QTest::newRow("GIF data URI, prefix in capitals")
        << kAnimatedModel << gifDataUri(QStringLiteral("DATA:IMAGE/GIF;BASE64,")) << "gif";
    // The expected frames are made for the row's own model, so another key size or rotation needs
    // no change in the test.
    QTest::newRow("GIF on the other animated model") << "Velk-RV70"
                                                     << "anim.gif"
                                                     << "gif";
}

void TstTileAnimation::framesReachTheKeypadInTheirOrder()
{
    QFETCH(QString, modelKey);
    QFETCH(QString, image);
    QFETCH(QString, format);
    QVERIFY(openFixture(modelKey));
    const int location = 2;
    // Listens before the picture is set, so the order is checked from the first frame sent.
    KeyFrames received(m_keypad.get(), location);
    VTActionCanvasLabel* tile = showPicture(location, image, animationBytes(format));
    QVERIFY(tile);

    // Two rounds of the animation and a little more.
    QTRY_VERIFY_WITH_TIMEOUT(received.pictures.size() >= 2 * kFrameCount + 2, 10000);
    const QList<QImage> expected = framesOnKey(modelKey, sourceFrames());
    QList<int> shown;
    for (const QByteArray& picture : std::as_const(received.pictures)) {
        QVERIFY2(picture.size() <= kAnimationLimitBytes, qPrintable(QString::number(picture.size())));
        // These two bytes begin every JPEG.
        QVERIFY(picture.startsWith("\xff\xd8"));
        shown.append(shownFrame(picture, expected));
    }
    // Each frame is the source's next one, round after round.
    for (int i = 0; i < shown.size(); ++i) {
        // A picture that matches no source frame is reported by its index before the order is
        // looked at, since -1 would give a misleading successor.
        QVERIFY2(shown.at(i) >= 0, qPrintable(QStringLiteral("picture %1 shows no source frame").arg(i)));
        if (i > 0)
            QCOMPARE(shown.at(i), (shown.at(i - 1) + 1) % kFrameCount);
    }
    // The frames keep their delays: a round takes at least half of its time, not a burst.
    const qint64 round = received.times.at(kFrameCount) - received.times.at(0);
    QVERIFY2(round >= kFrameCount * kDelayMs / 2, qPrintable(QString::number(round)));
    // The tile holds the current frame itself as well, apart from what goes to the device.
    QVERIFY(!tile->getTmpMotionGraphImage().isNull());
}

void TstTileAnimation::titleSetWhilePlayingIsDrawnOnTheNextRound()
{
    QVERIFY(openFixture(kAnimatedModel));
    const int location = 2;
    KeyFrames received(m_keypad.get(), location);
    VTActionCanvasLabel* tile = showPicture(location, QStringLiteral("anim.gif"), animationBytes("gif"));
    QVERIFY(tile);
    // Two rounds: every frame has been sent once before.
    QTRY_VERIFY_WITH_TIMEOUT(received.pictures.size() >= 2 * kFrameCount, 10000);
    // A copy taken before the title is set, holding every frame's untitled bytes.
    const QList<QByteArray> untitled = received.pictures;
    // The same frame must come out as the same bytes in the next round. The search below relies on
    // it: if the bytes varied, an untitled frame would go unnoticed.
    QCOMPARE(untitled.at(kFrameCount), untitled.at(0));

    tile->setTmpDisplayString(QStringLiteral("LIVE"));
    const qsizetype changed = received.pictures.size();
    // Two more rounds, so that frames kept from before the title would show up again if they were
    // still used.
    QTRY_VERIFY_WITH_TIMEOUT(received.pictures.size() >= changed + 2 * kFrameCount, 10000);
    // A frame may have been queued before the title came; every later one carries it.
    for (qsizetype i = changed + 1; i < received.pictures.size(); ++i)
        QVERIFY2(!untitled.contains(received.pictures.at(i)), qPrintable(QString::number(i)));
}

void TstTileAnimation::stillPictureWhereNothingMayPlay_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QByteArray>("bytes");
    // Empty when nothing is said.
    QTest::addColumn<QString>("logged");

    const QByteArray gif = animationBytes(QStringLiteral("gif"));
    QByteArray pngBytes;
    {
        // The inner scope ends the buffer's life, and with it its hold on the array, before the
        // bytes are put into a row.
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        sourceFrames().first().save(&buffer, "png");
    }
    QByteArray webpBytes = vt::test::webpAnimation(sourceFrames(), kDelayMs);
    QTest::newRow("model that does not animate its keys") << "Velk-RV50"
                                                          << "anim.gif" << gif << "";
    // Played as "anim.gif" in the other tests; with the suffix in capitals the same bytes stay
    // still, and no warning is logged.
    QTest::newRow("suffix in capitals") << kAnimatedModel << "anim.GIF" << gif << "";
    // A WebP animation plays from a file but not from a data URI, and this too happens without a
    // warning.
    QTest::newRow("WebP data URI") << kAnimatedModel
                                   << QStringLiteral("data:image/webp;base64,")
            + QString::fromLatin1(webpBytes.toBase64())
                                   << QByteArray() << "";
    QTest::newRow("single frame") << kAnimatedModel << "one.gif"
                                  << vt::test::gifAnimation(sourceFrames().mid(0, 1), kDelayMs)
                                  << "shows one.gif as a still picture: it has a single frame";
    QTest::newRow("a still picture named as an animation")
        << kAnimatedModel << "png.webp" << pngBytes << "shows png.webp as a still picture: it has a single frame";
    // Starts like a GIF but has no frames, so it is the attempt to read it that fails.
    QTest::newRow("broken file") << kAnimatedModel << "broken.gif" << QByteArray("GIF89a\x48\x00\x48\x00 no frames")
                                 << "shows broken.gif as a still picture: it cannot be read as an animation";
}

void TstTileAnimation::stillPictureWhereNothingMayPlay()
{
    QFETCH(QString, modelKey);
    QFETCH(QString, image);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, logged);
    QVERIFY(openFixture(modelKey));
    // Decides whether the clock key can be used at all: on a model that does not animate its keys
    // it shows a still picture and never ticks.
    const bool animatedModel = ModelCatalogue::instance().isInModelList(QStringLiteral("animatedKeyModels"), modelKey);
    KeyFrames clock(m_keypad.get(), 4);
    QVERIFY(showPicture(4, QStringLiteral("clock.gif"), animationBytes("gif")));
    // Capturing starts after the clock's tile is set up, so the counts below are about the tested
    // picture.
    vt::test::LogCapture log;
    const int location = 3;
    KeyFrames received(m_keypad.get(), location);
    VTActionCanvasLabel* tile = showPicture(location, image, bytes);
    QVERIFY(tile);
    QVERIFY(tile->getTmpMotionGraphImage().isNull());
    // A playing tile owns its QMovie as a child, so finding none means that no player was left
    // behind.
    QCOMPARE(tile->findChild<QMovie*>(), nullptr);
    if (logged.isEmpty())
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("as a still picture")), 0);
    else
        QCOMPARE(log.count(QtWarningMsg, logged), 1);

    // The key gets its still picture, held to the still limit, and nothing after it.
    tile->sendThisPixmap();
    // The picture arrives through the event loop, so its arrival is waited for; a second one would
    // make the count wrong here or at the end.
    QTRY_COMPARE_WITH_TIMEOUT(received.pictures.size(), qsizetype(1), 5000);
    QVERIFY(received.pictures.first().size() <= kStillLimitBytes);
    // On a model without animated keys this wait would run into its timeout, so there the count is
    // compared at once.
    if (animatedModel)
        letFramesPass(clock, kFrameCount);
    QCOMPARE(received.pictures.size(), qsizetype(1));
}

void TstTileAnimation::stoppingStopsTheFrames_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("image");
    QTest::newRow("a still picture replaces the animation") << "still"
                                                            << "anim.gif";
    QTest::newRow("another animation replaces a data URI") << "replaced" << gifDataUri();
    QTest::newRow("the action is cleared") << "cleared" << gifDataUri();
    QTest::newRow("the tile is destroyed") << "destroyed" << gifDataUri();
}

void TstTileAnimation::stoppingStopsTheFrames()
{
    QFETCH(QString, how);
    QFETCH(QString, image);
    QVERIFY(openFixture(kAnimatedModel));
    const QByteArray gif = animationBytes(QStringLiteral("gif"));
    // A second key that keeps playing while the tested one stops. Without it, silence could also
    // mean that the whole keypad had stalled.
    KeyFrames clock(m_keypad.get(), 1);
    QVERIFY(showPicture(1, QStringLiteral("clock.gif"), gif));
    const int location = 2;
    KeyFrames received(m_keypad.get(), location);
    VTActionCanvasLabel* tile = showPicture(location, image, gif);
    QVERIFY(tile);
    QTRY_VERIFY_WITH_TIMEOUT(received.pictures.size() >= 2, 5000);
    // Becomes null when the player is destroyed, which is how the end of the animation is seen
    // below; a plain pointer would dangle.
    QPointer<QMovie> movie = tile->findChild<QMovie*>();
    QVERIFY(movie);
    // Read while the player is alive, because the file has to be looked for after it is gone.
    const QString playedFile = movie->fileName();
    QVERIFY(QFileInfo::exists(playedFile));

    QColor stillColour;
    if (how == QLatin1String("still")) {
        stillColour = QColor(Qt::red);
        // The picture must be on disk before the tile is told to show it.
        m_fixture->customImage(QStringLiteral("still.png"), stillColour);
        tile->setImage(QStringLiteral("still.png"));
        tile->sendThisPixmap();
    } else if (how == QLatin1String("replaced")) {
        tile->tryToStartMotionGraphMovie(gifDataUri());
    } else if (how == QLatin1String("cleared")) {
        tile->resetActionData();
        tile->clearThisPixmap();
    } else {
        // Taken out of the fixture's list first, so the fixture is not left holding a deleted
        // tile.
        m_fixture->tiles.removeOne(tile);
        delete tile;
        tile = nullptr;
    }
    // The player may be deleted later from the event loop, so this waits instead of checking once.
    QTRY_VERIFY(!movie);
    // A data URI's temporary file goes with its animation.
    if (image.startsWith(QLatin1String("data:")))
        QVERIFY(!QFileInfo::exists(playedFile));
    // Frames queued before the stop may still arrive and are not counted as a fault. The count is
    // taken once they are through, and the round that follows must add nothing.
    const qsizetype after = countAfterQueuedOnes(clock, received);
    QVERIFY(after >= 0);
    letFramesPass(clock, kFrameCount);

    if (how == QLatin1String("replaced")) {
        // The new animation plays from a file of its own.
        QVERIFY(received.pictures.size() > after);
        QVERIFY(tile->findChild<QMovie*>()->fileName() != playedFile);
        return;
    }
    // The clock has played a whole round since the count was taken, time enough for a player still
    // running to be noticed.
    QCOMPARE(received.pictures.size(), after);
    if (stillColour.isValid()) {
        QVERIFY(tile->getTmpMotionGraphImage().isNull());
        // Besides being quiet, the key must be left showing the still picture and not a late frame
        // of the animation.
        QVERIFY(closeTo(colourOf(received.pictures.last()), stillColour));
    }
}

void TstTileAnimation::closedDeviceGetsNoFramesAndResumesWhenOpened()
{
    QVERIFY(openFixture(kAnimatedModel));
    const int location = 2;
    KeyFrames received(m_keypad.get(), location);
    VTActionCanvasLabel* tile = showPicture(location, QStringLiteral("anim.gif"), animationBytes("gif"));
    QVERIFY(tile);
    QTRY_VERIFY_WITH_TIMEOUT(received.pictures.size() >= 2, 5000);
    // A plain pointer is enough here: closing the device pauses this same player, and opening it
    // again sets it running.
    QMovie* movie = tile->findChild<QMovie*>();
    QVERIFY(movie);

    VTDevice* device = m_fixture->device.get();
    // The wait below sees emissions that come after it begins, so the signal has to arrive through
    // the event loop and not during the call to close.
    QSignalSpy closed(device, &VTDevice::sigClosedHidDeviceConnection);
    device->closeHidDevice();
    QVERIFY(closed.wait(5000));
    // The player waits, holding the frame it showed last.
    QCOMPARE(movie->state(), QMovie::Paused);
    QVERIFY(!tile->getTmpMotionGraphImage().isNull());

    const qsizetype before = received.pictures.size();
    // The keypad notices the closing on its own side a little later; opening is held back until
    // the old connection is gone there.
    QTRY_VERIFY_WITH_TIMEOUT(!m_keypad->isConnected(), 5000);
    QVERIFY(m_fixture->openDevice());
    QCOMPARE(movie->state(), QMovie::Running);
    // A full round more than before, so a single picture sent on opening is not taken for a
    // resumed animation.
    QTRY_VERIFY_WITH_TIMEOUT(received.pictures.size() >= before + kFrameCount, 5000);
}

void TstTileAnimation::pageChangeAndRemovalStopTheFramesOnTheView_data()
{
    QTest::addColumn<bool>("removeAction");
    QTest::newRow("page change") << false;
    QTest::newRow("action deleted") << true;
}

void TstTileAnimation::pageChangeAndRemovalStopTheFramesOnTheView()
{
    QFETCH(bool, removeAction);
    const ProfileData scene = VTProfileManager::instance()->createProfile(kAnimatedModel, QString());
    // Makes the new scene the one saved for this model. It has to happen before the device
    // connects, as the view shows the scene at that moment.
    Utilities::saveDeviceConfig(kAnimatedModel, scene.folderName, scene.folderPath);
    const QByteArray gif = animationBytes(QStringLiteral("gif"));
    QDir().mkpath(scene.folderPath + QStringLiteral("/Images"));
    // Each key gets its own copy of the file, under the name that setPageActions writes into the
    // manifest.
    for (int location : {1, 2})
        QVERIFY(vt::test::writeBytes(scene.folderPath + QStringLiteral("/Images/anim%1.gif").arg(location), gif));
    setPageActions(scene.folderName, scene.folderPath, {1, 2});

    // Declared before the router, so it outlives the router and the device that is connected to
    // it.
    VirtualKeypad keypad(kAnimatedModel, QStringLiteral("V1"));
    QVERIFY(keypad.start(m_folder.path()));
    KeyFrames first(&keypad, 1);
    KeyFrames second(&keypad, 2);
    KeyFrames third(&keypad, 3);
    VTActionCanvasWidget router;
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(kAnimatedModel);
    VTDevice* device = router.onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    VTDeviceDisplayWidget* view = router.getDisplayWidgetList().value(0);
    // Null when the list is empty, so a missing view fails the check below instead of reading past
    // the end.
    QVERIFY(view);
    // Both keys must have played a full round first, or a key that never started would look like
    // one that stopped.
    QTRY_VERIFY_WITH_TIMEOUT(first.pictures.size() >= kFrameCount && second.pictures.size() >= kFrameCount, 10000);
    // Filled in the order of the view's tiles. The branches below count on location 1 coming
    // before location 2.
    QList<QPointer<QMovie>> movies;
    for (VTActionCanvasLabel* tile : view->getActionCanvasLabelList()) {
        if (QMovie* movie = tile->findChild<QMovie*>())
            movies.append(movie);
    }
    QCOMPARE(movies.size(), 2);

    if (removeAction) {
        // The key beside the removed one plays on and times its quiet.
        for (VTActionCanvasLabel* tile : view->getActionCanvasLabelList()) {
            if (tile->getLocation() == 2)
                tile->deleteAction();
        }
        QTRY_VERIFY(!movies.at(1));
        // Deleting one action must leave its neighbour's player alive.
        QVERIFY(movies.at(0));
        const qsizetype after = countAfterQueuedOnes(first, second);
        QVERIFY(after >= 0);
        letFramesPass(first, kFrameCount);
        QCOMPARE(second.pictures.size(), after);
    } else {
        // The next page has an animated key of its own, at another place: it times the quiet of the old keys.
        const QJsonArray pages = VTProfileManager::instance()
                                     ->getProfilePages(scene.folderName, scene.folderPath)
                                     .value(QLatin1String("Pages"))
                                     .toArray();
        // A new profile has to bring a second page with it, as the test moves to that one.
        QVERIFY(pages.size() > 1);
        const QString next = pages.at(1).toString();
        const QString nextPath = scene.folderPath + QStringLiteral("/profiles/") + next;
        QDir().mkpath(nextPath + QStringLiteral("/Images"));
        // The picture and the manifest of the next page are written before the page is changed, so
        // its key can start to play when the view loads it.
        QVERIFY(vt::test::writeBytes(nextPath + QStringLiteral("/Images/anim3.gif"), gif));
        setPageActions(next, nextPath, {3});
        view->onPageChanged(next);
        QTRY_VERIFY(!movies.at(0) && !movies.at(1));
        // The third key exists as an animation on the new page alone, so its frames are queued
        // behind the last ones of the old page.
        const qsizetype afterFirst = countAfterQueuedOnes(third, first);
        // Read directly after the first count with no events handled in between, so both counts
        // belong to the same moment.
        const qsizetype afterSecond = second.pictures.size();
        QVERIFY(afterFirst >= 0);
        letFramesPass(third, kFrameCount);
        QCOMPARE(first.pictures.size(), afterFirst);
        QCOMPARE(second.pictures.size(), afterSecond);
    }
    // Closes the device while the keypad it talks to still exists.
    router.closeAllDeviceConnected();
}

void TstTileAnimation::pluginPicturesReplaceAndGiveBackTheAnimation()
{
    // The plugin of the keys' action is installed by the fixture; the view shows the fixture's scene.
    m_fixture = std::make_unique<TileFixture>(kAnimatedModel);
    m_fixture->plugin(kAction, QJsonArray {});
    // A reference into the fixture, valid until cleanup resets it after the test.
    const ProfileData& scene = m_fixture->scene;
    Utilities::saveDeviceConfig(kAnimatedModel, scene.folderName, scene.folderPath);
    // Plugin pictures are sent to the keypad of the model the window shows.
    Utilities::saveCurrentDevice(kAnimatedModel);
    QDir().mkpath(scene.folderPath + QStringLiteral("/Images"));
    for (int location : {1, 2}) {
        QVERIFY(vt::test::writeBytes(
            scene.folderPath + QStringLiteral("/Images/anim%1.gif").arg(location), animationBytes("gif")));
    }
    // Uses the plugin's action in place of the default one, so that the plugin may set pictures on
    // these keys.
    setPageActions(scene.folderName, scene.folderPath, {1, 2}, kAction);

    VirtualKeypad keypad(kAnimatedModel, QStringLiteral("P1"));
    QVERIFY(keypad.start(m_folder.path()));
    KeyFrames clock(&keypad, 2);
    KeyFrames received(&keypad, 1);
    VTActionCanvasWidget router;
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(kAnimatedModel);
    VTDevice* device = router.onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    VTActionCanvasLabel* tile = nullptr;
    for (VTActionCanvasLabel* candidate : router.getAllActionCanvasLabel()) {
        // The tile is found by its location and stays null if there is none, which the check after
        // the loop catches.
        if (candidate->getLocation() == 1)
            tile = candidate;
    }
    QVERIFY(tile);
    const QList<QImage> expected = framesOnKey(kAnimatedModel, sourceFrames());
    // The last picture must show a source frame, so that a still picture sent on connecting does
    // not count as the animation playing.
    QTRY_VERIFY_WITH_TIMEOUT(
        received.pictures.size() >= 2 && shownFrame(received.pictures.last(), expected) >= 0, 10000);

    // A still picture of the plugin's replaces the key's animation on the device.
    QImage blue(72, 72, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "png");
    // Taken before the plugin's picture is set, as the player disappears because of it.
    const QPointer<QMovie> movie = tile->findChild<QMovie*>();
    QVERIFY(movie);
    router.onSetImage(
        tile->getContext(), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), 0, -1);
    // The tile gives up its frame within the call itself, while the player may take until later to
    // be destroyed; hence one plain check and one that waits.
    QVERIFY(tile->getTmpMotionGraphImage().isNull());
    QTRY_VERIFY(!movie);
    const qsizetype after = countAfterQueuedOnes(clock, received);
    QVERIFY(after >= 0);
    // Looked at after the queued frames have passed, so the last picture is the plugin's and not a
    // leftover frame.
    QVERIFY(closeTo(colourOf(received.pictures.last()), Qt::blue));
    letFramesPass(clock, kFrameCount);
    QCOMPARE(received.pictures.size(), after);

    // Taken away again, the key's own animation plays once more.
    router.onSetImage(tile->getContext(), QString(), 0, -1);
    // Counted from the quiet state, so a whole round of new pictures is needed; sending the still
    // picture once more would not be enough.
    QTRY_VERIFY_WITH_TIMEOUT(received.pictures.size() >= after + kFrameCount, 5000);
    QVERIFY(shownFrame(received.pictures.last(), expected) >= 0);
    router.closeAllDeviceConnected();
}

QTEST_MAIN(TstTileAnimation)
#include "tst_tileanimation.moc"
