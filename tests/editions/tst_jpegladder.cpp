/*
 * Checks the choice of JPEG quality that brings a key picture under a byte limit. JpegLadder is
 * measured against linearWalk(), a plain version that encodes anew at each step, and the bytes of
 * both must be equal. Further tests count the encodings, start the search from a remembered
 * quality and follow a marked picture through the turn its model needs. The pictures are drawn
 * here from a fixed seed, so data functions and tests can rebuild the same one.
 */
#include "editions/jpegladder.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <QtTest>

namespace {

// A key picture with the detail that makes JPEG sizes vary with quality: a gradient, a few shapes and some noise.
QImage keyImage(int width, int height, QImage::Format format = QImage::Format_ARGB32_Premultiplied, quint32 seed = 7)
{
    // QPainter cannot draw on an Indexed8 image, one of the formats tested, so the picture is made
    // in a format it supports and converted at the end.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(20, 40, 200));
    gradient.setColorAt(1, QColor(240, 180, 20));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(width * 0.2, height * 0.2, width * 0.5, height * 0.4));
    painter.fillRect(QRectF(width * 0.1, height * 0.7, width * 0.8, height * 0.1), QColor(30, 200, 90));
    // Painting has to be finished before the pixels are changed directly through the image below.
    painter.end();
    // The fixed seed matters to the search test, which measures one picture in its data function
    // and encodes another built by the same call. For 96 by 96 pixels the loop sets 9216 / 6 =
    // 1536 pixels, some possibly twice.
    QRandomGenerator random(seed);
    for (int i = 0; i < width * height / 6; ++i)
        image.setPixelColor(random.bounded(width), random.bounded(height), QColor::fromRgb(random.generate()));
    return image.convertToFormat(format);
}

// The ladder as plainly as it can be written: turn and encode again at every step. Angles are whole turns of
// 90 degrees, written between 0 and 359 so the turn is exact.
QByteArray linearWalk(const QImage& image, int angle, int limit)
{
    // The remainder keeps the sign in C++, hence the added 360: -270 becomes 90, and 450 becomes
    // 90 through the first remainder.
    const int turn = ((angle % 360) + 360) % 360;
    const QImage picture = turn == 0 ? image : image.transformed(QTransform().rotate(turn));
    QByteArray bytes;
    // The steps are 100, 96 and so on down to 4 and 0, which makes 26. The first that fits is the
    // highest that fits, provided the walk starts at the top.
    for (int quality = 100; quality >= 0; quality -= 4) {
        // Emptying the array makes the size compared below that of this quality alone.
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG", quality);
        if (bytes.size() <= limit)
            return bytes;
    }
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality -1 leaves the choice to Qt. This result is returned whatever its size, so a caller
    // may get more than the limit.
    picture.save(&buffer, "JPG", -1);
    return bytes;
}

// A picture that shows which way it was turned: a red block in its top-left corner on grey, wider than high.
QImage markedImage()
{
    // Unequal sides make a quarter turn visible in the size, and the corner block tells 90 from
    // 270 and 0 from 180.
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.fillRect(0, 0, 30, 20, Qt::red);
    return image;
}

// JPEG does not keep colours exactly, so red is tested with margins. The grey of markedImage(),
// 128 in each channel, fails all three conditions.
bool isRed(const QImage& image, int x, int y)
{
    const QColor colour = image.pixelColor(x, y);
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

} // namespace

class TestJpegLadder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void meetsTheLimit_data();
    void meetsTheLimit();
    void sameBytesAsThePlainWalk_data();
    void sameBytesAsThePlainWalk();
    void fallsBackWhenNothingFits();
    void searchFromAStartEndsWhereTheWalkEnds_data();
    void searchFromAStartEndsWhereTheWalkEnds();
    void nullImageGivesNoBytes();
    void turnsAsTheModelNeeds_data();
    void turnsAsTheModelNeeds();
};

void TestJpegLadder::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TestJpegLadder::meetsTheLimit_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("limit");
    for (int side : {72, 96, 112, 120, 140}) {
        for (int limit : {9000, 3000})
            QTest::newRow(qPrintable(QStringLiteral("%1 px within %2 bytes").arg(side).arg(limit))) << side << limit;
    }
}

void TestJpegLadder::meetsTheLimit()
{
    QFETCH(int, side);
    QFETCH(int, limit);

    int encodes = 0;
    const QImage image = keyImage(side, side);
    const QByteArray bytes = JpegLadder::encode(image, 0, limit, &encodes);
    QVERIFY(bytes.size() <= limit);
    // These two bytes are the marker that opens a JPEG stream.
    QVERIFY(bytes.startsWith("\xFF\xD8"));
    QVERIFY(encodes >= 1 && encodes <= JpegLadder::qualities().size());

    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "JPG"));
    QCOMPARE(decoded.size(), image.size());
    // The highest quality that fits was taken: one step up does not fit.
    if (encodes > 1) {
        // After n encodings the walk ended at index n - 1, so index n - 2 is the step just above.
        // With three encodings that is index 1, quality 96, and it must be too large.
        const int higher = JpegLadder::qualities().at(encodes - 2);
        QByteArray larger;
        QBuffer buffer(&larger);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", higher);
        QVERIFY(larger.size() > limit);
    }
}

void TestJpegLadder::sameBytesAsThePlainWalk_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("limit");

    const QList<QPair<const char*, QImage::Format>> formats
        = {{"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied}, {"ARGB32", QImage::Format_ARGB32},
            {"RGB32", QImage::Format_RGB32}, {"RGB888", QImage::Format_RGB888}, {"BGR888", QImage::Format_BGR888},
            {"RGB16", QImage::Format_RGB16}, {"RGBA8888", QImage::Format_RGBA8888},
            {"Grayscale8", QImage::Format_Grayscale8}, {"Indexed8", QImage::Format_Indexed8}};
    for (const auto& [name, format] : formats) {
        // The angles -270 and 450 both come to 90, so these rows also cover angles outside 0 to
        // 359.
        for (int angle : {0, 90, 180, 270, -270, 450}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 turned %2").arg(name).arg(angle)))
                << format << angle << (angle == 0 ? 3000 : 9000);
        }
    }
}

void TestJpegLadder::sameBytesAsThePlainWalk()
{
    QFETCH(QImage::Format, format);
    QFETCH(int, angle);
    QFETCH(int, limit);

    // The sides differ, so a turn by the wrong quarter would change the size of the picture as
    // well as its content.
    const QImage image = keyImage(96, 72, format);
    QCOMPARE(JpegLadder::encode(image, angle, limit), linearWalk(image, angle, limit));
}

void TestJpegLadder::fallsBackWhenNothingFits()
{
    const QImage image = keyImage(120, 120);
    int encodes = 0;
    // Ten bytes are too few for a JPEG of this picture, which forces the search through the whole
    // ladder.
    const QByteArray bytes = JpegLadder::encode(image, 0, 10, &encodes);
    // All 26 qualities tried, then the default quality, returned although it is too large.
    QCOMPARE(encodes, 27);
    QVERIFY(bytes.size() > 10);

    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", -1);
    QCOMPARE(bytes, expected);
    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "JPG"));
    QCOMPARE(decoded.size(), image.size());
}

void TestJpegLadder::searchFromAStartEndsWhereTheWalkEnds_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("mostEncodes");
    // A limit the walk meets some steps below the top, and the step it ends on there.
    const QImage image = keyImage(96, 96);
    int walkEncodes = 0;
    JpegLadder::encode(image, 0, 6000, &walkEncodes);
    // Turns the number of encodings back into a quality: four encodings tried 100, 96, 92 and 88,
    // and 100 - 4 * 3 = 88.
    const int ending = 100 - 4 * (walkEncodes - 1);
    // Two encodings are needed even from the right step: one that fits, and the step above to
    // prove that it does not.
    QTest::newRow("started where the last one ended") << ending << 6000 << 2;
    QTest::newRow("started one step too high") << ending + 4 << 6000 << 2;
    QTest::newRow("started far below") << 20 << 6000 << 30;
    // One above a step is not on the ladder, yet the result must be the same bytes as the walk
    // gives, within three encodings.
    QTest::newRow("started between two steps") << ending + 1 << 6000 << 3;
    // Nothing lies above 100, so one encoding that fits settles it.
    QTest::newRow("started at the top, which fits") << 100 << 1000000 << 1;
    // Starting at the fallback must spare the 27 encodings of the full walk when the picture still
    // does not fit.
    QTest::newRow("started at the fallback, nothing fits") << -1 << 10 << 2;
}

void TestJpegLadder::searchFromAStartEndsWhereTheWalkEnds()
{
    QFETCH(int, start);
    QFETCH(int, limit);
    QFETCH(int, mostEncodes);
    const QImage image = keyImage(96, 96);
    // The variable works both ways: it gives the starting quality and receives the step the search
    // ended on, which the second call below starts from.
    int quality = start;
    int encodes = 0;
    const QByteArray bytes = JpegLadder::encodeFrom(image, 0, limit, &quality, &encodes);
    QCOMPARE(bytes, linearWalk(image, 0, limit));
    QVERIFY2(encodes <= mostEncodes, qPrintable(QString::number(encodes)));
    // The step it ended on is the next start: from there the same picture costs at most two encodings.
    int again = 0;
    QCOMPARE(JpegLadder::encodeFrom(image, 0, limit, &quality, &again), bytes);
    QVERIFY(again <= 2);
}

void TestJpegLadder::nullImageGivesNoBytes()
{
    // Starting at -1 shows that the count is really set to 0 and not just left alone.
    int encodes = -1;
    QVERIFY(JpegLadder::encode(QImage(), 90, 9000, &encodes).isEmpty());
    QCOMPARE(encodes, 0);
    QVERIFY(Utilities::getImageByteArrayData("Velk-RV50", QImage(), 9000).isEmpty());
}

void TestJpegLadder::turnsAsTheModelNeeds_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<int>("storedAngle");
    // The point names a corner, not a pixel: x is 0 for left and 1 for right, y is 0 for top and 1
    // for bottom.
    QTest::addColumn<QPoint>("redCorner");
    // True where the turn is 0 or 180 degrees, so that width and height keep their places; a
    // quarter turn swaps them.
    QTest::addColumn<bool>("upright");

    // Where the red top-left block ends up: 90 degrees turns it clockwise to the top right.
    QTest::newRow("unturned model") << "Vantor[L719]" << 0 << QPoint(0, 0) << true;
    QTest::newRow("three-knob keypad, 90") << "Velk-RV50" << 0 << QPoint(1, 0) << false;
    QTest::newRow("trailing-blank three-knob keypad, 90") << "Velk-RV50 " << 0 << QPoint(1, 0) << false;
    QTest::newRow("RB72, 270") << "RB72" << 0 << QPoint(0, 1) << false;
    QTest::newRow("fifteen-key keypad, 180") << "TRV94" << 0 << QPoint(1, 1) << true;
    QTest::newRow("unknown model stays unturned") << "NoSuchModel" << 0 << QPoint(0, 0) << true;
    QTest::newRow("rotation choice on the model that offers it") << "OrbilaneOne" << 90 << QPoint(1, 0) << false;
    QTest::newRow("rotation choice added to the model's turn") << "OrbilaneOne" << 180 << QPoint(1, 1) << true;
    // The model's own 180 degrees puts the block at the bottom right. Were the stored 90 added,
    // the 270 would put it at the bottom left and swap the sides.
    QTest::newRow("rotation choice ignored elsewhere") << "TRV94" << 90 << QPoint(1, 1) << true;
}

void TestJpegLadder::turnsAsTheModelNeeds()
{
    QFETCH(QString, modelKey);
    QFETCH(int, storedAngle);
    QFETCH(QPoint, redCorner);
    QFETCH(bool, upright);

    Utilities::saveRotationAngle(storedAngle);
    const QImage image = markedImage();
    const QByteArray bytes = Utilities::getImageByteArrayData(modelKey, image, 9000);
    // The angle is a saved setting, so it goes back to 0 before the first check, which could leave
    // the function early.
    Utilities::saveRotationAngle(0);
    QVERIFY(bytes.size() <= 9000);

    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "JPG"));
    QCOMPARE(decoded.size(), upright ? image.size() : image.size().transposed());
    // The sample lies a few pixels inside the corner, where the block is at least 20 pixels deep
    // either way. For an unturned width of 120, x is 4 on the left or 115 on the right.
    const int x = redCorner.x() ? decoded.width() - 5 : 4;
    const int y = redCorner.y() ? decoded.height() - 5 : 4;
    QVERIFY2(isRed(decoded, x, y), qPrintable(QStringLiteral("no red at (%1, %2)").arg(x).arg(y)));
    // The point opposite must be grey, so a picture that came out red all over would not pass.
    QVERIFY(!isRed(decoded, decoded.width() - 1 - x, decoded.height() - 1 - y));
}

QTEST_GUILESS_MAIN(TestJpegLadder)
#include "tst_jpegladder.moc"
