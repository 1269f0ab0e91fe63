/*
 * Checks that a key picture composed from a recipe depends on the recipe's ingredients alone, that
 * the two ways of drawing a title agree, and that the picture cache finds, decodes, remembers and
 * bounds pictures. The composer tests take one base recipe built on a generated gradient, change a
 * part of it and compare the resulting images. The cache tests write pictures into a temporary
 * folder, or encode them in memory, and ask the cache's static functions for them, judging hits by
 * image cache keys and byte counts. The cache is shared by the whole process, so it has to be
 * emptied between tests.
 */
#include "support/testenvironment.h"
#include "tiles/keypicturecomposer.h"
#include "tiles/tilepicturecache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentMap>

#include <functional>
#include <vector>

namespace {

// Red grows with x and green with y, so a shifted, flipped or differently scaled picture has other
// pixels. At size 144, x = 72 gives red 72 * 255 / 144 = 127. The pixels are opaque, so
// premultiplying leaves their values as they are.
QImage gradientSource(int size = 144)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, qRgb(x * 255 / size, y * 255 / size, 128));
    return image;
}

KeyPictureRecipe baseRecipe()
{
    // Made on the first call and shared by later recipes. At 144 pixels it is twice the key's
    // size, so composing has to scale it down.
    static const QImage source = gradientSource();
    KeyPictureRecipe recipe;
    recipe.source = source;
    recipe.size = QSize(72, 72);
    recipe.title.text = QStringLiteral("Key 1");
    // The font comes from the application object, which must exist before this runs; QTEST_MAIN
    // creates it before the first test.
    recipe.title.baseFont = QGuiApplication::font();
    recipe.title.fontFamily = QGuiApplication::font().family();
    return recipe;
}

} // namespace

class TstKeyPictureComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    // Runs after every data row as well, so a picture kept for one row cannot answer a load in the
    // next.
    void cleanup() { TilePictureCache::clear(); }

    void sameRecipeSamePictureOnAnyThread();
    void everyIngredientChangesRecipeAndPicture_data();
    void everyIngredientChangesRecipeAndPicture();
    void titleIsDrawnInsideTheKey();
    void glyphTitleLooksLikeTheOutlinedTitle_data();
    void glyphTitleLooksLikeTheOutlinedTitle();
    void unchangedFileIsReadOnceAndARewriteIsSeen();
    void prefetchedPicturesAreTheOnesLoaded();
    void pictureIsReadByItsContentWhateverItsName_data();
    void pictureIsReadByItsContentWhateverItsName();
    void cachesStayWithinTheirBudgets();
};

void TstKeyPictureComposer::sameRecipeSamePictureOnAnyThread()
{
    const KeyPictureRecipe recipe = baseRecipe();
    // A deep copy with pixels of its own: a plain copy would share them with the recipe and could
    // change along with it.
    const QImage source = recipe.source.copy();
    const QImage expected = KeyPictureComposer::compose(recipe);
    QCOMPARE(expected.size(), QSize(72, 72));

    // Sized before the map starts, so each call assigns to an element of its own and no lock is
    // needed. The recipe can be captured by reference because blockingMap returns after the last
    // call has ended.
    std::vector<QImage> results(16);
    QtConcurrent::blockingMap(results, [&recipe](QImage& result) { result = KeyPictureComposer::compose(recipe); });
    for (const QImage& result : results)
        QCOMPARE(result, expected);
    // The recipe's source is never drawn on.
    QCOMPARE(recipe.source, source);
}

void TstKeyPictureComposer::everyIngredientChangesRecipeAndPicture_data()
{
    using Change = std::function<void(KeyPictureRecipe&)>;
    // The alias is local to this function, so the test spells the type out in QFETCH; both must
    // name the same type or the fetch fails.
    QTest::addColumn<Change>("change");
    QTest::newRow("title text") << Change([](KeyPictureRecipe& r) { r.title.text = QStringLiteral("Key 2"); });
    QTest::newRow("title colour") << Change([](KeyPictureRecipe& r) { r.title.color = QColor(255, 0, 0); });
    QTest::newRow("alignment") << Change([](KeyPictureRecipe& r) { r.title.alignment = QStringLiteral("top"); });
    QTest::newRow("font size") << Change([](KeyPictureRecipe& r) { r.title.pointSize = 12; });
    QTest::newRow("bold") << Change([](KeyPictureRecipe& r) { r.title.bold = true; });
    QTest::newRow("underline") << Change([](KeyPictureRecipe& r) { r.title.underline = true; });
    QTest::newRow("large key") << Change([](KeyPictureRecipe& r) { r.title.doubled = true; });
    QTest::newRow("key size") << Change([](KeyPictureRecipe& r) { r.size = QSize(96, 96); });
    // The same gradient from fewer pixels: its last column has red 99 * 255 / 100 = 252, against
    // 253 at size 144. The pictures differ slightly, which the exact comparison still notices.
    QTest::newRow("source") << Change([](KeyPictureRecipe& r) { r.source = gradientSource(100); });
    // Three fields change here, but the test gives its starting recipe the same size, which leaves
    // the bar as the difference.
    QTest::newRow("level bar") << Change([](KeyPictureRecipe& r) {
        r.size = QSize(176, 112);
        r.levelBar = true;
        r.level = 40;
    });
}

void TstKeyPictureComposer::everyIngredientChangesRecipeAndPicture()
{
    QFETCH(std::function<void(KeyPictureRecipe&)>, change);
    KeyPictureRecipe recipe = baseRecipe();
    // Without this the change of size alone would make the pictures differ and the bar would go
    // untested. The text must match the row's name.
    if (QByteArray(QTest::currentDataTag()) == "level bar")
        recipe.size = QSize(176, 112);
    const QImage before = KeyPictureComposer::compose(recipe);
    KeyPictureRecipe changed = recipe;
    change(changed);
    // The sending side reuses a key's last bytes while the recipe compares equal: a missed ingredient would leave
    // the key showing its old picture.
    QVERIFY(changed != recipe);
    QVERIFY(KeyPictureComposer::compose(changed) != before);
    // Equality is checked in both directions: a comparison that reported every pair as different
    // would pass the check above and fail here.
    changed = recipe;
    QVERIFY(changed == recipe);
}

void TstKeyPictureComposer::titleIsDrawnInsideTheKey()
{
    KeyPictureRecipe recipe = baseRecipe();
    // On black the outline cannot be seen, so the bright pixels counted below belong to the
    // title's fill.
    QImage black(72, 72, QImage::Format_RGB32);
    black.fill(Qt::black);
    recipe.source = black;
    recipe.title.text = QStringLiteral("W");
    const QImage picture = KeyPictureComposer::compose(recipe);
    // White fill with its black outline near the bottom, nothing in the top half.
    int white = 0;
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 72; ++x) {
            // The threshold leaves out the greyer antialiased edge pixels. A bright pixel must lie
            // in rows 37 to 71.
            if (qGray(picture.pixel(x, y)) > 230) {
                QVERIFY2(y > 36, qPrintable(QStringLiteral("white at %1,%2").arg(x).arg(y)));
                ++white;
            }
        }
    }
    // The loop above also passes when nothing was drawn, so some bright pixels are required.
    QVERIFY(white > 10);
    // The source already has the key's size, so without a title the composed picture must equal it
    // pixel for pixel.
    recipe.title.text.clear();
    QCOMPARE(KeyPictureComposer::compose(recipe), black);
}

void TstKeyPictureComposer::glyphTitleLooksLikeTheOutlinedTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::newRow("counter at the bottom") << "1234"
                                           << "bottom" << 8 << false;
    QTest::newRow("two lines in the middle") << "Mute\nMic"
                                             << "middle" << 10 << false;
    QTest::newRow("bold at the top") << "Go!"
                                     << "top" << 12 << true;
    // Letters that move closer together when kerned: glyphs placed by their plain widths would
    // drift away from the outlined text.
    QTest::newRow("kerned pairs") << "AVAWTo"
                                  << "bottom" << 9 << false;
    QTest::newRow("Chinese") << QStringLiteral("\u97f3\u91cf") << "bottom" << 10 << false;
}

void TstKeyPictureComposer::glyphTitleLooksLikeTheOutlinedTitle()
{
    QFETCH(QString, text);
    QFETCH(QString, alignment);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    KeyTitle title = baseRecipe().title;
    title.text = text;
    title.alignment = alignment;
    title.pointSize = pointSize;
    title.bold = bold;
    title.color = QColor(250, 210, 40);
    QImage grey(96, 96, QImage::Format_RGB32);
    // A grey that both the fill and the black outline stand out from: a missing fill pixel is 160
    // + 120 + 50 = 330 away, a missing outline pixel 270, both well over the limit of 120 used
    // below.
    grey.fill(QColor(90, 90, 90));
    QImage outlined = grey;
    KeyPictureComposer::drawTitle(outlined, outlined.size(), title);
    QImage glyphs = grey;
    QVERIFY(KeyPictureComposer::drawTitleFromGlyphs(glyphs, title));
    // Drawn a second time from kept glyphs: the same picture.
    QImage again = grey;
    QVERIFY(KeyPictureComposer::drawTitleFromGlyphs(again, title));
    QCOMPARE(again, glyphs);

    // Where the outlined title changed the key, the glyph title did too, and the other way round; a pixel or so of
    // antialiasing apart.
    int differing = 0;
    int drawn = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            const QColor a = outlined.pixelColor(x, y);
            const QColor b = glyphs.pixelColor(x, y);
            if (a != QColor(90, 90, 90))
                ++drawn;
            const int distance = qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
            if (distance > 120)
                ++differing;
        }
    }
    QVERIFY(drawn > 20);
    // Fewer than one in twenty of the drawn pixels may differ: with 400 drawn, 19 pass (380 < 400)
    // and 20 fail.
    QVERIFY2(differing * 20 < drawn, qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(drawn)));

    title.underline = true;
    QImage underlined = grey;
    // An underlined title is declined with false, and the image must stay untouched so that the
    // title can still be drawn on it the other way.
    QVERIFY(!KeyPictureComposer::drawTitleFromGlyphs(underlined, title));
    QCOMPARE(underlined, grey);
}

void TstKeyPictureComposer::unchangedFileIsReadOnceAndARewriteIsSeen()
{
    QTemporaryDir folder;
    // The path has no suffix while the file is saved as .png, so the cache must find the file
    // itself.
    const QString path = folder.filePath(QStringLiteral("Images/icon"));
    QDir().mkpath(folder.filePath(QStringLiteral("Images")));
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(path + QStringLiteral(".png")));

    const QImage first = TilePictureCache::load(path);
    QCOMPARE(first.pixelColor(0, 0), QColor(Qt::red));
    // The same decoded picture, not a second decode.
    QCOMPARE(TilePictureCache::load(path).cacheKey(), first.cacheKey());

    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(path + QStringLiteral(".png")));
    // The change may be noticed a little later, so the load is repeated, with events processed in
    // between, until the new colour shows or the macro times out.
    QTRY_COMPARE(TilePictureCache::load(path).pixelColor(0, 0), QColor(Qt::blue));

    // A name that finds nothing is remembered until a picture appears under it.
    const QString missing = folder.filePath(QStringLiteral("Images/later"));
    QVERIFY(TilePictureCache::load(missing).isNull());
    QVERIFY(red.save(missing + QStringLiteral(".png")));
    QTRY_COMPARE(TilePictureCache::load(missing).pixelColor(0, 0), QColor(Qt::red));

    // Missing folders too: the nearest folder that exists tells when they appear.
    const QString deep = folder.filePath(QStringLiteral("new/folder/pic"));
    // This load must come before the folders are made, since it is the remembered miss that has to
    // be given up later.
    QVERIFY(TilePictureCache::load(deep).isNull());
    QDir().mkpath(folder.filePath(QStringLiteral("new/folder")));
    QVERIFY(red.save(deep + QStringLiteral(".png")));
    QTRY_VERIFY(!TilePictureCache::load(deep).isNull());
}

void TstKeyPictureComposer::prefetchedPicturesAreTheOnesLoaded()
{
    QTemporaryDir folder;
    // The hues are 0, 240 and 120, far apart for the check below. Red sits where hues wrap from
    // 359 to 0, so it is kept in a lossless PNG; a slight shift in a JPEG could read as 359.
    const QList<QPair<QString, QColor>> pictures {
        {QStringLiteral("a.png"), Qt::red}, {QStringLiteral("b.jpg"), Qt::blue}, {QStringLiteral("c.png"), Qt::green}};
    QList<TilePictureCache::Request> wanted;
    for (const auto& [name, color] : pictures) {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(color);
        QVERIFY(image.save(folder.filePath(name)));
        // Each picture is found through a path that names nothing first, as a key's plugin folder may.
        wanted.append({{folder.filePath(QStringLiteral("elsewhere/") + name), folder.filePath(name)}, QSize(72, 72)});
    }
    // A later path that names a picture is not read when an earlier one does.
    QImage yellow(200, 200, QImage::Format_RGB32);
    yellow.fill(Qt::yellow);
    QVERIFY(yellow.save(folder.filePath(QStringLiteral("second.png"))));
    // It becomes the third path of the first request, after one that names nothing and one that
    // names a.png.
    wanted.first().paths.append(folder.filePath(QStringLiteral("second.png")));
    wanted.append({{folder.filePath(QStringLiteral("missing.png"))}, QSize(72, 72)});
    TilePictureCache::prefetch(wanted);
    QVERIFY(TilePictureCache::decodedFilesBytes() > 0);
    // The measure for the rest of the test: a load answered from memory leaves the count alone, a
    // file read from disk raises it.
    const qsizetype prefetched = TilePictureCache::decodedFilesBytes();
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QImage image = TilePictureCache::load(wanted.at(i).paths.at(1), QSize(72, 72));
        // Read at the size it is shown at, JPEG included, and found in memory the second time.
        QCOMPARE(image.size(), QSize(72, 72));
        QVERIFY(qAbs(image.pixelColor(36, 36).hue() - pictures.at(i).second.hue()) < 8);
        QCOMPARE(TilePictureCache::load(wanted.at(i).paths.at(1), QSize(72, 72)).cacheKey(), image.cacheKey());
    }
    // Six loads later the count is the same, so all three pictures came from the prefetch.
    QCOMPARE(TilePictureCache::decodedFilesBytes(), prefetched);
    QVERIFY(TilePictureCache::load(wanted.last().paths.first(), QSize(72, 72)).isNull());
    // The second picture of the first request was left on disk.
    QVERIFY(!TilePictureCache::load(folder.filePath(QStringLiteral("second.png")), QSize(72, 72)).isNull());
    QVERIFY(TilePictureCache::decodedFilesBytes() > prefetched);
}

void TstKeyPictureComposer::pictureIsReadByItsContentWhateverItsName_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("readable");
    // cut: the file ends after that many bytes (0: whole).
    QTest::newRow("png with alpha") << QByteArray("png") << QStringLiteral("icon.png") << 0 << true;
    QTest::newRow("png named jpg") << QByteArray("png") << QStringLiteral("icon.jpg") << 0 << true;
    QTest::newRow("jpeg named png") << QByteArray("jpg") << QStringLiteral("photo.png") << 0 << true;
    QTest::newRow("webp named png") << QByteArray("webp") << QStringLiteral("shot.png") << 0 << true;
    QTest::newRow("bmp named png") << QByteArray("bmp") << QStringLiteral("old.png") << 0 << true;
    // Forty bytes hold the PNG signature and its header chunk (8 + 25 = 33) but no image data, so
    // the file is recognised and still cannot be decoded.
    QTest::newRow("png cut short") << QByteArray("png") << QStringLiteral("cut.png") << 40 << false;
    QTest::newRow("jpeg cut to its header") << QByteArray("jpg") << QStringLiteral("cut.jpg") << 4 << false;
}

void TstKeyPictureComposer::pictureIsReadByItsContentWhateverItsName()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, name);
    QFETCH(int, cut);
    QFETCH(bool, readable);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The encoder follows the format given here, not the file's name. It returns false when Qt has
    // no writer for the format.
    QVERIFY(gradientSource(100).save(&buffer, format.constData()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The cut applies to the file alone; the bytes in memory stay whole for the reader below.
    file.write(cut > 0 ? bytes.left(cut) : bytes);
    file.close();

    // What the reader finds by itself in the bytes, at the key's size: a JPEG decoded straight to it, the rest
    // decoded whole, made premultiplied and scaled smoothly.
    QBuffer stored(&bytes);
    stored.open(QIODevice::ReadOnly);
    QImageReader reader(&stored);
    const QSize size(72, 72);
    // The reader says "jpeg" even though the rows ask the encoder for "jpg".
    if (reader.format() == "jpeg")
        reader.setScaledSize(size);
    QImage expected = reader.read();
    if (expected.format() == QImage::Format_ARGB32)
        expected.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (!expected.isNull() && expected.size() != size)
        expected = expected.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const QImage loaded = TilePictureCache::load(path, size);
    // An unreadable file must give a null image, and there is nothing to compare after that.
    QCOMPARE(loaded.isNull(), !readable);
    if (!readable)
        return;
    QCOMPARE(loaded.format(), expected.format());
    QCOMPARE(loaded, expected);
}

void TstKeyPictureComposer::cachesStayWithinTheirBudgets()
{
    // Run-time pictures that never repeat (a plugin's changing image) and sizes asked for once each.
    for (int i = 0; i < 120; ++i) {
        // At four bytes a pixel one picture takes 512 * 256 * 4 = 524288 bytes, so all 120 would
        // need 60 MiB if none were dropped.
        QImage picture(512, 256, QImage::Format_RGB32);
        // Red is i, so no two pictures have the same bytes and none can be answered by an earlier
        // one.
        picture.fill(QColor::fromRgb(i, 255 - i, i * 2 % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
        TilePictureCache::scaled(TilePictureCache::decode(bytes), QSize(300 + i, 300));
    }
    QVERIFY(TilePictureCache::decodedBytesBytes() <= TilePictureCache::kDecodedBytesBudgetBytes);
    // A cache that kept nothing would meet the upper limit too, so something must have stayed.
    QVERIFY(TilePictureCache::decodedBytesBytes() > 0);
    QVERIFY(TilePictureCache::scaledBytes() <= TilePictureCache::kScaledBudgetBytes);
    QVERIFY(TilePictureCache::scaledBytes() > 0);
}

QTEST_MAIN(TstKeyPictureComposer)
#include "tst_keypicturecomposer.moc"
