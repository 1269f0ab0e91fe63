/*
 * Sends tile pictures to a VirtualKeypad over a socket folder and checks what arrives there, along
 * with what the tile announces through sigSendImageData. A test opens a fixture on the keypad,
 * fills a tile's record, notes the keypad's finish count, sends, and waits for the count to rise
 * before it reads the key's picture, because delivery is asynchronous. Two tests work on a fixture
 * with no keypad and check the tile alone. The keypad and the fixture are members, so cleanup()
 * can drop them after each test while the folder stays for the whole run.
 */
#include "keypadtilefixture.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using vt::test::TileFixture;

namespace {

const QString kAction = QStringLiteral("com.example.counter.action");
// Matched against the keypad's log of received commands to pick out the clear commands.
constexpr quint8 kClearKeyCommand = 0x12;

// A picture JPEG cannot squeeze much: the quality ladder has to walk down to meet the limit.
QString noisyDataUri(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    // The fixed seed gives the same pixels in every run, so the encoded size, and with it the
    // outcome of the byte limit test, does not vary.
    QRandomGenerator random(7);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// One even colour survives JPEG almost unchanged, so the tests can recognise it with a modest
// tolerance.
QString flatDataUri(const QColor& color)
{
    QImage image(72, 72, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

// Tests share these members but no tiles: each one opens its own fixture, and a failed check
// returns early without skipping cleanup().
class TstTileSending : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void byteLimitHeld_data();
    void byteLimitHeld();
    void heldKeyIsShrunkOnBlack();
    void heldLookFollowsThePluginsPicture();
    void toggledPicturesShowInTurn();
    void secondaryScreenGetsNoFinish();
    void nothingSentWhenSendingIsOffOrNoPicture();
    void closedDeviceStillMirrorsTheDataUri();
    void clearCommandKeepsTheWholeKeyNumber();
    void exchangeSwapsOnlyTheRunTimeTitleImageAndTarget();
    void hotkeySwitchShowsEachPhasePicture_data();
    void hotkeySwitchShowsEachPhasePicture();

private:
    // A fixture whose device object is open on a virtual keypad of the model.
    TileFixture* openFixture(const QString& modelKey);
    // Key 2 of a fresh fixture with a plugin's action showing a white picture; null when the fixture did not open.
    VTActionCanvasLabel* whiteKey();
    // Sends the tile's picture, held or not, after it was given the plugin's picture of that colour (none: the
    // picture it has), and tells whether the keypad then shows the colour in the middle and the held look's black
    // corner or the colour there: "ok", else what is wrong.
    QString sentPicture(VTActionCanvasLabel* tile, bool held, const QColor& pluginColour, const QColor& expected);

    // Declared first and so destroyed last: the keypad and the fixture both rely on the folder
    // while they exist.
    vt::test::SocketFolder m_folder;
    // Filled together with m_fixture by openOnVirtualKeypad() and empty between tests, so the
    // tests that build a local fixture must not touch it.
    std::unique_ptr<VirtualKeypad> m_keypad;
    std::unique_ptr<TileFixture> m_fixture;
};

void TstTileSending::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // Set once, before any fixture is opened, and to the same folder that openFixture() passes on.
    qputenv("VANTOR_VIRTUAL_DEVICES", m_folder.path().toLocal8Bit());
}

void TstTileSending::cleanup()
{
    // The fixture goes first, as its device object is open on the keypad; the other order would
    // take the keypad away from under an open device.
    m_fixture.reset();
    m_keypad.reset();
}

TileFixture* TstTileSending::openFixture(const QString& modelKey)
{
    // The result belongs to m_fixture and lives until cleanup(), so callers must not delete it.
    // They check it for null before use.
    return vt::test::openOnVirtualKeypad(modelKey, m_folder.path(), kAction, m_fixture, m_keypad);
}

void TstTileSending::byteLimitHeld_data()
{
    // The limit is a number of bytes of the encoded picture, and it is lower while an animation
    // frame is present.
    QTest::addColumn<bool>("animating");
    QTest::addColumn<int>("limit");
    QTest::newRow("still picture: 9000 bytes") << false << 9000;
    QTest::newRow("while an animation frame is present: 3000 bytes") << true << 3000;
}

void TstTileSending::byteLimitHeld()
{
    QFETCH(bool, animating);
    QFETCH(int, limit);
    TileFixture* fixture = openFixture(QStringLiteral("Vantor[L714V2]"));
    QVERIFY(fixture);
    VTActionCanvasLabel* tile = fixture->tile(3);
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    // This id comes back as the first argument of the mirror signal below.
    record.actionID = QStringLiteral("id-3");
    record.states = QJsonArray {TileFixture::state(noisyDataUri(120))};
    tile->setActionData(record);
    // A flat blue frame would compress to very little and never test the limit, so noise is laid
    // over it as the background. mid(22) cuts off "data:image/png;base64,", which is 22 characters
    // long, and leaves the bare base64.
    if (animating) {
        QImage frame(120, 120, QImage::Format_RGB32);
        frame.fill(Qt::blue);
        tile->setTmpMotionGraphImage(frame);
        // The knob background takes precedence over the frame, and is still held to the animation's limit.
        tile->setTmpBackgroundImage(QImage::fromData(QByteArray::fromBase64(noisyDataUri(120).mid(22).toLatin1())));
    }
    // Connected after the record is set, so it counts what the send emits and nothing earlier.
    QSignalSpy mirror(tile, &VTActionCanvasLabel::sigSendImageData);
    const int finishes = m_keypad->finishCount();
    tile->sendThisPixmap();

    // Waits for the finish and not merely for some bytes, so the picture read next is the complete
    // one.
    QTRY_COMPARE_WITH_TIMEOUT(m_keypad->finishCount(), finishes + 1, 5000);
    const QByteArray bytes = m_keypad->keyImage(3);
    // These two bytes open every JPEG.
    QVERIFY(bytes.startsWith("\xff\xd8"));
    QVERIFY2(bytes.size() <= limit, qPrintable(QString::number(bytes.size())));
    // A lower bound as well: more than 3000 bytes for the limit of 9000, more than 1000 for 3000.
    // Quality thrown away far beyond what the limit asks for fails here.
    QVERIFY(bytes.size() > limit / 3);
    QCOMPARE(mirror.size(), 1);
    QCOMPARE(mirror.at(0).at(0).toString(), QStringLiteral("id-3"));
    // The mirror carries the very bytes the keypad got.
    QCOMPARE(mirror.at(0).at(4).toByteArray(), bytes);
}

// Prepares the tile without sending anything, so the keypad's first picture for key 2 is the one
// the calling test asks for.
VTActionCanvasLabel* TstTileSending::whiteKey()
{
    TileFixture* fixture = openFixture(QStringLiteral("Vantor[L714V2]"));
    if (!fixture)
        return nullptr;
    VTActionCanvasLabel* tile = fixture->tile(2);
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    record.states = QJsonArray {TileFixture::state(flatDataUri(Qt::white))};
    tile->setActionData(record);
    return tile;
}

void TstTileSending::heldKeyIsShrunkOnBlack()
{
    VTActionCanvasLabel* tile = whiteKey();
    QVERIFY(tile);

    tile->onKeyDown(true);
    tile->sendThisPixmap();
    // Key 2 had no picture before, so any bytes at all mean that the held one has arrived. After
    // the release below this would no longer do, and the finish count is used instead.
    QTRY_VERIFY_WITH_TIMEOUT(!m_keypad->keyImage(2).isEmpty(), 5000);
    const QImage held = QImage::fromData(m_keypad->keyImage(2));
    const int size = held.width();
    QVERIFY(qGray(held.pixel(1, 1)) < 30);
    QVERIFY(qGray(held.pixel(size / 2, size / 2)) > 225);
    // The margin is 10 % of the shrunk size on each side.
    const int margin = int(int(size * 0.8) * 0.2 * 0.5);
    // For a picture 120 wide the shrunk size is 96 and the margin int(9.6) = 9, so black is
    // expected at x = 6 and white at x = 12. Staying three pixels off the edge keeps JPEG blur out
    // of the check.
    QVERIFY(qGray(held.pixel(margin - 3, size / 2)) < 40);
    QVERIFY(qGray(held.pixel(margin + 3, size / 2)) > 200);

    tile->onKeyDown(false);
    // Read before the send; read after it, the count might already include the new picture and the
    // wait would time out.
    const int finishes = m_keypad->finishCount();
    tile->sendThisPixmap();
    QTRY_COMPARE_WITH_TIMEOUT(m_keypad->finishCount(), finishes + 1, 5000);
    // The corner is white again, so the shrinking was applied to what was sent and not kept in the
    // tile's own picture.
    QVERIFY(qGray(QImage::fromData(m_keypad->keyImage(2)).pixel(1, 1)) > 225);
}

// The key's state is set first, then the picture, then the send, so one call covers a picture
// arriving while the key is held. It returns text instead of using QVERIFY, which can leave only
// functions returning void; the caller's check then reports which step failed.
QString TstTileSending::sentPicture(
    VTActionCanvasLabel* tile, bool held, const QColor& pluginColour, const QColor& expected)
{
    tile->onKeyDown(held);
    // An invalid colour leaves the tile with the picture it has, which is how the callers test a
    // plain press or release.
    if (pluginColour.isValid())
        tile->setTmpDisplayImageData(Utilities::getImageFromDataURIScheme(flatDataUri(pluginColour)));
    const int finishes = m_keypad->finishCount();
    tile->sendThisPixmap();
    // qWaitFor() reports a timeout as false, so the helper can answer in its own way after five
    // seconds.
    if (!QTest::qWaitFor([&] { return m_keypad->finishCount() > finishes; }, 5000))
        return QStringLiteral("nothing sent");
    const QImage picture = QImage::fromData(m_keypad->keyImage(2));
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    const QColor corner = picture.pixelColor(1, 1);
    // The tolerance is 39 in each channel, wider than flat colours need in themselves, to leave
    // room for JPEG's colour rounding.
    const bool matches = qAbs(middle.red() - expected.red()) < 40 && qAbs(middle.blue() - expected.blue()) < 40
        && qAbs(middle.green() - expected.green()) < 40;
    // Pixel (1, 1) lies in the black margin of the held look; on a released key the picture
    // reaches into the corner.
    const bool cornerRight = held ? qGray(corner.rgb()) < 30 : qAbs(corner.red() - expected.red()) < 40;
    return matches && cornerRight ? QStringLiteral("ok") : QStringLiteral("wrong picture");
}

void TstTileSending::heldLookFollowsThePluginsPicture()
{
    VTActionCanvasLabel* tile = whiteKey();
    QVERIFY(tile);
    // Left invalid on purpose of the helper, where it means "no new picture from the plugin".
    const QColor unchanged;
    // Pressed, a plugin's answer while held, let go, pressed again: each time the picture of that moment.
    QCOMPARE(sentPicture(tile, true, unchanged, Qt::white), QStringLiteral("ok"));
    // The key is already held when red arrives, so a held picture prepared at the press would
    // still be white and fail.
    QCOMPARE(sentPicture(tile, true, Qt::red, Qt::red), QStringLiteral("ok"));
    // Nothing new is handed over, so the red received during the hold must outlast the release.
    QCOMPARE(sentPicture(tile, false, unchanged, Qt::red), QStringLiteral("ok"));
    QCOMPARE(sentPicture(tile, true, unchanged, Qt::red), QStringLiteral("ok"));
    // Release and new picture fall together: neither the red one nor the held look may show.
    QCOMPARE(sentPicture(tile, false, Qt::blue, Qt::blue), QStringLiteral("ok"));
    QCOMPARE(sentPicture(tile, true, unchanged, Qt::blue), QStringLiteral("ok"));
    // Red was shown held before, then blue; the key must follow the change back as well as the
    // change away.
    QCOMPARE(sentPicture(tile, true, Qt::red, Qt::red), QStringLiteral("ok"));
    tile->onKeyDown(false);
}

void TstTileSending::toggledPicturesShowInTurn()
{
    VTActionCanvasLabel* tile = whiteKey();
    QVERIFY(tile);
    // A toggle's two pictures in turn, then more pictures in turn than the key keeps encoded, each round held and
    // let go: every send shows the picture of its moment, never one kept from before.
    const QList<QColor> toggle {Qt::red, Qt::blue};
    // Six pictures in two looks each, against the toggle's two.
    const QList<QColor> many {Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::magenta, Qt::cyan};
    for (const QList<QColor>& colours : {toggle, many}) {
        // The second round brings back pictures already sent in the first, which is where a stored
        // encoding could be picked up for the wrong picture or the wrong look.
        for (int round = 0; round < 2; ++round) {
            for (const QColor& colour : colours) {
                const QString where = QStringLiteral("%1 in round %2").arg(colour.name()).arg(round);
                // The colour is handed over in this step only. The two sends after it, held and
                // released, have to work from what the tile remembers.
                QCOMPARE(sentPicture(tile, false, colour, colour), QStringLiteral("ok"));
                QVERIFY2(sentPicture(tile, true, QColor(), colour) == QStringLiteral("ok"), qPrintable(where));
                QVERIFY2(sentPicture(tile, false, QColor(), colour) == QStringLiteral("ok"), qPrintable(where));
            }
        }
    }
    tile->onKeyDown(false);
}

void TstTileSending::secondaryScreenGetsNoFinish()
{
    TileFixture* fixture = openFixture(QStringLiteral("LIRU"));
    QVERIFY(fixture);
    VTActionCanvasLabel* tile = fixture->tile(4, QStringLiteral("SecondaryScreen"));
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    record.states = QJsonArray {TileFixture::state(flatDataUri(Qt::red))};
    tile->setActionData(record);
    // Both corner points belong to the rectangle, so it covers x 10 to 109 and y 20 to 69, that is
    // 100 by 50 pixels.
    tile->setTmpBackgroundImageRect(QRect(QPoint(10, 20), QPoint(109, 69)));

    const ImageStruct struct19 = tile->getThisImageDataStruct();
    QCOMPARE(struct19.type, int(ImageStructType::SecondaryScreenImage));
    QCOMPARE(struct19.rect, QRect(QPoint(10, 20), QPoint(109, 69)));

    // Counts every message the keypad decodes, which gives the test something to wait for when no
    // finish is due.
    QSignalSpy decoded(m_keypad.get(), &VirtualKeypad::messageDecoded);
    tile->sendThisPixmap();
    // Waiting here puts the first message in place before the clear is sent, so the count of 2
    // below stands for one message from each call.
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->secondaryImageRect(4) == QRect(QPoint(10, 20), QPoint(109, 69)), 5000);
    // Clearing a secondary screen draws it again instead.
    tile->clearThisPixmap();
    QTRY_COMPARE_WITH_TIMEOUT(decoded.size(), 2, 5000);
    // Checked after both messages have arrived, so it covers the redraw as well as the first send.
    QCOMPARE(m_keypad->finishCount(), 0);

    // The same controller on another model is an ordinary key image.
    TileFixture other(QStringLiteral("Vantor[L714V2]"));
    // This fixture has no keypad; the type of the picture is decided from the model and the
    // controller, and the record is the same one.
    VTActionCanvasLabel* plain = other.tile(4, QStringLiteral("SecondaryScreen"));
    plain->setActionData(record);
    QCOMPARE(plain->getThisImageDataStruct().type, int(ImageStructType::KeyImage));
}

void TstTileSending::nothingSentWhenSendingIsOffOrNoPicture()
{
    TileFixture* fixture = openFixture(QStringLiteral("Vantor[L714V2]"));
    QVERIFY(fixture);
    // The two silent cases differ: this tile has no action and so no picture, while the next has a
    // picture but is told not to send it.
    VTActionCanvasLabel* empty = fixture->tile(0);
    VTActionCanvasLabel* off = fixture->tile(1);
    ActionData record = off->getActionData();
    record.uuid = kAction;
    record.states = QJsonArray {TileFixture::state(flatDataUri(Qt::red))};
    off->setActionData(record);
    off->setSendImageState(VTActionCanvasLabel::DoNotSend);
    QSignalSpy emptyMirror(empty, &VTActionCanvasLabel::sigSendImageData);
    QSignalSpy offMirror(off, &VTActionCanvasLabel::sigSendImageData);

    empty->sendThisPixmap();
    off->sendThisPixmap();
    // A marker sent after them arrives alone.
    VTActionCanvasLabel* marker = fixture->tile(5);
    // That something does not arrive cannot be waited for. The marker goes out last over the same
    // connection, so once it is there, anything the first two tiles had sent would be there too.
    marker->setActionData(record);
    marker->sendThisPixmap();
    QTRY_COMPARE_WITH_TIMEOUT(m_keypad->finishCount(), 1, 5000);
    // The keypad holds a picture for key 5 alone, which rules out the other two by number as well
    // as by count.
    QCOMPARE(m_keypad->keyImages().keys(), QList<int> {5});
    // The mirror stays silent too, so it follows real sends and not mere calls.
    QCOMPARE(emptyMirror.size(), 0);
    QCOMPARE(offMirror.size(), 0);
}

void TstTileSending::closedDeviceStillMirrorsTheDataUri()
{
    // Built directly and never opened on a keypad, so the signal is all that a send can produce.
    TileFixture fixture(QStringLiteral("Vantor[L714V2]"));
    fixture.plugin(kAction, QJsonArray {});
    VTActionCanvasLabel* tile = fixture.tile(6);
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    record.actionID = QStringLiteral("id-6");
    record.states = QJsonArray {TileFixture::state(flatDataUri(Qt::green))};
    tile->setActionData(record);
    QSignalSpy mirror(tile, &VTActionCanvasLabel::sigSendImageData);

    tile->sendThisPixmap();
    tile->clearThisPixmap();
    // Both calls emit before they return, so no waiting is needed. The first signal carries JPEG
    // bytes; the second, from the clear, carries the key number in argument 1 and an empty
    // picture.
    QCOMPARE(mirror.size(), 2);
    QVERIFY(mirror.at(0).at(4).toByteArray().startsWith("\xff\xd8"));
    QCOMPARE(mirror.at(1).at(1).toInt(), 6);
    QVERIFY(mirror.at(1).at(4).toByteArray().isEmpty());
}

void TstTileSending::clearCommandKeepsTheWholeKeyNumber()
{
    TileFixture* fixture = openFixture(QStringLiteral("Vantor[L714V2]"));
    QVERIFY(fixture);
    VTActionCanvasLabel* low = fixture->tile(5);
    VTActionCanvasLabel* high = fixture->tile(300);
    // Drops what opening the device may have logged, leaving the commands of the two clears.
    m_keypad->clearReceivedCommands();
    low->clearThisPixmap();
    high->clearThisPixmap();
    // Key 300 is handled after key 5, so when its picture is here the clear command for key 5 has
    // been received as well.
    QTRY_VERIFY_WITH_TIMEOUT(!m_keypad->keyImage(300).isEmpty(), 5000);

    QList<quint16> cleared;
    for (const VirtualKeypad::ReceivedCommand& command : m_keypad->receivedCommands()) {
        if (command.command == kClearKeyCommand)
            cleared.append(command.argument);
    }
    // Key 300 cut to one byte would have blanked key 44.
    QCOMPARE(cleared, QList<quint16> {5});
    QVERIFY(qGray(QImage::fromData(m_keypad->keyImage(300)).pixel(2, 2)) < 10);
}

void TstTileSending::exchangeSwapsOnlyTheRunTimeTitleImageAndTarget()
{
    TileFixture fixture(QStringLiteral("Vantor[L714V2]"));
    VTActionCanvasLabel* a = fixture.tile(0);
    VTActionCanvasLabel* b = fixture.tile(1);
    a->setTmpDisplayString(QStringLiteral("A"));
    a->setTmpDisplayImageData("a");
    a->setTarget(2);
    // Set on one tile only, to show that the rectangle is not part of the exchange.
    a->setTmpBackgroundImageRect(QRect(1, 1, 5, 5));
    b->setTmpDisplayString(QStringLiteral("B"));

    VTActionCanvasLabel::exchangeTmpDisplayData(a, b);
    // Text, image and target have changed sides: the first tile now has B and target 0, the value
    // the second never changed, while the second has the image and target 2.
    QCOMPARE(a->getTmpDisplayString(), QStringLiteral("B"));
    QCOMPARE(b->getTmpDisplayImageData(), QByteArray("a"));
    QCOMPARE(b->getTarget(), 2);
    QCOMPARE(a->getTarget(), 0);
    QCOMPARE(a->getTmpBackgroundImageRect(), QRect(1, 1, 5, 5));
    // With a null partner nothing is exchanged, and the first tile keeps what it had.
    VTActionCanvasLabel::exchangeTmpDisplayData(a, nullptr);
    QCOMPARE(a->getTmpDisplayString(), QStringLiteral("B"));
}

void TstTileSending::hotkeySwitchShowsEachPhasePicture_data()
{
    // The first colour belongs to phase 0, where the test starts, and the second to the phase
    // after one press.
    QTest::addColumn<bool>("ownPictures");
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    // As the catalogue makes the switch: one state per phase, each with its shipped picture.
    QTest::newRow("shipped pictures, one per state") << false << QColor(Qt::red) << QColor(Qt::green);
    // Pictures the user gave each phase win over the shipped ones.
    QTest::newRow("the user's phase pictures") << true << QColor(Qt::blue) << QColor(Qt::yellow);
}

// Each press of a Hotkey Switch key turns it to its other phase, and the keypad gets that phase's picture.
void TstTileSending::hotkeySwitchShowsEachPhasePicture()
{
    QFETCH(bool, ownPictures);
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    const QString hotkeySwitch = QStringLiteral("com.corvel.vantor.system.hotkeySwitch");
    // Calls the helper directly because openFixture() would open with the counter action instead
    // of the switch.
    TileFixture* fixture = vt::test::openOnVirtualKeypad(
        QStringLiteral("Vantor[L714V2]"), m_folder.path(), hotkeySwitch, m_fixture, m_keypad);
    QVERIFY(fixture);
    VTActionCanvasLabel* tile = fixture->tile(4);
    ActionData record = tile->getActionData();
    record.uuid = hotkeySwitch;
    QJsonObject firstState = TileFixture::state(flatDataUri(Qt::red));
    if (ownPictures) {
        // Both phase pictures sit in the first state, Image0 for phase 0 and Image1 for phase 1;
        // the second state is left as it was.
        firstState.insert(QStringLiteral("Image0"), flatDataUri(Qt::blue));
        firstState.insert(QStringLiteral("Image1"), flatDataUri(Qt::yellow));
    }
    record.states = QJsonArray {firstState, TileFixture::state(flatDataUri(Qt::green))};
    // Fixes the starting phase, so the first picture is known before any key is pressed.
    record.settings.insert(QStringLiteral("Index"), 0);
    tile->setActionData(record);

    // The colour in the upper middle of the picture the keypad got last (the title is drawn at the bottom).
    const auto shownColour = [this] {
        const QImage picture = QImage::fromData(m_keypad->keyImage(4));
        // A quarter of the way down keeps clear of the title. With no picture yet the invalid
        // colour is returned, since a null image has no pixels to read.
        return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 4);
    };
    // Wider than a check on undamaged pixels would need, because these colours have been through
    // JPEG.
    const auto near = [](const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
    };
    int finishes = m_keypad->finishCount();
    tile->sendThisPixmap();
    QTRY_COMPARE_WITH_TIMEOUT(m_keypad->finishCount(), finishes + 1, 5000);
    QVERIFY2(near(shownColour(), first), qPrintable(shownColour().name()));

    // Two presses: the first leads to the other phase, the second has to lead back, so a switch
    // that moves on just once fails.
    for (const QColor& expected : {second, first}) {
        // Noted before the press, because the press itself sends the picture: there is no
        // sendThisPixmap() in this loop. One rise of the count is expected for the down and up
        // together.
        finishes = m_keypad->finishCount();
        tile->performActionKeyDown();
        tile->performActionKeyUp();
        QTRY_COMPARE_WITH_TIMEOUT(m_keypad->finishCount(), finishes + 1, 5000);
        QVERIFY2(near(shownColour(), expected),
            qPrintable(shownColour().name() + QStringLiteral(" for ") + expected.name()));
    }
}

QTEST_MAIN(TstTileSending)
#include "tst_tilesending.moc"
