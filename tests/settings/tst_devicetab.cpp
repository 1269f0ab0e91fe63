// The settings window's Device page: what it shows per model (from the model catalogue), the screen-off and rotation
// choices, and what reaches a virtual keypad: the user's choices, and nothing when a keypad reconnects.

#include "appcore/languageutilities.h"
#include "appcore/settingsstore.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/editioncatalogue.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/device/vtdevice.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "settings/vtsetting.h"
#include "support/installedplugins.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Asks for isHidden() and not isVisible(), because the settings window is not put on screen here
// and everything in it would count as invisible. Only the widget's own flag is looked at, not that
// of its parents. A widget that was not found counts as not shown.
bool shown(const QWidget* widget)
{
    return widget && !widget->isHidden();
}

// A virtual keypad of the model, plugged in and opened by a device router as the main window's canvas does, and a
// settings window that has it as its current device.
struct ConnectedKeypad
{
    // A failed start or connection leaves the device null instead of stopping the test, so each
    // test has to verify it before going on. Brightness is set before the keypad starts, so that
    // it is there to be reported on opening.
    ConnectedKeypad(const QString& model, const QString& serial, const QString& folder, int brightness = 100)
        : keypad(model, serial)
    {
        // The settings window is a member and already built at this point, so it has not seen this
        // model yet; plugIn() fills it.
        Utilities::saveCurrentDevice(model);
        keypad.setBrightness(brightness);
        if (keypad.start(folder))
            plugIn();
    }

    VTDevice* plugIn()
    {
        const ModelCatalogue::Model* entry = keypad.model();
        // Watched from before the connection is made, so the signal cannot be missed however early
        // it comes.
        QSignalSpy ready(&router, &VTActionCanvasWidget::sigDeviceConnected);
        device = router.onDeviceConnected(entry->vendorId, entry->productId, QString(), -1, -1);
        // Ready once its write thread runs, when the router lights and redraws it: a test's own commands go after
        // that, or the late wake-up would undo a screen-off the test sent.
        if (!device || !device->isHidDeviceOpen() || !QTest::qWaitFor([&] { return !ready.isEmpty(); }, 30000))
            return device = nullptr;
        // The device is handed over before the page is filled, so that the fill already knows
        // which device it is for.
        window.setCurrentDevice(device);
        window.updateDisplay(keypad.modelKey());
        return device;
    }

    // Members are destroyed from the last to the first: the window, which was given the device,
    // goes before the router that returned it, and the keypad goes last.
    VirtualKeypad keypad;
    VTActionCanvasWidget router;
    // Set only once the device is open and ready; null after any failure.
    VTDevice* device = nullptr;
    VTSetting window;
};

} // namespace

// The tests without a keypad check what the window alone shows and stores; the others go through
// ConnectedKeypad and look at what arrived at the far end.
class TestDeviceTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void rowsAndTabsPerModel_data();
    void rowsAndTabsPerModel();
    void openAddressPageMakesWayForGeneral();
    void screenOffTimes_data();
    void screenOffTimes();
    void rotationIsStoredAndShownAgain_data();
    void rotationIsStoredAndShownAgain();
    void choicesReachTheKeypad();
    void sliderShowsTheKeypadsBrightness_data();
    void sliderShowsTheKeypadsBrightness();
    void reconnectSendsNothing();
    void largeIconsRedrawTheKeys();

private:
    // Shared by all tests of the class: the environment variable set in initTestCase() names it,
    // and each keypad is started in it. It is deleted with the test object.
    QTemporaryDir m_devicesFolder;
};

void TestDeviceTab::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // Set before the first test builds a router, and it must be the same folder the keypads are
    // started in, or a connection would not find them.
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
    // Every request is answered with Ok whatever it asks, so a message box does not wait for a
    // user.
    CustomMessageBox::setAnswerHook([](const CustomMessageBox::Request&) { return QMessageBox::Ok; });
    // The action placed on a key in largeIconsRedrawTheKeys() belongs to this plugin.
    vt::test::installActionPlugin(QStringLiteral("com.corvel.vantor.system.hotkey"));
}

void TestDeviceTab::cleanup()
{
    // The current device is a stored setting that outlives the test, so it is replaced here and
    // the next window does not open with the last test's model.
    Utilities::saveCurrentDevice(QStringLiteral("UnknownDevice"));
}

void TestDeviceTab::rowsAndTabsPerModel_data()
{
    // The booleans say which rows and tabs are shown. "brightnessListed" is about the catalogue
    // only; whether the slider shows depends on the edition as well.
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("rotation");
    QTest::addColumn<bool>("largeIcons");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<bool>("brightnessListed");
    QTest::addColumn<bool>("deviceTab");
    QTest::addColumn<bool>("pluginsTab");
    QTest::addColumn<bool>("addressTab");

    QTest::newRow("rotation model") << "OrbilaneOne" << true << false << true << "800*480" << true << true << false
                                    << false;
    QTest::newRow("network keypad") << "Vantor[L716]" << false << true << true << "800*480" << false << true << false
                                    << true;
    QTest::newRow("large icons") << "Vantor[L714]" << false << true << true << "800*480" << false << true << false
                                 << false;
    QTest::newRow("large key sizes, no check box")
        << "SVZ-K6710" << false << false << true << "800*480" << false << true << false << false;
    QTest::newRow("narrow logo") << "RB48" << false << false << true << "272*480" << true << true << false << false;
    QTest::newRow("portrait logo") << "KV719_UVQ" << false << false << true << "480*800" << true << true << false
                                   << false;
    // The blank belongs to the key: the catalogue lists the model with it, so a key that is
    // trimmed on the way would be looked up as a different model.
    QTest::newRow("trailing blank") << "Velk-RV50 " << false << false << true << "320*240" << true << true << false
                                    << false;
    // The logo button is hidden here, but its text is still checked, so a model without a logo
    // size has to give "0*0".
    QTest::newRow("no device tab") << "Vantor-L760" << false << false << false << "0*0" << false << false << false
                                   << false;
    QTest::newRow("plugins tab") << "QM-6184" << false << false << false << "0*0" << false << true << true << false;
    // A model the catalogue does not know keeps the Device tab and loses the model-dependent rows
    // and the other tabs.
    QTest::newRow("unknown model") << "NoSuchModel" << false << false << false << "0*0" << false << true << false
                                   << false;
}

void TestDeviceTab::rowsAndTabsPerModel()
{
    QFETCH(QString, model);
    QFETCH(bool, rotation);
    QFETCH(bool, largeIcons);
    QFETCH(bool, logo);
    QFETCH(QString, resolution);
    QFETCH(bool, brightnessListed);
    QFETCH(bool, deviceTab);
    QFETCH(bool, pluginsTab);
    QFETCH(bool, addressTab);
    // The catalogue is checked on its own first, so a wrong entry there is not mistaken for a
    // fault in the page.
    QCOMPARE(ModelCatalogue::instance().brightnessDevices().contains(model), brightnessListed);
    // The slider needs both the model's entry and the edition's flag. For a listed model such as
    // OrbilaneOne, an edition without the flag makes the expected result hidden.
    const bool brightness = brightnessListed
        && EditionCatalogue::instance().flag(
            VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("brightnessSetting"));

    VTSetting window;
    // Filled by model key alone, with no device handed over, so what is shown can only come from
    // the catalogue and the edition.
    window.updateDisplay(model);
    QCOMPARE(shown(window.findChild<QComboBox*>(QStringLiteral("RotateComboBox"))), rotation);
    QCOMPARE(shown(window.findChild<QCheckBox*>(QStringLiteral("LargeIconCheckBox"))), largeIcons);
    auto* logoButton = window.findChild<QPushButton*>(QStringLiteral("BootLogoButton"));
    QCOMPARE(shown(logoButton), logo);
    QVERIFY2(logoButton->text().contains(resolution), qPrintable(logoButton->text()));
    QCOMPARE(shown(window.findChild<QSlider*>(QStringLiteral("BrightnessSlider"))), brightness);
    QCOMPARE(shown(window.findChild<QToolButton*>(QStringLiteral("DeviceTabButton"))), deviceTab);
    QCOMPARE(shown(window.findChild<QToolButton*>(QStringLiteral("PluginsTabButton"))), pluginsTab);
    QCOMPARE(shown(window.findChild<QCheckBox*>(QStringLiteral("ObsStudioCheckBox"))), pluginsTab);
    QCOMPARE(shown(window.findChild<QToolButton*>(QStringLiteral("DeviceAddressTabButton"))), addressTab);
    // Always shown, with no device set.
    QCOMPARE(shown(window.findChild<QComboBox*>(QStringLiteral("ScreenOffComboBox"))), true);
    // The expected text goes through the same translation call as the page, which keeps the
    // comparison valid in whatever language is active.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("SerialNumberLabel"))->text(),
        LanguageUtilities::instance()->getTranslation("DeviceNotDetected", "未检测到设备！"));
}

void TestDeviceTab::openAddressPageMakesWayForGeneral()
{
    VTSetting window;
    // This model has the address tab and the one used further down has not, so the open page loses
    // its tab when the model changes.
    window.updateDisplay(QStringLiteral("Vantor[L716]"));
    window.findChild<QToolButton*>(QStringLiteral("DeviceAddressTabButton"))->click();
    QVERIFY(shown(window.findChild<QWidget*>(QStringLiteral("DeviceAddressPage"))));

    window.updateDisplay(QStringLiteral("Vantor[L714]"));
    QVERIFY(!shown(window.findChild<QWidget*>(QStringLiteral("DeviceAddressPage"))));
    QVERIFY(shown(window.findChild<QWidget*>(QStringLiteral("GeneralPage"))));
    // The tab button has to follow as well, or the page shown and the tab marked would disagree.
    QVERIFY(window.findChild<QToolButton*>(QStringLiteral("GeneralTabButton"))->isChecked());
}

void TestDeviceTab::screenOffTimes_data()
{
    // "stored" is the saved time in milliseconds, "index" the entry it selects in the list, and
    // "sent" the time that entry stands for. Stored and sent differ only where the stored time is
    // not on offer.
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("sent");
    // 15 minutes are 15 * 60 * 1000 = 900000 milliseconds.
    QTest::newRow("15 minutes") << qint64(900000) << 2 << qint64(900000);
    QTest::newRow("1 hour") << qint64(3600000) << 4 << qint64(3600000);
    QTest::newRow("never") << qint64(0) << 6 << qint64(0);
    // A marker and not a duration: the negative number stands for following the system's own
    // setting.
    QTest::newRow("follow the system") << qint64(-10087) << 7 << qint64(-10087);
    // 123 matches no entry, so the last one is chosen, and reading index 7 back gives its marker
    // instead of 123.
    QTest::newRow("not offered") << qint64(123) << 7 << qint64(-10087);
}

void TestDeviceTab::screenOffTimes()
{
    QFETCH(qint64, stored);
    QFETCH(int, index);
    QFETCH(qint64, sent);
    // The two functions undo each other for every time on offer, which is what lets a stored
    // choice be shown again.
    QCOMPARE(VTSetting::screenOffIndexOf(stored), index);
    QCOMPARE(VTSetting::getScreenOffTime(index), sent);
    // Valid indexes run from 0 to 7. The nearest ones outside give the marker too; -1 is also what
    // a combo box reports when nothing is selected.
    QCOMPARE(VTSetting::getScreenOffTime(8), qint64(-10087));
    QCOMPARE(VTSetting::getScreenOffTime(-1), qint64(-10087));

    const QString model = QStringLiteral("Vantor[L714]");
    // Both values are stored before the window is built, because the list is read right after
    // construction with no further call to fill it.
    Utilities::saveCurrentDevice(model);
    SettingsStore::saveScreenOffTime(model, stored);
    VTSetting window;
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("ScreenOffComboBox"))->currentIndex(), index);
}

void TestDeviceTab::rotationIsStoredAndShownAgain_data()
{
    // Each step in the list is a quarter turn, so the angle is the index times 90.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("angle");
    QTest::newRow("default") << 0 << 0;
    QTest::newRow("90") << 1 << 90;
    QTest::newRow("180") << 2 << 180;
    QTest::newRow("270") << 3 << 270;
}

void TestDeviceTab::rotationIsStoredAndShownAgain()
{
    QFETCH(int, index);
    QFETCH(int, angle);
    // Starts from an angle other than the row's: 90 for the row that expects 0, and 0 for the
    // rest. A combo box reports no change when it is set to the entry it already has, and then
    // nothing would be stored.
    Utilities::saveRotationAngle(index == 0 ? 90 : 0);
    {
        // The first window is gone before the second one is built, so the index shown there can
        // only come from the stored angle.
        VTSetting window;
        QSignalSpy refresh(&window, &VTSetting::sigDisplayAngleChanged);
        window.findChild<QComboBox*>(QStringLiteral("RotateComboBox"))->setCurrentIndex(index);
        QCOMPARE(Utilities::getRotationAngle(), angle);
        QCOMPARE(refresh.count(), 1);
    }
    VTSetting reopened;
    QCOMPARE(reopened.findChild<QComboBox*>(QStringLiteral("RotateComboBox"))->currentIndex(), index);
}

void TestDeviceTab::choicesReachTheKeypad()
{
    const QString model = QStringLiteral("OrbilaneOne");
    ConnectedKeypad plugged(model, QStringLiteral("K1"), m_devicesFolder.path());
    QVERIFY(plugged.device);
    VirtualKeypad& keypad = plugged.keypad;
    VTDevice* device = plugged.device;
    VTSetting& window = plugged.window;

    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("SerialNumberLabel"))->text(), device->getSerialNumber());

    // Two different choices in a row: first never, which is 0, then five minutes, which is 5 * 60
    // * 1000 = 300000. A device that ignored the page could not match both.
    window.findChild<QComboBox*>(QStringLiteral("ScreenOffComboBox"))->setCurrentIndex(6);
    QCOMPARE(device->screenOffMilliseconds(), 0LL);
    window.findChild<QComboBox*>(QStringLiteral("ScreenOffComboBox"))->setCurrentIndex(1);
    QCOMPARE(device->screenOffMilliseconds(), 300000LL);

    auto* slider = window.findChild<QSlider*>(QStringLiteral("BrightnessSlider"));
    QSignalSpy brightnessShown(&window, &VTSetting::sigUpdateDeviceBrightnessDisplay);
    // Setting the value is not a user action; the page step is. It takes the slider from 40 to 50,
    // and only this step is counted and sent, which is why the count below is one and not two.
    slider->setValue(40);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // Commands leave on the device's write thread, so the result is waited for instead of being
    // read at once.
    QTRY_COMPARE(keypad.brightness(), 50);
    QCOMPARE(brightnessShown.count(), 1);
    // Arrow keys and jumps to the ends are not brightness choices.
    keypad.clearReceivedCommands();
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    slider->triggerAction(QAbstractSlider::SliderToMaximum);
    // This is how a brightness from outside gets into the slider. It moves the handle but must not
    // count as a choice.
    window.updateDeviceBrightnessDisplay(70);
    QCOMPARE(slider->value(), 70);
    QCOMPARE(brightnessShown.count(), 1);
    // The device sends its commands in order: once a marker sent now has arrived, anything those steps queued
    // (the events already posted have run first) has arrived too.
    QCoreApplication::processEvents();
    // The marker only works if the screen is on beforehand; otherwise the wait below would end
    // before anything had arrived.
    QVERIFY(keypad.isScreenOn());
    device->sendScreenOffPack();
    QTRY_VERIFY(!keypad.isScreenOn());
    // Still the 50 from the page step: neither the maximum nor the 70 that was only displayed was
    // sent.
    QCOMPARE(keypad.brightness(), 50);
}

void TestDeviceTab::sliderShowsTheKeypadsBrightness_data()
{
    QTest::addColumn<int>("reported");
    QTest::newRow("full") << 100;
    QTest::newRow("dimmed") << 60;
}

// The keypad tells its brightness when it is opened; the slider shows that, not the value last chosen on the page
// (or the edition's default when none was).
void TestDeviceTab::sliderShowsTheKeypadsBrightness()
{
    QFETCH(int, reported);
    const QString model = QStringLiteral("OrbilaneOne");
    // Differs from both reported values, so a slider that took the stored choice would show 25 and
    // fail in either row.
    SettingsStore::saveDeviceBrightness(model, 25);
    ConnectedKeypad plugged(model, QStringLiteral("K5"), m_devicesFolder.path(), reported);
    QVERIFY(plugged.device);
    auto* slider = plugged.window.findChild<QSlider*>(QStringLiteral("BrightnessSlider"));
    // The report comes in after the device has been opened, so the slider may need a moment to
    // follow.
    QTRY_COMPARE(slider->value(), reported);

    // The page filled again (the window opened later) still shows the keypad's brightness, and sends nothing.
    plugged.window.updateDisplay(model);
    QCOMPARE(slider->value(), reported);
    QCOMPARE(plugged.keypad.brightness(), reported);
}

void TestDeviceTab::reconnectSendsNothing()
{
    const QString model = QStringLiteral("OrbilaneOne");
    ConnectedKeypad plugged(model, QStringLiteral("K2"), m_devicesFolder.path());
    QVERIFY(plugged.device);
    VirtualKeypad& keypad = plugged.keypad;
    VTSetting& window = plugged.window;

    auto* screenOff = window.findChild<QComboBox*>(QStringLiteral("ScreenOffComboBox"));
    // Entry 2 is 15 minutes. This and the brightness below are the choices that the page must
    // remember after the reconnection.
    screenOff->setCurrentIndex(2);
    auto* slider = window.findChild<QSlider*>(QStringLiteral("BrightnessSlider"));
    slider->setValue(20);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // 20 plus one page step of 10. Waiting for it to arrive makes sure that no command is still on
    // its way when the keypad is stopped.
    QTRY_COMPARE(keypad.brightness(), 30);

    // The keypad is unplugged and plugged in again; the main window hands the new device object over.
    keypad.stop();
    const ModelCatalogue::Model* entry = keypad.model();
    // The router has to hear that the old device is gone before the same vendor and product
    // numbers are connected again.
    plugged.router.onDeviceDisconnected(entry->vendorId, entry->productId, QString());
    QVERIFY(keypad.start(m_devicesFolder.path()));
    // plugIn() is not used here because it would hand the device to the window at once, before the
    // values for comparison are taken. From here on the test works with this pointer and no longer
    // with plugged.device.
    VTDevice* again = plugged.router.onDeviceConnected(entry->vendorId, entry->productId, QString(), -1, -1);
    QVERIFY(again && again->isHidDeviceOpen());
    QTRY_VERIFY(keypad.isConnected());
    // Taken after the connection and before the window knows the new device, so any later
    // difference comes from the page.
    const long long screenOffBefore = again->screenOffMilliseconds();
    const int brightnessBefore = keypad.brightness();
    keypad.clearReceivedCommands();

    window.setCurrentDevice(again);
    window.updateDisplay(model);
    // What the page shows is the user's choice for the model, and none of it goes to the device.
    QCOMPARE(screenOff->currentIndex(), 2);
    // The slider keeps the user's 30, whatever the keypad itself is set to.
    QCOMPARE(slider->value(), 30);
    QCOMPARE(again->screenOffMilliseconds(), screenOffBefore);
    // A command the page queued reaches the keypad well within this; none may come.
    constexpr int longerThanACommandTakesMs = 50;
    // Something that must not happen gives no signal to wait for, so a fixed time has to pass. The
    // event loop runs meanwhile, which lets anything the page has posted go out.
    QTest::qWait(longerThanACommandTakesMs);
    QCOMPARE(keypad.brightness(), brightnessBefore);
    QCOMPARE(again->screenOffMilliseconds(), screenOffBefore);
}

void TestDeviceTab::largeIconsRedrawTheKeys()
{
    const QString model = QStringLiteral("Vantor[L714]");
    Utilities::saveCurrentDevice(model);
    // Switched off first, so that the click below turns the option on and is a real change.
    Utilities::saveUseLargeIconFlags(false);
    VTProfileManager* store = VTProfileManager::instance();
    const ProfileData scene = store->createProfile(model, QString());
    QVERIFY(!scene.isEmpty());
    // The scene, its picture and its action are all in place before the keypad is connected, so
    // the first drawing already has a key image to send.
    Utilities::saveDeviceConfig(model, scene.folderName, scene.folderPath);
    // One key with a picture of its own, so that the keypad has a key image to lose and get back.
    QImage picture(144, 144, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The folder is made first because saving an image does not create missing folders; if it
    // cannot be made, saving is not tried.
    QVERIFY(QDir().mkpath(scene.folderPath + "/Images") && picture.save(scene.folderPath + "/Images/RED.png"));
    ActionData key;
    key.coordinates = QStringLiteral("0,0");
    key.uuid = QStringLiteral("com.corvel.vantor.system.hotkey");
    key.name = QStringLiteral("hotkey");
    key.actionID = store->getTheUniqueActionID();
    // The state names the picture by file name alone; the file lies in the scene's Images folder.
    // The title is off, so the key shows nothing but the picture.
    key.states = QJsonArray {QJsonObject {{"Image", "RED.png"}, {"ShowTitle", false}}};
    QVERIFY(store->onInsertAction(scene.folderName, scene.folderPath, key));

    ConnectedKeypad plugged(model, QStringLiteral("K3"), m_devicesFolder.path());
    QVERIFY(plugged.device);
    VirtualKeypad& keypad = plugged.keypad;
    VTDevice* device = plugged.device;
    VTSetting& window = plugged.window;
    // Connecting only opens the device. This call gives the router a display widget for the model,
    // which the next line verifies.
    plugged.router.updateCurrentWidgetDisplay(model, QString(), false);
    QVERIFY(plugged.router.getCurrentDisplayWidget());
    // The first drawing has to reach the keypad before the counting starts, or its image could
    // pass for the redraw.
    QTRY_VERIFY(!keypad.keyImages().isEmpty());
    const int finishes = keypad.finishCount();

    // The first spy watches the request for a redraw, the second the image that arrives on the
    // keypad, so a failure shows on which side it got lost.
    QSignalSpy refreshed(device, &VTDevice::sigRefreshDisplay);
    QSignalSpy keyDrawn(&keypad, &VirtualKeypad::keyImageChanged);
    auto* largeIcons = window.findChild<QCheckBox*>(QStringLiteral("LargeIconCheckBox"));
    QVERIFY(shown(largeIcons));
    largeIcons->click();

    QVERIFY(Utilities::useLargeIcon());
    // The click stores the option and asks for the redraw before it returns, so both are checked
    // without waiting, and the redraw is asked for once.
    QCOMPARE(refreshed.count(), 1);
    // The images travel through the write thread and need a wait. The finish count has to rise as
    // well, which shows that the redraw was brought to its end and not only begun.
    QTRY_VERIFY(keyDrawn.count() > 0);
    QTRY_VERIFY(keypad.finishCount() > finishes);
}

QTEST_MAIN(TestDeviceTab)
#include "tst_devicetab.moc"
