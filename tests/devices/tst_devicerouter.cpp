// The device router and the device view against in-process virtual keypads: arrival, readiness and its
// announcement, re-arrival, removal, lock, the full refresh as the keypad receives it, and the display modes and
// direction buttons of the mode models.

#include "appcore/languageutilities.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/device/deviceprotocol.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "settings/deviceuploadwindows.h"
#include "settings/vtscreensaverupdatewindow.h"
#include "support/callrecorder.h"
#include "support/pluginpeer.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"
#include "widgets/vtradiobutton.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The two event names a plugin sees in the "event" field of a message. heard() compares the whole
// string, so a changed name shows up as a count of zero, not as an error.
const QString Announce = QStringLiteral("deviceDidConnect");
const QString Farewell = QStringLiteral("deviceDidDisconnect");

// A running plugin that hears the device announcements, and what it heard since the last forget().
std::unique_ptr<vt::test::PluginPeer> g_listener;
// Kept in order of arrival and emptied by forget() alone, so the counts add up over a test:
// connecting twice without forget() gives two announcements.
QList<QJsonObject> g_heard;

// Messages of that event heard so far; with settle, after every message the server had sent arrived.
QList<QJsonObject> heard(const QString& event, bool settle = false)
{
    // Settling is the form for proving that a message did not come. The other branch takes what
    // has arrived so far without waiting, so its zero may just mean "not yet"; use it inside a
    // polling check.
    if (settle) {
        g_heard += g_listener->settle();
    } else {
        // The peer's buffers are emptied once their content has moved to g_heard, otherwise the
        // next poll would append and count the same messages again.
        g_heard += g_listener->received;
        g_listener->received.clear();
        g_listener->texts.clear();
    }
    QList<QJsonObject> matching;
    for (const QJsonObject& message : std::as_const(g_heard)) {
        if (message.value(QLatin1String("event")).toString() == event)
            matching.append(message);
    }
    return matching;
}

// Cheap enough to be polled: without settle, each call collects new messages and counts again over
// everything heard since forget().
int heardCount(const QString& event, bool settle = false)
{
    return heard(event, settle).size();
}

void forget()
{
    CallRecorder::instance()->clear();
    // The result is dropped on purpose: messages still under way from an earlier step are drained
    // here and cannot be counted by the next heard().
    g_listener->settle();
    g_heard.clear();
}

QString deviceId(const QString& modelKey)
{
    return Utilities::getDeviceInfo(modelKey).value(QLatin1String("id")).toString();
}

// The key must name a model of the catalogue; the assertion stops a debug build on one that does
// not. The reference points into the catalogue, so nothing is copied or owned here.
const ModelCatalogue::Model& model(const QString& modelKey)
{
    const ModelCatalogue::Model* found = ModelCatalogue::instance().model(modelKey);
    Q_ASSERT(found);
    return *found;
}

// What reached the keypad's display, one word per command: "clear", "image <location>", "finish", "mode <c>",
// "direction", "off", "wake", "bye".
QStringList displayTrace(const VirtualKeypad& keypad)
{
    QStringList trace;
    // Words keep the order in which the keypad received the commands, so a test can compare whole
    // lists. The list starts over after clearReceivedCommands(), which is why tests clear it right
    // before the step they look at.
    for (const VirtualKeypad::ReceivedCommand& command : keypad.receivedCommands()) {
        switch (command.command) {
        case DeviceProtocol::ClearAll:
            trace << QStringLiteral("clear");
            break;
        case DeviceProtocol::KeyImage:
            // The argument is the key's location on the device, not the tile's index in the view:
            // a picture for key 15 reads "image 15".
            trace << QStringLiteral("image %1").arg(command.argument);
            break;
        case DeviceProtocol::Finish:
            trace << QStringLiteral("finish");
            break;
        case DeviceProtocol::Mode:
            // The argument is a character code. Through QChar, code 50 reads "mode 2"; passed as a
            // plain number it would read "mode 50".
            trace << QStringLiteral("mode %1").arg(QChar(command.argument));
            break;
        case DeviceProtocol::Direction:
            trace << QStringLiteral("direction");
            break;
        case DeviceProtocol::ScreenOff:
            trace << QStringLiteral("off");
            break;
        case DeviceProtocol::WakeUp:
            trace << QStringLiteral("wake");
            break;
        case DeviceProtocol::Disconnect:
            trace << QStringLiteral("bye");
            break;
        // Other commands are left out of the trace, so the exact lists in the tests hold whatever
        // else is sent in between.
        default:
            break;
        }
    }
    return trace;
}

// Gives the tile an action with just an identifier, a type and a name. That is enough for a full
// refresh to send a picture for its key, which turns up in the trace as "image <location>".
void placeAction(VTActionCanvasLabel* tile, const QString& identifier)
{
    ActionData record;
    record.actionID = identifier;
    record.uuid = QStringLiteral("com.example.test.action");
    record.name = QStringLiteral("Test");
    tile->setActionData(record);
}

} // namespace

// Qt Test runs the slots in the order they are declared, with init() before and cleanup() after
// each one, data rows included. The tests share the listener, the devices folder and the saved
// settings, while each builds its own router as a local variable. That router is therefore gone
// before cleanup() destroys the keypads it was talking to.
class TestDeviceRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // The listener is a global, so without this it would be destroyed after main() has returned,
    // when the application object no longer exists.
    void cleanupTestCase() { g_listener.reset(); }
    void init();
    void cleanup();

    void arrivalOpensTheDeviceAndAnnouncesItWhenReady();
    void reArrivalWhileOpenOnlyWakesAndRedraws();
    void unsupportedModelGetsNoView();
    void removalClosesTheDeviceAndKeepsTheView();
    void lockDarkensKeypadsThatStayOpen();
    void closeAllKeepsViewsForTheNextArrival();
    void aKeypadLeftDarkByTheLastRunIsLitWhenOpened();
    void secondKeypadRemovedLeavesTheFirstOpen();
    void firstKeypadRemovedHandsTheViewToTheSecond();
    void lampDeviceThatCannotOpenIsDropped();
    void showingADeviceHidesTheOthers();
    void notificationsOfTheShownDeviceOnly();
    void styleSheetOfTheEdition_data();
    void styleSheetOfTheEdition();

    void clickResetReleasesOnlyTheFirstSelectedTile();
    void fullRefreshOnTheKeypad_data();
    void fullRefreshOnTheKeypad();
    void refreshOfAClosedDeviceSendsNothing();

    void deviceReportedModeIsNotSentBack();
    void userChosenModeIsSentAfterAnEchoOfTheCurrentMode();
    void returningToKeystrokeAnnouncesItOnceAndRedraws();
    void directionButtonsTurnTheDisplay();
    void screensaverWindowGetsTheViewsDevice();
    // Loads a language pack: the last test, so the others keep the fallbacks.
    void lostKeypadIsReportedInTheUsersLanguage_data();
    void lostKeypadIsReportedInTheUsersLanguage();

private:
    // The returned keypad is borrowed: m_keypads owns it until cleanup().
    VirtualKeypad* plugIn(const QString& modelKey, const QString& serial);
    // Returns null when the device did not open or when no new announcement was heard within five
    // seconds, so callers check the result before going on.
    VTDevice* connectAndWaitReady(VTActionCanvasWidget& router, const QString& modelKey);
    // Two keypads of the model are plugged in; the router opens one of them, the driven one.
    VTDevice* connectFirstOfTwo(
        VTActionCanvasWidget& router, const QString& modelKey, VirtualKeypad** driven, VirtualKeypad** other);

    // Declared before m_keypads and therefore destroyed after it: the folder outlasts the keypads
    // started in it.
    vt::test::SocketFolder m_devicesFolder;
    std::vector<std::unique_ptr<VirtualKeypad>> m_keypads;
};

void TestDeviceRouter::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_devicesFolder.isValid());
    // Points the program at the folder in which plugIn() starts its keypads. It is set before the
    // first router exists; encodeName() turns the path into the bytes of a file name, as an
    // environment variable needs.
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
    g_listener = std::make_unique<vt::test::PluginPeer>();
    // Without an attached listener, the tests that expect an announcement would time out and those
    // that expect none would pass for nothing, so a failure here ends the run.
    QVERIFY(g_listener->attach(QDir(Utilities::getVantorPluginsPath()).filePath("com.example.listener.vtPlugin")));
}

void TestDeviceRouter::init()
{
    forget();
    // The current device is a saved setting and would carry over from one test to the next. This
    // name matches none of the models used here, so a view created by an arrival stays hidden
    // until a test asks for it.
    Utilities::saveCurrentDevice(QStringLiteral("UnknownDevice"));
}

void TestDeviceRouter::cleanup()
{
    // Most tests plug in a keypad with the serial number A1, so the last test's keypads have to be
    // gone before the next one starts.
    m_keypads.clear();
}

VirtualKeypad* TestDeviceRouter::plugIn(const QString& modelKey, const QString& serial)
{
    auto keypad = std::make_unique<VirtualKeypad>(modelKey, serial);
    QString error;
    // A failed start is logged and not returned: the pointer handed back is never null, and the
    // logged reason appears next to whichever check fails later.
    if (!keypad->start(m_devicesFolder.path(), &error))
        qWarning() << error;
    m_keypads.push_back(std::move(keypad));
    // The pointer stays valid when a second keypad makes the vector grow, because the vector moves
    // the owning pointers and not the keypads.
    return m_keypads.back().get();
}

VTDevice* TestDeviceRouter::connectAndWaitReady(VTActionCanvasWidget& router, const QString& modelKey)
{
    const ModelCatalogue::Model& m = model(modelKey);
    // Counted before the arrival, so that an announcement from earlier in the same test does not
    // end the wait. On a reconnection with one already heard, before is 1 and the wait goes on
    // until there are 2.
    const int before = heardCount(Announce);
    // The serial number is left empty, as in the other arrivals here. A removal has to be reported
    // with the same empty serial number to find the view again.
    VTDevice* device = router.onDeviceConnected(m.vendorId, m.productId, QString(), -1, -1);
    if (!device || !device->isHidDeviceOpen())
        return nullptr;
    // The wait runs the event loop, which is what lets the device's readiness and the plugin's
    // messages come in while the condition is checked again and again.
    if (!QTest::qWaitFor([&] { return heardCount(Announce) > before; }, 5000))
        return nullptr;
    return device;
}

VTDevice* TestDeviceRouter::connectFirstOfTwo(
    VTActionCanvasWidget& router, const QString& modelKey, VirtualKeypad** driven, VirtualKeypad** other)
{
    VirtualKeypad* first = plugIn(modelKey, QStringLiteral("A1"));
    VirtualKeypad* second = plugIn(modelKey, QStringLiteral("B2"));
    VTDevice* device = connectAndWaitReady(router, modelKey);
    // Which of the two keypads gets opened is not assumed; the serial number the device reports
    // decides it. The two output pointers are written on success alone.
    if (!device)
        return nullptr;
    *driven = device->getSerialNumber() == first->serialNumber() ? first : second;
    *other = *driven == first ? second : first;
    return device;
}

void TestDeviceRouter::arrivalOpensTheDeviceAndAnnouncesItWhenReady()
{
    const QString key = QStringLiteral("Vantor[L714V2]");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    // Created before the arrival, so that a signal sent during the call itself would be counted
    // too.
    QSignalSpy connected(&router, &VTActionCanvasWidget::sigDeviceConnected);

    const ModelCatalogue::Model& m = model(key);
    VTDevice* device = router.onDeviceConnected(m.vendorId, m.productId, QString(), -1, -1);
    QVERIFY(device);
    QVERIFY(device->isHidDeviceOpen());
    QCOMPARE(device->getCurrentDeviceUUID(), key);
    // Opened, but not yet ready: plugins hear of it only once the write thread runs. Readiness comes through the event
    // loop, which the plugin's settling runs: the signal is looked at before, and whatever the settling lets through is
    // announced after the marker it waits for, so neither check depends on how soon the write thread starts.
    QCOMPARE(connected.count(), 0);
    QCOMPARE(heardCount(Announce, true), 0);

    QTRY_COMPARE(heardCount(Announce), 1);
    const QJsonObject announcement = heard(Announce).first();
    QCOMPARE(announcement.value("device").toString(), deviceId(key));
    // The announcement splits the device information: the id goes into "device" and the rest into
    // "deviceInfo". The id is taken out here so that the remaining fields can be compared as a
    // whole.
    QJsonObject info = Utilities::getDeviceInfo(key);
    info.remove("id");
    QCOMPARE(announcement.value("deviceInfo").toObject(), info);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(connected.first().first().value<VTDevice*>(), device);
    // The ready device was lit and got its full refresh.
    QTRY_COMPARE(displayTrace(*keypad), (QStringList {"wake", "clear", "finish"}));

    // Not the current device of the settings: the view exists but is hidden and not current.
    QCOMPARE(router.getDisplayWidgetList().size(), 1);
    QVERIFY(router.getDisplayWidgetList().first()->isHidden());
    QCOMPARE(router.getCurrentDisplayWidget(), nullptr);
    QVERIFY(router.isDeviceConnected(key, QString()));
    QVERIFY(router.isDeviceConnected(m.vendorId, m.productId, QString()));
}

void TestDeviceRouter::reArrivalWhileOpenOnlyWakesAndRedraws()
{
    const QString key = QStringLiteral("Vantor[L714V2]");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    VTDevice* device = connectAndWaitReady(router, key);
    QVERIFY(device);
    // This model ends a refresh with "finish" even when no key has an action. Once it has arrived,
    // the refresh of the connection is over and cannot leak into the trace taken after the
    // clearing below.
    QTRY_VERIFY(keypad->finishCount() >= 1);
    // Locking turns the screen off while the device stays open, so the wake-up expected from the
    // second arrival has a visible effect.
    router.onLockScreen();
    QTRY_VERIFY(!keypad->isScreenOn());
    keypad->clearReceivedCommands();
    forget();

    QSignalSpy connected(&router, &VTActionCanvasWidget::sigDeviceConnected);
    const ModelCatalogue::Model& m = model(key);
    // The same device object comes back: the arrival finds the view with its device open and does
    // not create or open another.
    QCOMPARE(router.onDeviceConnected(m.vendorId, m.productId, QString(), -1, -1), device);
    QCOMPARE(connected.count(), 1);
    QTRY_COMPARE(displayTrace(*keypad), (QStringList {"wake", "clear", "finish"}));
    QVERIFY(keypad->isScreenOn());
    QCOMPARE(router.getDisplayWidgetList().size(), 1);
    // Plugins were told of this device when it became ready. The router's own signal is sent
    // again, but no second announcement goes out; settling first makes the zero conclusive.
    QCOMPARE(heardCount(Announce, true), 0);
}

void TestDeviceRouter::unsupportedModelGetsNoView()
{
    VTActionCanvasWidget router;
    QSignalSpy labels(&router, &VTActionCanvasWidget::sigConnectActionCanvasLabelSignal);
    // These ids belong to no supported model. The router returns null and adds no view, and as no
    // tiles are created, nothing asks for them to be connected.
    QCOMPARE(router.onDeviceConnected(0x1234, 0x5678, QString(), -1, -1), nullptr);
    QVERIFY(router.getDisplayWidgetList().isEmpty());
    QCOMPARE(labels.count(), 0);
    // The removal of a device that was refused on arrival has to be harmless as well: it matches
    // no view and reports false.
    QVERIFY(!router.onDeviceDisconnected(0x1234, 0x5678, QString()));
    QVERIFY(!router.isDeviceConnected(0x1234, 0x5678, QString()));
}

void TestDeviceRouter::removalClosesTheDeviceAndKeepsTheView()
{
    const QString key = QStringLiteral("Vantor[L714]");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    VTDevice* device = connectAndWaitReady(router, key);
    QVERIFY(device);
    VTDeviceDisplayWidget* view = router.getDisplayWidgetList().first();
    const QList<VTActionCanvasLabel*> tiles = view->getActionCanvasLabelList();
    QSignalSpy disconnected(&router, &VTActionCanvasWidget::sigDeviceDisconnected);

    // The keypad goes before the removal is reported, as with a real unplugging. While a keypad of
    // the model is still being driven, the same report leaves the device open, as
    // secondKeypadRemovedLeavesTheFirstOpen() shows.
    keypad->stop();
    const ModelCatalogue::Model& m = model(key);
    QVERIFY(router.onDeviceDisconnected(m.vendorId, m.productId, QString()));
    QVERIFY(!device->isHidDeviceOpen());
    QTRY_COMPARE(heardCount(Farewell), 1);
    QCOMPARE(heard(Farewell).first().value("device").toString(), deviceId(key));
    // At least one signal is asked for; the exact number is not part of what this test fixes.
    QVERIFY(disconnected.count() >= 1);
    QCOMPARE(router.getDisplayWidgetList(), (QList<VTDeviceDisplayWidget*> {view}));
    // The very same tile objects remain, in the same order, so pointers to them held elsewhere
    // stay usable after the keypad is gone.
    QCOMPARE(view->getActionCanvasLabelList(), tiles);
    // A serial number the view does not carry matches nothing.
    QVERIFY(!router.onDeviceDisconnected(m.vendorId, m.productId, QStringLiteral("A1")));
}

void TestDeviceRouter::lockDarkensKeypadsThatStayOpen()
{
    const QString key = QStringLiteral("Vantor[L714V2]");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    VTDevice* device = connectAndWaitReady(router, key);
    QVERIFY(device);
    QTRY_VERIFY(keypad->finishCount() >= 1);
    keypad->clearReceivedCommands();

    router.onLockScreen();
    // The order matters to the test: the farewell comes first, then the screen goes off. The
    // device stays open, so unlocking wakes and redraws it without a new arrival.
    QTRY_COMPARE(displayTrace(*keypad), (QStringList {"bye", "off"}));
    QVERIFY(device->isHidDeviceOpen());
    QVERIFY(keypad->isConnected());

    keypad->clearReceivedCommands();
    router.onUnlockScreen();
    QTRY_COMPARE(displayTrace(*keypad), (QStringList {"wake", "clear", "finish"}));

    // Still open after the lock, so its removal still closes it.
    router.onLockScreen();
    keypad->stop();
    const ModelCatalogue::Model& m = model(key);
    QVERIFY(router.onDeviceDisconnected(m.vendorId, m.productId, QString()));
    QVERIFY(!device->isHidDeviceOpen());
}

void TestDeviceRouter::closeAllKeepsViewsForTheNextArrival()
{
    const QString key = QStringLiteral("Vantor[L714]");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    VTDevice* device = connectAndWaitReady(router, key);
    QVERIFY(device);

    router.closeAllDeviceConnected();
    QVERIFY(!device->isHidDeviceOpen());
    QCOMPARE(router.getDisplayWidgetList().size(), 1);
    // The program's side is closed as soon as the call returns, but the keypad notices the end of
    // the connection a little later, so this one is polled.
    QTRY_VERIFY(!keypad->isConnected());

    forget();
    // The view and its device object outlive the closing. The next arrival opens the same object
    // again, and the view count below stays at one.
    QCOMPARE(connectAndWaitReady(router, key), device);
    QCOMPARE(router.getDisplayWidgetList().size(), 1);
}

void TestDeviceRouter::aKeypadLeftDarkByTheLastRunIsLitWhenOpened()
{
    const QString key = QStringLiteral("Vantor[L714]");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    {
        // The program's last run closed it as it quits: the keypad's screen went off and stays off.
        VTActionCanvasWidget lastRun;
        // The first router lives in its own block, so it is destroyed before the second one is
        // created, as between two runs of the program. The keypad stays plugged in across both.
        QVERIFY(connectAndWaitReady(lastRun, key));
        lastRun.closeAllDeviceConnected();
        QTRY_VERIFY(!keypad->isConnected());
    }
    QVERIFY(!keypad->isScreenOn());
    keypad->clearReceivedCommands();
    forget();

    VTActionCanvasWidget router;
    // No tile has an action, and this model then sends no "finish". Its refresh therefore ends at
    // "clear", and the two words below are the whole expected trace.
    QVERIFY(connectAndWaitReady(router, key));
    // Lit before the refresh draws on it.
    QTRY_COMPARE(displayTrace(*keypad), (QStringList {"wake", "clear"}));
    QVERIFY(keypad->isScreenOn());
}

void TestDeviceRouter::secondKeypadRemovedLeavesTheFirstOpen()
{
    const QString key = QStringLiteral("Vantor[L714]");
    VTActionCanvasWidget router;
    VirtualKeypad* driven = nullptr;
    VirtualKeypad* other = nullptr;
    VTDevice* device = connectFirstOfTwo(router, key, &driven, &other);
    QVERIFY(device);

    // The second arrival finds the model's view with its device open.
    const ModelCatalogue::Model& m = model(key);
    QCOMPARE(router.onDeviceConnected(m.vendorId, m.productId, QString(), -1, -1), device);
    QCOMPARE(router.getDisplayWidgetList().size(), 1);

    other->stop();
    // The report names the model and not the keypad that went. As the driven keypad is still
    // there, the router must not close the device and returns false.
    QVERIFY(!router.onDeviceDisconnected(m.vendorId, m.productId, QString()));
    QVERIFY(device->isHidDeviceOpen());
    QVERIFY(driven->isConnected());
    QCOMPARE(device->getSerialNumber(), driven->serialNumber());
    // Settled first: a farewell that was still on its way would otherwise be missed and the zero
    // would prove nothing.
    QCOMPARE(heardCount(Farewell, true), 0);
}

void TestDeviceRouter::firstKeypadRemovedHandsTheViewToTheSecond()
{
    const QString key = QStringLiteral("Vantor[L714]");
    VTActionCanvasWidget router;
    VirtualKeypad* driven = nullptr;
    VirtualKeypad* other = nullptr;
    VTDevice* device = connectFirstOfTwo(router, key, &driven, &other);
    QVERIFY(device);
    // An action on the first tile gives the second keypad something to draw, so that the takeover
    // can be seen in its trace.
    placeAction(router.getAllActionCanvasLabel().first(), QStringLiteral("kept-action"));

    driven->stop();
    const ModelCatalogue::Model& m = model(key);
    // Drops the first keypad's announcement, so the count of one further down can come from the
    // second keypad alone.
    forget();
    router.onDeviceDisconnected(m.vendorId, m.productId, QString());
    QTRY_VERIFY(other->isConnected());
    QVERIFY(device->isHidDeviceOpen());
    QCOMPARE(device->getSerialNumber(), other->serialNumber());
    // The keypad that took over is announced and shows the view's keys.
    QTRY_COMPARE(heardCount(Announce), 1);
    // The picture is sent to the tile's location: on this model the first tile sits at key 15, so
    // the trace has to contain "image 15".
    const int location = router.getAllActionCanvasLabel().first()->getLocation();
    QTRY_VERIFY(displayTrace(*other).contains(QStringLiteral("image %1").arg(location)));
}

void TestDeviceRouter::lampDeviceThatCannotOpenIsDropped()
{
    VTActionCanvasWidget router;
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    // No lamp is present, so opening fails. The router returns null and keeps nothing in its list,
    // which is why the later removal finds nothing and neither step is announced to plugins.
    QCOMPARE(router.onLampDeviceConnected(catalogue.lampVendorId(), catalogue.lampProductId(), QStringLiteral("L1")),
        nullptr);
    QVERIFY(router.getLampDevices().isEmpty());
    QCOMPARE(heardCount(Announce, true), 0);
    QVERIFY(
        !router.onLampDeviceDisconnected(catalogue.lampVendorId(), catalogue.lampProductId(), QStringLiteral("L1")));
    QCOMPARE(heardCount(Farewell, true), 0);
}

void TestDeviceRouter::showingADeviceHidesTheOthers()
{
    VTActionCanvasWidget router;
    // A child counts as visible only when its parents are shown, so the isVisible() check below
    // needs the router itself on screen. isHidden() looks at the view's own state and works
    // without this.
    router.show();
    // No keypad is plugged in for this test: a view is created on request for a model, with or
    // without a device behind it.
    router.updateCurrentWidgetDisplay(QStringLiteral("Vantor[L714]"), QString(), false);
    VTDeviceDisplayWidget* first = router.getCurrentDisplayWidget();
    QVERIFY(first);
    router.updateCurrentWidgetDisplay(QStringLiteral("ZT5"), QString(), false);
    VTDeviceDisplayWidget* second = router.getCurrentDisplayWidget();
    QVERIFY(second && second != first);
    QVERIFY(first->isHidden());
    QVERIFY(second->isVisible());

    router.updateCurrentWidgetDisplay(QStringLiteral("Vantor[L714]"), QString(), false);
    QCOMPARE(router.getCurrentDisplayWidget(), first);
    QVERIFY(second->isHidden());
    QCOMPARE(router.getDisplayWidgetList().size(), 2);

    // An unknown model leaves no current view and hides the ones there are, but removes none of
    // them and adds none.
    router.updateCurrentWidgetDisplay(QStringLiteral("NoSuchModel"), QString(), false);
    QCOMPARE(router.getCurrentDisplayWidget(), nullptr);
    QVERIFY(first->isHidden() && second->isHidden());
    QCOMPARE(router.getDisplayWidgetList().size(), 2);
    // Tiles of hidden views are counted as well: the two views bring 15 and 12, together 27.
    QCOMPARE(router.getAllActionCanvasLabel().size(), 15 + 12);
}

void TestDeviceRouter::clickResetReleasesOnlyTheFirstSelectedTile()
{
    VTActionCanvasWidget router;
    router.updateCurrentWidgetDisplay(QStringLiteral("Vantor[L719]"), QString(), false);
    const QList<VTActionCanvasLabel*> tiles = router.getCurrentDisplayActionCanvasLabel();
    QCOMPARE(tiles.size(), 15);
    // Two tiles are put into the selected state at once, so that one reset can show that it stops
    // at the first selected tile in tile order.
    tiles.at(2)->changeToClickStyles();
    tiles.at(5)->changeToClickStyles();
    QSignalSpy tips(tiles.at(2), &VTActionCanvasLabel::sigShowSelectActionTipsWidget);

    // A press on the device area clears the selection.
    QTest::mousePress(&router, Qt::RightButton);
    QVERIFY(!tiles.at(2)->isOnClickStyles());
    QVERIFY(tiles.at(5)->isOnClickStyles());
    // The tile that was released sends its signal once, whereas the one still selected keeps its
    // state until the next reset.
    QCOMPARE(tips.count(), 1);

    // A second reset starts from the first tile again. Tile 2 is no longer selected, so this time
    // tile 5 is released.
    router.resetActionCanvasLabelClickState();
    QVERIFY(!tiles.at(5)->isOnClickStyles());
}

void TestDeviceRouter::notificationsOfTheShownDeviceOnly()
{
    VTActionCanvasWidget router;
    router.updateCurrentWidgetDisplay(QStringLiteral("Vantor[L714]"), QString(), false);
    VTDevice* shown = router.getCurrentDisplayWidget()->getCurrentDevice();
    // Creating a view does not make it current: the L714 view stays the shown one while this
    // device has a view of its own.
    VTDevice* hidden = router.createDeviceWidget(QStringLiteral("Vantor[L719]"), QString())->getCurrentDevice();
    QSignalSpy notifications(&router, &VTActionCanvasWidget::sigDeviceDisconnectNotification);

    // Both devices send their notice here, so the single one counted below shows that the router
    // filters by the current view, and its arguments show which one got through.
    Q_EMIT hidden->sigSoftwareNotification(hidden, QStringLiteral("hidden one lost"));
    Q_EMIT shown->sigSoftwareNotification(shown, QStringLiteral("设备连接已断开：Vantor[L714]"));
    QCOMPARE(notifications.count(), 1);
    QCOMPARE(notifications.first().at(0).value<VTDevice*>(), shown);
    QCOMPARE(notifications.first().at(1).toString(), QStringLiteral("设备连接已断开：Vantor[L714]"));
}

void TestDeviceRouter::styleSheetOfTheEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<bool>("logo");
    QTest::newRow("default edition") << QStringLiteral("Corvel") << QStringLiteral(":/qss/ActionCanvasWidget.qss")
                                     << false;
    QTest::newRow("VOSKAR_DECK") << QStringLiteral("VOSKAR_DECK")
                                 << QStringLiteral(":/qss/ActionCanvasWidget_VOSKAR_DECK.qss") << false;
    QTest::newRow("Zephlume, with the logo strip")
        << QStringLiteral("Zephlume") << QStringLiteral(":/qss/ActionCanvasWidget_Zephlume.qss") << true;
}

void TestDeviceRouter::styleSheetOfTheEdition()
{
    QFETCH(QString, edition);
    QFETCH(QString, styleSheet);
    QFETCH(bool, logo);

    // The override is needed only while the router is being built. It is replaced before the first
    // check, because a failing check leaves the test at once and would carry the edition over into
    // the tests that follow.
    VTCoreConfiguration::setEditionFolderOverride(edition);
    VTActionCanvasWidget router;
    VTCoreConfiguration::setEditionFolderOverride(QString());
    QFile file(styleSheet);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(router.styleSheet(), QString::fromUtf8(file.readAll()));
    QWidget* strip = router.findChild<QWidget*>(QStringLiteral("logoDisplayWidget"));
    // The strip must be absent in the editions without a logo, not merely hidden, so its existence
    // is compared with the row's flag.
    QCOMPARE(strip != nullptr, logo);
    if (strip) {
        QLabel* label = strip->findChild<QLabel*>(QStringLiteral("logoDisplayLabel"));
        QVERIFY(label && label->hasScaledContents());
        QCOMPARE(strip->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
}

void TestDeviceRouter::fullRefreshOnTheKeypad_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<QList<int>>("tilesWithActions");
    QTest::addColumn<QStringList>("trace");

    // This model closes a refresh with "finish" even when no picture was sent; the next row shows
    // one that stops after "clear". A change that treats both alike breaks one of the two rows.
    QTest::newRow("finish-always model without actions")
        << QStringLiteral("Vantor[L714V2]") << QList<int> {} << QStringList {"clear", "finish"};
    QTest::newRow("other model without actions")
        << QStringLiteral("Vantor[L714]") << QList<int> {} << QStringList {"clear"};
    // Tile order, not location order: layout 1 maps index 0 to key 15.
    QTest::newRow("other model with two actions") << QStringLiteral("Vantor[L714]") << QList<int> {0, 4}
                                                  << QStringList {"clear", "image 15", "image 11", "finish"};
    // Here a location is the index plus one: tiles 0, 1 and 5 give "image 1", "image 2" and "image
    // 6".
    QTest::newRow("six-knob model: knob before the keys") << QStringLiteral(
        "Velk-RV90") << QList<int> {0, 1, 5} << QStringList {"clear", "image 1", "image 2", "image 6", "finish"};
}

void TestDeviceRouter::fullRefreshOnTheKeypad()
{
    QFETCH(QString, modelKey);
    QFETCH(QList<int>, tilesWithActions);
    QFETCH(QStringList, trace);

    VirtualKeypad* keypad = plugIn(modelKey, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    VTDevice* device = connectAndWaitReady(router, modelKey);
    QVERIFY(device);
    // The refresh of the connection is queued by now; waiting for its first command alone let its last ones arrive
    // after the clearing below, where they looked like a second refresh. The keypad takes commands in the order they
    // are queued, so all of it has arrived once a command queued after it has.
    // The connection itself lights the screen first, so the marker is the second wake-up.
    device->sendWakeUpScreenPack();
    QTRY_COMPARE(displayTrace(*keypad).count(QStringLiteral("wake")), 2);
    VTDeviceDisplayWidget* view = router.getDisplayWidgetList().first();
    const QList<VTActionCanvasLabel*> tiles = view->getActionCanvasLabelList();
    // The hardware buttons of the six-knob model carry their own actions; they are taken out here.
    for (VTActionCanvasLabel* tile : tiles) {
        if (tile->getController() == QLatin1String("btn"))
            tile->setActionData(ActionData());
    }
    for (int index : tilesWithActions)
        placeAction(tiles.at(index), QStringLiteral("action-%1").arg(index));

    // Cleared after the actions are placed and right before the refresh, so the trace compared
    // below belongs to this one call.
    keypad->clearReceivedCommands();
    QSignalSpy log(view, &VTDeviceDisplayWidget::sigPrintLog);
    view->refreshDisplay();
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.first().first().toString(), QStringLiteral("refreshDisplay"));
    QTRY_COMPARE(displayTrace(*keypad), trace);
    // Pictures are stored by location on the keypad, so the tile's index has to be translated
    // before the lookup.
    for (int index : tilesWithActions)
        QVERIFY(!keypad->keyImage(tiles.at(index)->getLocation()).isEmpty());
}

void TestDeviceRouter::refreshOfAClosedDeviceSendsNothing()
{
    const QString key = QStringLiteral("Vantor[L714V2]");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    VTDevice* device = connectAndWaitReady(router, key);
    QVERIFY(device);
    VTDeviceDisplayWidget* view = router.getDisplayWidgetList().first();
    // Closed through the view and not through the router, so the view with its tiles stays and can
    // be asked to refresh without a connection.
    QVERIFY(view->closeDevice());
    QTRY_VERIFY(!keypad->isConnected());
    keypad->clearReceivedCommands();

    placeAction(view->getActionCanvasLabelList().first(), QStringLiteral("a"));
    QSignalSpy log(view, &VTDeviceDisplayWidget::sigPrintLog);
    view->refreshDisplay();
    // The log signal is sent for a refresh even when the device is closed; what has to be missing
    // is the traffic, which is checked after the reconnection.
    QCOMPARE(log.count(), 1);
    // Reconnecting shows only what the new session's refresh sends.
    QVERIFY(connectAndWaitReady(router, key));
    QTRY_VERIFY(displayTrace(*keypad).contains(QStringLiteral("finish")));
    // A picture or "clear" kept back from the refresh of the closed device would arrive ahead of
    // the new session's "wake". Checking the first two words rules that out.
    QCOMPARE(displayTrace(*keypad).mid(0, 2), (QStringList {"wake", "clear"}));
}

void TestDeviceRouter::deviceReportedModeIsNotSentBack()
{
    const QString key = QStringLiteral("Vantor[L046D]");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    QVERIFY(connectAndWaitReady(router, key));
    VTDeviceDisplayWidget* view = router.getDisplayWidgetList().first();
    // The first refresh, on the lit screen, announces keystroke mode.
    QTRY_COMPARE(displayTrace(*keypad), (QStringList {"wake", "mode 2", "clear", "finish"}));
    QVERIFY(view->canSendData());
    keypad->clearReceivedCommands();

    QSignalSpy stopAudio(view, &VTDeviceDisplayWidget::sigStopAudioPlay);
    // changeMode() takes the mode character as the device reports it. '1' puts the view into
    // screensaver mode, stops the audio and makes canSendData() false until keystroke mode is
    // back.
    view->changeMode('1');
    QCOMPARE(view->getCurrentMode(), VTDeviceDisplayWidget::DisplayMode::Screensaver);
    QVERIFY(!view->canSendData());
    QCOMPARE(stopAudio.count(), 1);
    // A character that stands for none of the view's modes is ignored, and the current mode stays.
    view->changeMode('7');
    QCOMPARE(view->getCurrentMode(), VTDeviceDisplayWidget::DisplayMode::Screensaver);

    // The user's choice goes to the device.
    const auto radios = view->findChildren<VTRadioButton*>();
    // The radio buttons follow the order of the modes: index 0 sends '1', index 1 sends '2' and
    // index 2 sends '3'.
    radios.at(2)->click();
    QCOMPARE(view->getCurrentMode(), VTDeviceDisplayWidget::DisplayMode::Animation);
    // "mode 3" has to be the whole trace: had the reported '1' been sent back, "mode 1" would
    // stand before it.
    QTRY_COMPARE(displayTrace(*keypad), (QStringList {"mode 3"}));
}

void TestDeviceRouter::userChosenModeIsSentAfterAnEchoOfTheCurrentMode()
{
    const QString key = QStringLiteral("ZT5");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    QVERIFY(connectAndWaitReady(router, key));
    VTDeviceDisplayWidget* view = router.getDisplayWidgetList().first();
    QTRY_VERIFY(displayTrace(*keypad).contains(QStringLiteral("finish")));
    keypad->clearReceivedCommands();

    // The device reports the mode it is already in: nothing toggles.
    view->changeMode('2');
    QCOMPARE(view->getCurrentMode(), VTDeviceDisplayWidget::DisplayMode::Keystroke);
    // The click comes right after a report that changed nothing. If the view were still holding
    // back the next mode as device-reported, this choice would be lost and the trace would stay
    // empty.
    view->findChildren<VTRadioButton*>().at(0)->click();
    QTRY_COMPARE(displayTrace(*keypad), (QStringList {"mode 1"}));
    QCOMPARE(keypad->mode(), '1');
}

void TestDeviceRouter::returningToKeystrokeAnnouncesItOnceAndRedraws()
{
    const QString key = QStringLiteral("WQ35H6");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    QVERIFY(connectAndWaitReady(router, key));
    VTDeviceDisplayWidget* view = router.getDisplayWidgetList().first();
    // The second tile of this model is key 2, hence the "image 2" in the expected trace.
    placeAction(view->getActionCanvasLabelList().at(1), QStringLiteral("b"));
    QTRY_VERIFY(displayTrace(*keypad).contains(QStringLiteral("finish")));
    const auto radios = view->findChildren<VTRadioButton*>();

    // Reported by the device, chosen by the user, or forced by a full refresh, which leaves the work to the refresh
    // that the mode change schedules.
    for (const char* how : {"device", "user", "refresh"}) {
        // Each round first leaves keystroke mode, so there is something to return from. The
        // clearing comes after that, so the trace holds the way back alone.
        view->changeMode('3');
        keypad->clearReceivedCommands();
        if (qstrcmp(how, "device") == 0)
            view->changeMode('2');
        else if (qstrcmp(how, "user") == 0)
            radios.at(1)->click();
        else
            view->refreshDisplay();
        QCOMPARE(view->getCurrentMode(), VTDeviceDisplayWidget::DisplayMode::Keystroke);
        // All three ways have to give the same list, with "mode 2" once. Even the mode the device
        // reported itself is sent here, as the refresh of this model opens with it, unlike the
        // other modes, which are not echoed.
        QTRY_COMPARE(displayTrace(*keypad), (QStringList {"mode 2", "clear", "image 2", "finish"}));
    }
}

void TestDeviceRouter::directionButtonsTurnTheDisplay()
{
    const QString key = QStringLiteral("QM-6184");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    QVERIFY(connectAndWaitReady(router, key));
    VTDeviceDisplayWidget* view = router.getDisplayWidgetList().first();
    QPushButton* left = nullptr;
    QPushButton* right = nullptr;
    // The buttons are found by their built-in captions. A loaded language pack could change those,
    // which is why the test that loads one has to stay last.
    for (QPushButton* button : view->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("左边"))
            left = button;
        if (button->text() == QStringLiteral("右边"))
            right = button;
    }
    QVERIFY(left && right);
    // The router is not shown here, so isVisible() would be false in any case; isHidden() tells
    // whether the switch itself was hidden.
    QVERIFY(!left->parentWidget()->isHidden());

    left->click();
    QTRY_COMPARE(keypad->direction(), qMakePair(0, 1));
    // Clicked second, so that its (0, 0) is a change from the (0, 1) that the left button has just
    // set.
    right->click();
    QTRY_COMPARE(keypad->direction(), qMakePair(0, 0));

    // The router hides the switch for the models that cannot turn.
    VTDeviceDisplayWidget* zt5 = router.createDeviceWidget(QStringLiteral("ZT5"), QString());
    for (QPushButton* button : zt5->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("左边"))
            QVERIFY(button->parentWidget()->isHidden());
    }
}

void TestDeviceRouter::screensaverWindowGetsTheViewsDevice()
{
    // The upload windows are opened as the main window wires them.
    DeviceUploadWindows uploadWindows;
    VTActionCanvasWidget router;
    connect(&router, &VTActionCanvasWidget::sigShowScreensaverUpdateWindow, &uploadWindows,
        &DeviceUploadWindows::showScreensaverUpdateWindow);
    VTDeviceDisplayWidget* view = router.createDeviceWidget(QStringLiteral("Vantor[L583D]"), QString());
    QPushButton* edit = nullptr;
    for (QPushButton* button : view->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("编辑屏保"))
            edit = button;
    }
    QVERIFY(edit);
    // Two clicks, to tell a window that is reused from one that is created anew each time: the
    // latter would leave two in the list below.
    edit->click();
    edit->click();
    // One window, kept between clicks, that uploads to this view's device.
    QList<VTScreensaverUpdateWindow*> windows;
    // The upload window is a top-level window and no child of the view, so it is looked for among
    // all windows of the application.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<VTScreensaverUpdateWindow*>(widget))
            windows.append(window);
    }
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first()->isVisible());
    QCOMPARE(windows.first()->getCurrentDevice(), view->getCurrentDevice());
}

void TestDeviceRouter::lostKeypadIsReportedInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("notice");
    QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("Device connection lost: Vantor[L714]");
    QTest::newRow("Chinese") << QStringLiteral("zh_CN") << QStringLiteral("设备连接已断开：Vantor[L714]");
}

void TestDeviceRouter::lostKeypadIsReportedInTheUsersLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, notice);
    // The pack is loaded into the shared instance and stays in force after the test; the second
    // row replaces the first row's language.
    QVERIFY(LanguageUtilities::instance()->loadLanguagePack(QStringLiteral("Corvel"), language));
    const QString key = QStringLiteral("Vantor[L714]");
    VirtualKeypad* keypad = plugIn(key, QStringLiteral("A1"));
    VTActionCanvasWidget router;
    VTDevice* device = connectAndWaitReady(router, key);
    QVERIFY(device);
    // The view has to be the current one, because the router passes on notices of the shown device
    // and drops the others.
    router.updateCurrentWidgetDisplay(key, QString(), false);
    QSignalSpy notifications(&router, &VTActionCanvasWidget::sigDeviceDisconnectNotification);

    // Pulled out, not closed by the program: the device finds the loss itself.
    keypad->stop();
    // onDeviceDisconnected() is not called in this test. The wait runs the event loop for up to
    // five seconds until the device has noticed the broken connection and its notice has passed
    // through the router.
    QVERIFY(notifications.wait(5000));
    QCOMPARE(notifications.first().at(0).value<VTDevice*>(), device);
    QCOMPARE(notifications.first().at(1).toString(), notice);
}

// Supplies main() with the application object that the widgets need. The generated file is
// included after it because a class with Q_OBJECT defined in a source file needs its meta-object
// code compiled in the same place.
QTEST_MAIN(TestDeviceRouter)
#include "tst_devicerouter.moc"
