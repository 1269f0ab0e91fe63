/*
 * Tests VTDevice against a VirtualKeypad that stands in for the hardware over a socket in a
 * temporary folder. Commands go from the test through the device's queue and write thread to the
 * keypad, whose recorded state is compared; reports go the other way and are caught with signal
 * spies. Most tests call plugIn, then openDevice, then act on one side and check the other. Since
 * both directions are asynchronous, a test waits for a signal, polls with the QTRY macros, or
 * sends a marker last and takes its arrival as proof that everything before it is through. The
 * keypad and device belong to the fixture and are dropped after each test run.
 */
#include "editions/modelcatalogue.h"
#include "platform/device/deviceprotocol.h"
#include "platform/device/vtdevice.h"
#include "platform/repeatedmessagelimiter.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using KeyEvents = QList<QPair<int, int>>;

// Delivers everything queued for this thread so far. Called once the device's write thread has ended, so a report
// that is not here after it will not come at all: no fixed wait is needed to see that nothing more arrives.
void deliverPendingEvents()
{
    // A delivered event may queue another; a few rounds reach the end of any such chain of this code.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

// What a control of the keypad does in one test row.
enum class Control
{
    PressKey,
    ReleaseKey,
    PressKnob,
    ReleaseKnob,
    TurnClockwise,
    TurnCounterClockwise,
    SwipeLeft,
    SwipeRight,
    SceneKey,
    Mode
};

// Turns a table row into one keypad call, so a data row can name a control instead of calling
// code. For keys and knobs the value is a location, for the scene key an index and for the mode a
// character code; the swipes ignore it. The result is the keypad's own answer.
bool act(VirtualKeypad& keypad, Control control, int value)
{
    switch (control) {
    case Control::PressKey:
        return keypad.pressKey(value);
    case Control::ReleaseKey:
        return keypad.releaseKey(value);
    case Control::PressKnob:
        return keypad.pressKnob(value);
    case Control::ReleaseKnob:
        return keypad.releaseKnob(value);
    case Control::TurnClockwise:
        return keypad.turnKnob(value, true);
    case Control::TurnCounterClockwise:
        return keypad.turnKnob(value, false);
    case Control::SwipeLeft:
        return keypad.swipeTouchStrip(false);
    case Control::SwipeRight:
        return keypad.swipeTouchStrip(true);
    case Control::SceneKey:
        return keypad.pressSceneKey(value);
    case Control::Mode:
        return keypad.reportMode(static_cast<char>(value));
    }
    // Reached only by a value outside the enum, which then fails the caller's QVERIFY.
    return false;
}

// Builds repeatable bytes rather than a real picture, so a test can make the expected content
// again instead of keeping it. Byte i is (i * 13 + location) modulo 256: for location 1 the bytes
// start 1, 14, 27, and byte 20 is 261 & 0xFF = 5. Neighbouring locations therefore differ in every
// byte, which exposes pictures that were swapped or mixed.
QByteArray fakeJpeg(int location, int size = 2000)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + location) & 0xFF);
    return bytes;
}

} // namespace

// Lets Control travel as a test data column through addColumn and QFETCH. The macro has to stand
// at global scope, outside the unnamed namespace. KeyEvents needs no such line, because Qt
// registers lists and pairs of known types by itself.
Q_DECLARE_METATYPE(Control)

class TestVTDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest finds the slots below by name: initTestCase runs once before all tests, cleanup after
    // each test function and each of its data rows, and a slot ending in _data fills the table for
    // the test of the same name.
    void initTestCase();
    void cleanup();

    void openingReportsReady_data();
    void openingReportsReady();
    void openingWithoutKeypadFails();
    void recordsArriveInQueueOrder();
    void clearAllDataDropsPendingKeyData();
    void controlsReportTheModelCodes_data();
    void controlsReportTheModelCodes();
    void everyModelReportsItsCatalogueCodes_data();
    void everyModelReportsItsCatalogueCodes();
    void commandsDecodeOnTheKeypad();
    void brightnessFollowsTheDevice();
    void commandsFromAnotherThreadArriveAndSurviveAClose();
    void pictureUploadReportsProgressAndFinish();
    void settingsUploadCountsRecords();
    void uploadOverTheDeviceLimitIsRefused();
    void cancelStopsARunningUpload();
    void unplugIsReportedOnce();
    void vanishingMidUploadEndsTheUpload();
    void closingSendsTheLastCommandsAndReportsOnce();
    void deletingRightAfterClosingStillSendsTheLastCommands();
    void brokenDeviceReportsAreDropped_data();
    void brokenDeviceReportsAreDropped();
    void aFloodOfGarbageGivesAFewLinesAndKeysStillArrive();
    void screenOffTimerTurnsTheScreenOffAndAKeyWakesIt();
    void deviceAsksForRefresh();

private:
    VirtualKeypad* plugIn(const QString& modelKey, const QString& serial = QStringLiteral("T1"));
    VTDevice* openDevice(VirtualKeypad* keypad);

    // Declared before the keypad and the device, so it is destroyed after them and the folder
    // outlasts the sockets in it.
    vt::test::SocketFolder m_folder;
    std::unique_ptr<VirtualKeypad> m_keypad;
    std::unique_ptr<VTDevice> m_device;
};

// The environment variable names the same folder in which plugIn starts its keypads, which is how
// an opening device gets to them. It must be set before the first open. The catalogue is checked
// here too, since a load error would otherwise show up as confusing failures in the single tests.
void TestVTDevice::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_folder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", m_folder.path().toLocal8Bit());
    QCOMPARE(ModelCatalogue::instance().loadError(), QString());
}

void TestVTDevice::cleanup()
{
    // The device goes first, while its keypad still exists. In the other order an open device
    // would lose its keypad and run through its unplug handling during the clean-up. Either
    // pointer may already be empty, which reset accepts.
    m_device.reset();
    m_keypad.reset();
}

// Creates and starts the keypad for a model and keeps it in m_keypad; the returned pointer is
// borrowed and lasts until cleanup or the next plugIn. It is never null: a failed start only
// leaves a warning in the output, and the test goes on to openDevice.
VirtualKeypad* TestVTDevice::plugIn(const QString& modelKey, const QString& serial)
{
    m_keypad = std::make_unique<VirtualKeypad>(modelKey, serial);
    QString error;
    if (!m_keypad->start(m_folder.path(), &error))
        qWarning() << "keypad did not start:" << error;
    return m_keypad.get();
}

// Opens a new device with the ids of the keypad's model and returns once its write thread runs.
// The pointer is borrowed from m_device. Failure is reported as null because QVERIFY contains a
// plain return and so cannot be used in a function that returns a value; callers check the pointer
// themselves.
VTDevice* TestVTDevice::openDevice(VirtualKeypad* keypad)
{
    m_device = std::make_unique<VTDevice>(nullptr);
    m_device->setSoftwareUUID(QStringLiteral("Corvel"));
    m_device->setCurrentDeviceUUID(keypad->modelKey());
    // The spy has to exist before the open call, because the write thread is started by it and its
    // signal could otherwise be missed.
    QSignalSpy started(m_device.get(), &VTDevice::sigWriteThreadHasStarted);
    const ModelCatalogue::Model* model = keypad->model();
    m_device->openHidDevice(model->vendorId, model->productId, QString(), model->usagePage, model->usage);
    // A failed open returns at once, without spending the five seconds on a thread that will not
    // start. The unsuccessful device stays in m_device until cleanup.
    if (!m_device->isHidDeviceOpen() || !started.wait(5000))
        return nullptr;
    return m_device.get();
}

void TestVTDevice::openingReportsReady_data()
{
    QTest::addColumn<QString>("modelKey");
    // One model of every routing family.
    QTest::newRow("catalogue-mapped, press only") << QStringLiteral("Vantor[L714]");
    QTest::newRow("catalogue-mapped, press and release") << QStringLiteral("Vantor[L714V2]");
    QTest::newRow("location-coded") << QStringLiteral("Vantor[L714S]");
    QTest::newRow("fifteen-key") << QStringLiteral("Vantor[L719]");
    QTest::newRow("three-knob, press only") << QStringLiteral("Velk-RV50");
    // The trailing space belongs to the key: this is another catalogue model than the row above,
    // one that also reports releases. Trimming the string would test the press-only model twice.
    QTest::newRow("three-knob, press and release") << QStringLiteral("Velk-RV50 ");
    QTest::newRow("touch strip") << QStringLiteral("Velk-RV70");
    QTest::newRow("four-knob") << QStringLiteral("VL_K380");
    QTest::newRow("six-knob") << QStringLiteral("Velk-RV90");
    QTest::newRow("one-knob") << QStringLiteral("Velk-RV20");
    QTest::newRow("display") << QStringLiteral("Vantor[L046D]");
}

void TestVTDevice::openingReportsReady()
{
    QFETCH(QString, modelKey);
    VirtualKeypad* keypad = plugIn(modelKey, QStringLiteral("SN-42"));
    // Set before openDevice, so that the version is already in place when the device opens and can
    // be compared straight afterwards without waiting.
    keypad->setFirmwareVersion(QStringLiteral("V25.3"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QVERIFY(keypad->isConnected());
    QCOMPARE(device->getCurrentDeviceUUID(), modelKey);
    QCOMPARE(device->getVid(), keypad->model()->vendorId);
    QCOMPARE(device->getPid(), keypad->model()->productId);
    QCOMPARE(device->getSerialNumber(), QStringLiteral("SN-42"));
    QCOMPARE(device->getHardwareFirmwareVersion(), QStringLiteral("V25.3"));
}

// No keypad is plugged in here, and the device is a local object because openDevice needs a keypad
// to take its ids from. The failure must show in the return value, in the open state and in
// exactly one log line.
void TestVTDevice::openingWithoutKeypadFails()
{
    VTDevice device(nullptr);
    QSignalSpy log(&device, &VTDevice::sigPrintLog);
    QVERIFY(!device.openHidDevice(0x3a6e, 0x1fff, QStringLiteral("nobody")));
    QVERIFY(!device.isHidDeviceOpen());
    QCOMPARE(log.count(), 1);
    // Commands to a device that is not open are dropped, not queued for later.
    device.addClearAllCommand();
    device.appendSendData(ImageStruct {ImageStructType::KeyImage, 0, 0, 1, "x"}, false);
}

// Queues different kinds of command through different calls and checks that they come out in one
// common order. The finish command at the end is the marker: once the keypad has counted it, all
// that was queued before it has arrived.
void TestVTDevice::recordsArriveInQueueOrder()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Vantor[L719]"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    // Opening a device may send commands of its own; they are removed so that the exact count and
    // the positions below hold.
    keypad->clearReceivedCommands();

    device->addClearAllCommand();
    QList<ImageStruct> images;
    // The pictures have different lengths, from 1600 bytes for location 1 to 10000 for location
    // 15, so a record cut or padded to a fixed size would be noticed.
    for (int location = 1; location <= 15; ++location)
        images.append(
            ImageStruct {ImageStructType::KeyImage, 0, 0, location, fakeJpeg(location, 1000 + 600 * location)});
    device->appendSendData(images, false);
    device->addClearCommand(4);
    device->appendSendData(
        QList<ImageStruct> {ImageStruct {ImageStructType::KeyImage, 0, 0, 2, fakeJpeg(99)}, device->getFinishCommand()},
        false);
    QTRY_COMPARE_WITH_TIMEOUT(keypad->finishCount(), 1, 5000);

    const QList<VirtualKeypad::ReceivedCommand> received = keypad->receivedCommands();
    // Expected positions: 0 is the clear-all, 1 to 15 the pictures, 16 the clearing of key 4, 17
    // the second picture for key 2 and 18 the finish, 19 in all.
    QCOMPARE(received.size(), 1 + 15 + 1 + 1 + 1);
    QCOMPARE(int(received.at(0).command), int(DeviceProtocol::ClearAll));
    for (int i = 0; i < 15; ++i) {
        QCOMPARE(int(received.at(1 + i).command), int(DeviceProtocol::KeyImage));
        QCOMPARE(int(received.at(1 + i).argument), i + 1);
    }
    QCOMPARE(int(received.at(16).command), int(DeviceProtocol::ClearKey));
    QCOMPARE(int(received.at(16).argument), 4);
    QCOMPARE(int(received.at(17).argument), 2);
    QCOMPARE(int(received.at(18).command), int(DeviceProtocol::Finish));

    // The end state shows that the order also took effect: key 2 holds the later picture, key 4 is
    // empty because its clear came after its picture, and keys 1 and 15 keep their full 1600 and
    // 10000 bytes.
    QCOMPARE(keypad->keyImage(1), fakeJpeg(1, 1600));
    QCOMPARE(keypad->keyImage(2), fakeJpeg(99));
    QVERIFY(keypad->keyImage(4).isEmpty());
    QCOMPARE(keypad->keyImage(15), fakeJpeg(15, 10000));
    QCOMPARE(keypad->decodeErrors(), QStringList());
}

void TestVTDevice::clearAllDataDropsPendingKeyData()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Vantor[L719]"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    keypad->clearReceivedCommands();

    // Enough queued pictures that most are still waiting when clearAllData runs on this thread.
    QList<ImageStruct> images;
    // Locations run through 1 to 15 and start again: i = 14 gives 15, i = 15 gives 1.
    for (int i = 0; i < 200; ++i)
        images.append(ImageStruct {ImageStructType::KeyImage, 0, 0, 1 + i % 15, fakeJpeg(i, 9000)});
    device->appendSendData(images, false);
    device->clearAllData();
    // Queued after the clearing, so it must survive it. It also serves as the marker behind which
    // no picture may follow.
    device->addModeChangedCommand('2');
    QTRY_COMPARE_WITH_TIMEOUT(keypad->mode(), '2', 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        !keypad->receivedCommands().isEmpty() && keypad->receivedCommands().last().command == DeviceProtocol::Mode,
        5000);
    // All 200 pictures and the mode command would make 201, so a smaller number proves that at
    // least one waiting picture was dropped. How many get through before the clearing depends on
    // the write thread, so no exact number can be asked for.
    QVERIFY(keypad->receivedCommands().size() < 201);
}

// Each row gives a control, its value and the events expected from it as pairs of code and state,
// where 1 is a press and 0 a release. A turn or a swipe has state 1 only. An empty list means that
// the control must stay silent on that model.
void TestVTDevice::controlsReportTheModelCodes_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<Control>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<KeyEvents>("expected");

    // The code is not the location here: location 15 of this model is mapped to code 1.
    QTest::newRow("press-only keypad reports the mapped code")
        << QStringLiteral("Vantor[L714]") << Control::PressKey << 15 << KeyEvents {{1, 1}};
    QTest::newRow("press-only keypad reports no release")
        << QStringLiteral("Vantor[L714]") << Control::ReleaseKey << 15 << KeyEvents {};
    // The release is sent without a press before it, so the row expects the release alone.
    // Location 13 maps to code 3.
    QTest::newRow("press-and-release keypad reports the release")
        << QStringLiteral("Vantor[L714V2]") << Control::ReleaseKey << 13 << KeyEvents {{3, 0}};
    QTest::newRow("location-coded information key")
        << QStringLiteral("Vantor[L714S]") << Control::PressKey << 17 << KeyEvents {{17, 1}};
    QTest::newRow("fifteen-key keypad") << QStringLiteral("Vantor[L719]") << Control::PressKey << 15
                                        << KeyEvents {{15, 1}};
    QTest::newRow("three-knob previous scene")
        << QStringLiteral("Velk-RV50") << Control::SceneKey << 0 << KeyEvents {{0x25, 1}};
    // One call to the scene key yields both a press and a release on this model, hence two pairs;
    // the press-only model above reports just the first.
    QTest::newRow("three-knob next scene reports its release")
        << QStringLiteral("Velk-RV50 ") << Control::SceneKey << 2 << KeyEvents {{0x31, 1}, {0x31, 0}};
    QTest::newRow("three-knob large knob press")
        << QStringLiteral("Velk-RV50") << Control::PressKnob << 7 << KeyEvents {{0x35, 1}};
    QTest::newRow("three-knob knob 8 counter-clockwise")
        << QStringLiteral("Velk-RV50") << Control::TurnCounterClockwise << 8 << KeyEvents {{0x90, 1}};
    QTest::newRow("three-knob knob 9 clockwise")
        << QStringLiteral("Velk-RV50") << Control::TurnClockwise << 9 << KeyEvents {{0x61, 1}};
    QTest::newRow("three-knob with releases holds the knob")
        << QStringLiteral("Velk-RV50 ") << Control::ReleaseKnob << 8 << KeyEvents {{0x33, 0}};
    QTest::newRow("touch strip knob 1 press")
        << QStringLiteral("Velk-RV70") << Control::PressKnob << 11 << KeyEvents {{0x37, 1}};
    QTest::newRow("touch strip knob 4 clockwise")
        << QStringLiteral("Velk-RV70") << Control::TurnClockwise << 14 << KeyEvents {{0x71, 1}};
    QTest::newRow("touch strip swipe left")
        << QStringLiteral("Velk-RV70") << Control::SwipeLeft << 0 << KeyEvents {{0x38, 1}};
    QTest::newRow("touch strip swipe right")
        << QStringLiteral("Velk-RV70") << Control::SwipeRight << 0 << KeyEvents {{0x39, 1}};
    QTest::newRow("touch strip key release")
        << QStringLiteral("Velk-RV70") << Control::ReleaseKey << 6 << KeyEvents {{6, 0}};
    QTest::newRow("four-knob knob at column 1 is knob 4")
        << QStringLiteral("VL_K380") << Control::PressKnob << 12 << KeyEvents {{0x36, 1}};
    QTest::newRow("six-knob J7 counter-clockwise")
        << QStringLiteral("Velk-RV90") << Control::TurnCounterClockwise << 18 << KeyEvents {{0x80, 1}};
    QTest::newRow("six-knob function button has no release")
        << QStringLiteral("Velk-RV90") << Control::ReleaseKey << 23 << KeyEvents {};
    QTest::newRow("one-knob key 16 reports code 30")
        << QStringLiteral("Velk-RV20") << Control::PressKey << 16 << KeyEvents {{30, 1}};
    QTest::newRow("one-knob knob press") << QStringLiteral("Velk-RV20") << Control::PressKnob << 18
                                         << KeyEvents {{0x23, 1}};
    QTest::newRow("one-knob knob clockwise")
        << QStringLiteral("Velk-RV20") << Control::TurnClockwise << 18 << KeyEvents {{0x33, 1}};
    // The mode arrives as its character code: '1' is 49, reported with state 1 like a key press.
    QTest::newRow("display keypad screensaver mode")
        << QStringLiteral("Vantor[L046D]") << Control::Mode << int('1') << KeyEvents {{49, 1}};
    QTest::newRow("display keypad key 12")
        << QStringLiteral("Vantor[L046D]") << Control::PressKey << 12 << KeyEvents {{12, 1}};
}

void TestVTDevice::controlsReportTheModelCodes()
{
    QFETCH(QString, modelKey);
    QFETCH(Control, control);
    QFETCH(int, value);
    QFETCH(KeyEvents, expected);
    VirtualKeypad* keypad = plugIn(modelKey);
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy events(device, &VTDevice::sigHandleKeyEvents);

    // Must succeed for the silent rows as well: the keypad accepts the control and merely has
    // nothing to report.
    QVERIFY(act(*keypad, control, value));
    // A marker report behind the control's reports shows that nothing else is still on its way.
    QVERIFY(keypad->sendKeyReport(0x7FFF, 9));
    // One more than expected because of the marker. A silent row waits for 0 + 1 = 1 event, and if
    // the control had reported something after all, the last event or the count would not fit.
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), int(expected.size()) + 1, 5000);
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(events.at(i).at(0).toInt(), expected.at(i).first);
        QCOMPARE(events.at(i).at(1).toInt(), expected.at(i).second);
    }
    QCOMPARE(events.last().at(0).toInt(), 0x7FFF);
}

// Makes one row for each catalogue model that can be driven: it needs USB ids to be opened, tiles
// to be operated and a family that decides how it reports. A new model of that sort is tested
// without a change here.
void TestVTDevice::everyModelReportsItsCatalogueCodes_data()
{
    QTest::addColumn<QString>("modelKey");
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    for (const QString& key : catalogue.modelKeys()) {
        const ModelCatalogue::Model* model = catalogue.model(key);
        if (model->hasUsbIds() && !model->tiles.isEmpty() && !model->family.isEmpty())
            QTest::newRow(qPrintable(key)) << key;
    }
}

// Operates every tile that has a code or knob entry and builds the expected events from the
// catalogue in the same pass, so both lists have the same order. Tiles with neither are passed
// over.
void TestVTDevice::everyModelReportsItsCatalogueCodes()
{
    QFETCH(QString, modelKey);
    VirtualKeypad* keypad = plugIn(modelKey);
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy events(device, &VTDevice::sigHandleKeyEvents);

    // Families whose keys also report being let go. A new family of this kind has to be added
    // here, or its releases arrive as events that the test does not expect.
    static const QStringList releasingFamilies {QStringLiteral("catalogueMappedPressRelease"),
        QStringLiteral("threeKnobPressRelease"), QStringLiteral("touchStrip"), QStringLiteral("fourKnob"),
        QStringLiteral("sixKnob"), QStringLiteral("oneKnob")};
    const ModelCatalogue::Model* model = keypad->model();
    KeyEvents expected;
    for (const ModelCatalogue::Tile& tile : model->tiles) {
        if (tile.code >= 0) {
            QVERIFY(keypad->clickKey(tile.location));
            expected.append({tile.code, 1});
            // Even in these families only tiles of the Keypad controller report a release. A
            // Keypad tile with code 5 gives {5, 1} and {5, 0}; a tile of another controller gives
            // {5, 1} alone.
            if (releasingFamilies.contains(model->family) && tile.controller == QLatin1String("Keypad"))
                expected.append({tile.code, 0});
        } else if (model->knobs.contains(tile.location)) {
            // A knob tile has a negative code of its own and takes three from the knob table. The
            // events are expected in the order of the calls: press, clockwise, counter-clockwise,
            // each with state 1. The knob is not released here, so no release is expected.
            const ModelCatalogue::KnobCodes codes = model->knobs.value(tile.location);
            QVERIFY(keypad->pressKnob(tile.location));
            QVERIFY(keypad->turnKnob(tile.location, true));
            QVERIFY(keypad->turnKnob(tile.location, false));
            expected.append({{codes.press, 1}, {codes.clockwise, 1}, {codes.counterClockwise, 1}});
        }
    }
    // Without this, a model whose tiles yield nothing would pass by comparing zero events with
    // zero.
    QVERIFY(!expected.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), int(expected.size()), 5000);
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(events.at(i).at(0).toInt(), expected.at(i).first);
        QCOMPARE(events.at(i).at(1).toInt(), expected.at(i).second);
    }
}

// Sends one of each less common command and compares what the keypad decoded with the arguments
// given. The finish command is the marker, so the values can afterwards be read without further
// waiting.
void TestVTDevice::commandsDecodeOnTheKeypad()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Vantor[L046D]"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);

    device->addModeChangedCommand('3');
    device->sendChangeDirectionCommand(0, 1);
    device->addKeyboardDownCommand({{0xE0, true}, {0x04, false}});
    device->addKeyboardUpCommand({{0x04, false}});
    device->addLampControlCommand(QStringLiteral("{\"on\":true}"), false);
    device->addLampControlCommand(QList<unsigned char> {1, 2, 255}, true);
    device->updateUploadLogoState(true, false);
    device->addFinishCommand();
    QTRY_COMPARE_WITH_TIMEOUT(keypad->finishCount(), 1, 5000);

    QCOMPARE(keypad->mode(), '3');
    QCOMPARE(keypad->direction(), qMakePair(0, 1));
    // Each key takes two bytes, its code and its flag: {0xE0, true} and {0x04, false} become E0 01
    // 04 00. The length is given because the data ends in a zero byte, at which the QByteArray
    // constructor would otherwise stop.
    QCOMPARE(keypad->keyboardDownCommands(), QList<QByteArray> {QByteArray("\xE0\x01\x04\x00", 4)});
    QCOMPARE(keypad->keyboardUpCommands(), QList<QByteArray> {QByteArray("\x04\x00", 2)});
    const auto lamps = keypad->lampCommands();
    QCOMPARE(lamps.size(), 2);
    // The two overloads arrive as different commands: the text sent with false as LampText, the
    // byte list sent with true as LampCallerFlag.
    QCOMPARE(lamps.at(0).first, quint16(DeviceProtocol::LampText));
    QCOMPARE(lamps.at(0).second, QByteArray("{\"on\":true}"));
    QCOMPARE(lamps.at(1).first, quint16(DeviceProtocol::LampCallerFlag));
    QCOMPARE(lamps.at(1).second, QByteArray("\x01\x02\xff"));
    QCOMPARE(keypad->logoState(), qMakePair(true, false));
}

// The device's own value changes within the call, while the keypad follows through the write
// thread; so the first is compared at once and the second is polled. Values stay within 0 to 100:
// 95 + 30 gives 100, and -20 gives 0.
void TestVTDevice::brightnessFollowsTheDevice()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Velk-RV50"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QCOMPARE(device->getCurrentBrightness(), 100);

    device->decreaseBrightness(5);
    QCOMPARE(device->getCurrentBrightness(), 95);
    // Waits for 95 before the next step, since a later brightness command would replace the value
    // on the keypad.
    QTRY_COMPARE_WITH_TIMEOUT(keypad->brightness(), 95, 5000);
    device->increaseBrightness(30);
    QCOMPARE(device->getCurrentBrightness(), 100);
    device->addAdjustBrightnessPack(-20, true);
    QCOMPARE(device->getCurrentBrightness(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(keypad->brightness(), 0, 5000);
    QVERIFY(keypad->brightnessKept());
}

void TestVTDevice::commandsFromAnotherThreadArriveAndSurviveAClose()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Velk-RV50"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);

    // A multi-action runs on a thread of its own and sends hardware keys and brightness steps from there.
    std::atomic<bool> stop {false};
    // The worker uses the device and the stop flag of this function directly, so it has to be
    // joined before either goes away. The device may close between the open check and the two
    // calls; such commands are then dropped.
    std::unique_ptr<QThread> worker(QThread::create([device, &stop] {
        while (!stop) {
            if (device->isHidDeviceOpen()) {
                device->addKeyboardDownCommand({{0x04, false}});
                device->decreaseBrightness(5);
            }
            QThread::yieldCurrentThread();
        }
    }));
    worker->start();
    // Twenty rounds are also what the brightness needs to fall from 100 to 0 in steps of 5.
    // Further steps leave it at 0, which makes the end value independent of how often the worker
    // ran.
    QTRY_VERIFY_WITH_TIMEOUT(keypad->keyboardDownCommands().size() >= 20, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(keypad->brightness(), 0, 5000);
    // The worker is still sending at this moment, which is the case under test. It is told to stop
    // only after the keypad has seen the connection end.
    device->closeHidDevice();
    QTRY_VERIFY_WITH_TIMEOUT(!keypad->isConnected(), 5000);
    stop = true;
    QVERIFY(worker->wait(5000));
    QCOMPARE(device->getCurrentBrightness(), 0);
}

// Three frames of 60000 bytes must announce a maximum of 180000 once, then report progress that
// never falls and never passes that total. The finish command ends the upload and does not count
// towards the size.
void TestVTDevice::pictureUploadReportsProgressAndFinish()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("TRV94"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy maximum(device, &VTDevice::sigSetUploadProgressMaxSize);
    QSignalSpy progress(device, &VTDevice::sigUpdateLogoUploadProgress);
    QSignalSpy uploaded(device, &VTDevice::sigLogoUploaded);
    QSignalSpy failed(device, &VTDevice::sigLogoUploadError);

    QList<ImageStruct> frames;
    int total = 0;
    for (int frame = 1; frame <= 3; ++frame) {
        frames.append(ImageStruct {ImageStructType::AnimationFrame, 0, 0, frame, fakeJpeg(frame, 60000)});
        total += 60000;
    }
    // Has to come before the finish command is appended, because last() would then be that command
    // and no longer the third frame.
    frames.last().lastFrame = true;
    frames.append(device->getFinishCommand());
    device->appendSendData(frames, true);

    QVERIFY(uploaded.wait(5000));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(maximum.count(), 1);
    QCOMPARE(maximum.first().first().toInt(), total);
    QVERIFY(progress.count() >= 2);
    int last = 0;
    for (const QList<QVariant>& report : std::as_const(progress)) {
        QVERIFY(report.first().toInt() >= last);
        last = report.first().toInt();
    }
    QVERIFY(last <= total);

    const QList<VirtualKeypad::Upload> uploads = keypad->uploads();
    QCOMPARE(uploads.size(), 1);
    QVERIFY(uploads.first().finished);
    QCOMPARE(uploads.first().kind, int(DeviceProtocol::PictureUpload));
    // The first three entries are the frames; the finish command behind them ends the upload but
    // is not kept as a record.
    QCOMPARE(uploads.first().records, frames.mid(0, 3));
}

// Settings go through insertSettings and end with their own finishing command. Unlike pictures,
// progress here is the number of records: three are sent, so the last report is 3, and the
// finishing command is not counted.
void TestVTDevice::settingsUploadCountsRecords()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Vantor[L716]"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy maximum(device, &VTDevice::sigSetUploadProgressMaxSize);
    QSignalSpy progress(device, &VTDevice::sigUpdateLogoUploadProgress);
    QSignalSpy uploaded(device, &VTDevice::sigLogoUploaded);

    QList<ImageStruct> records;
    records.append(ImageStruct {ImageStructType::KeyRecord, 1, 3, 0, fakeJpeg(3), QRect(), false,
        QByteArray("{\"Name\":\"a\",\"Position\":\"2,0\"}")});
    records.append(ImageStruct {ImageStructType::KeyRecord, 4, 1, 0, fakeJpeg(1), QRect(), false,
        QByteArray("{\"Name\":\"b\",\"Position\":\"0,0\"}")});
    records.append(ImageStruct {ImageStructType::DeviceAddress, 0, 0, 0, QByteArray(), QRect(), false,
        QByteArray("{\"IP Address\":\"10.0.0.2\"}")});
    records.append(device->getUploadFinishedCommand());
    device->insertSettings(records);

    QVERIFY(uploaded.wait(5000));
    // The caller sets the maximum to its record count; the device counts records, not bytes.
    QCOMPARE(maximum.count(), 0);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().first().toInt(), 3);
    const QList<VirtualKeypad::Upload> uploads = keypad->uploads();
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first().kind, int(DeviceProtocol::SettingsUpload));
    QCOMPARE(uploads.first().records, records.mid(0, 3));
}

void TestVTDevice::uploadOverTheDeviceLimitIsRefused()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Vantor[L714]"));
    // Half the size of the logo sent below, and set before opening so that the limit is in force
    // from the start.
    keypad->setUploadLimit(10000);
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy exceeded(device, &VTDevice::sigExceededLogoSizeLimit);
    QSignalSpy uploaded(device, &VTDevice::sigLogoUploaded);

    device->appendSendData(QList<ImageStruct> {ImageStruct {ImageStructType::StillLogo, 0, 0, 0, fakeJpeg(0, 20000)},
                               device->getFinishCommand()},
        true);
    QVERIFY(exceeded.wait(5000));
    // The write thread goes on with what follows.
    device->addFinishCommand();
    QTRY_COMPARE_WITH_TIMEOUT(keypad->finishCount(), 1, 5000);
    QCOMPARE(uploaded.count(), 0);
    QVERIFY(keypad->uploads().isEmpty());
}

void TestVTDevice::cancelStopsARunningUpload()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Vantor[L046D]"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy progress(device, &VTDevice::sigUpdateLogoUploadProgress);
    QSignalSpy uploaded(device, &VTDevice::sigLogoUploaded);

    // Three megabytes keep the upload running long enough to be cancelled in the middle.
    const QList<ImageStruct> upload {
        ImageStruct {ImageStructType::AnimationBlock, 0, 0, 1, fakeJpeg(1, 3 * 1024 * 1024)},
        device->getFinishCommand()};
    device->appendSendData(upload, true);
    // A second upload queued behind it is cancelled too.
    device->appendSendData(upload, true);
    // The first progress report proves that the upload has begun. Cancelling earlier could drop it
    // from the queue, and the keypad would then have no cancelled upload to show.
    QVERIFY(progress.wait(5000));
    device->cancelUpload();
    // Queued after the cancel and therefore not affected by it; its arrival shows that the write
    // thread has left both uploads behind.
    device->addFinishCommand();

    QTRY_COMPARE_WITH_TIMEOUT(keypad->finishCount(), 1, 10000);
    QCOMPARE(uploaded.count(), 0);
    const QList<VirtualKeypad::Upload> uploads = keypad->uploads();
    // Only the first upload reached the keypad. The second was still waiting and was dropped
    // without being started.
    QCOMPARE(uploads.size(), 1);
    QVERIFY(uploads.first().cancelled);
    QVERIFY(!uploads.first().finished);

    // A later upload goes through again.
    device->appendSendData(QList<ImageStruct> {ImageStruct {ImageStructType::Screensaver, 0, 0, 2, fakeJpeg(2)},
                               device->getFinishCommand()},
        true);
    QVERIFY(uploaded.wait(5000));
}

// Stopping the keypad plays the part of pulling the cable. The loss must be reported by one closed
// signal and one notification that carries the device.
void TestVTDevice::unplugIsReportedOnce()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Velk-RV70"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy closed(device, &VTDevice::sigClosedHidDeviceConnection);
    QSignalSpy notified(device, &VTDevice::sigSoftwareNotification);

    keypad->stop();
    QVERIFY(closed.wait(5000));
    QVERIFY(!device->isHidDeviceOpen());
    // Compared without waiting, so the notification has to be out by the time the closed signal is
    // delivered.
    QCOMPARE(notified.count(), 1);
    QCOMPARE(notified.first().first().value<VTDevice*>(), device);

    // Commands after the loss and an explicit close report nothing more.
    device->addClearAllCommand();
    device->sendDisconnectCommand();
    device->sendScreenOffPack();
    device->closeHidDevice();
    // The write thread has ended by now, so whatever it still had to report is already queued for
    // this thread and is delivered here; a second closed signal would be seen.
    deliverPendingEvents();
    QCOMPARE(closed.count(), 1);
}

void TestVTDevice::vanishingMidUploadEndsTheUpload()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("TRV94"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy progress(device, &VTDevice::sigUpdateLogoUploadProgress);
    QSignalSpy failed(device, &VTDevice::sigLogoUploadError);
    QSignalSpy closed(device, &VTDevice::sigClosedHidDeviceConnection);

    device->appendSendData(
        QList<ImageStruct> {ImageStruct {ImageStructType::StillLogo, 0, 0, 1, fakeJpeg(1, 3 * 1024 * 1024)},
            device->getFinishCommand()},
        true);
    // Queued behind the running upload, so the loss also meets a filled queue. These pictures must
    // not hold up the closing.
    for (int i = 0; i < 50; ++i)
        device->appendSendData(ImageStruct {ImageStructType::KeyImage, 0, 0, 1 + i % 15, fakeJpeg(i, 9000)}, false);
    QVERIFY(progress.wait(5000));
    keypad->stop();

    QVERIFY(closed.wait(5000));
    // The upload's failure is compared without waiting, so it has to be reported no later than the
    // closed signal, and only once.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!device->isHidDeviceOpen());
    deliverPendingEvents();
    QCOMPARE(closed.count(), 1);
}

void TestVTDevice::closingSendsTheLastCommandsAndReportsOnce()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Velk-RV90"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy closed(device, &VTDevice::sigClosedHidDeviceConnection);

    // Pictures still queued at the close are dropped; the close commands are not.
    for (int i = 0; i < 100; ++i)
        device->appendSendData(ImageStruct {ImageStructType::KeyImage, 0, 0, 2, fakeJpeg(i, 9000)}, false);
    device->sendDisconnectCommand();
    device->sendScreenOffPack();
    device->closeHidDevice();
    // The device counts as closed as soon as the call returns, while the signal comes later
    // through the event loop: hence a count of 0 here and a wait for it next.
    QVERIFY(!device->isHidDeviceOpen());
    QCOMPARE(closed.count(), 0);
    QVERIFY(closed.wait(5000));
    // The close commands were queued behind up to 100 pictures, so their arrival shows that they
    // outlive the dropping of that queue.
    QTRY_COMPARE_WITH_TIMEOUT(keypad->disconnectCount(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!keypad->isScreenOn(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!keypad->isConnected(), 5000);

    // The same object opens again.
    QSignalSpy started(device, &VTDevice::sigWriteThreadHasStarted);
    QVERIFY(device->openHidDevice(keypad->model()->vendorId, keypad->model()->productId, QString()));
    QVERIFY(started.wait(5000));
    // Still the one report from the first close; opening again must not bring out a second one.
    QCOMPARE(closed.count(), 1);
}

void TestVTDevice::deletingRightAfterClosingStillSendsTheLastCommands()
{
    // A light-control device is closed and deleted in one go.
    VirtualKeypad* keypad = plugIn(QStringLiteral("Velk-RV20"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    device->sendDisconnectCommand();
    device->sendScreenOffPack();
    device->closeHidDevice();
    // No event loop has run since the close, so the write thread may not have sent anything yet,
    // and deleting the device must still let the two commands out. The local pointer is dangling
    // from here on; only the keypad, which m_keypad still owns, is asked.
    m_device.reset();
    QTRY_COMPARE_WITH_TIMEOUT(keypad->disconnectCount(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!keypad->isScreenOn(), 5000);
}

// Each row holds raw bytes to send and a word that must occur in the device's log. Most rows are
// correctly encoded messages with a single thing wrong, so they reach the check meant for them
// instead of being skipped as noise.
void TestVTDevice::brokenDeviceReportsAreDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("logged");
    const QByteArray key = DeviceProtocol::encode(DeviceProtocol::keyEventMessage(5, 1)).first();
    QTest::newRow("noise") << QByteArray(3000, 'z') << QStringLiteral("skipped");
    QTest::newRow("truncated report") << key.left(700) << QStringLiteral("dropped");
    DeviceMessage unknown;
    unknown.command = 0xEE;
    QTest::newRow("unknown command") << DeviceProtocol::encode(unknown).first() << QStringLiteral("unknown");
    // Starts from a correct key message and replaces only the payload, so the two state bytes are
    // the one thing wrong with it.
    DeviceMessage wideState = DeviceProtocol::keyEventMessage(5, 1);
    wideState.payload = QByteArray("\x01\x02", 2);
    QTest::newRow("key report with two state bytes")
        << DeviceProtocol::encode(wideState).first() << QStringLiteral("key report");
    DeviceMessage badInfo;
    badInfo.command = DeviceProtocol::Info;
    badInfo.payload = QByteArray("\x01", 1);
    QTest::newRow("information too short") << DeviceProtocol::encode(badInfo).first() << QStringLiteral("information");
    // This message is well formed; it is wrong only because no upload is running when it arrives.
    DeviceMessage strayResult = DeviceProtocol::uploadResultMessage(DeviceProtocol::UploadOk, QString());
    QTest::newRow("upload result without an upload")
        << DeviceProtocol::encode(strayResult).first() << QStringLiteral("upload result");
}

void TestVTDevice::brokenDeviceReportsAreDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, logged);
    VirtualKeypad* keypad = plugIn(QStringLiteral("Vantor[L714S]"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy events(device, &VTDevice::sigHandleKeyEvents);
    QSignalSpy log(device, &VTDevice::sigPrintLog);
    QSignalSpy closed(device, &VTDevice::sigClosedHidDeviceConnection);

    // A good key press follows the bad bytes directly. It has to come through as the only event,
    // which shows that the device finds the start of the next report again, even after a truncated
    // one.
    QVERIFY(keypad->sendRawBytes(bytes));
    QVERIFY(keypad->pressKey(3));
    QVERIFY(events.wait(5000));
    QCOMPARE(events.count(), 1);
    QCOMPARE(events.first().at(0).toInt(), 3);
    bool found = false;
    // Other log lines are allowed, so it is enough that one contains the word. The log is read
    // right after the key event, which means the warning has to be delivered before it.
    for (const QList<QVariant>& line : std::as_const(log))
        found = found || line.first().toString().contains(logged);
    QVERIFY2(found, qPrintable(logged));
    QCOMPARE(closed.count(), 0);
    QVERIFY(device->isHidDeviceOpen());
}

void TestVTDevice::aFloodOfGarbageGivesAFewLinesAndKeysStillArrive()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Vantor[L714S]"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy events(device, &VTDevice::sigHandleKeyEvents);
    QSignalSpy log(device, &VTDevice::sigPrintLog);

    // About a megabyte of reports the device never sends: unknown commands, each followed by noise.
    DeviceMessage unknown;
    unknown.command = 0xEE;
    const QByteArray frame = DeviceProtocol::encode(unknown).first() + QByteArray(100, 'z');
    QByteArray garbage;
    // Whole frames are added until the size is reached, so the result may pass one megabyte by
    // less than one frame.
    while (garbage.size() < 1024 * 1024)
        garbage += frame;
    QVERIFY(keypad->sendRawBytes(garbage));
    QVERIFY(keypad->pressKey(3));
    QVERIFY(events.wait(5000));
    QCOMPARE(events.first().at(0).toInt(), 3);

    // Two kinds of warning (the unknown report, the skipped noise), a few lines each.
    int warnings = 0;
    for (const QList<QVariant>& line : std::as_const(log)) {
        const QString text = line.first().toString();
        // The conditional applies to the whole or-expression, so a line that contains both words
        // counts once.
        warnings += text.contains(QLatin1String("unknown")) || text.contains(QLatin1String("skipped")) ? 1 : 0;
    }
    QVERIFY2(warnings >= 2, qPrintable(QString::number(warnings)));
    // Each of the two kinds may fill its own allowance. Using the limiter's constant keeps the
    // test in step when that number changes.
    QVERIFY2(warnings <= 2 * RepeatedMessageLimiter::DefaultMessagesPerInterval, qPrintable(QString::number(warnings)));
}

void TestVTDevice::screenOffTimerTurnsTheScreenOffAndAKeyWakesIt()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Vantor[L714S]"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);

    // Thirty milliseconds: short enough to run out while the next line polls the keypad.
    device->resetScreenOffTimer(30);
    QTRY_VERIFY_WITH_TIMEOUT(!keypad->isScreenOn(), 5000);
    QVERIFY(device->isScreenOff());
    // A long countdown now, so the woken screen stays lit while it is checked.
    device->resetScreenOffTimer(60000);
    QVERIFY(keypad->pressKey(1));
    QTRY_VERIFY_WITH_TIMEOUT(keypad->isScreenOn(), 5000);
    QVERIFY(!device->isScreenOff());

    // Never: restarting the countdown starts nothing.
    device->resetScreenOffTimer(30);
    // Checked first, so that the inactive state below is known to come from the calls with 0 and
    // -1 and not from a countdown that never started. Both values mean no countdown, and -1 too is
    // read back as 0.
    QVERIFY(device->isScreenOffCountdownActive());
    device->resetScreenOffTimer(0);
    device->resetScreenOffTimer(-1);
    QVERIFY(!device->isScreenOffCountdownActive());
    QCOMPARE(device->screenOffMilliseconds(), 0);
    QVERIFY(keypad->isScreenOn());
}

// The request goes from keypad to device, which passes it on as a signal; redrawing is left to
// whoever listens.
void TestVTDevice::deviceAsksForRefresh()
{
    VirtualKeypad* keypad = plugIn(QStringLiteral("Velk-RV50"));
    VTDevice* device = openDevice(keypad);
    QVERIFY(device);
    QSignalSpy refresh(device, &VTDevice::sigRefreshDisplay);
    QVERIFY(keypad->requestRefresh());
    QVERIFY(refresh.wait(5000));
}

// Provides a main with a QCoreApplication, whose event loop the waits need, but without any GUI.
// The include after it brings in the meta-object code, needed here because the Q_OBJECT class is
// declared in a source file.
QTEST_GUILESS_MAIN(TestVTDevice)
#include "tst_vtdevice.moc"
