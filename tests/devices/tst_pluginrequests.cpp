// Plugins' requests on keys, answered by the device router for keys of a virtual keypad, with real plugins and
// inspectors on the plugin server's sockets; global settings go through the private keyring of the test run.

#include "actions/actionregistry.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/deviceprotocol.h"
#include "platform/device/vtdevice.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/vtcontroller.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"
#include "support/fakepluginhostservices.h"
#include "support/installedplugins.h"
#include "support/logcapture.h"
#include "support/pluginpeer.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QBuffer>
#include <QDirIterator>
#include <QJsonArray>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using vt::test::LogCapture;
using vt::test::PluginPeer;

namespace {

// The catalogue, the virtual keypad, the current device setting and the router's view are all
// addressed with this one name and must agree on it.
const QString kModel = QStringLiteral("Vantor[L714V2]");
// One action for each of the two plugins. Having two makes it possible to show that a request
// reaches the sender's own keys and leaves the other plugin's alone.
const QString kActionA = QStringLiteral("com.example.requests.a");
const QString kActionB = QStringLiteral("com.example.requests.b");

// A picture of one colour as a base64 data URI. The format name serves both the encoder and, in
// lower case, the media type: "JPEG" gives "data:image/jpeg;base64,". The size can be raised to
// exceed the pixel limit.
QString dataUri(const QColor& colour, const char* format = "PNG", const QSize& size = QSize(72, 72))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    image.save(&buffer, format);
    return QStringLiteral("data:image/%1;base64,").arg(QString::fromLatin1(format).toLower())
        + QString::fromLatin1(bytes.toBase64());
}

// Two states without pictures, so the valid indexes are 0 and 1. The state tests rely on 2 being
// out of range.
QJsonObject twoStates()
{
    return QJsonObject {{"States", QJsonArray {QJsonObject {{"Image", ""}}, QJsonObject {{"Image", ""}}}}};
}

// Wires the plugin server to the router as the main window does.
void connectServer(VTActionCanvasWidget* router)
{
    // The router is the receiver of each connection, so Qt drops them when the router is
    // destroyed, although the server is a singleton that outlives it. Call this once per router: a
    // second call would add a second set of connections and handle each request twice.
    VTPluginServer* server = VTPluginServer::instance();
    QObject::connect(server, &VTPluginServer::sigRegisterPlugin, router, &VTActionCanvasWidget::onRegisterPlugin);
    QObject::connect(server, &VTPluginServer::sigRegisterPropertyInspector, router,
        &VTActionCanvasWidget::onRegisterPropertyInspector);
    QObject::connect(server, &VTPluginServer::sigPropertyInspectorDidDisappear, router,
        &VTActionCanvasWidget::onPropertyInspectorDidDisappear);
    QObject::connect(server, &VTPluginServer::sigSetTitle, router, &VTActionCanvasWidget::onSetTitle);
    QObject::connect(server, &VTPluginServer::sigSetImage, router, &VTActionCanvasWidget::onSetImage);
    QObject::connect(server, &VTPluginServer::sigShowAlert, router, &VTActionCanvasWidget::onShowAlert);
    QObject::connect(server, &VTPluginServer::sigShowOk, router, &VTActionCanvasWidget::onShowOk);
    QObject::connect(server, &VTPluginServer::sigGetSettings, router, &VTActionCanvasWidget::onGetSettings);
    QObject::connect(server, &VTPluginServer::sigSetSettings, router, &VTActionCanvasWidget::onSetSettings);
    QObject::connect(server, &VTPluginServer::sigGetGlobalSettings, router, &VTActionCanvasWidget::onGetGlobalSettings);
    QObject::connect(server, &VTPluginServer::sigSetGlobalSettings, router, &VTActionCanvasWidget::onSetGlobalSettings);
    QObject::connect(server, &VTPluginServer::sigSetState, router, &VTActionCanvasWidget::onSetState);
    QObject::connect(server, &VTPluginServer::sigSwitchToProfile, router, &VTActionCanvasWidget::onSwitchToProfile);
    QObject::connect(
        server, &VTPluginServer::sigSendToPropertyInspector, router, &VTActionCanvasWidget::onSendToPropertyInspector);
    QObject::connect(server, &VTPluginServer::sigSendToPlugin, router, &VTActionCanvasWidget::onSendToPlugin);
    QObject::connect(server, &VTPluginServer::sigSendToDevice, router, &VTActionCanvasWidget::onSendToDevice);
}

} // namespace

// One virtual keypad, one router and two plugin peers, A and B, are set up once and shared by all
// tests, so a test has to put back what it changes on a key. A request travels from a peer over
// its socket to VTPluginServer, whose signal calls the router; the router changes a key and the
// result is read from the tile, from the peer's received messages or from the picture the virtual
// keypad got. deliver() keeps this in step by waiting until the server has handled the message.
// The two SDK tests run a real Node.js plugin in place of a peer.
class TstPluginRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void registrationAnnouncesDevicesAndKeys();
    void titles();
    void images_data();
    void images();
    void states_data();
    void states();
    void sharedContextsFollowTheSender();
    void settings();
    void inspectorRelays();
    void requestsWithoutEffect();
    void lightControl();
    void globalSettingsStayInTheKeychain();
    void removedPluginShowsThePlaceholder();
    void sdkPluginRoundTripsThroughTheKeypad();
    void sdkDialActionTurnsWithTheKnob();

private:
    // What plugin A received on registering. It registers once for the whole run, so the messages
    // are kept here for the test that inspects them; init() clears whatever is still waiting
    // before each test.
    QList<QJsonObject> m_registration;
    // The common shape of a request. It carries no "action", so the messages that need one are
    // written out in full where they are sent.
    QJsonObject request(const QString& event, const QString& context, const QJsonObject& payload = {}) const
    {
        return QJsonObject {{"event", event}, {"context", context}, {"payload", payload}};
    }
    // Sends and waits until the server handled it (the peer's next marker comes after it).
    void deliver(PluginPeer& peer, const QJsonObject& message);
    // The picture last received by the virtual keypad for the tile's location, or a null image if
    // there is none that decodes. Callers check isNull() before they look at pixels.
    QImage keyPicture(VTActionCanvasLabel* tile) const;

    // Directory through which the application and the virtual keypads find each other; the
    // environment variable set in initTestCase() names it to the application.
    QTemporaryDir m_devices;
    std::unique_ptr<vt::test::FakePluginHostServices> m_services;
    std::unique_ptr<VirtualKeypad> m_keypad;
    std::unique_ptr<VTActionCanvasWidget> m_router;
    VTDevice* m_device = nullptr;
    QString m_folderA;
    QString m_folderB;
    std::unique_ptr<PluginPeer> m_a;
    std::unique_ptr<PluginPeer> m_b;
    // Plain pointers to tiles of the router's view, usable only as long as the router and that
    // view exist.
    VTActionCanvasLabel* m_tileA = nullptr;
    VTActionCanvasLabel* m_tileB = nullptr;
    // A key of plugin B that carries the same context as plugin A's key.
    VTActionCanvasLabel* m_twin = nullptr;
};

void TstPluginRequests::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // Must be set before the router is told of a device, because the device is opened through this
    // directory.
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devices.path()));
    m_services = std::make_unique<vt::test::FakePluginHostServices>();
    Utilities::saveCurrentDevice(kModel);
    m_folderA = vt::test::installActionPlugin(kActionA, twoStates());
    m_folderB = vt::test::installActionPlugin(kActionB, twoStates());

    m_keypad = std::make_unique<VirtualKeypad>(kModel, QStringLiteral("A1"));
    QVERIFY(m_keypad->start(m_devices.path()));
    m_router = std::make_unique<VTActionCanvasWidget>();
    // Connected before any peer attaches. Otherwise the registrations would pass without the
    // router hearing of them, and no keys would be announced.
    connectServer(m_router.get());
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(kModel);
    // The device's arrival is reported to the router by a direct call, with the ids that the
    // catalogue has for the model.
    m_device = m_router->onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(m_device && m_device->isHidDeviceOpen());
    // Waits for the exchange that follows opening to finish on the keypad's side, so that it does
    // not mix with the commands the tests look at.
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->finishCount() >= 1, 10000);
    // The main window shows the device's view.
    m_router->updateCurrentWidgetDisplay(kModel, QString(), false);

    const QList<VTActionCanvasLabel*> tiles = m_router->getAllActionCanvasLabel();
    QVERIFY(tiles.size() >= 3);
    // Gives a tile an action with two states. The identifier contains a hyphen, which the socket
    // messages leave out: "aaaa-0001" is addressed as "aaaa0001".
    const auto place = [](VTActionCanvasLabel* tile, const QString& uuid, const QString& actionID) {
        ActionData record;
        record.uuid = uuid;
        record.actionID = actionID;
        record.states = twoStates().value("States").toArray();
        tile->setActionData(record);
    };
    m_tileA = tiles.at(0);
    m_tileB = tiles.at(1);
    m_twin = tiles.at(2);
    place(m_tileA, kActionA, "aaaa-0001");
    place(m_tileB, kActionB, "bbbb-0001");
    // A pasted key keeps its identifiers: another plugin's key with the same context.
    place(m_twin, kActionB, "aaaa-0001");

    // The keys are in place before the plugin attaches, so its registration can announce them with
    // willAppear. The messages are taken right away; the settle() in init() would otherwise
    // discard them before the first test.
    m_a = std::make_unique<PluginPeer>();
    QVERIFY(m_a->attach(m_folderA));
    m_registration = m_a->settle();
    m_b = std::make_unique<PluginPeer>();
    QVERIFY(m_b->attach(m_folderB));
}

void TstPluginRequests::cleanupTestCase()
{
    // The reverse of the order of creation: the peers leave while the router can still handle it,
    // the router goes before the keypad it talks to, and the host services, created first, go
    // last.
    m_a.reset();
    m_b.reset();
    m_router.reset();
    m_keypad.reset();
    m_services.reset();
}

void TstPluginRequests::init()
{
    // Takes away what earlier tests left unread, so that takeAll() and waitFor() report messages
    // caused by the running test.
    m_a->settle();
    m_b->settle();
}

// Makes a request behave like a call: on return the server has handled it and the tile can be
// checked without waiting. What goes on to the keypad or to another socket may still be under way
// and has to be awaited. A failed check in here ends this helper, not the calling test.
void TstPluginRequests::deliver(PluginPeer& peer, const QJsonObject& message)
{
    peer.send(message);
    // The server handles one socket's messages in order: a request answered after this one shows it was handled.
    QSignalSpy handled(VTPluginServer::instance(), &VTPluginServer::sigShowOk);
    // The marker names a context that no key has, so it changes nothing on the keys and serves
    // only for its signal.
    peer.send(request("showOk", "delivered"));
    // wait() reports only signals that arrive during the call. If the marker was handled before
    // that, the spy already holds it and the second condition accepts it.
    QVERIFY(handled.wait(5000) || !handled.isEmpty());
}

QImage TstPluginRequests::keyPicture(VTActionCanvasLabel* tile) const
{
    return QImage::fromData(m_keypad->keyImage(tile->getLocation()), "JPG");
}

void TstPluginRequests::registrationAnnouncesDevicesAndKeys()
{
    QStringList events;
    for (const QJsonObject& message : std::as_const(m_registration))
        events.append(message.value("event").toString());
    QVERIFY(events.contains("deviceDidConnect"));
    QVERIFY(events.contains("willAppear"));
    // The router must name the device before the keys on it, since a plugin looks up the device of
    // a key that appears.
    QVERIFY(events.indexOf("deviceDidConnect") < events.indexOf("willAppear"));
    // The events were collected one for one, so the index found there also points to the full
    // message.
    const QJsonObject appear = m_registration.at(events.indexOf("willAppear"));
    QCOMPARE(appear.value("action").toString(), kActionA);
    QCOMPARE(appear.value("context").toString(), QString("aaaa0001"));
    // Only the keys of the registering plugin's own actions are announced to it.
    for (const QJsonObject& message : std::as_const(m_registration))
        QVERIFY(message.value("action").toString() != kActionB);
}

void TstPluginRequests::titles()
{
    // Pictures from earlier are dropped, so the one awaited below can only come from this title.
    m_keypad->clearReceivedCommands();
    deliver(*m_a, request("setTitle", "aaaa0001", {{"title", "Hi"}}));
    QCOMPARE(m_tileA->getTmpDisplayString(), QString("Hi"));
    // The request names no state, and the current one stays.
    QCOMPARE(m_tileA->getState(), 0);
    QTRY_VERIFY(!keyPicture(m_tileA).isNull());
    QVERIFY(keyPicture(m_tileA).width() >= 48);

    // The same title again, even with a state, changes nothing.
    deliver(*m_a, request("setTitle", "aaaa0001", {{"title", "Hi"}, {"state", 1}}));
    // The title is the one already shown, so the request is dropped as a whole, together with its
    // state 1.
    QCOMPARE(m_tileA->getState(), 0);
    // A title for a state: the state is set and kept.
    deliver(*m_a, request("setTitle", "aaaa0001", {{"title", "On"}, {"state", 1}}));
    QCOMPARE(m_tileA->getState(), 1);
    // The tile is shared with the following tests, which expect the first state.
    deliver(*m_a, request("setState", "aaaa0001", {{"state", 0}}));
}

void TstPluginRequests::images_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("png") << dataUri(Qt::red) << true << QString();
    QTest::newRow("jpeg") << dataUri(Qt::red, "JPEG") << true << QString();
    QTest::newRow("not base64 of a picture") << "data:image/png;base64,bm90IGFuIGltYWdl" << false << "does not decode";
    QTest::newRow("other type") << "data:text/plain;base64,aGVsbG8=" << false << "not an image";
    // A drawing in plain text and not in base64, well formed in itself. It is refused for its
    // reference to a file outside the drawing.
    QTest::newRow("drawing with an outside file")
        << "data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg'><image href='file:///etc/hostname'/></svg>"
        << false << "outside files";
    // 5000 by 5000 makes 25 million pixels, although a single colour compresses to a small
    // message. The refusal must therefore go by the dimensions and not by the length of the data.
    QTest::newRow("too many pixels") << dataUri(Qt::red, "PNG", QSize(5000, 5000)) << false << "pixels";
    // Checked once and remembered: shown again without being checked again, and a refusal stays one.
    QTest::newRow("png seen before") << dataUri(Qt::red) << true << QString();
    // This row has to stay behind the first one with the same picture, or nothing would be
    // remembered yet. The refusal must also be logged again, because images() expects one warning
    // for each refused row.
    QTest::newRow("too many pixels again") << dataUri(Qt::red, "PNG", QSize(5000, 5000)) << false << "pixels";
}

void TstPluginRequests::images()
{
    QFETCH(QString, image);
    QFETCH(bool, shown);
    QFETCH(QString, refusal);
    // Each row starts from a blue picture. An accepted image then shows as a change, and a refused
    // one must leave precisely this data in place.
    deliver(*m_a, request("setImage", "aaaa0001", {{"image", dataUri(Qt::blue)}}));
    const QByteArray before = m_tileA->getTmpDisplayImageData();
    QVERIFY(!before.isEmpty());
    m_keypad->clearReceivedCommands();
    // Begins after the blue picture has been handled, so the count below concerns the tested image
    // alone.
    LogCapture log;
    deliver(*m_a, request("setImage", "aaaa0001", {{"image", image}}));
    if (!shown) {
        QCOMPARE(m_tileA->getTmpDisplayImageData(), before);
        QCOMPARE(log.count(QtWarningMsg, refusal), 1);
        return;
    }
    QVERIFY(m_tileA->getTmpDisplayImageData() != before);
    // The keypad got the key's picture: the plugin's red fills it.
    const auto red = [this] {
        const QImage picture = keyPicture(m_tileA);
        if (picture.isNull())
            return false;
        // Samples one point, half across and a quarter down: for a picture 72 pixels wide and high
        // that is (36, 18). The keypad's picture is a JPEG, which does not keep colours exactly,
        // hence limits in place of a comparison with pure red.
        const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 4);
        return centre.red() > 200 && centre.blue() < 60;
    };
    // deliver() covers the way to the server only; the picture reaches the keypad later.
    QTRY_VERIFY(red());
}

void TstPluginRequests::states_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("expected");
    QTest::newRow("second state") << 1 << 1;
    // With two states the last index is 1. Index 2 and the negative index are ignored, not
    // clamped: clamping 2 would give 1, while the row expects 0.
    QTest::newRow("no such state") << 2 << 0;
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("current state") << 0 << 0;
}

void TstPluginRequests::states()
{
    QFETCH(int, state);
    QFETCH(int, expected);
    // Starts each row at state 0, which is also the value that a refused request must leave
    // behind.
    deliver(*m_a, request("setState", "aaaa0001", {{"state", 0}}));
    QCOMPARE(m_tileA->getState(), 0);
    deliver(*m_a, request("setState", "aaaa0001", {{"state", state}}));
    QCOMPARE(m_tileA->getState(), expected);
    deliver(*m_a, request("setState", "aaaa0001", {{"state", 0}}));
}

void TstPluginRequests::sharedContextsFollowTheSender()
{
    // The context "aaaa0001" fits two keys, so the connection a request came in on decides: B's
    // title goes to the twin and A's title to A's own key.
    deliver(*m_b, request("setTitle", "aaaa0001", {{"title", "from b"}}));
    QCOMPARE(m_twin->getTmpDisplayString(), QString("from b"));
    QVERIFY(m_tileA->getTmpDisplayString() != QLatin1String("from b"));
    deliver(*m_a, request("setTitle", "aaaa0001", {{"title", "from a"}}));
    QCOMPARE(m_tileA->getTmpDisplayString(), QString("from a"));
    QCOMPARE(m_twin->getTmpDisplayString(), QString("from b"));
    // A plugin cannot touch or read another plugin's keys.
    deliver(*m_a, request("setTitle", "bbbb0001", {{"title", "taken"}}));
    QVERIFY(m_tileB->getTmpDisplayString() != QLatin1String("taken"));
    // A request for a foreign key is dropped without an answer, so the plugin does not even learn
    // that the key exists.
    deliver(*m_a, request("getSettings", "bbbb0001"));
    QVERIFY(m_a->takeAll("didReceiveSettings").isEmpty());
}

void TstPluginRequests::settings()
{
    deliver(*m_a, request("setSettings", "aaaa0001", {{"volume", 3}}));
    QCOMPARE(m_tileA->getSettings(), (QJsonObject {{"volume", 3}}));
    // No inspector is open: nobody is told.
    QVERIFY(m_a->takeAll("didReceiveSettings").isEmpty());
    // Settings come back only when asked for here: the request before stored them silently, and
    // this one yields exactly one answer with the stored object.
    deliver(*m_a, request("getSettings", "aaaa0001"));
    const QList<QJsonObject> answers = m_a->takeAll("didReceiveSettings");
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().value("payload").toObject().value("settings").toObject(), (QJsonObject {{"volume", 3}}));
}

void TstPluginRequests::inspectorRelays()
{
    PluginPeer inspector;
    // An inspector registers with an identifier handed out by the plugin manager. It must be on
    // the tile before the inspector registers, because it is the link from that connection to the
    // key.
    const QString identifier = VTPluginManager::instance()->issuePropertyInspectorUUID();
    m_tileA->setPropertyInspectorContext(identifier);
    // Marks the key as selected. Relays to an inspector work for the selected key only, as the end
    // of this test shows.
    m_tileA->changeToClickStyles();
    QVERIFY(inspector.open());
    QVERIFY(inspector.registerAs(identifier, true));
    // The inspector is sent the key's settings as soon as it registers, under the key's context
    // and not under its own identifier.
    QCOMPARE(inspector.waitFor("didReceiveSettings").value("context").toString(), QString("aaaa0001"));

    // The inspector's settings reach the plugin; the plugin's reach the inspector.
    deliver(inspector, request("setSettings", identifier, {{"volume", 7}}));
    QCOMPARE(m_a->waitFor("didReceiveSettings").value("payload").toObject().value("settings").toObject(),
        (QJsonObject {{"volume", 7}}));
    deliver(*m_a, request("setSettings", "aaaa0001", {{"volume", 8}}));
    QCOMPARE(inspector.waitFor("didReceiveSettings").value("payload").toObject().value("settings").toObject(),
        (QJsonObject {{"volume", 8}}));

    // The rest goes through the key tile's own relays.
    QVERIFY(!m_a->waitFor("propertyInspectorDidAppear").isEmpty());
    // Relays carry the key's context both ways.
    deliver(inspector,
        QJsonObject {{"event", "sendToPlugin"}, {"action", kActionA}, {"context", identifier},
            {"payload", QJsonObject {{"ask", 1}}}});
    const QJsonObject relayed = m_a->waitFor("sendToPlugin");
    QCOMPARE(relayed.value("context").toString(), QString("aaaa0001"));
    QCOMPARE(relayed.value("payload").toObject(), (QJsonObject {{"ask", 1}}));
    deliver(*m_a,
        QJsonObject {{"event", "sendToPropertyInspector"}, {"action", kActionA}, {"context", "aaaa0001"},
            {"payload", QJsonObject {{"answer", 2}}}});
    QCOMPARE(inspector.waitFor("sendToPropertyInspector").value("context").toString(), QString("aaaa0001"));
    // Without "action", as plugins made with the common SDK send it: the context tells the key, and only its own
    // plugin reaches its inspector (the other plugin's key shares the context).
    deliver(*m_a,
        QJsonObject {
            {"event", "sendToPropertyInspector"}, {"context", "aaaa0001"}, {"payload", QJsonObject {{"answer", 3}}}});
    QCOMPARE(inspector.waitFor("sendToPropertyInspector").value("payload").toObject(), (QJsonObject {{"answer", 3}}));
    // Plugin B has a key with this context too, but the inspector belongs to A's key. Only the
    // sender's plugin tells the two apart, as the message has no "action".
    deliver(*m_b,
        QJsonObject {
            {"event", "sendToPropertyInspector"}, {"context", "aaaa0001"}, {"payload", QJsonObject {{"answer", 4}}}});
    QVERIFY(inspector.takeAll("sendToPropertyInspector").isEmpty());

    // Not the selected key: dropped.
    m_tileA->changeToReleaseStyles();
    deliver(*m_a, QJsonObject {{"event", "sendToPropertyInspector"}, {"action", kActionA}, {"context", "aaaa0001"}});
    QVERIFY(inspector.takeAll("sendToPropertyInspector").isEmpty());

    // Created before the socket is closed, so the signal cannot slip by.
    QSignalSpy gone(VTPluginServer::instance(), &VTPluginServer::sigPropertyInspectorDidDisappear);
    inspector.socket.close();
    QTRY_COMPARE(gone.size(), 1);
    QVERIFY(!m_a->waitFor("propertyInspectorDidDisappear").isEmpty());
    // The inspector is gone; the tile must not keep pointing to its identifier in later tests.
    m_tileA->setPropertyInspectorContext(QString());
}

void TstPluginRequests::requestsWithoutEffect()
{
    const QString title = m_tileA->getTmpDisplayString();
    const int state = m_tileA->getState();
    // None of these may change the title or the state. Each deliver() also needs an answer to its
    // marker on the same socket, so the test fails as well if such a request makes the server
    // close the connection.
    for (const char* event : {"showAlert", "switchToProfile", "setFeedback"})
        deliver(*m_a, request(event, "aaaa0001", {{"profile", "x"}}));
    QCOMPARE(m_tileA->getTmpDisplayString(), title);
    QCOMPARE(m_tileA->getState(), state);
}

void TstPluginRequests::lightControl()
{
    // The key is selected for the duration of this test and released at its end.
    m_tileA->changeToClickStyles();
    // The array mixes values that do not fit a byte. 256 keeps its low byte, 0; 257.9 loses its
    // fraction and becomes 257, whose low byte is 1; the text "x" counts as 0. The keypad thus
    // gets the bytes 0, 1, 0.
    const QJsonObject command {
        {"controlType", "lampControl"}, {"lampType", ""}, {"lampControlArray", QJsonArray {256, 257.9, "x"}}};
    QJsonObject wrongCase = command;
    // The control type is compared with its case. The wrong spelling is sent first, so by the time
    // the correct one arrives a second command would already have been counted.
    wrongCase.insert("controlType", "LampControl");
    deliver(*m_a,
        QJsonObject {{"event", "sendToDevice"}, {"action", kActionA}, {"context", "aaaa0001"}, {"payload", wrongCase}});
    deliver(*m_a,
        QJsonObject {{"event", "sendToDevice"}, {"action", kActionA}, {"context", "aaaa0001"}, {"payload", command}});
    QTRY_COMPARE(m_keypad->lampCommands().size(), 1);
    // The length is given because the data starts with a zero byte, which would end an ordinary C
    // string at once.
    QCOMPARE(m_keypad->lampCommands().first().second, QByteArray("\x00\x01\x00", 3));
    m_tileA->changeToReleaseStyles();
}

void TstPluginRequests::globalSettingsStayInTheKeychain()
{
    // Without the private keyring of the test run this test would have to touch the user's own, so
    // it is skipped.
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        QSKIP("needs the private keyring of run-with-keyring.sh");
    LogCapture log;
    // A text distinctive enough to be searched for in logs and files below.
    const QString secret = QStringLiteral("s3cret-token-7731");
    // Nothing stored yet: an empty object and a log line.
    deliver(*m_a, request("getGlobalSettings", m_a->identifier));
    QCOMPARE(m_a->waitFor("didReceiveGlobalSettings").value("payload").toObject().value("settings").toObject(),
        QJsonObject());
    QCOMPARE(log.count(QtCriticalMsg, "Read key failed: "), 1);

    deliver(*m_a, request("setGlobalSettings", m_a->identifier, {{"token", secret}}));
    // The keychain has it (written in the background), where a later run reads it.
    const KeychainStore keychain(VTController::keychainService());
    QTRY_COMPARE_WITH_TIMEOUT(
        QJsonDocument::fromJson(keychain.read(QFileInfo(m_folderA).fileName()).text.toUtf8()).object(),
        (QJsonObject {{"token", secret}}), 15000);
    deliver(*m_a, request("getGlobalSettings", m_a->identifier));
    QCOMPARE(m_a->waitFor("didReceiveGlobalSettings", 15000).value("payload").toObject().value("settings").toObject(),
        (QJsonObject {{"token", secret}}));
    // Another plugin cannot read them by naming the first plugin's identifier.
    deliver(*m_b, request("getGlobalSettings", m_a->identifier));
    QVERIFY(m_b->takeAll("didReceiveGlobalSettings").isEmpty());

    // The value must not turn up in any captured log line, whichever component wrote it.
    for (const auto& line : log.lines())
        QVERIFY2(!line.text.contains(secret), qPrintable(line.text));
    // Goes through the home directory, hidden files included, and looks for the text as plain
    // bytes. Files of 4 MiB or more and files that cannot be opened are passed over to keep the
    // search short.
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.size() < 4 * 1024 * 1024 && file.open(QIODevice::ReadOnly))
            QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
    }
}

void TstPluginRequests::removedPluginShowsThePlaceholder()
{
    const QString root = Utilities::getVantorPluginsPath();
    const QString folderName = QFileInfo(m_folderB).fileName();
    // Taken while the plugin is installed; it is the reference for both the placeholder and the
    // return.
    const QImage before = m_tileB->getThisImage(false);
    vt::test::removePluginFolder(m_folderB);
    // The router is told after the folder has gone and decides by what it finds on disk. The same
    // call serves for the return further down, when the folder is there again.
    m_router->isPluginHaveBeenDeleted(QString(), folderName, root);
    // The plugin is still connected and must hear that its keys have gone.
    QVERIFY(!m_b->waitFor("willDisappear").isEmpty());
    const QImage removed = m_tileB->getThisImage(false);
    QVERIFY(removed != before);
    // The plugin comes back, installed for this model: its keys show it again and it hears of them.
    vt::test::installActionPlugin(kActionB, twoStates());
    // The folder alone is not enough: the cache entry records the plugin as installed, and it has
    // to be there before the router looks again.
    VTStoreCacheHandler::updateStoreCacheData("plugins", QString(), folderName, QString(), QString(), "install");
    m_router->isPluginHaveBeenDeleted(QString(), folderName, root);
    QVERIFY(!m_b->waitFor("willAppear").isEmpty());
    QCOMPARE(m_tileB->getThisImage(false), before);
}

void TstPluginRequests::sdkPluginRoundTripsThroughTheKeypad()
{
    // The tests' Node.js plugin, which behaves as plugins made with the common SDK do, run by the plugin manager for a
    // key of the virtual keypad.
    const QString actionUUID = QStringLiteral("com.example.sdk.counter");
    const QString folderName = QStringLiteral("com.example.sdk.vtPlugin");
    const QString code = QDir(Utilities::getVantorPluginsPath()).filePath(folderName + "/bin/plugin.js");
    // The script is put in place before installPlugin(), which makes the manager start the code
    // that the manifest names. QFile::copy() does not overwrite, so a file left at the target
    // would fail the check.
    QVERIFY(QDir().mkpath(QFileInfo(code).absolutePath()));
    QVERIFY(QFile::copy(QStringLiteral(VT_TEST_DATA_DIR "/plugins/com.example.node.vtPlugin/bin/plugin.js"), code));
    // The fourth tile. The first three belong to the peers' plugins.
    VTActionCanvasLabel* tile = m_router->getAllActionCanvasLabel().at(3);
    ActionData record;
    record.uuid = actionUUID;
    record.actionID = QStringLiteral("cccc-0001");
    record.states = twoStates().value("States").toArray();
    // Set before the plugin starts, so that the key is there to be announced when the plugin
    // registers.
    tile->setActionData(record);
    const QString inspectorIdentifier = VTPluginManager::instance()->issuePropertyInspectorUUID();
    tile->setPropertyInspectorContext(inspectorIdentifier);

    VTPluginServer* server = VTPluginServer::instance();
    QStringList logs;
    // The slot writes to a local list, so the connection is kept and taken down before the
    // function ends; the server lives on after it.
    const QMetaObject::Connection logging
        = connect(server, &VTPluginServer::sigPrintLog, this, [&](const QString& text) { logs.append(text); });
    // Listed and started.
    vt::test::installPlugin(folderName,
        QJsonObject {
            {"Actions", QJsonArray {QJsonObject {{"UUID", actionUUID}, {"States", twoStates().value("States")}}}},
            {"CodePath", "bin/plugin.js"}, {"Nodejs", QJsonObject {{"Version", "20"}}}});
    // willAppear names the key's controller: the plugin makes the action.
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("made cccc0001 on Keypad"), 15000);

    PluginPeer inspector;
    tile->changeToClickStyles();
    QVERIFY(inspector.open());
    QVERIFY(inspector.registerAs(inspectorIdentifier, true));
    m_keypad->clearReceivedCommands();
    // A real key press: it enters through the virtual keypad's device and takes the whole way
    // through the router to the plugin, unlike the requests that the peers send.
    QVERIFY(m_keypad->clickKey(tile->getLocation()));
    // keyDown reached it; its setTitle, setImage and setSettings came back to the key and the keypad.
    QTRY_COMPARE_WITH_TIMEOUT(tile->getTmpDisplayString(), QString("down 0"), 10000);
    QTRY_COMPARE(tile->getSettings().value("presses").toInt(), 1);
    // The same colour test as in images(), with the limits that a JPEG needs.
    const auto red = [&] {
        const QImage picture = keyPicture(tile);
        const QColor centre
            = picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 4);
        return !picture.isNull() && centre.red() > 200 && centre.blue() < 60;
    };
    QTRY_VERIFY(red());
    // Its sendToPropertyInspector, without "action", reached the key's inspector.
    QCOMPARE(inspector.waitFor("sendToPropertyInspector").value("payload").toObject(), (QJsonObject {{"presses", 1}}));
    // It awaited getGlobalSettings and got an answer; what it stored then is what it gets on the next press.
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("global settings {}"), 10000);
    // The first press found no global settings and stored {"presses":1} afterwards. This press
    // must therefore read 1, while the key's own settings have moved on to 2.
    QVERIFY(m_keypad->clickKey(tile->getLocation()));
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("global settings {\"presses\":1}"), 10000);
    QTRY_COMPARE(tile->getSettings().value("presses").toInt(), 2);

    disconnect(logging);
    tile->changeToReleaseStyles();
    tile->setPropertyInspectorContext(QString());
    // Stops the plugin, which no later test expects to be running.
    VTPluginManager::instance()->removePluginCode(folderName);
}

void TstPluginRequests::sdkDialActionTurnsWithTheKnob()
{
    // The same Node.js plugin with a dial action declared as SDK plugins declare it, on a knob of a second virtual
    // keypad: it makes its dial action only when the knob is named "Encoder", and its dial handlers run only then.
    const QString knobModel = QStringLiteral("Velk-RV70");
    // A second model in the same directory, next to the shared keypad. It must be gone again at
    // the end, because other tests address tiles by their index.
    VirtualKeypad keypad(knobModel, QStringLiteral("K1"));
    QVERIFY(keypad.start(m_devices.path()));
    const ModelCatalogue::Model* model = keypad.model();
    VTDevice* device = m_router->onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    QTRY_VERIFY_WITH_TIMEOUT(keypad.finishCount() >= 1, 10000);
    VTActionCanvasLabel* knob = nullptr;
    // The list covers the tiles of both keypads, so the model is checked as well as the
    // controller, and the first knob of the second keypad is taken.
    for (VTActionCanvasLabel* tile : m_router->getAllActionCanvasLabel()) {
        if (tile->getCurrentDeviceUUID() == knobModel
            && vt::actions::isController(tile->getController(), vt::actions::Controller::Knob)) {
            knob = tile;
            break;
        }
    }
    QVERIFY(knob);
    const QString actionUUID = QStringLiteral("com.example.sdk.dial");
    const QString folderName = QStringLiteral("com.example.sdkdial.vtPlugin");
    ActionData record;
    record.uuid = actionUUID;
    record.actionID = QStringLiteral("dddd-0001");
    record.states = twoStates().value("States").toArray();
    knob->setActionData(record);
    const QString code = QDir(Utilities::getVantorPluginsPath()).filePath(folderName + "/bin/plugin.js");
    QVERIFY(QDir().mkpath(QFileInfo(code).absolutePath()));
    QVERIFY(QFile::copy(QStringLiteral(VT_TEST_DATA_DIR "/plugins/com.example.node.vtPlugin/bin/plugin.js"), code));

    // Starts before the plugin does, because the setFeedback looked for at the end is sent as
    // early as willAppear.
    LogCapture log;
    VTPluginServer* server = VTPluginServer::instance();
    QStringList logs;
    const QMetaObject::Connection logging
        = connect(server, &VTPluginServer::sigPrintLog, this, [&](const QString& text) { logs.append(text); });
    // "Encoder" is the name that SDK plugins use for a knob. The manifest declares it for the
    // action, and the same word must come back in the plugin's log lines.
    vt::test::installPlugin(folderName,
        QJsonObject {{"Actions",
                         QJsonArray {QJsonObject {{"UUID", actionUUID}, {"Controllers", QJsonArray {"Encoder"}},
                             {"States", twoStates().value("States")}}}},
            {"CodePath", "bin/plugin.js"}, {"Nodejs", QJsonObject {{"Version", "20"}}}});
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("made dddd0001 on Encoder"), 15000);

    const int location = knob->getLocation();
    // The release is sent only if the press was accepted. Both must be finished before the knob is
    // turned, since the lines expected below say "pressed false".
    QVERIFY(keypad.pressKnob(location) && keypad.releaseKnob(location));
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("dialDown dddd0001 on Encoder"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("dialUp dddd0001 on Encoder"), 10000);
    // true turns one way and is reported as ticks 1, false the other way as ticks -1. The first is
    // awaited before the second is sent.
    QVERIFY(keypad.turnKnob(location, true));
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("dialRotate dddd0001 on Encoder ticks 1 pressed false"), 10000);
    QVERIFY(keypad.turnKnob(location, false));
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("dialRotate dddd0001 on Encoder ticks -1 pressed false"), 10000);
    // Its setFeedback at willAppear was taken without closing its connection.
    QVERIFY(log.count(QtDebugMsg, QStringLiteral("setFeedback")) >= 1);
    // setFeedback is not connected to the router, so it shows no effect on the key. What counts is
    // that the server accepts it and keeps the connection.
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("Closed a plugin connection")), 0);

    disconnect(logging);
    VTPluginManager::instance()->removePluginCode(folderName);
    // The keypad is unplugged: its view goes, and the other tests' keypad stays the only one.
    keypad.stop();
    // The macro may evaluate its expression several times, so the call can be repeated until the
    // router reports the device as gone.
    QTRY_VERIFY(m_router->onDeviceDisconnected(model->vendorId, model->productId, QString()));
}

QTEST_MAIN(TstPluginRequests)
#include "tst_pluginrequests.moc"
