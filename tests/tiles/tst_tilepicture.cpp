/*
 * Checks which picture a tile draws, and how, by filling an ActionData record, handing it to a
 * tile of a TileFixture and reading pixels back from getThisImage() or from a drawing helper
 * called directly. Each possible source gets its own flat colour, so one pixel tells which source
 * won. A function ending in _data supplies rows, and its namesake fetches them by column name.
 * Where showing a picture also corrects the record, the test reads the saved profile back through
 * the fixture. The volume reader is set through a static call and shared by the tiles, so
 * cleanup() takes it off after every test.
 */
#include "support/testenvironment.h"
#include "tilefixture.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using vt::test::TileFixture;

namespace {

const QString kModel = QStringLiteral("Velk-RV50");
const QString kAction = QStringLiteral("com.example.counter.action");

// The QBuffer writes straight into bytes, so the encoded PNG is complete once save() returns.
// Callers use the bytes raw, as a plugin's image, or in base64 through dataUri().
QByteArray png(const QColor& color, const QSize& size = QSize(40, 40))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

QString dataUri(const QColor& color)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(color).toBase64());
}

// Allows a difference of up to 11 in each channel, since scaling and blending may shift a colour
// slightly: 244 still passes for 255, 243 does not. Alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

// The level readVolume() reports. It keeps its value from one row to the next, so a test must set
// it before the tile draws.
int g_volume = 0;
// The argument is ignored: the answer is g_volume whichever way the tile asks.
int readVolume(bool)
{
    return g_volume;
}

// Rows of the image whose pixels are white or nearly so: where a white title was drawn.
QList<int> whiteRows(const QImage& image)
{
    // Ends up in ascending order with each row at most once. The limit of 230 lets the blended
    // edges of white letters count but keeps pure yellow out, whose qGray is 215.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 230) {
                rows.append(y);
                // One bright pixel settles the row; going on would append the same y again.
                break;
            }
        }
    }
    return rows;
}

} // namespace

// The private slots are the tests. Qt Test finds them by name through the meta-object and runs
// them in this order, so a new test needs its slot here, and its _data partner needs exactly the
// same name plus the suffix.
class TstTilePicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first fixture is built.
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    // Runs after each data row as well as after each plain test, so levelBar() cannot leave its
    // reader behind, even when a check fails halfway.
    void cleanup() { VTActionCanvasLabel::setVolumeReader(nullptr); }

    void sourcePrecedence_data();
    void sourcePrecedence();
    void pictureLookupChain_data();
    void pictureLookupChain();
    void missingPictureIsRepairedFromTheCatalogue();
    void keySizes_data();
    void keySizes();
    void titleDrawnOrNot_data();
    void titleDrawnOrNot();
    void titleBaselinesFollowTheFontMetrics_data();
    void titleBaselinesFollowTheFontMetrics();
    void titleOutlineIsTheInverseColour();
    void roundedCornersAreTransparent();
    void levelBar_data();
    void levelBar();
    void knobGroupShowsItsItemOnTheDeviceOnly();
    void buttonTileShowsNothingOnScreen();
    void stateIndexEqualToTheCountIsReset();
};

void TstTilePicture::sourcePrecedence_data()
{
    // The order of the columns is the order of the values streamed into each row below, and the
    // names must match the QFETCH calls. Qt Test checks both at run time, not at compile time.
    QTest::addColumn<bool>("pluginPresent");
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("pluginImage");
    QTest::addColumn<bool>("forDevice");
    QTest::addColumn<QColor>("expected");

    // Stored picture green, knob background red, animation frame blue, plugin image yellow, removed plugin black.
    QTest::newRow("stored picture") << true << false << false << false << true << QColor(Qt::green);
    // The other sources are all present here, so black shows that a missing plugin outranks even
    // the knob background.
    QTest::newRow("removed plugin shows the question mark")
        << false << true << true << true << true << QColor(Qt::black);
    // Compared with the row above, the plugin being present is the one difference, and red takes
    // over from black.
    QTest::newRow("knob background over everything else") << true << true << true << true << true << QColor(Qt::red);
    QTest::newRow("animation frame on the device") << true << false << true << true << true << QColor(Qt::blue);
    // The same sources as the row before, but drawn for the screen: the frame is passed over and
    // the plugin's image is next in line.
    QTest::newRow("no animation frame on screen") << true << false << true << true << false << QColor(Qt::yellow);
    QTest::newRow("plugin image over the stored one") << true << false << false << true << true << QColor(Qt::yellow);
}

void TstTilePicture::sourcePrecedence()
{
    QFETCH(bool, pluginPresent);
    QFETCH(bool, background);
    QFETCH(bool, frame);
    QFETCH(bool, pluginImage);
    QFETCH(bool, forDevice);
    QFETCH(QColor, expected);

    TileFixture fixture(kModel);
    // When this is skipped the record still names the action, but no plugin answers to it, which
    // is the removed case.
    if (pluginPresent)
        fixture.plugin(
            kAction, QJsonArray {QJsonObject {{"Image", "Images/green"}}}, {{"Images/green.png", Qt::green}});
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    // The state carries an empty picture name, so the green of the first row is reached through
    // the catalogue entry Images/green.
    record.states = QJsonArray {TileFixture::state(QString())};
    tile->setActionData(record);
    // One image serves both sources. QImage shares its pixels until one side writes, so filling it
    // blue later does not recolour a copy taken while it was red.
    QImage colour(20, 20, QImage::Format_RGB32);
    if (background) {
        colour.fill(Qt::red);
        tile->setTmpBackgroundImage(colour);
    }
    if (frame) {
        colour.fill(Qt::blue);
        tile->setTmpMotionGraphImage(colour);
    }
    // The plugin's image goes in as encoded PNG bytes, unlike the two above, which are QImages;
    // the tile has to decode it.
    if (pluginImage)
        tile->setTmpDisplayImageData(png(Qt::yellow));

    const QImage image = tile->getThisImage(forDevice);
    // Whatever the size of the source, 20 or 40 pixels square here, the result must have the
    // device's size for this tile.
    const QSize size = Utilities::getDeviceSize(kModel, QStringLiteral("Keypad"), tile->size());
    QCOMPARE(image.size(), size);
    QVERIFY2(near(image.pixelColor(3, 3), expected), qPrintable(image.pixelColor(3, 3).name()));
}

void TstTilePicture::pictureLookupChain_data()
{
    // The colour tells where the picture came from: red is the custom folder, green the plugin's
    // folder. An empty file name means that the row puts no file there.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("customFile");
    QTest::addColumn<QString>("pluginFile");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("data URI") << dataUri(Qt::cyan) << ""
                              << "" << QColor(Qt::cyan);
    // The same name exists in both folders, so red can come only from looking in the custom one
    // first.
    QTest::newRow("custom file first") << "PIC.png"
                                       << "PIC.png"
                                       << "PIC.png" << QColor(Qt::red);
    QTest::newRow("plugin file without suffix") << "Images/key"
                                                << ""
                                                << "Images/key.png" << QColor(Qt::green);
    // Only the @2x file exists, so the lookup must try that name after the plain one with its
    // suffix fails, or before it.
    QTest::newRow("high-resolution variant") << "Images/key"
                                             << ""
                                             << "Images/key@2x.png" << QColor(Qt::green);
    QTest::newRow("empty name takes the catalogue picture") << ""
                                                            << ""
                                                            << "Images/catalogue.png" << QColor(Qt::green);
    // A name that leads nowhere is different from a broken data URI, as the next row shows: here a
    // real picture comes back, recognised by its dark grey.
    QTest::newRow("nothing found: the default picture") << "Images/none"
                                                        << ""
                                                        << "" << QColor(38, 38, 42);
    // The invalid colour is the mark for "expect a null image". The default picture does not step
    // in for a data URI that cannot be decoded.
    QTest::newRow("undecodable data URI gives nothing") << "data:image/png;base64,AAAA"
                                                        << ""
                                                        << "" << QColor();
}

void TstTilePicture::pictureLookupChain()
{
    QFETCH(QString, stored);
    QFETCH(QString, customFile);
    QFETCH(QString, pluginFile);
    QFETCH(QColor, expected);

    TileFixture fixture(kModel);
    QList<QPair<QString, QColor>> pictures;
    if (!pluginFile.isEmpty())
        pictures.append({pluginFile, Qt::green});
    // The catalogue names a picture that exists only in the rows that put it there.
    fixture.plugin(kAction, QJsonArray {QJsonObject {{"Image", "Images/catalogue"}}}, pictures);
    // Custom pictures are red and plugin pictures green, whatever the file is called.
    if (!customFile.isEmpty())
        fixture.customImage(customFile, Qt::red);
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    record.states = QJsonArray {TileFixture::state(stored)};
    tile->setActionData(record);

    const QImage image = tile->getThisImage(true);
    // Must come before the pixel check: a null image has no pixel (1, 1) to read.
    if (!expected.isValid()) {
        QVERIFY(image.isNull());
        return;
    }
    QVERIFY2(near(image.pixelColor(1, 1), expected), qPrintable(image.pixelColor(1, 1).name()));
}

// Showing a tile can change its record. A picture name that leads nowhere is replaced by the
// catalogue's name for the same state index, and the new name reaches the saved profile too.
void TstTilePicture::missingPictureIsRepairedFromTheCatalogue()
{
    TileFixture fixture(kModel);
    // The catalogue lists one state while the record below has two, so index 0 can be repaired and
    // index 1 has nothing to be repaired from. Images/extra exists as a file, so it needs no
    // repair.
    fixture.plugin(kAction, QJsonArray {QJsonObject {{"Image", "Images/zero"}}},
        {{"Images/zero.png", Qt::green}, {"Images/extra.png", Qt::blue}});
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    // The second state has no catalogue counterpart: it keeps its picture.
    record.states = QJsonArray {TileFixture::state("Images/gone"), TileFixture::state("Images/extra")};
    tile->setActionData(record);

    // Green proves that the repaired name is used for this very drawing, not just for the next
    // one.
    QVERIFY(near(tile->getThisImage(true).pixelColor(1, 1), Qt::green));
    // Read from the page's folder rather than from the tile, so a repair made in memory alone
    // would fail.
    const QJsonArray stored
        = fixture.storedAction(fixture.page.folderPath, tile->getActionData().coordinates).value("States").toArray();
    QCOMPARE(stored.at(0).toObject().value("Image").toString(), QStringLiteral("Images/zero"));
    QCOMPARE(stored.at(1).toObject().value("Image").toString(), QStringLiteral("Images/extra"));

    // Without a UUID and without a picture there is nothing at all, not even the default picture.
    VTActionCanvasLabel* empty = fixture.tile(2);
    QVERIFY(empty->getThisImage(true).isNull());
}

void TstTilePicture::keySizes_data()
{
    // Two conventions hold for the rows: a location of -1 means that it is worked out from column
    // and row, and an expected size of 0 means the size getDeviceSize() gives for the tile.
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("expected");
    QTest::newRow("TRV21 key at 3,0 is large") << "TRV21" << 3 << 0 << -1 << 140;
    // The model name ends in a blank on purpose of the row: with it, the key at 3,0 must still
    // come out at 140 pixels.
    QTest::newRow("RV50 with a blank is large too") << "Velk-RV50 " << 3 << 0 << -1 << 140;
    QTest::newRow("RV50 key 0 keeps the key size") << "Velk-RV50" << -1 << -1 << 0 << 0;
    // Together with the next row this pins the model's small size to particular keys: 17 gets 80
    // pixels, while 15 stays at the usual size.
    QTest::newRow("RV20 key 17 is small") << "Velk-RV20" << -1 << -1 << 17 << 80;
    QTest::newRow("RV20 key 15 keeps the key size") << "Velk-RV20" << -1 << -1 << 15 << 0;
}

void TstTilePicture::keySizes()
{
    QFETCH(QString, model);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, location);
    QFETCH(int, expected);
    if (location < 0)
        location = Utilities::getLocationByCoordinates(model, column, row);
    // Stops the row if the coordinates belong to no key of the model, before a tile is made for a
    // negative location.
    QVERIFY(location >= 0);

    TileFixture fixture(model);
    // An empty catalogue is enough: the plugin counts as present, and the picture comes from the
    // state's data URI.
    fixture.plugin(kAction, QJsonArray {});
    VTActionCanvasLabel* tile = fixture.tile(location);
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    record.states = QJsonArray {TileFixture::state(dataUri(Qt::red))};
    tile->setActionData(record);
    // For example 140 is used as it stands, while 0 falls through to the device size. Its width
    // alone is taken, because the check below expects a square.
    const int size
        = expected ? expected : Utilities::getDeviceSize(model, QStringLiteral("Keypad"), tile->size()).width();
    QCOMPARE(tile->getThisImage(true).size(), QSize(size, size));
}

void TstTilePicture::titleDrawnOrNot_data()
{
    // Targets 0 and 1 let the title through, 2 and -1 do not; ShowTitle set to false hides it even
    // for target 0.
    QTest::addColumn<bool>("showTitle");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("shown, target 0") << true << 0 << kAction << true;
    QTest::newRow("shown, target 1") << true << 1 << kAction << true;
    QTest::newRow("target 2 hides it") << true << 2 << kAction << false;
    QTest::newRow("negative target hides it") << true << -1 << kAction << false;
    QTest::newRow("hidden title") << false << 0 << kAction << false;
    // The same target hides the title three rows up, so the UUID alone makes the difference.
    QTest::newRow("page number ignores the target") << true << 2 << "com.corvel.vantor.page.goto" << true;
}

void TstTilePicture::titleDrawnOrNot()
{
    QFETCH(bool, showTitle);
    QFETCH(int, target);
    QFETCH(QString, uuid);
    QFETCH(bool, drawn);
    TileFixture fixture(kModel);
    fixture.plugin(uuid, QJsonArray {});
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = uuid;
    // On a black picture nothing but the title can pass the brightness limit in whiteRows().
    QJsonObject state = TileFixture::state(dataUri(Qt::black), QStringLiteral("Hi"));
    state.insert(QStringLiteral("ShowTitle"), showTitle);
    record.states = QJsonArray {state};
    tile->setActionData(record);
    tile->setTarget(target);
    // Only the presence of white is compared. Where the lines sit is the business of
    // titleBaselinesFollowTheFontMetrics().
    QCOMPARE(whiteRows(tile->getThisImage(true)).isEmpty(), !drawn);
}

void TstTilePicture::titleBaselinesFollowTheFontMetrics_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::newRow("bottom") << "bottom";
    QTest::newRow("top") << "top";
    QTest::newRow("middle") << "middle";
}

// Checks addPathText() by building the first line a second time with plain Qt calls and comparing
// outlines. Both lines of the text are alike, so the second must be the first moved down by
// exactly one font height.
void TstTilePicture::titleBaselinesFollowTheFontMetrics()
{
    QFETCH(QString, alignment);
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    // The title in the record stays empty, as the text is passed to addPathText() directly.
    QJsonObject state = TileFixture::state(dataUri(Qt::black), QString());
    state.insert(QStringLiteral("TitleAlignment"), alignment);
    record.states = QJsonArray {state};
    tile->setActionData(record);

    QFont font = QGuiApplication::font();
    // The expected numbers hold only if the same font is measured here and handed to the tile.
    font.setPointSize(10);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    // QRect::bottom() of this rectangle is 71, not 72, which is where the 71 in the bottom case
    // comes from.
    const QRect rect(0, 0, 72, 72);
    const QPainterPath path = tile->addPathText(rect, font, QStringLiteral("AB\nAB"), alignment);
    // Capital letters sit on their baseline: the bottom of each line's outline is its baseline.
    int first = 0;
    // All divisions are whole-number ones. With h = 16, bottom gives 2 + 71 - 4 + 1 - 16 = 54, so
    // the second line sits at 70, just inside the picture; top gives 8 + 2 = 10. A height of 13
    // takes the other branch of top: 6 + 2 = 8. Middle leaves (72 - 32) / 2 = 20 above the two
    // lines and adds the ascent.
    if (alignment == QLatin1String("bottom"))
        first = h / 6 + 71 - h / 4 + 1 - h;
    else if (alignment == QLatin1String("top"))
        first = h > 13 ? h / 2 + h / 7 : h / 2 + 2;
    else
        first = metrics.ascent() + (72 - 2 * h) / 2;
    // Centred by the advance width: if AB is 14 wide, the line starts at (72 - 14) / 2 = 29.
    QPainterPath firstLine;
    firstLine.addText(((72) - metrics.horizontalAdvance(QStringLiteral("AB"))) / 2, first, font, QStringLiteral("AB"));
    QCOMPARE(path.boundingRect().top(), firstLine.boundingRect().top());
    // The lower edge belongs to the second line, hence the added height; the top edge above
    // belongs to the first.
    QCOMPARE(path.boundingRect().bottom(), firstLine.boundingRect().bottom() + h);
    QCOMPARE(path.boundingRect().left(), firstLine.boundingRect().left());
}

void TstTilePicture::titleOutlineIsTheInverseColour()
{
    TileFixture fixture(kModel);
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    QJsonObject state = TileFixture::state(QString(), QStringLiteral("III"));
    // This is (0, 128, 255), so its inverse is (255, 127, 0), an orange that is easy to tell from
    // both the fill and the grey.
    state.insert(QStringLiteral("TitleColor"), QStringLiteral("#0080ff"));
    state.insert(QStringLiteral("TitleAlignment"), QStringLiteral("middle"));
    state.insert(QStringLiteral("FontSize"), 30);
    record.states = QJsonArray {state};
    tile->setActionData(record);
    QImage image(96, 96, QImage::Format_RGB32);
    // Qt::gray is (160, 160, 164): red minus blue is -4, so the bare background never counts as
    // outline.
    image.fill(Qt::gray);
    tile->drawTextToImage(image);
    bool fill = false;
    bool stroke = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The fill is matched exactly, which works because letters of this size have pixels
            // wholly inside a stroke, untouched by blending.
            fill = fill || image.pixelColor(x, y) == QColor(0, 128, 255);
            const QColor pixel = image.pixelColor(x, y);
            // The outline is thin and may be blended throughout, so a range is used. A pixel half
            // outline and half background is about (207, 143, 82): red leads blue by 125 and green
            // stays under 160, so it counts.
            stroke = stroke || (pixel.red() - pixel.blue() > 80 && pixel.green() < 160);
        }
    }
    QVERIFY(fill);
    QVERIFY(stroke);
}

void TstTilePicture::roundedCornersAreTransparent()
{
    // RGB32 has no alpha, so the transparency found later must have been added by
    // addRoundedCorners(), which changes the pixmap in place.
    QImage image(72, 72, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPixmap pixmap = QPixmap::fromImage(image);
    VTActionCanvasLabel::addRoundedCorners(pixmap, 16, 16);
    const QImage rounded = pixmap.toImage();
    QCOMPARE(qAlpha(rounded.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(rounded.pixel(71, 71)), 0);
    QCOMPARE(rounded.pixelColor(36, 36), QColor(Qt::red));
    // The middle of the top edge lies outside the corner arcs and must stay solid: rounding may
    // not shave the straight sides.
    QCOMPARE(rounded.pixelColor(36, 0), QColor(Qt::red));

    // An empty pixmap must pass through without being given a size.
    QPixmap none;
    VTActionCanvasLabel::addRoundedCorners(none, 10, 10);
    QVERIFY(none.isNull());
}

void TstTilePicture::levelBar_data()
{
    // The full bar is 88 pixels wide and the width is cut to whole pixels: 37 * 88 / 100 = 32.56
    // gives 32. A negative volume means that it could not be read.
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("fillWidth");
    QTest::newRow("37 percent fills 32 pixels") << 37 << 32;
    QTest::newRow("full") << 100 << 88;
    QTest::newRow("unreadable shows the empty track") << -1 << 0;
}

void TstTilePicture::levelBar()
{
    QFETCH(int, volume);
    QFETCH(int, fillWidth);
    // The level and the reader are in place before the tile exists, so no drawing can happen
    // without them.
    g_volume = volume;
    VTActionCanvasLabel::setVolumeReader(&readVolume);
    TileFixture fixture(QStringLiteral("Velk-RV70"));
    fixture.plugin(QStringLiteral("com.corvel.vantor.system.volume"), QJsonArray {});
    VTActionCanvasLabel* tile = fixture.tile(10, QStringLiteral("Knob"));
    ActionData record = tile->getActionData();
    record.uuid = QStringLiteral("com.corvel.vantor.system.volume");
    tile->setActionData(record);

    QImage image(176, 112, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Called directly on a black image, so everything that is not black afterwards was drawn by
    // the bar.
    tile->progressBar(image);
    // The fill row (y 85) is white up to 75 + width and grey after it; the track is grey.
    int white = 0;
    for (int x = 76; x < 165; ++x)
        white += qGray(image.pixel(x, 85)) > 240 ? 1 : 0;
    // The rounded or blended ends may cost a few pixels. A width of 32 accepts 28 to 32 white
    // ones, 88 accepts 84 to 88, and 0 accepts 0 to 2, as std::max keeps the target from going
    // negative.
    QVERIFY2(qAbs(white - std::max(0, fillWidth - 2)) <= 2, qPrintable(QString::number(white)));
    // At full width x = 160 lies within the fill, so the grey of the track can be looked for only
    // in the shorter bars.
    if (fillWidth < 80)
        QVERIFY(near(image.pixelColor(160, 86), QColor(132, 132, 132)));

    // Other models and other actions get no bar.
    VTActionCanvasLabel* key = fixture.tile(1);
    // The same record on the same model, so what keeps the bar away here is that the tile was not
    // made as a knob.
    key->setActionData(record);
    QImage untouched(176, 112, QImage::Format_RGB32);
    untouched.fill(Qt::black);
    // Shares its pixels with untouched until something draws on it, so the comparison fails as
    // soon as one pixel changes.
    QImage copy = untouched;
    key->progressBar(copy);
    QCOMPARE(copy, untouched);
}

void TstTilePicture::knobGroupShowsItsItemOnTheDeviceOnly()
{
    TileFixture fixture(kModel);
    fixture.plugin(QStringLiteral("com.corvel.vantor.system.KnobOperatingGroup"), QJsonArray {});
    fixture.plugin(
        QStringLiteral("u.item"), QJsonArray {QJsonObject {{"Image", "Images/item"}}}, {{"Images/item.png", Qt::blue}});
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = QStringLiteral("com.corvel.vantor.system.KnobOperatingGroup");
    // The group has its own red picture and a title; the item is blue and has none. That makes it
    // visible which of the two is drawn.
    QJsonObject own = TileFixture::state(dataUri(Qt::red), QStringLiteral("Group"));
    record.states = QJsonArray {own};
    // No item is selected at the start, so index 0 after the drawing below must have been chosen
    // by the tile.
    record.settings = QJsonObject {{"Index", -1}};
    record.actions = QJsonArray {QJsonObject {
        {"UUID", "u.item"}, {"State", 0}, {"States", QJsonArray {QJsonObject {{"Image", "Images/missing"}}}}}};
    tile->setActionData(record);

    const QImage device = tile->getThisImage(true);
    // Has to follow the drawing for the device, which makes the selection.
    QCOMPARE(tile->getSelectedItemIndex(), 0);
    QVERIFY(near(device.pixelColor(1, 1), Qt::blue));
    // The title "Group" must not be laid over the item's picture.
    QVERIFY(whiteRows(device).isEmpty());
    // The item's missing picture was repaired from its catalogue, into the item.
    QCOMPARE(tile->getMultiActionItemData(0).value("States").toArray().at(0).toObject().value("Image").toString(),
        QStringLiteral("Images/item"));

    // Back to no selection, so that the screen drawing starts from the same point as the one for
    // the device and still shows the group itself.
    tile->setSelectedItemIndex(-1);
    QVERIFY(near(tile->getThisImage(false).pixelColor(1, 1), Qt::red));
    // The group holds one item, so index 3 is out of range and yields a null image.
    QVERIFY(tile->getMultiActionSendItemImage(3).isNull());
}

void TstTilePicture::buttonTileShowsNothingOnScreen()
{
    TileFixture fixture(kModel);
    fixture.plugin(kAction, QJsonArray {});
    VTActionCanvasLabel* tile = fixture.tile(1, QStringLiteral("btn"));
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    record.states = QJsonArray {TileFixture::state(dataUri(Qt::red))};
    // The spy is connected before setActionData(), since that call itself updates the picture and
    // emits the signal.
    QSignalSpy preview(tile, &VTActionCanvasLabel::sigUpdatePropertyInspectorPixmap);
    tile->setActionData(record);
    QVERIFY(tile->pixmap().isNull());
    QCOMPARE(preview.size(), 0);

    // The same record on an ordinary key is the counter-check: it gets a pixmap and sends exactly
    // one preview, so the silence above is due to the tile's kind and not to the record.
    VTActionCanvasLabel* key = fixture.tile(2);
    QSignalSpy keyPreview(key, &VTActionCanvasLabel::sigUpdatePropertyInspectorPixmap);
    key->setActionData(record);
    QVERIFY(!key->pixmap().isNull());
    QCOMPARE(keyPreview.size(), 1);
}

void TstTilePicture::stateIndexEqualToTheCountIsReset()
{
    TileFixture fixture(kModel);
    fixture.plugin(kAction, QJsonArray {});
    VTActionCanvasLabel* tile = fixture.tile(1);
    ActionData record = tile->getActionData();
    record.uuid = kAction;
    record.states = QJsonArray {TileFixture::state(dataUri(Qt::red)), TileFixture::state(dataUri(Qt::blue))};
    // Valid indexes are 0 and 1, so 2 is the first one out of range, the value an off-by-one
    // comparison would let through.
    record.state = 2;
    tile->setActionData(record);
    // Red means that the index went back to 0; had it been cut to the last state, blue would show.
    QVERIFY(near(tile->getThisImage(true).pixelColor(1, 1), Qt::red));
    QCOMPARE(tile->getState(), 0);
    QCOMPARE(
        fixture.storedAction(fixture.page.folderPath, tile->getActionData().coordinates).value("State").toInt(), 0);
}

// Supplies main(). The moc output has to be included after the class, because a Q_OBJECT class
// declared in a .cpp file has no header for it to be built from.
QTEST_MAIN(TstTilePicture)
#include "profiles/utilities.h"
#include "tst_tilepicture.moc"
