// The OBS keys against a real OBS Studio (on an X server of its own): the main window serving a virtual keypad, the
// panel connected through its connection window with a password longer than the old field allowed. A record key
// pressed on the keypad starts recording in OBS and shows "on"; a scene key switches OBS's program scene; stopping
// OBS turns the on/off keys off, and the panel connects again when OBS comes back.

#include "actions/actionregistry.h"
#include "actions/vtactiondragrecord.h"
#include "appcore/settingsstore.h"
#include "devices/vtactioncanvaswidget.h"
#include "mainwindow/vantor.h"
#include "platform/device/deviceprotocol.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"
#include "support/fakesubwindows.h"
#include "support/obsstudioprocess.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

#include <memory>

using vt::test::OBSStudioProcess;

namespace {

// Saved as the current device and also given to the virtual keypad, so the window and the keypad
// must agree on this text.
const QString kModel = QStringLiteral("Vantor[L714]");
// Upper limit for waits that depend on OBS. The waits return as soon as their condition holds, so
// a passing run does not spend this time.
constexpr int OBSAnswerMs = 20000;

// Counts over everything received so far, so a caller asks for "at least one" and need not catch
// the moment of arrival.
int refreshes(const VirtualKeypad& keypad)
{
    int count = 0;
    for (const VirtualKeypad::ReceivedCommand& command : keypad.receivedCommands())
        count += command.command == DeviceProtocol::ClearAll ? 1 : 0;
    return count;
}

// Gives null while no displayed tile has this location, which the test polls as the sign that the
// canvas is not laid out yet.
VTActionCanvasLabel* tileAt(Vantor& window, int location)
{
    for (VTActionCanvasLabel* tile : window.canvas()->getCurrentDisplayActionCanvasLabel()) {
        if (tile->getLocation() == location)
            return tile;
    }
    return nullptr;
}

// Plays a drag from the action list onto a tile: "record" becomes the short form
// "obsstudio.record", its UUID finds the plugin, and the plugin's data fills the drag record. True
// means the tile now carries that very UUID.
bool dropOBSAction(VTActionCanvasLabel* tile, const QString& name)
{
    const QString uuid = vt::actions::fromShortForm(QStringLiteral("obsstudio.") + name);
    const QFileInfo plugin(VTPluginManager::instance()->findPluginPathByUUID(uuid));
    // The two events below only borrow this pointer, so the record has to outlive both sendEvent
    // calls.
    std::unique_ptr<QMimeData> record(
        VTActionDragRecord::create(VTPluginManager::instance()->findActionDataFromPluginByUUID(uuid),
            Utilities::getManifestJsonData(plugin.filePath()), plugin.absolutePath(), plugin.fileName()));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, record.get(), Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that an accepted event afterwards is the tile's answer and not a value
    // left from construction.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(tile, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, record.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &drop);
    return tile->getActionUUID() == uuid;
}

// Selecting and deleting first keeps a value already in the field from being joined to the new
// one. Key events also emit textEdited, which setText() would not.
void type(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Whether OBS records, asked with a client of the test's own.
bool recording(OBSWebSocketClient& observer)
{
    // The spy exists before the request goes out, so a quick answer is not missed. No answer in
    // time reads as false, like an answer that says OBS is idle.
    QSignalSpy answer(&observer, &OBSWebSocketClient::sigGetRecordStatus);
    observer.getRecordStatus(QString());
    return answer.wait(OBSAnswerMs) && answer.first().at(1).value<OBSOutputStatus>().outputActive();
}

} // namespace

class TestOBSStudioKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void keypadDrivesARealOBSStudio();

private:
    vt::test::SocketFolder m_devicesFolder;
    // A member, so that cleanupTestCase can still stop OBS after a failed check has left the test
    // function early.
    std::unique_ptr<OBSStudioProcess> m_obs;
};

void TestOBSStudioKeys::initTestCase()
{
    vt::test::prepareTestEnvironment();
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        QFAIL("needs the private Secret Service: run it through tests/platform/run-with-keyring.sh (ctest does)");
    // A QSettings built without arguments takes its location from these two names, so they are set
    // before the profile and settings calls below.
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
    Utilities::alreadyCopyDefaultProfile();
    SettingsStore::alreadyCopyDefaultRV50Profile();
    Utilities::saveCurrentDevice(kModel);
}

void TestOBSStudioKeys::cleanupTestCase()
{
    // Still null when initTestCase failed, because Qt Test runs this clean-up then too.
    if (m_obs)
        m_obs->stop();
}

void TestOBSStudioKeys::keypadDrivesARealOBSStudio()
{
    // 36 characters: more than the old password field took.
    const QString password = OBSWebSocketClient::createMessageUUID();
    m_obs = std::make_unique<OBSStudioProcess>();
    QString message;
    const OBSStudioProcess::Outcome outcome = m_obs->start(password, &message);
    // A machine that cannot run OBS skips the test; any other outcome except Started fails it.
    if (outcome == OBSStudioProcess::Outcome::CannotRun)
        QSKIP(qPrintable(message));
    QVERIFY2(outcome == OBSStudioProcess::Outcome::Started, qPrintable(message));

    // A second connection, independent of the panel, so that checks on OBS do not rest on what the
    // panel believes.
    OBSWebSocketClient observer;
    observer.setWebSocketServerHost(QStringLiteral("127.0.0.1"));
    observer.setWebSocketServerPort(m_obs->port());
    observer.setWebSocketServerPassword(password);
    QSignalSpy observerReady(&observer, &OBSWebSocketClient::sigHelloFinished);
    observer.connectToOBSStudioWebSocketServer();
    QVERIFY(observerReady.wait(OBSAnswerMs));
    QSignalSpy programScene(&observer, &OBSWebSocketClient::sigCurrentProgramSceneChanged);
    // Gives the scene key a target to switch to, and is the second scene the panel waits for
    // below.
    observer.createScene(QStringLiteral("Second"), QString());

    VirtualKeypad keypad(kModel, QStringLiteral("OBSREAL1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    VTPluginManager::reviveAfterRelease();
    Vantor window(std::make_unique<vt::test::FakeSubWindowFactory>());
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(refreshes(keypad) >= 1 && tileAt(window, 3), 10000);
    VTActionCanvasLabel* recordKey = tileAt(window, 1);
    VTActionCanvasLabel* sceneKey = tileAt(window, 2);
    VTActionCanvasLabel* studioKey = tileAt(window, 3);
    QVERIFY(dropOBSAction(recordKey, QStringLiteral("record")));
    QVERIFY(dropOBSAction(sceneKey, QStringLiteral("scene")));
    QVERIFY(dropOBSAction(studioKey, QStringLiteral("studiomode")));
    // State 1 is off and state 0 is on: a press takes the record key from 1 to 0, and the next one
    // back to 1.
    QTRY_COMPARE(recordKey->getState(), 1);

    auto* panel = window.findChild<OBSPropertyInspector*>();
    QVERIFY(panel);
    // Set before connecting; the last part of the test relies on these half-second retries to find
    // OBS again.
    panel->client()->setReconnectIntervalMs(500);
    QWidget* connection = panel->connectionWindow();
    type(connection->findChild<QLineEdit*>("portField"), QString::number(m_obs->port()));
    type(connection->findChild<QLineEdit*>("passwordField"), password);
    QTest::mouseClick(connection->findChild<QPushButton*>("connectButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isOBSConnected() && panel->mirror().scenes.scenes().size() >= 2, OBSAnswerMs);
    QVERIFY(panel->alreadySetServerInfo());

    // Record: OBS records, and the key shows "on".
    QTRY_VERIFY_WITH_TIMEOUT(!keypad.keyImage(1).isEmpty(), 5000);
    // Taken once the image is not empty; otherwise the first picture to arrive would already count
    // as a change.
    const QByteArray off = keypad.keyImage(1);
    QVERIFY(keypad.clickKey(1));
    QTRY_COMPARE_WITH_TIMEOUT(recordKey->getState(), 0, OBSAnswerMs);
    QVERIFY2(recording(observer), qPrintable(m_obs->output().right(2000)));
    QTRY_VERIFY(keypad.keyImage(1) != off);
    QVERIFY(keypad.clickKey(1));
    QTRY_COMPARE_WITH_TIMEOUT(recordKey->getState(), 1, OBSAnswerMs);
    // Each poll sends OBS a new request, so this follows OBS itself and not the key's state.
    QTRY_VERIFY_WITH_TIMEOUT(!recording(observer), OBSAnswerMs);

    // Scene: the key's choice made on its page, then a press switches OBS's program scene.
    panel->updatePropertyInspectorDisplay(sceneKey->getActionUUID(), sceneKey->getContext(), sceneKey->getSettings());
    panel->onSelectOBSScene(QStringLiteral("Second"));
    // The choice must be in the key's settings before the press, since the press is expected to
    // act on it.
    QTRY_COMPARE(sceneKey->getSettings().value("scene").toString(), QStringLiteral("Second"));
    // Drops scene changes seen earlier, so that the wait below can only be met by this press.
    programScene.clear();
    QVERIFY(keypad.clickKey(2));
    QTRY_VERIFY_WITH_TIMEOUT(!programScene.isEmpty(), OBSAnswerMs);
    QCOMPARE(programScene.last().first().toString(), QStringLiteral("Second"));

    // Studio mode on, then OBS stops: the keys turn off; OBS comes back: the panel connects again by itself.
    QVERIFY(keypad.clickKey(3));
    // The key has to be on first, or finding it off after OBS stops would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(studioKey->getState(), 0, OBSAnswerMs);
    // Only the panel's own reconnecting is being tested, so the observer stays away when OBS
    // returns.
    observer.enableReconnect(false);
    m_obs->stopOBS();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isOBSConnected(), OBSAnswerMs);
    // Compared without a wait: once the panel is seen disconnected, the keys must already be off.
    QCOMPARE(studioKey->getState(), 1);
    QCOMPARE(recordKey->getState(), 1);
    QVERIFY2(m_obs->startAgain(&message) == OBSStudioProcess::Outcome::Started, qPrintable(message));
    QTRY_VERIFY_WITH_TIMEOUT(panel->isOBSConnected() && !panel->mirror().scenes.scenes().isEmpty(), OBSAnswerMs);
    // Switched off before disconnecting, so that the client does not start another try while the
    // test is being torn down.
    panel->client()->enableReconnect(false);
    panel->client()->disconnectFromOBSStudioWebSocketServer();
}

QTEST_MAIN(TestOBSStudioKeys)
#include "tst_obsstudiokeys.moc"
