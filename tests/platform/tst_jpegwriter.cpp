/*
 * Compares the bytes of JpegWriter with those that QImage::save() writes for the same picture and
 * quality. The data rows vary pixel format, quality, size and resolution over a generated picture,
 * and the two outputs must be identical. JpegWriter::takes() tells which pictures the writer
 * accepts; for the others write() returns nothing, which leaves them to Qt.
 */
#include "platform/image/jpegwriter.h"
#include "support/testenvironment.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Colour, shapes, half-transparent edges and noise: a picture whose every row and block differs.
QImage detailedPicture(const QSize& size, QImage::Format format)
{
    // Drawn in one format and converted at the end, so each format starts from the same picture.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(40, 90, 200, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 200, 30, 140));
    painter.drawEllipse(QRectF(size.width() * 0.1, size.height() * 0.2, size.width() * 0.7, size.height() * 0.6));
    // The painter has to let go of the image before its pixels are set directly.
    painter.end();
    // The fixed seed repeats the same noise in each run, so a failing row can be reproduced.
    QRandomGenerator random(11);
    // One draw for every five pixels: 2000 for 100 x 100, 30 for 17 x 9 and none for a single
    // pixel. The random value fills the alpha channel too.
    for (int i = 0; i < size.width() * size.height() / 5; ++i)
        image.setPixel(random.bounded(size.width()), random.bounded(size.height()), random.generate());
    return image.convertToFormat(format);
}

// The reference output; a quality of -1 lets Qt use its default.
QByteArray qtBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

} // namespace

class TstJpegWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    void sameBytesAsQtsWriter_data();
    void sameBytesAsQtsWriter();
    void leavesTextAndColourSpacesToQt();
};

void TstJpegWriter::sameBytesAsQtsWriter_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("quality");
    const QSize key(100, 100);
    // Both ends of the range, values between them and the default, each with three pixel formats.
    for (const int quality : {100, 92, 50, 0, -1}) {
        QTest::addRow("opaque key at %d", quality) << detailedPicture(key, QImage::Format_RGB32) << quality;
        QTest::addRow("alpha key at %d", quality) << detailedPicture(key, QImage::Format_ARGB32) << quality;
        QTest::addRow("premultiplied key at %d", quality)
            << detailedPicture(key, QImage::Format_ARGB32_Premultiplied) << quality;
    }
    // Sizes that are no whole number of blocks, a single pixel, a logo's width.
    QTest::newRow("odd size") << detailedPicture(QSize(17, 9), QImage::Format_RGB32) << 100;
    QTest::newRow("one pixel") << detailedPicture(QSize(1, 1), QImage::Format_ARGB32_Premultiplied) << 100;
    QTest::newRow("wide") << detailedPicture(QSize(800, 64), QImage::Format_RGB32) << 80;
    // The density comes from the picture's resolution, in dots per inch or per centimetre, whichever is whole.
    QImage perInch = detailedPicture(key, QImage::Format_RGB32);
    // 2835 dots per metre times 0.0254 is 72.009, which rounds to 72 per inch.
    perInch.setDotsPerMeterX(2835);
    perInch.setDotsPerMeterY(2835);
    QTest::newRow("72 dots per inch") << perInch << 100;
    QImage perCentimetre = detailedPicture(key, QImage::Format_RGB32);
    // 4000 and 2000 per metre are exactly 40 and 20 per centimetre, while 4000 would be 101.6 per
    // inch. The unequal values also show up swapped axes.
    perCentimetre.setDotsPerMeterX(4000);
    perCentimetre.setDotsPerMeterY(2000);
    QTest::newRow("40 by 20 dots per centimetre") << perCentimetre << 100;
}

void TstJpegWriter::sameBytesAsQtsWriter()
{
    QFETCH(QImage, image);
    QFETCH(int, quality);
    // Checked first, so a refused picture is told apart from a failed write.
    QVERIFY(JpegWriter::takes(image));
    const QByteArray bytes = JpegWriter::write(image, quality);
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(bytes, qtBytes(image, quality));
}

void TstJpegWriter::leavesTextAndColourSpacesToQt()
{
    // Qt writes a comment for each text and the colour space's profile; such pictures are not taken.
    QImage described = detailedPicture(QSize(32, 32), QImage::Format_RGB32);
    described.setText(QStringLiteral("Software"), QStringLiteral("a plugin"));
    QImage profiled = detailedPicture(QSize(32, 32), QImage::Format_RGB32);
    profiled.setColorSpace(QColorSpace(QColorSpace::SRgb));
    const QImage other = detailedPicture(QSize(32, 32), QImage::Format_RGB888);
    // The first three each differ from an accepted picture in one point: a text, a colour space or
    // the pixel format. The last is a null image.
    for (const QImage& image : {described, profiled, other, QImage()}) {
        QVERIFY(!JpegWriter::takes(image));
        // write() refuses by itself, so a caller that leaves out takes() gets no bytes instead of
        // a file that differs from Qt's.
        QVERIFY(JpegWriter::write(image, 100).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstJpegWriter)
#include "tst_jpegwriter.moc"
