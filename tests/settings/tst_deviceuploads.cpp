/*
 * Sends pictures, animations and screensavers through the upload classes and a VTDevice to a
 * VirtualKeypad, then checks what the keypad stored and what the user was told. A test creates the
 * keypad and scripts its answers, starts it in the shared socket folder, opens the device, and
 * only then uploads. Uploads finish asynchronously, so tests place signal spies before starting
 * one and wait for them or poll with the QTRY macros. Message boxes never wait for a click: a hook
 * installed once records them in m_boxes, which is emptied with the device and keypad after each
 * data row.
 */
#include "appcore/languageutilities.h"
#include "editions/modelcatalogue.h"
#include "platform/device/deviceprotocol.h"
#include "platform/device/vtdevice.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/image/dataformatconversion.h"
#include "settings/deviceuploadwindows.h"
#include "settings/vtbootlogoupload.h"
#include "settings/vtgifdisplayupdatewindow.h"
#include "settings/vtscreensaverupdatewindow.h"
#include "settings/vtuploaddialog.h"
#include "support/animationfile.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A picture whose four quarters have their own colours, so a turn or a flip shows.
QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The index adds 0 or 1 for the column and 0 or 2 for the row, so the order is top left, top
    // right, bottom left, bottom right. In an 800 by 480 picture, pixel (400, 0) gives 1 + 0,
    // green, and (0, 240) gives 0 + 2, blue.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colours[(x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2)]);
    }
    return image;
}

// The fallback is UTF-8, because callers pass Chinese literals; the key is read as Latin-1.
QString text(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QLatin1String(key), QString::fromUtf8(fallback));
}

// Stored pictures pass through JPEG or 16-bit colour, so exact equality would fail. Any two of the
// four test colours differ by 255 in at least one channel, so a tolerance under 40 cannot confuse
// them.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
}

// The colours at the centres of the four quarters: enough to tell every turn and flip apart.
QList<QRgb> quarterColours(const QImage& image)
{
    // Sampling at quarter points stays far from the colour borders, where JPEG blurs. For 800 by
    // 480 the points are (200, 120), (600, 120), (200, 360) and (600, 360), in the same order as
    // the colours in quarters().
    const int w = image.width();
    const int h = image.height();
    return {image.pixel(w / 4, h / 4), image.pixel(3 * w / 4, h / 4), image.pixel(w / 4, 3 * h / 4),
        image.pixel(3 * w / 4, 3 * h / 4)};
}

// The open upload windows of one kind, and the device each one uploads to.
template<typename Window> QList<QPair<QPointer<Window>, VTDevice*>> openWindows()
{
    // QPointer lets a test see later that a window was deleted, as the pointer then turns null.
    // The VTDevice pointer beside it is plain and serves only for comparing identities.
    QList<QPair<QPointer<Window>, VTDevice*>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A closed window may still exist as a hidden top-level widget, so visibility decides
        // whether it counts as open.
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            windows.append({window, window->getCurrentDevice()});
    }
    return windows;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and runs a test once for each row of
// the _data slot named after it. cleanup() follows each row, so no row sees the keypad, device or
// boxes of the one before.
class TestDeviceUploads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void stillLogoTakesTheModelsForm_data();
    void stillLogoTakesTheModelsForm();
    void stillLogoOfAnotherSizeIsRefused_data();
    void stillLogoOfAnotherSizeIsRefused();
    void animationOfSixtyFrames_data();
    void animationOfSixtyFrames();
    void smallAnimationIsLetterboxed();
    void frameLadderKeepsWithinTheBudget_data();
    void frameLadderKeepsWithinTheBudget();
    void animationThatDoesNotDecodeIsRefused();
    void keypadAnswersAreShownAndKeysRedrawn_data();
    void keypadAnswersAreShownAndKeysRedrawn();
    void uploadDialogCloseDecisions_data();
    void uploadDialogCloseDecisions();
    void screensaverGoesToTheChosenPosition();
    void screensaverOfAnotherSizeIsRefused_data();
    void screensaverOfAnotherSizeIsRefused();
    void animationWindowLowersTheFrameCount_data();
    void animationWindowLowersTheFrameCount();
    void uploadWindowsFollowTheirDevice();
    void rawConversionRoundTrips_data();
    void rawConversionRoundTrips();
    // Loads a language pack: the last test, so the others keep the fallbacks.
    void deviceFailuresReadInTheUsersLanguage_data();
    void deviceFailuresReadInTheUsersLanguage();

private:
    // The returned device stays owned by m_device and lives until cleanup(). Null means that the
    // keypad did not start, the device did not open, or the expected firmware version did not
    // arrive in time.
    VTDevice* openKeypad(const QString& modelKey, const QString& firmware = QStringLiteral("VK1.0"));
    // Both writers return an empty path when the file could not be written. A name used again
    // replaces the earlier file in m_files.
    QString writePicture(const QImage& image, const QString& name);
    QString writeGif(int frames, const QSize& size, const QString& name);
    // Starts m_keypad, then opens m_device on it with that answer time for uploads.
    bool openTheKeypad(int uploadAnswerTimeoutMs);
    // A logo upload to m_device whose progress dialog follows it, as the settings window starts one.
    bool uploadLogoWithDialog(VTBootLogoUpload& upload, VTUploadDialog& dialog);

    vt::test::SocketFolder m_folder;
    QTemporaryDir m_files;
    // The device is declared after its keypad, so it is also destroyed first if the test object
    // goes while both exist.
    std::unique_ptr<VirtualKeypad> m_keypad;
    std::unique_ptr<VTDevice> m_device;
    // The boxes shown since the last cleanup(), in order; tests check both how many there were and
    // what they said.
    QList<CustomMessageBox::Request> m_boxes;
};

void TestDeviceUploads::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_folder.isValid());
    QVERIFY(m_files.isValid());
    // This must be set before a test opens a device. It names the same folder that the tests pass
    // to VirtualKeypad::start().
    qputenv("VANTOR_VIRTUAL_DEVICES", m_folder.path().toLocal8Bit());
    // The hook stands in for the user by returning OK at once, so a refused upload can go on to
    // return to its test.
    CustomMessageBox::setAnswerHook([this](const CustomMessageBox::Request& request) {
        m_boxes.append(request);
        return QMessageBox::Ok;
    });
}

void TestDeviceUploads::cleanup()
{
    // The device goes first, while its keypad is still running; the other order would look to the
    // device like a keypad being pulled out.
    m_device.reset();
    m_keypad.reset();
    m_boxes.clear();
}

bool TestDeviceUploads::openTheKeypad(int uploadAnswerTimeoutMs)
{
    // The caller must have created m_keypad and set its answers and limit already, since this
    // starts it straight away.
    if (!m_keypad->start(m_folder.path()))
        return false;
    m_device = std::make_unique<VTDevice>(nullptr);
    m_device->setCurrentDeviceUUID(m_keypad->modelKey());
    m_device->setUploadAnswerTimeout(uploadAnswerTimeoutMs);
    QSignalSpy started(m_device.get(), &VTDevice::sigWriteThreadHasStarted);
    // A failed open returns false at once, without waiting. After a successful open the write
    // thread must also report its start within five seconds, so callers can queue data as soon as
    // this returns true.
    return m_device->openHidDevice(m_keypad->model()->vendorId, m_keypad->model()->productId, QString())
        && started.wait(5000);
}

bool TestDeviceUploads::uploadLogoWithDialog(VTBootLogoUpload& upload, VTUploadDialog& dialog)
{
    upload.setCurrentDevice(m_device.get());
    // The connection must exist before uploadLogo(), which leads to the signal. With the dialog as
    // context object, the connection ends when either the upload or the dialog is destroyed, so
    // the captured reference cannot outlive its dialog.
    connect(&upload, &VTBootLogoUpload::sigShowUploadProgressDialog, &dialog, [this, &dialog] {
        dialog.setCurrentDevice(m_device.get());
        dialog.show();
    });
    // 800 by 480 is the logo size of Vantor[L714], the model both callers use; another size would
    // be refused before any upload began.
    return upload.uploadLogo(writePicture(quarters(800, 480), QStringLiteral("logo.png")));
}

VTDevice* TestDeviceUploads::openKeypad(const QString& modelKey, const QString& firmware)
{
    m_keypad = std::make_unique<VirtualKeypad>(modelKey, QStringLiteral("U1"));
    // Set before the start, so that the first information the device receives already carries the
    // version the wait below looks for.
    m_keypad->setFirmwareVersion(firmware);
    if (!m_keypad->start(m_folder.path()))
        return nullptr;
    m_device = std::make_unique<VTDevice>(nullptr);
    m_device->setCurrentDeviceUUID(modelKey);
    // The answer wait of a real keypad is long; the keypad that never answers is given a short one.
    m_device->setUploadAnswerTimeout(300);
    QSignalSpy started(m_device.get(), &VTDevice::sigWriteThreadHasStarted);
    const ModelCatalogue::Model* model = m_keypad->model();
    m_device->openHidDevice(model->vendorId, model->productId, QString(), model->usagePage, model->usage);
    // The result of the open is read from the device's state here, not from the return value. If
    // the device is not open, the wait for the write thread is skipped.
    if (!m_device->isHidDeviceOpen() || !started.wait(5000))
        return nullptr;
    // The firmware version arrives with the keypad's information.
    if (!QTest::qWaitFor([this, firmware] { return m_device->getHardwareFirmwareVersion() == firmware; }, 5000))
        return nullptr;
    return m_device.get();
}

QString TestDeviceUploads::writePicture(const QImage& image, const QString& name)
{
    const QString path = m_files.filePath(name);
    // The format follows the suffix of the name. The tests use .png, which is lossless, so colour
    // changes seen later come from the upload.
    return image.save(path) ? path : QString();
}

QString TestDeviceUploads::writeGif(int frames, const QSize& size, const QString& name)
{
    const QString path = m_files.filePath(name);
    return vt::test::writeBytes(path, vt::test::gifAnimation(vt::test::webSafeFrames(frames, size), 50)) ? path
                                                                                                         : QString();
}

void TestDeviceUploads::stillLogoTakesTheModelsForm_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("location");
    QTest::addColumn<bool>("raw");
    // The quarter that must show at the top left of the stored picture, and so on (0 = red, 1 = green, 2 = blue, 3 =
    // yellow of the chosen picture).
    QTest::addColumn<QList<int>>("order");
    // Each list gives the source quarter expected at the top left, top right, bottom left and
    // bottom right. {0, 1, 2, 3} is an unturned picture; {3, 2, 1, 0} has yellow at the top left
    // and red at the bottom right, which is what a half turn and a flip both ways have in common.
    QTest::newRow("JPEG upright, location 0") << "Vantor[L714]" << 0 << false << QList<int> {0, 1, 2, 3};
    QTest::newRow("raw flipped both ways") << "Vantor[L714V2]" << 1 << true << QList<int> {3, 2, 1, 0};
    QTest::newRow("raw turned 180") << "TRV94" << 1 << true << QList<int> {3, 2, 1, 0};
    QTest::newRow("raw upright") << "Vantor[L719]" << 1 << true << QList<int> {0, 1, 2, 3};
    // A clockwise quarter turn moves the bottom left (2) to the top left, the top left (0) to the
    // top right, the bottom right (3) to the bottom left and the top right (1) to the bottom
    // right.
    QTest::newRow("raw 16-bit turned 90") << "Velk-RV50" << 1 << true << QList<int> {2, 0, 3, 1};
    // The trailing blank belongs to the key. Trimming it would select the model of the row above,
    // which takes raw data instead of JPEG.
    QTest::newRow("JPEG turned 90 (trailing blank)") << "Velk-RV50 " << 1 << false << QList<int> {2, 0, 3, 1};
    // Turning by -270 degrees ends in the same place as turning by 90, hence the same order.
    QTest::newRow("raw turned -270") << "RB48" << 1 << true << QList<int> {2, 0, 3, 1};
}

void TestDeviceUploads::stillLogoTakesTheModelsForm()
{
    QFETCH(QString, model);
    QFETCH(int, location);
    QFETCH(bool, raw);
    QFETCH(QList<int>, order);
    VTDevice* device = openKeypad(model);
    QVERIFY(device);
    // The picture is made in the model's own logo size, so that the size check passes and only the
    // form of the stored data is under test.
    const ModelCatalogue::LogoForm form = ModelCatalogue::instance().model(model)->logo;
    const QImage picture = quarters(form.width, form.height);
    const QString path = writePicture(picture, QStringLiteral("logo.png"));

    VTBootLogoUpload upload;
    upload.setCurrentDevice(device);
    QSignalSpy dialog(&upload, &VTBootLogoUpload::sigShowUploadProgressDialog);
    QSignalSpy stored(m_keypad.get(), &VirtualKeypad::uploadEnded);
    QSignalSpy redraw(device, &VTDevice::sigRefreshDisplay);
    // True means only that the upload was accepted. The data travels afterwards, so the keypad's
    // uploadEnded has to be awaited before its uploads are read.
    QVERIFY(upload.uploadLogo(path));
    QVERIFY(stored.wait(10000));
    QCOMPARE(dialog.count(), 1);
    QCOMPARE(dialog.first().at(0).toString(), model);
    QCOMPARE(m_boxes.size(), 0);

    const VirtualKeypad::Upload received = m_keypad->uploads().constLast();
    QVERIFY(received.finished);
    QCOMPARE(received.records.size(), 1);
    QCOMPARE(received.records.first().type, int(ImageStructType::StillLogo));
    QCOMPARE(received.records.first().location, location);
    // Raw data starts with the marker VTPX. The comparison works both ways: raw rows must have it
    // and JPEG rows must not.
    QCOMPARE(received.records.first().data.startsWith("VTPX"), raw);
    QCOMPARE(m_keypad->isScreenOn(), true);

    const QList<QImage> logo = m_keypad->bootLogo();
    QCOMPARE(logo.size(), 1);
    // The stored quarter i has to match the source quarter order.at(i). In the half-turn row, i =
    // 0 looks up 3, so the top left of the stored logo must be yellow.
    const QList<QRgb> sourceColours = quarterColours(picture);
    const QList<QRgb> storedColours = quarterColours(logo.first());
    for (int i = 0; i < 4; ++i)
        QVERIFY2(near(storedColours.at(i), sourceColours.at(order.at(i))), qPrintable(QString::number(i)));
    // The request to redraw the keys may come after the keypad has reported the end of the upload,
    // so it is polled for.
    QTRY_VERIFY(redraw.count() >= 1);
}

void TestDeviceUploads::stillLogoOfAnotherSizeIsRefused_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one pixel narrow") << "Vantor[L714]" << QSize(799, 480) << "800*480";
    // This has as many pixels as the right picture, so only comparing width and height separately
    // refuses it.
    QTest::newRow("portrait on landscape") << "Vantor[L714]" << QSize(480, 800) << "800*480";
    // A model without a logo has no valid size, and the message shows -1 for both sides. No
    // picture can match that, so every upload is refused.
    QTest::newRow("model without a logo") << "Vantor[L046D]" << QSize(320, 240) << "-1*-1";
}

void TestDeviceUploads::stillLogoOfAnotherSizeIsRefused()
{
    QFETCH(QString, model);
    QFETCH(QSize, size);
    QFETCH(QString, expected);
    VTDevice* device = openKeypad(model);
    QVERIFY(device);
    const QString path = writePicture(quarters(size.width(), size.height()), QStringLiteral("wrong.png"));
    VTBootLogoUpload upload;
    upload.setCurrentDevice(device);
    QSignalSpy dialog(&upload, &VTBootLogoUpload::sigShowUploadProgressDialog);
    QSignalSpy logoState(m_keypad.get(), &VirtualKeypad::messageDecoded);
    // A wrong size is refused within the call: it returns false, and the message box is already
    // recorded when the next line runs.
    QVERIFY(!upload.uploadLogo(path));
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().text.contains(expected), qPrintable(m_boxes.first().text));
    QCOMPARE(dialog.count(), 0);
    // The keypad handles its messages in its own time, so its state is polled for before checking
    // that no upload reached it.
    QTRY_COMPARE(m_keypad->logoState(), qMakePair(false, false));
    QVERIFY(m_keypad->uploads().isEmpty());
}

void TestDeviceUploads::animationOfSixtyFrames_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::newRow("block firmware") << "VK1.0";
    QTest::newRow("frame-by-frame firmware") << "V25.3";
}

void TestDeviceUploads::animationOfSixtyFrames()
{
    QFETCH(QString, firmware);
    VTDevice* device = openKeypad(QStringLiteral("TRV94"), firmware);
    QVERIFY(device);
    const QString path = writeGif(60, QSize(480, 854), QStringLiteral("sixty.gif"));
    QVERIFY(!path.isEmpty());
    VTBootLogoUpload upload;
    upload.setCurrentDevice(device);
    QSignalSpy maximum(device, &VTDevice::sigSetUploadProgressMaxSize);
    QSignalSpy stored(m_keypad.get(), &VirtualKeypad::uploadEnded);
    QVERIFY(upload.uploadLogo(path));
    QVERIFY(stored.wait(60000));
    const VirtualKeypad::Upload received = m_keypad->uploads().constLast();
    QVERIFY(received.finished);

    // The same function that tells the two kinds of firmware apart picks the expectations. Block
    // firmware gets one record with the first limit applied: 60 frames become 50, and one box
    // names that number. Frame-by-frame firmware gets all 60 as separate records, without a
    // notice.
    if (!VTBootLogoUpload::isFrameByFrameFirmware(firmware)) {
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().text.contains(QLatin1String("50")));
        QCOMPARE(received.records.size(), 1);
        QCOMPARE(received.records.first().type, int(ImageStructType::AnimationBlock));
        QCOMPARE(m_keypad->bootLogo().size(), 50);
        return;
    }
    QCOMPARE(m_boxes.size(), 0);
    QCOMPARE(received.records.size(), 60);
    qint64 total = 0;
    for (int i = 0; i < 60; ++i) {
        const ImageStruct& record = received.records.at(i);
        QCOMPARE(record.type, int(ImageStructType::AnimationFrame));
        // Frame locations count from 1, so the frames run from 1 to 60, and only the one at index
        // 59 carries the last-frame mark.
        QCOMPARE(record.location, i + 1);
        QCOMPARE(record.lastFrame, i == 59);
        // Each frame may use an equal share of the budget, rounded down by the integer division.
        // Sixty such frames together therefore cannot exceed FrameBudgetBytes.
        QVERIFY(record.data.size() <= VTBootLogoUpload::FrameBudgetBytes / 60);
        total += record.data.size();
    }
    QVERIFY(maximum.count() >= 1);
    // The first maximum announced for the progress bar must equal the data bytes of all frames
    // together, not those of the first frame.
    QCOMPARE(maximum.first().first().toLongLong(), total);
    QCOMPARE(m_keypad->bootLogo().size(), 60);
}

void TestDeviceUploads::smallAnimationIsLetterboxed()
{
    const QImage frame = quarters(300, 200);
    // The frame is centred without scaling: (480 - 300) / 2 = 90 columns and (854 - 200) / 2 = 327
    // rows lie before it. It therefore covers x from 90 to 389 and y from 327 to 526, and the
    // pixels just outside these corners must be black.
    const QList<QImage> boxed = VTBootLogoUpload::letterboxed({frame}, 480, 854);
    QCOMPARE(boxed.size(), 1);
    QCOMPARE(boxed.first().size(), QSize(480, 854));
    QCOMPARE(boxed.first().pixel(90, 327), frame.pixel(0, 0));
    QCOMPARE(boxed.first().pixel(89, 327), qRgb(0, 0, 0));
    QCOMPARE(boxed.first().pixel(90, 326), qRgb(0, 0, 0));
    QCOMPARE(boxed.first().pixel(389, 526), frame.pixel(299, 199));
    QCOMPARE(boxed.first().pixel(390, 527), qRgb(0, 0, 0));

    // End to end: a small animation arrives on the keypad at the screen's size.
    VTDevice* device = openKeypad(QStringLiteral("TRV94"));
    QVERIFY(device);
    const QString path = writeGif(3, QSize(300, 200), QStringLiteral("small.gif"));
    VTBootLogoUpload upload;
    upload.setCurrentDevice(device);
    QSignalSpy stored(m_keypad.get(), &VirtualKeypad::uploadEnded);
    QVERIFY(upload.uploadLogo(path));
    QVERIFY(stored.wait(10000));
    QCOMPARE(m_keypad->bootLogo().size(), 3);
    QCOMPARE(m_keypad->bootLogo().first().size(), QSize(480, 854));
}

void TestDeviceUploads::frameLadderKeepsWithinTheBudget_data()
{
    QTest::addColumn<int>("budget");
    QTest::addColumn<bool>("fits");
    QTest::newRow("roomy") << 1000000 << true;
    // For 200 by 200 pixels, 6000 bytes leave 1.2 bits a pixel, so noise fits only at a reduced
    // quality.
    QTest::newRow("tight") << 6000 << true;
    // No JPEG fits into 10 bytes. The result is then over the budget but still a usable picture,
    // in the default quality.
    QTest::newRow("impossible: the default quality") << 10 << false;
}

void TestDeviceUploads::frameLadderKeepsWithinTheBudget()
{
    QFETCH(int, budget);
    QFETCH(bool, fits);
    // Noise compresses badly, so its size depends strongly on the quality. A plain picture could
    // meet the tight budget without any reduction.
    QImage noise(200, 200, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The fixed seed gives the same picture on each run, and unsigned overflow simply
            // wraps. The shift by 8 leaves 24 bits, one byte for each colour, and drops the low
            // bits, which repeat soonest in such a generator.
            seed = seed * 1103515245u + 12345u;
            noise.setPixel(x, y, seed >> 8);
        }
    }
    const QByteArray bytes = VTBootLogoUpload::frameWithinBudget(noise, budget);
    QVERIFY(!QImage::fromData(bytes).isNull());
    QCOMPARE(bytes.size() <= budget, fits);
    // Quality -1 is Qt's default. Comparing whole byte arrays shows that this quality was used,
    // and not the lowest one tried.
    if (!fits)
        QCOMPARE(bytes, DataFormatConversion::QImageToQByteArray(noise, "JPG", -1, false, 0.0, true, true));
    // With ample room the first attempt, quality 100, has to be kept; nothing may be lost without
    // need.
    if (budget == 1000000)
        QCOMPARE(bytes, DataFormatConversion::QImageToQByteArray(noise, "JPG", 100, false, 0.0, true, true));
}

void TestDeviceUploads::animationThatDoesNotDecodeIsRefused()
{
    VTDevice* device = openKeypad(QStringLiteral("TRV94"), QStringLiteral("V25.1"));
    QVERIFY(device);
    const QString path = m_files.filePath(QStringLiteral("broken.gif"));
    // The signature is that of a GIF, but no frame can be read from what follows, so the failure
    // appears only when decoding.
    QVERIFY(vt::test::writeBytes(path, QByteArray("GIF89a not really")));
    VTBootLogoUpload upload;
    upload.setCurrentDevice(device);
    QSignalSpy finished(&upload, &VTBootLogoUpload::sigFinished);
    QSignalSpy dialog(&upload, &VTBootLogoUpload::sigShowUploadProgressDialog);
    // Unlike a wrong size, this failure comes after the call has returned true. It is reported
    // through sigFinished with false, together with one message box and no progress dialog.
    QVERIFY(upload.uploadLogo(path));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(dialog.count(), 0);
    QTRY_COMPARE(m_keypad->logoState(), qMakePair(false, false));
    QVERIFY(m_keypad->uploads().isEmpty());
}

void TestDeviceUploads::keypadAnswersAreShownAndKeysRedrawn_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<quint32>("limit");
    QTest::addColumn<QString>("status");
    // These texts are looked up while the rows are built, before the test runs, so they follow the
    // language in force at that moment.
    const QString tooLarge = text("FileSizeExceededLimitSize", "文件大小已超过限制大小！");
    const QString failed = text("FailedToUpload", "上传失败");
    QTest::newRow("stored") << int(DeviceProtocol::UploadOk) << true << quint32(0)
                            << text("UploadSuccessful", "上传成功");
    QTest::newRow("keypad says too large") << int(DeviceProtocol::UploadTooLarge) << true << quint32(0) << tooLarge;
    // The keypad is set to answer that all is well, yet the status must say too large: the limit
    // of 1000 bytes decides, not the scripted answer.
    QTest::newRow("over the advertised limit") << int(DeviceProtocol::UploadOk) << true << quint32(1000) << tooLarge;
    // The keypad's own words follow the prefix directly.
    QTest::newRow("keypad says failed") << int(DeviceProtocol::UploadFailed) << true << quint32(0)
                                        << failed + QStringLiteral("flash full");
    QTest::newRow("keypad never answers") << int(DeviceProtocol::UploadOk) << false << quint32(0)
                                          << failed + text("UploadDeviceNotAnswered", "：设备没有应答");
}

void TestDeviceUploads::keypadAnswersAreShownAndKeysRedrawn()
{
    QFETCH(int, answer);
    QFETCH(bool, answers);
    QFETCH(quint32, limit);
    QFETCH(QString, status);
    m_keypad = std::make_unique<VirtualKeypad>(QStringLiteral("Vantor[L714]"), QStringLiteral("U1"));
    // The words are set for every row but expected only where the keypad reports a failure; the
    // other statuses must not contain them.
    m_keypad->setUploadAnswer(static_cast<DeviceProtocol::UploadStatus>(answer), QStringLiteral("flash full"));
    m_keypad->setAnswerUploads(answers);
    // A limit of 0 in the table means that the keypad keeps its own default.
    if (limit > 0)
        m_keypad->setUploadLimit(limit);
    QVERIFY(openTheKeypad(300));

    VTUploadDialog dialog;
    VTBootLogoUpload upload;
    QSignalSpy redraw(m_device.get(), &VTDevice::sigRefreshDisplay);
    QVERIFY(uploadLogoWithDialog(upload, dialog));
    // Closing becomes possible when the upload has ended, whether well or badly, so this one wait
    // serves all rows.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isCloseEnabled(), 10000);
    QCOMPARE(dialog.statusText(), status);
    // Keys are redrawn after failures too, not only after a stored logo.
    QTRY_COMPARE(redraw.count(), 1);
}

void TestDeviceUploads::uploadDialogCloseDecisions_data()
{
    QTest::addColumn<bool>("uploadQueued");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("releasing");
    QTest::addColumn<bool>("cancels");
    QTest::newRow("closed during its upload") << true << false << false << true;
    QTest::newRow("closed after its upload") << true << true << false << false;
    QTest::newRow("closed during shut-down") << true << false << true << false;
    // The upload is queued before the dialog is attached to the device, so it is not the dialog's
    // own and closing must leave it alone.
    QTest::newRow("another's upload, queued before") << false << false << false << false;
}

void TestDeviceUploads::uploadDialogCloseDecisions()
{
    QFETCH(bool, uploadQueued);
    QFETCH(bool, finished);
    QFETCH(bool, releasing);
    QFETCH(bool, cancels);
    m_keypad = std::make_unique<VirtualKeypad>(QStringLiteral("Vantor[L714V2]"), QStringLiteral("U1"));
    // A keypad that does not answer keeps an upload unfinished: it waits for the keypad's answer.
    m_keypad->setAnswerUploads(finished);
    QVERIFY(m_keypad->start(m_folder.path()));
    m_device = std::make_unique<VTDevice>(nullptr);
    m_device->setCurrentDeviceUUID(m_keypad->modelKey());
    // Long enough for the first upload to be still waiting for its answer when the dialog is
    // closed, and short enough for the second to fail within the ten seconds allowed below.
    m_device->setUploadAnswerTimeout(3000);
    QSignalSpy started(m_device.get(), &VTDevice::sigWriteThreadHasStarted);
    QVERIFY(m_device->openHidDevice(m_keypad->model()->vendorId, m_keypad->model()->productId, QString()));
    QVERIFY(started.wait(5000));

    // The finish command closes the list, and the keypad sees it as UploadEnd. The 20000 bytes are
    // no picture; this test looks only at the fate of the upload.
    const QList<ImageStruct> records {
        ImageStruct {ImageStructType::StillLogo, 0, 0, 1, QByteArray(20000, 'x')}, m_device->getFinishCommand()};
    // Whether the records are queued before or after the dialog takes the device decides whose
    // upload it is, which is why the same call stands on both sides of the dialog's set-up.
    if (!uploadQueued)
        m_device->appendSendData(records, true);
    VTUploadDialog dialog;
    dialog.setCurrentDevice(m_device.get());
    dialog.show();
    if (uploadQueued)
        m_device->appendSendData(records, true);
    // An unfinished upload is caught at a fixed point: the keypad has received UploadEnd, so all
    // data has been sent and only the answer is outstanding.
    if (finished)
        QTRY_VERIFY(dialog.isCloseEnabled());
    else
        QTRY_COMPARE(m_keypad->receivedCommands().constLast().command, quint8(DeviceProtocol::UploadEnd));
    dialog.setSoftwareRelease(releasing);
    dialog.close();

    // A second upload after the close, which the keypad answers. Answers are taken in order, so the answer goes to
    // the first upload unless that one was cancelled; the second then waits in vain and fails.
    QSignalSpy uploaded(m_device.get(), &VTDevice::sigLogoUploaded);
    // Both spies start after the close, so an upload that finished earlier is not counted.
    QSignalSpy failed(m_device.get(), &VTDevice::sigLogoUploadError);
    m_keypad->setAnswerUploads(true);
    m_device->appendSendData(records, true);
    QTRY_VERIFY_WITH_TIMEOUT(uploaded.count() + failed.count() >= 1, 10000);
    // A cancelled first upload must show as exactly one failure and no success. In the other three
    // rows this condition has to be false.
    QCOMPARE(failed.count() == 1 && uploaded.isEmpty(), cancels);
    // This model shows its stored logo again after a cancelled upload.
    QCOMPARE(m_keypad->logoState(), qMakePair(false, cancels));
}

void TestDeviceUploads::screensaverGoesToTheChosenPosition()
{
    VTDevice* device = openKeypad(QStringLiteral("WQ35H6"));
    QVERIFY(device);
    const QImage picture = quarters(320, 240);
    VTScreensaverUpdateWindow window;
    window.setCurrentDevice(device);
    // The form is filled in after show(), because closing and showing the window again resets it,
    // as the end of this test checks.
    window.show();
    window.setPathText(writePicture(picture, QStringLiteral("saver.png")));
    window.setPosition(3);
    QSignalSpy stored(m_keypad.get(), &VirtualKeypad::uploadEnded);
    window.startUpload();
    QVERIFY(stored.wait(10000));
    const ImageStruct record = m_keypad->uploads().constLast().records.first();
    QCOMPARE(record.type, int(ImageStructType::Screensaver));
    QCOMPARE(record.location, 3);
    // The window may learn of the end after the keypad does, so the progress is polled; once it is
    // full, the form must be usable again.
    QTRY_COMPARE(window.progressValue(), window.progressMaximum());
    QVERIFY(window.isFormEnabled());
    // Stored turned by 90 degrees in 16-bit colour.
    const QImage shown = m_keypad->screensaver(3);
    QCOMPARE(shown.size(), QSize(240, 320));
    const QList<QRgb> source = quarterColours(picture);
    const QList<QRgb> kept = quarterColours(shown);
    // The same clockwise quarter turn as in the logo tests: blue, red, yellow, green. It also
    // swaps the sides, from 320 by 240 to 240 by 320.
    const int order[] = {2, 0, 3, 1};
    for (int i = 0; i < 4; ++i)
        QVERIFY(near(kept.at(i), source.at(order[i])));
    window.close();
    window.show();
    QCOMPARE(window.position(), 1);
    QCOMPARE(window.pathText(), QString());
}

void TestDeviceUploads::screensaverOfAnotherSizeIsRefused_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("expected");
    QTest::newRow("large on small") << "Vantor[L046D]" << QSize(480, 320) << "320*240";
    QTest::newRow("portrait") << "QM-6184" << QSize(240, 320) << "320*240";
    QTest::newRow("small on large") << "ZT5" << QSize(320, 240) << "480*320";
    // The keypad is connected but takes no screensavers, and the user gets the message about
    // connecting a device instead of one about sizes.
    QTest::newRow("not a display keypad")
        << "Vantor[L714]" << QSize(320, 240) << text("MakeSureDeviceConnedted", "请确保设备已连接！");
}

void TestDeviceUploads::screensaverOfAnotherSizeIsRefused()
{
    QFETCH(QString, model);
    QFETCH(QSize, size);
    QFETCH(QString, expected);
    VTDevice* device = openKeypad(model);
    QVERIFY(device);
    VTScreensaverUpdateWindow window;
    window.setCurrentDevice(device);
    window.show();
    window.setPathText(writePicture(quarters(size.width(), size.height()), QStringLiteral("saver.png")));
    window.startUpload();
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().text.contains(expected), qPrintable(m_boxes.first().text));
    window.close();
    QVERIFY(m_keypad->uploads().isEmpty());
}

void TestDeviceUploads::animationWindowLowersTheFrameCount_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("notices");
    QTest::newRow("45 frames") << 45 << 30 << 1;
    // Exactly 30 frames is the largest number sent unchanged, so no notice may appear; above it
    // the animation is cut to 30 and the user is told once.
    QTest::newRow("30 frames") << 30 << 30 << 0;
}

void TestDeviceUploads::animationWindowLowersTheFrameCount()
{
    QFETCH(int, frames);
    QFETCH(int, sent);
    QFETCH(int, notices);
    VTDevice* device = openKeypad(QStringLiteral("Vantor[L583D]"));
    QVERIFY(device);
    VTGifDisplayUpdateWindow window;
    window.setCurrentDevice(device);
    window.show();
    window.setPathText(writeGif(frames, QSize(320, 240), QStringLiteral("display.gif")));
    QSignalSpy stored(m_keypad.get(), &VirtualKeypad::uploadEnded);
    window.startUpload();
    QVERIFY(stored.wait(20000));
    QCOMPARE(m_boxes.size(), notices);
    // The guard matters because first() must not be called on an empty list, which is what the
    // 30-frame row leaves.
    if (notices)
        QVERIFY(m_boxes.first().text.contains(QLatin1String("30")));
    QCOMPARE(m_keypad->animation().size(), sent);
    // The 320 by 240 frames arrive turned on their side, like screensavers.
    QCOMPARE(m_keypad->animation().first().size(), QSize(240, 320));
}

// The device views ask for their upload windows: one of each kind per device, kept between requests, gone with the
// device.
void TestDeviceUploads::uploadWindowsFollowTheirDevice()
{
    auto windows = std::make_unique<DeviceUploadWindows>();
    auto first = std::make_unique<VTDevice>(nullptr);
    VTDevice second(nullptr);
    // Asking twice for the same device must show the one window again. With the second device's
    // window that makes two screensaver windows, and one animation window. Neither device needs to
    // be open for this.
    windows->showScreensaverUpdateWindow(first.get());
    windows->showScreensaverUpdateWindow(first.get());
    windows->showGifDisplayUpdateWindow(first.get());
    windows->showScreensaverUpdateWindow(&second);
    auto screensavers = openWindows<VTScreensaverUpdateWindow>();
    const auto animations = openWindows<VTGifDisplayUpdateWindow>();
    QCOMPARE(screensavers.size(), 2);
    QCOMPARE(animations.size(), 1);
    QCOMPARE(animations.first().second, first.get());
    // Compared as sets, because the order of QApplication::topLevelWidgets() is not fixed.
    QCOMPARE(QSet<VTDevice*>({screensavers.at(0).second, screensavers.at(1).second}),
        QSet<VTDevice*>({first.get(), &second}));

    first.reset();
    // The window may be deleted only once the event loop runs, so the QPointer is polled until it
    // is null.
    QTRY_VERIFY(!animations.first().first);
    screensavers = openWindows<VTScreensaverUpdateWindow>();
    QCOMPARE(screensavers.size(), 1);
    QCOMPARE(screensavers.first().second, &second);
    // The other device gets an animation window of its own.
    windows->showGifDisplayUpdateWindow(&second);
    QCOMPARE(openWindows<VTGifDisplayUpdateWindow>().size(), 1);

    windows.reset();
    // Destroying the owner has to delete its windows at once: no events are processed between the
    // reset and this check.
    QVERIFY(!screensavers.first().first);
    QVERIFY(openWindows<VTGifDisplayUpdateWindow>().isEmpty());
}

void TestDeviceUploads::rawConversionRoundTrips_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("BGR888") << int(QImage::Format_BGR888);
    QTest::newRow("RGB16") << int(QImage::Format_RGB16);
}

void TestDeviceUploads::rawConversionRoundTrips()
{
    QFETCH(int, format);
    // The odd width brings in the padding of QImage lines to four bytes: 33 pixels take 99 bytes
    // in BGR888, padded to 100, and 66 in RGB16, padded to 68. Converting first takes the loss of
    // 16-bit colour before the comparison, so the round trip can be exact.
    const QImage picture = quarters(33, 17).convertToFormat(static_cast<QImage::Format>(format));
    const QByteArray bytes
        = DataFormatConversion::imageToBin(picture, static_cast<QImage::Format>(format), false, 0.0, false, false);
    QCOMPARE(DataFormatConversion::binToImage(bytes), picture);
    // Data that is even one byte short must give a null image instead of a partly filled one.
    QVERIFY(DataFormatConversion::binToImage(bytes.left(bytes.size() - 1)).isNull());
    // The call overwrites the count with the number of frames it really packed: 5 asked for and 2
    // given leaves 2. Without frames the block is empty and the count drops to 0.
    int count = 5;
    const QByteArray block = DataFormatConversion::gifToBin(
        {picture, picture}, count, static_cast<QImage::Format>(format), false, false, 0.0, false, false);
    QCOMPARE(count, 2);
    QCOMPARE(DataFormatConversion::binToFrames(block), (QList<QImage> {picture, picture}));
    int none = 3;
    QVERIFY(DataFormatConversion::gifToBin({}, none, QImage::Format_RGB16, false, false, 0.0, false, false).isEmpty());
    QCOMPARE(none, 0);
}

void TestDeviceUploads::deviceFailuresReadInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("pulledOut");
    QTest::addColumn<QString>("status");
    QTest::newRow("pulled out, English") << QStringLiteral("en") << true
                                         << QStringLiteral("Upload failed: the device was disconnected");
    QTest::newRow("no answer, English") << QStringLiteral("en") << false
                                        << QStringLiteral("Upload failed: the device did not answer");
    QTest::newRow("pulled out, Chinese") << QStringLiteral("zh_CN") << true
                                         << QStringLiteral("上传失败：设备已断开连接");
}

void TestDeviceUploads::deviceFailuresReadInTheUsersLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, pulledOut);
    QFETCH(QString, status);
    // Loaded before the dialog and upload are created, so that all their texts come from the
    // chosen language.
    QVERIFY(LanguageUtilities::instance()->loadLanguagePack(QStringLiteral("Corvel"), language));
    m_keypad = std::make_unique<VirtualKeypad>(QStringLiteral("Vantor[L714]"), QStringLiteral("U1"));
    m_keypad->setAnswerUploads(false);
    // Pulled out while the device waits for the keypad's answer, well within the answer time.
    QVERIFY(openTheKeypad(pulledOut ? 60000 : 300));

    VTUploadDialog dialog;
    VTBootLogoUpload upload;
    QVERIFY(uploadLogoWithDialog(upload, dialog));
    if (pulledOut) {
        // The empty check has to come first, as constLast() needs at least one command. UploadEnd
        // as the latest command shows that the device is now waiting for an answer.
        const auto uploadEnded = [this] {
            const auto commands = m_keypad->receivedCommands();
            return !commands.isEmpty() && commands.constLast().command == quint8(DeviceProtocol::UploadEnd);
        };
        QTRY_VERIFY_WITH_TIMEOUT(uploadEnded(), 10000);
        m_keypad->stop();
    }
    // When the keypad was pulled out, ten seconds is far below the answer time of 60, so the
    // dialog can end in time only if the disconnection itself was noticed.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isCloseEnabled(), 10000);
    QCOMPARE(dialog.statusText(), status);
}

// Creates the QApplication that the windows and dialogs need before any test runs. The .moc file
// is included because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestDeviceUploads)
#include "tst_deviceuploads.moc"
