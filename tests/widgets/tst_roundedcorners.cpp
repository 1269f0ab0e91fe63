#include "widgets/roundedcorners.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

Q_DECLARE_METATYPE(QImage::Format)

namespace {

// How a painter cuts the corners: the picture drawn onto a transparent canvas through an antialiased rounded clip.
QImage paintedThroughClip(const QImage& picture, qreal radiusX, qreal radiusY)
{
    const QPixmap source = QPixmap::fromImage(picture);
    QPixmap canvas(source.size());
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(source.size())), radiusX, radiusY, Qt::AbsoluteSize);
    painter.setClipPath(clip);
    painter.drawPixmap(canvas.rect(), source);
    painter.end();
    return canvas.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Every pixel different, with translucent ones where the format has alpha, so that a wrong factor or place shows.
QImage patterned(const QSize& size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(
                x, y, qRgba((x * 7 + y) & 0xff, (y * 5 + 3 * x) & 0xff, (x * y) & 0xff, 128 + ((x + y) & 0x7f)));
    }
    return image.convertToFormat(format);
}

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += p[x] != q[x];
    }
    return count;
}

} // namespace

class TstRoundedCorners : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsPaintedThroughAClip_data();
    void sameAsPaintedThroughAClip();
    void pixmapsAndNullPictures();
};

void TstRoundedCorners::sameAsPaintedThroughAClip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("radiusX");
    QTest::addColumn<qreal>("radiusY");
    QTest::addColumn<QImage::Format>("format");

    // The key tiles (a ninth of two widths), a round knob (half the width), the avatar, sizes on both sides of the
    // hundred rows where a painter starts to share the work out, and an odd wide one.
    QTest::newRow("key 72, opaque") << QSize(72, 72) << 16.0 << 16.0 << QImage::Format_RGB32;
    QTest::newRow("key 96, translucent") << QSize(96, 96) << 21.0 << 21.0 << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("key 144, unpremultiplied") << QSize(144, 144) << 32.0 << 32.0 << QImage::Format_ARGB32;
    QTest::newRow("round knob 120") << QSize(120, 120) << 60.0 << 60.0 << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("avatar, fractional radius") << QSize(40, 40) << 12.5 << 12.5 << QImage::Format_RGB32;
    QTest::newRow("wide strip, two radii") << QSize(230, 57) << 9.0 << 20.0 << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("no radius") << QSize(100, 100) << 0.0 << 0.0 << QImage::Format_RGB32;
}

void TstRoundedCorners::sameAsPaintedThroughAClip()
{
    QFETCH(QSize, size);
    QFETCH(qreal, radiusX);
    QFETCH(qreal, radiusY);
    QFETCH(QImage::Format, format);

    const QImage picture = patterned(size, format);
    const QImage expected = paintedThroughClip(picture, radiusX, radiusY);
    // Twice: the second cut uses the kept mask.
    for (int pass = 0; pass < 2; ++pass) {
        const QImage cut = RoundedCorners::cut(picture, radiusX, radiusY);
        QCOMPARE(cut.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(differingPixels(cut, expected), 0);
    }
    // The source is left as it was.
    QCOMPARE(differingPixels(picture, patterned(size, format)), 0);
}

void TstRoundedCorners::pixmapsAndNullPictures()
{
    QVERIFY(RoundedCorners::cut(QImage(), 4, 4).isNull());
    QPixmap none;
    RoundedCorners::cut(none, 4, 4);
    QVERIFY(none.isNull());

    // A pixmap of another size than the last cut gets its own mask, and the corner becomes transparent.
    QImage red(50, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QPixmap pixmap = QPixmap::fromImage(red);
    RoundedCorners::cut(pixmap, 10, 10);
    const QImage result = pixmap.toImage();
    QCOMPARE(result.size(), QSize(50, 30));
    QCOMPARE(qAlpha(result.pixel(0, 0)), 0);
    QCOMPARE(result.pixel(25, 15), qRgb(255, 0, 0));
    QCOMPARE(
        differingPixels(result.convertToFormat(QImage::Format_ARGB32_Premultiplied), paintedThroughClip(red, 10, 10)),
        0);
}

QTEST_MAIN(TstRoundedCorners)
#include "tst_roundedcorners.moc"
