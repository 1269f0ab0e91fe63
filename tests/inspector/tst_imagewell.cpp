/*
 * Checks how the icon well turns a picture into a file in the page's Images folder and records its
 * name in the action's first state. Pictures come in three ways: handed over directly, chosen
 * through the file chooser and cropper, or found by a web search that reads a page and follows its
 * icon link. Static answer hooks stand in for the dialogs and a loopback server for the web site.
 * A tile has to be attached to the well before a picture can be stored for it.
 */
#include "inspector/inspectorfilechooser.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspectorfixture.h"
#include "platform/dialogs/imagecropperdialog.h"
#include "support/loopbackhttpserver.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using vt::test::builtIn;
using vt::test::LoopbackHttpServer;

namespace {

// PNG is lossless, so the tests can compare pixels with the exact fill colour.
QByteArray png(const QColor& colour, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The result holds a single image: a 6-byte header, one 16-byte directory entry, then the image
// data. multiIco relies on that layout when it takes the entry from byte 6.
QByteArray singleIco(const QColor& colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    writer.write(image);
    return bytes;
}

// An ICO file holding the images of the given single-image ICO files, in order.
QByteArray multiIco(const QList<QByteArray>& singles)
{
    const int count = int(singles.size());
    // The first two header bytes stay zero; type 1 (icon) goes at byte 2 and the image count at
    // byte 4, both little-endian as in the rest of the format.
    QByteArray header(6, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(quint16(count), header.data() + 4);
    QByteArray entries;
    QByteArray data;
    // Image data starts after the header and all directory entries: for two images at 6 + 16 * 2 =
    // 38. The second image then starts at 38 plus the size of the first.
    quint32 offset = quint32(6 + 16 * count);
    for (const QByteArray& single : singles) {
        // The entry is copied whole and only its data offset, at byte 12, is replaced. The old
        // offset has to be read first, as it tells where the data lies in the single-image file.
        QByteArray entry = single.mid(6, 16);
        const quint32 size = qFromLittleEndian<quint32>(entry.constData() + 8);
        const quint32 start = qFromLittleEndian<quint32>(entry.constData() + 12);
        qToLittleEndian<quint32>(offset, entry.data() + 12);
        entries += entry;
        data += single.mid(int(start), int(size));
        offset += size;
    }
    return header + entries + data;
}

// Yields an empty string when the state or its image is missing, so two equal results alone do not
// prove that the state still exists.
QString storedImage(const vt::test::InspectorFixture& fixture)
{
    return fixture.storedAction().value("States").toArray().at(0).toObject().value("Image").toString();
}

} // namespace

// Each test that attaches a tile creates the fixture before the well, so the well is destroyed
// first, while the fixture that supplied its tile still exists.
class TstImageWell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void pictureSavedIntoAMissingImagesFolder();
    void failedSaveKeepsThePicture();
    void wideKnobGetsAFitCanvas();
    void fileChoiceIsCroppedAndAnimationsCopied();
    void nullPictureChangesNothing();
    void iconLinkChain_data();
    void iconLinkChain();
    void groupActionsFetchNoIcon();
    void detachingEndsTheSearch();
};

void TstImageWell::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // The local QSettings object writes its value to the file at the latest when it is destroyed
    // at the end of this function, before the first test runs.
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Network/probeHost"), QStringLiteral("localhost"));
}

// The hooks are static and outlive the test that set them, while some of their lambdas refer to
// that test's local variables. Clearing them here covers tests that failed halfway too.
void TstImageWell::cleanup()
{
    InspectorFileChooser::setAnswerHook({});
    ImageCropperDialog::setAnswerHook({});
}

void TstImageWell::pictureSavedIntoAMissingImagesFolder()
{
    vt::test::InspectorFixture fixture;
    QVERIFY(fixture.isValid());
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.open"));
    QDir images(QDir(fixture.page().folderPath).filePath("Images"));
    // With the folder gone, the save can succeed only if loadPixmap creates it.
    images.removeRecursively();
    QVERIFY(!images.exists());
    VTActionPropertyInspectorLabel well;
    well.setActionCanvasLabel(tile);

    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(well.loadPixmap(picture));

    const QString name = storedImage(fixture);
    QVERIFY(name.endsWith(".png"));
    // A name of 27 characters plus the 4 of ".png", 31 in all.
    QCOMPARE(name.size(), 27 + 4);
    const QImage saved(images.filePath(name));
    QCOMPARE(saved.size(), QSize(20, 10));
    QCOMPARE(saved.pixelColor(0, 0), QColor(Qt::red));
}

void TstImageWell::failedSaveKeepsThePicture()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.open"));
    const QString imagesPath = QDir(fixture.page().folderPath).filePath("Images");
    QDir(imagesPath).removeRecursively();
    // A plain file under the folder's name makes it impossible to create the folder, so the save
    // fails whatever permissions the user has.
    QFile blocker(imagesPath);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    VTActionPropertyInspectorLabel well;
    well.setActionCanvasLabel(tile);
    const QString before = storedImage(fixture);

    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // An expected message that never comes fails the test, so this also checks that the failure is
    // logged.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("could not be saved"));
    QVERIFY(!well.loadPixmap(picture));

    // Checked separately because storedImage would return the same empty string for a lost state
    // as for one without an image.
    QVERIFY(fixture.storedAction().contains("States"));
    QCOMPARE(storedImage(fixture), before);
}

void TstImageWell::wideKnobGetsAFitCanvas()
{
    vt::test::InspectorFixture fixture(QStringLiteral("Velk-RV70"));
    QVERIFY(fixture.isValid());
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.open"), {}, QStringLiteral("Knob"));
    VTActionPropertyInspectorLabel well;
    well.setActionCanvasLabel(tile);
    QCOMPARE(well.size(), QSize(119, 76));
    const QSize keySize = Utilities::getDeviceSize("Velk-RV70", "Knob", well.size());
    // On a square canvas the fitted picture would not have to be centred in a longer direction,
    // and the checks below would show less.
    QVERIFY(keySize.width() != keySize.height());

    QImage picture(40, 80, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QVERIFY(well.loadPixmap(picture, QStringLiteral("png"), true));

    const QImage saved(QDir(fixture.page().folderPath).filePath("Images/" + storedImage(fixture)));
    QCOMPARE(saved.size(), keySize);
    // The 40 x 80 picture is scaled to the shorter side, so its width becomes half of that. On a
    // 200 x 100 canvas it would be 50 x 100 and cover x from 75 to 124.
    const int side = qMin(keySize.width(), keySize.height());
    const int scaledWidth = side / 2;
    const QPoint centre(keySize.width() / 2, keySize.height() / 2);
    QCOMPARE(saved.pixelColor(centre), QColor(Qt::green));
    QCOMPARE(saved.pixelColor(0, 0).alpha(), 0);
    // The pixel just left of the picture, x = 74 in that example, has to be transparent; a
    // stretched or left-aligned picture would cover it.
    QCOMPARE(saved.pixelColor((keySize.width() - scaledWidth) / 2 - 1, centre.y()).alpha(), 0);

    // Attaching a keypad tile to the same well has to bring it back from the wide knob shape to a
    // square.
    well.setActionCanvasLabel(fixture.tile(builtIn("system.open"), {}, QStringLiteral("Keypad"), {}, 1, 0));
    QCOMPARE(well.size(), QSize(76, 76));
}

void TstImageWell::fileChoiceIsCroppedAndAnimationsCopied()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.open"));
    VTActionPropertyInspectorLabel well;
    well.setActionCanvasLabel(tile);
    QTemporaryDir source;
    const QString still = source.filePath("still.png");
    // The pixels are never filled because only the size matters: 30 x 30 here against 12 x 12 from
    // the cropper tells which of the two pictures was stored.
    QImage(30, 30, QImage::Format_ARGB32).save(still);

    QString askedFilter;
    InspectorFileChooser::setAnswerHook(
        [&](InspectorFileChooser::Kind, const QString&, const QString&, const QString& filter) {
            askedFilter = filter;
            return still;
        });
    ImageCropperDialog::setAnswerHook([](const QString&, const QImage&) {
        QImage cropped(12, 12, QImage::Format_ARGB32);
        cropped.fill(Qt::yellow);
        return cropped;
    });
    well.selectIconFromFile();
    QVERIFY(!askedFilter.contains("*.gif"));
    QCOMPARE(QImage(QDir(fixture.page().folderPath).filePath("Images/" + storedImage(fixture))).size(), QSize(12, 12));
    // The chosen file's folder has to become the remembered open path. Canonical paths are
    // compared because a temporary folder may be reached through a symbolic link.
    QCOMPARE(QDir(Utilities::getOpenFilePath()).canonicalPath(), QDir(source.path()).canonicalPath());

    const QString animation = source.filePath("moving.gif");
    // The smallest GIF: one transparent pixel (Qt reads GIF but cannot write it).
    const QByteArray gif
        = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    QFile gifFile(animation);
    QVERIFY(gifFile.open(QIODevice::WriteOnly));
    gifFile.write(gif);
    gifFile.close();
    InspectorFileChooser::setAnswerHook(
        [&](InspectorFileChooser::Kind, const QString&, const QString&, const QString&) { return animation; });
    // The cropper hook is still set and would supply a still picture. A stored name ending in .gif
    // shows that the animation kept its own format.
    well.selectIconFromFile();
    QVERIFY(storedImage(fixture).endsWith(".gif"));
}

void TstImageWell::nullPictureChangesNothing()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.open"));
    VTActionPropertyInspectorLabel well;
    well.setActionCanvasLabel(tile);
    const QString before = storedImage(fixture);

    // Each ignoreMessage call accounts for one message, so it is repeated below for the second
    // null picture, which comes from the cropper.
    QTest::ignoreMessage(QtCriticalMsg, "自定义图标数据不能为空！");
    QVERIFY(!well.loadPixmap(QImage()));
    ImageCropperDialog::setAnswerHook([](const QString&, const QImage&) { return QImage(); });
    QTemporaryDir source;
    const QString still = source.filePath("still.png");
    QImage(30, 30, QImage::Format_ARGB32).save(still);
    InspectorFileChooser::setAnswerHook(
        [&](InspectorFileChooser::Kind, const QString&, const QString&, const QString&) { return still; });
    QTest::ignoreMessage(QtCriticalMsg, "自定义图标数据不能为空！");
    well.selectIconFromFile();
    QCOMPARE(storedImage(fixture), before);
}

// Each row holds the page, the exact requests expected in order, whether an icon is found and the
// colour of its top left pixel.
void TstImageWell::iconLinkChain_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expectedPaths");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("relative link resolved against the page")
        << "<html><head><link rel=\"icon\" href=\"icons/site.png\"></head></html>"
        << QStringList {"/site/index.html", "/site/icons/site.png"} << true << QColor(Qt::red);
    QTest::newRow("root-relative link") << "<html><head><link rel=\"shortcut icon\" href=\"/root.png\"></head></html>"
                                        << QStringList {"/site/index.html", "/root.png"} << true << QColor(Qt::blue);
    // The file holds a black 16 pixel image followed by a green 32 pixel one, so green shows that
    // the second was kept.
    QTest::newRow("multi-image ico keeps the last image")
        << "<html><head><link rel=\"icon\" href=\"/multi.ico\"></head></html>"
        << QStringList {"/site/index.html", "/multi.ico"} << true << QColor(Qt::green);
    QTest::newRow("no link falls back to the favicon")
        << "<html><head></head></html>" << QStringList {"/site/index.html", "/favicon.ico"} << true
        << QColor(Qt::magenta);
    // Here the search ends after the page itself, without even asking for the favicon. The invalid
    // colour is never compared, as the test returns early when nothing is found.
    QTest::newRow("upper-case closing tag is not a page")
        << "<HTML><head><link rel=\"icon\" href=\"/root.png\"></head></HTML>" << QStringList {"/site/index.html"}
        << false << QColor();
}

void TstImageWell::iconLinkChain()
{
    QFETCH(QString, page);
    QFETCH(QStringList, expectedPaths);
    QFETCH(bool, found);
    QFETCH(QColor, colour);

    LoopbackHttpServer server;
    QVERIFY(server.start());
    // Each picture served below has a colour of its own, so one pixel of the saved file tells
    // which address it came from.
    server.serve("/site/index.html", page.toUtf8(), false, "text/html");
    server.serve("/site/icons/site.png", png(Qt::red, {16, 16}), false, "image/png");
    server.serve("/root.png", png(Qt::blue, {16, 16}), false, "image/png");
    server.serve("/multi.ico", multiIco({singleIco(Qt::black, 16), singleIco(Qt::green, 32)}), false);
    server.serve("/favicon.ico", singleIco(Qt::magenta, 16), false);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.website"));
    VTActionPropertyInspectorLabel well;
    well.setActionCanvasLabel(tile);
    QSignalSpy finished(&well, &VTActionPropertyInspectorLabel::sigWebIconSearchFinished);
    const QString before = storedImage(fixture);

    // Set only for the failing row, because in the others the warning would not appear and the
    // test would fail for lack of it.
    if (!found)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no usable icon"));
    well.tryToGetWebUrlIconUseLink(server.url("/site/index.html").toString());
    // A plain HTTP server does not answer the TLS attempt, so the https step ends at the request time-out.
    QVERIFY(finished.wait(VTActionPropertyInspectorLabel::kIconRequestTimeoutMs + 5000));

    QStringList paths;
    for (const auto& request : server.requests())
        paths.append(request.path);
    // Comparing the whole list also catches extra requests, such as one for the favicon after a
    // linked icon was found.
    QCOMPARE(paths, expectedPaths);
    QCOMPARE(finished.at(0).at(0).toBool(), found);
    if (!found) {
        QCOMPARE(storedImage(fixture), before);
        return;
    }
    const QImage saved(QDir(fixture.page().folderPath).filePath("Images/" + storedImage(fixture)));
    QCOMPARE(saved.pixelColor(0, 0), colour);
}

void TstImageWell::groupActionsFetchNoIcon()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    vt::test::InspectorFixture fixture;
    VTActionPropertyInspectorLabel well;
    // Nothing is served, since the test only asks whether a request arrives at all for this kind
    // of action.
    well.setActionCanvasLabel(fixture.tile(builtIn("multiactions.routine")));
    well.tryToGetWebUrlIconUseLink(server.url("/").toString());
    // A request to a loopback server arrives well within this; none may come.
    constexpr int longerThanARequestTakesMs = 50;
    QTest::qWait(longerThanARequestTakesMs);
    QVERIFY(server.requests().isEmpty());
}

void TstImageWell::detachingEndsTheSearch()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    // The 6 is the full length of "<html>": the reply begins but never ends, which keeps the
    // search open.
    server.stallAfter("/slow", "<html>", 6, false);
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.website"));
    VTActionPropertyInspectorLabel well;
    well.setActionCanvasLabel(tile);
    QSignalSpy finished(&well, &VTActionPropertyInspectorLabel::sigWebIconSearchFinished);
    QSignalSpy received(&server, &LoopbackHttpServer::requestReceived);
    const QString before = storedImage(fixture);

    well.tryToGetWebUrlIconUseLink(server.url("/slow").toString());
    // Waiting for the request ensures that detaching interrupts a search under way and not one
    // that has yet to reach the server.
    QVERIFY(received.wait(5000));
    well.setActionCanvasLabel(nullptr);
    // The server stays silent; what the ended search could still do (the aborted reply's error, a queued report)
    // comes within this, and must neither finish the search nor store a picture.
    constexpr int longerThanAnAbortTakesMs = 100;
    QTest::qWait(longerThanAnAbortTakesMs);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(storedImage(fixture), before);
}

QTEST_MAIN(TstImageWell)
#include "profiles/utilities.h"
#include "tst_imagewell.moc"
