/*
 * Looks each model up in ModelCatalogue by its key, has ModelPicture::draw paint it into a 184 by
 * 184 QImage, and judges the result by pixels alone. partsOfColour counts the connected areas of
 * one fill colour, and those counts are compared with the layout expected for the model. Other
 * tests compare whole pictures with each other, measure the opaque body, and expect a null image
 * for a model without a layout.
 */
#include "editions/modelcatalogue.h"
#include "scenes/modelpicture.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QtTest>

#include <vector>

// The scene panel's model pictures, read back as a person sees them: the parts of each kind counted in the picture.
namespace {

// The separate areas of exactly that colour (edges blend into the body, so only the fill counts).
int partsOfColour(const QImage& picture, const QColor& colour)
{
    const QRgb fill = colour.rgba();
    const int width = picture.width();
    std::vector<bool> seen(size_t(width) * size_t(picture.height()), false);
    // The bounds test has to come first: seen is one flat row-by-row array, so a point with x = -1
    // would otherwise read the last pixel of the row above, and y = -1 would index outside it.
    const auto isPart = [&](const QPoint& point) {
        return picture.rect().contains(point) && !seen[size_t(point.y()) * width + point.x()]
            && picture.pixel(point) == fill;
    };
    int parts = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < width; ++x) {
            if (!isPart(QPoint(x, y)))
                continue;
            ++parts;
            // Each unseen pixel of the colour starts a new part, and the fill from it marks the
            // whole area so the scan does not count it again. The list works as a stack instead of
            // recursion, so a large body cannot exhaust the call stack.
            QList<QPoint> pending {QPoint(x, y)};
            seen[size_t(y) * width + x] = true;
            while (!pending.isEmpty()) {
                const QPoint point = pending.takeLast();
                // Only side neighbours join, so two areas touching at a corner count as two parts.
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint next = point + step;
                    if (isPart(next)) {
                        // Marked when queued, not when taken, or a pixel with several neighbours
                        // in the area would be queued more than once.
                        seen[size_t(next.y()) * width + next.x()] = true;
                        pending.append(next);
                    }
                }
            }
        }
    }
    return parts;
}

} // namespace

class TestModelPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPartOfTheLayoutIsDrawn_data();
    void everyPartOfTheLayoutIsDrawn();
    void modelsOfOtherLayoutsLookDifferent();
    void pictureKeepsTheModelsProportions();
    void modelWithoutLayoutHasNoPicture();
};

void TestModelPicture::everyPartOfTheLayoutIsDrawn_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("knobs");
    // Information screens and the touch strip.
    QTest::addColumn<int>("screens");
    // Hardware buttons and scene keys.
    QTest::addColumn<int>("buttons");
    QTest::newRow("fifteen keys") << "Vantor[L714]" << 15 << 0 << 0 << 0;
    QTest::newRow("keys and information screens") << "Vantor[L714S]" << 15 << 0 << 3 << 0;
    QTest::newRow("screens on the other side") << "JN6IN1-1" << 15 << 0 << 3 << 0;
    // For this row the picture must hold 6 areas in the key colour, 3 in the knob colour, none in
    // the screen colour and 3 in the button colour.
    QTest::newRow("keys, knobs and scene keys") << "Velk-RV50" << 6 << 3 << 0 << 3;
    QTest::newRow("knob row and touch strip") << "Velk-RV70" << 10 << 4 << 1 << 0;
    QTest::newRow("knobs at the sides and a button row") << "Velk-RV90" << 12 << 6 << 0 << 7;
    QTest::newRow("upright with one knob") << "Velk-RV20" << 17 << 1 << 0 << 0;
}

void TestModelPicture::everyPartOfTheLayoutIsDrawn()
{
    QFETCH(QString, modelKey);
    QFETCH(int, keys);
    QFETCH(int, knobs);
    QFETCH(int, screens);
    QFETCH(int, buttons);
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
    QVERIFY(model);
    const QImage picture = ModelPicture::draw(*model, QSize(184, 184));
    QVERIFY(!picture.isNull());
    QCOMPARE(partsOfColour(picture, ModelPicture::keyColour()), keys);
    QCOMPARE(partsOfColour(picture, ModelPicture::knobColour()), knobs);
    QCOMPARE(partsOfColour(picture, ModelPicture::screenColour()), screens);
    QCOMPARE(partsOfColour(picture, ModelPicture::buttonColour()), buttons);
    // One body holds them all.
    QCOMPARE(partsOfColour(picture, ModelPicture::bodyColour()), 1);
}

void TestModelPicture::modelsOfOtherLayoutsLookDifferent()
{
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    const QSize size(184, 184);
    const QImage wide = ModelPicture::draw(*catalogue.model(QStringLiteral("Vantor[L714S]")), size);
    const QImage mirrored = ModelPicture::draw(*catalogue.model(QStringLiteral("JN6IN1-1")), size);
    const QImage upright = ModelPicture::draw(*catalogue.model(QStringLiteral("JN-2")), size);
    QVERIFY(wide != mirrored);
    QVERIFY(wide != upright);
    // Models of one layout share their picture.
    QCOMPARE(ModelPicture::draw(*catalogue.model(QStringLiteral("TRV60")), size), wide);
}

void TestModelPicture::pictureKeepsTheModelsProportions()
{
    // A model three keys wide and five high stands upright: its body is higher than wide.
    const QImage picture
        = ModelPicture::draw(*ModelCatalogue::instance().model(QStringLiteral("Vantor[L719]")), {184, 184});
    // Starts as a null rectangle, which the first union simply replaces. Only fully opaque pixels
    // widen it, so blended edge pixels stay out; the height check below allows two pixels for
    // them.
    QRect body;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) == 255)
                body |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(body.height() >= picture.height() - 2);
    // The width must stay under two thirds of the height, in whole numbers: at a height of 184 a
    // width of 122 passes (366 < 368) and 123 fails (369).
    QVERIFY2(body.width() * 3 < body.height() * 2,
        qPrintable(QStringLiteral("%1 x %2").arg(body.width()).arg(body.height())));
}

void TestModelPicture::modelWithoutLayoutHasNoPicture()
{
    QVERIFY(ModelPicture::draw(ModelCatalogue::instance().modelOrBlank(QStringLiteral("No such model")), {184, 184})
                .isNull());
}

// Runs on a plain QCoreApplication, so drawing has to stay with QImage; a QPixmap would need a
// QGuiApplication.
QTEST_GUILESS_MAIN(TestModelPicture)
#include "tst_modelpicture.moc"
