#include "support/testenvironment.h"
#include "tiles/keypicturecomposer.h"
#include "tiles/tilepicturecache.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentMap>

#include <functional>
#include <vector>

namespace {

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
    static const QImage source = gradientSource();
    KeyPictureRecipe recipe;
    recipe.source = source;
    recipe.size = QSize(72, 72);
    recipe.title.text = QStringLiteral("Key 1");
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
    void cleanup() { TilePictureCache::clear(); }

    void sameRecipeSamePictureOnAnyThread();
    void everyIngredientChangesRecipeAndPicture_data();
    void everyIngredientChangesRecipeAndPicture();
    void titleIsDrawnInsideTheKey();
    void unchangedFileIsReadOnceAndARewriteIsSeen();
    void cachesStayWithinTheirBudgets();
};

void TstKeyPictureComposer::sameRecipeSamePictureOnAnyThread()
{
    const KeyPictureRecipe recipe = baseRecipe();
    const QImage source = recipe.source.copy();
    const QImage expected = KeyPictureComposer::compose(recipe);
    QCOMPARE(expected.size(), QSize(72, 72));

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
    QTest::addColumn<Change>("change");
    QTest::newRow("title text") << Change([](KeyPictureRecipe& r) { r.title.text = QStringLiteral("Key 2"); });
    QTest::newRow("title colour") << Change([](KeyPictureRecipe& r) { r.title.color = QColor(255, 0, 0); });
    QTest::newRow("alignment") << Change([](KeyPictureRecipe& r) { r.title.alignment = QStringLiteral("top"); });
    QTest::newRow("font size") << Change([](KeyPictureRecipe& r) { r.title.pointSize = 12; });
    QTest::newRow("bold") << Change([](KeyPictureRecipe& r) { r.title.bold = true; });
    QTest::newRow("underline") << Change([](KeyPictureRecipe& r) { r.title.underline = true; });
    QTest::newRow("large key") << Change([](KeyPictureRecipe& r) { r.title.doubled = true; });
    QTest::newRow("key size") << Change([](KeyPictureRecipe& r) { r.size = QSize(96, 96); });
    QTest::newRow("source") << Change([](KeyPictureRecipe& r) { r.source = gradientSource(100); });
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
    if (QByteArray(QTest::currentDataTag()) == "level bar")
        recipe.size = QSize(176, 112);
    const QImage before = KeyPictureComposer::compose(recipe);
    KeyPictureRecipe changed = recipe;
    change(changed);
    // The sending side reuses a key's last bytes while the recipe compares equal: a missed ingredient would leave
    // the key showing its old picture.
    QVERIFY(changed != recipe);
    QVERIFY(KeyPictureComposer::compose(changed) != before);
    changed = recipe;
    QVERIFY(changed == recipe);
}

void TstKeyPictureComposer::titleIsDrawnInsideTheKey()
{
    KeyPictureRecipe recipe = baseRecipe();
    QImage black(72, 72, QImage::Format_RGB32);
    black.fill(Qt::black);
    recipe.source = black;
    recipe.title.text = QStringLiteral("W");
    const QImage picture = KeyPictureComposer::compose(recipe);
    // White fill with its black outline near the bottom, nothing in the top half.
    int white = 0;
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 72; ++x) {
            if (qGray(picture.pixel(x, y)) > 230) {
                QVERIFY2(y > 36, qPrintable(QStringLiteral("white at %1,%2").arg(x).arg(y)));
                ++white;
            }
        }
    }
    QVERIFY(white > 10);
    recipe.title.text.clear();
    QCOMPARE(KeyPictureComposer::compose(recipe), black);
}

void TstKeyPictureComposer::unchangedFileIsReadOnceAndARewriteIsSeen()
{
    QTemporaryDir folder;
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
    QTRY_COMPARE(TilePictureCache::load(path).pixelColor(0, 0), QColor(Qt::blue));

    // A name that finds nothing is remembered until a picture appears under it.
    const QString missing = folder.filePath(QStringLiteral("Images/later"));
    QVERIFY(TilePictureCache::load(missing).isNull());
    QVERIFY(red.save(missing + QStringLiteral(".png")));
    QTRY_COMPARE(TilePictureCache::load(missing).pixelColor(0, 0), QColor(Qt::red));

    // Missing folders too: the nearest folder that exists tells when they appear.
    const QString deep = folder.filePath(QStringLiteral("new/folder/pic"));
    QVERIFY(TilePictureCache::load(deep).isNull());
    QDir().mkpath(folder.filePath(QStringLiteral("new/folder")));
    QVERIFY(red.save(deep + QStringLiteral(".png")));
    QTRY_VERIFY(!TilePictureCache::load(deep).isNull());
}

void TstKeyPictureComposer::cachesStayWithinTheirBudgets()
{
    // Run-time pictures that never repeat (a plugin's changing image) and sizes asked for once each.
    for (int i = 0; i < 120; ++i) {
        QImage picture(512, 256, QImage::Format_RGB32);
        picture.fill(QColor::fromRgb(i, 255 - i, i * 2 % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
        TilePictureCache::scaled(TilePictureCache::decode(bytes), QSize(300 + i, 300));
    }
    QVERIFY(TilePictureCache::decodedBytesBytes() <= TilePictureCache::kDecodedBytesBudgetBytes);
    QVERIFY(TilePictureCache::decodedBytesBytes() > 0);
    QVERIFY(TilePictureCache::scaledBytes() <= TilePictureCache::kScaledBudgetBytes);
    QVERIFY(TilePictureCache::scaledBytes() > 0);
}

QTEST_MAIN(TstKeyPictureComposer)
#include "tst_keypicturecomposer.moc"
