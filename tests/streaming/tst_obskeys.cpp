// The OBS keys end to end against a scripted OBS Studio on the fake obs-websocket server: the real main window
// serving a virtual keypad, OBS keys dropped on it from the catalogue, the panel connected through its connection
// window. A press on the keypad reaches OBS, OBS's answer event changes the key's picture on the keypad, a choice on
// the settings page is written to the scene file, and a lost connection turns the on/off keys off.

#include "actions/actionregistry.h"
#include "actions/vtactiondragrecord.h"
#include "appcore/settingsstore.h"
#include "devices/vtactioncanvaswidget.h"
#include "mainwindow/vantor.h"
#include "platform/device/deviceprotocol.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "streaming/obs/obsdropdownselectbutton.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"
#include "support/fakesubwindows.h"
#include "support/obspanelfixture.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using vt::test::ScriptedOBSStudio;

namespace {

const QString kModel = QStringLiteral("Vantor[L714]");

int refreshes(const VirtualKeypad& keypad)
{
    int count = 0;
    for (const VirtualKeypad::ReceivedCommand& command : keypad.receivedCommands())
        count += command.command == DeviceProtocol::ClearAll ? 1 : 0;
    return count;
}

VTActionCanvasLabel* tileAt(Vantor& window, int location)
{
    for (VTActionCanvasLabel* tile : window.canvas()->getCurrentDisplayActionCanvasLabel()) {
        if (tile->getLocation() == location)
            return tile;
    }
    return nullptr;
}

// Drops the catalogue's OBS action on the key, as a drag from the action list does.
bool dropOBSAction(VTActionCanvasLabel* tile, const QString& name)
{
    const QString uuid = vt::actions::fromShortForm(QStringLiteral("obsstudio.") + name);
    const QFileInfo plugin(VTPluginManager::instance()->findPluginPathByUUID(uuid));
    std::unique_ptr<QMimeData> record(
        VTActionDragRecord::create(VTPluginManager::instance()->findActionDataFromPluginByUUID(uuid),
            Utilities::getManifestJsonData(plugin.filePath()), plugin.absolutePath(), plugin.fileName()));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, record.get(), Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(tile, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, record.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &drop);
    return tile->getActionUUID() == uuid;
}

void type(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QByteArray sceneFile(const VTActionCanvasLabel* tile)
{
    QFile file(tile->getCurrentMainProfilePath() + QStringLiteral("/manifest.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestOBSKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keypadDrivesOBSAndShowsItsState();

private:
    vt::test::SocketFolder m_devicesFolder;
};

void TestOBSKeys::initTestCase()
{
    vt::test::prepareTestEnvironment();
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        QFAIL("needs the private Secret Service: run it through tests/platform/run-with-keyring.sh (ctest does)");
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
    Utilities::alreadyCopyDefaultProfile();
    SettingsStore::alreadyCopyDefaultRV50Profile();
    Utilities::saveCurrentDevice(kModel);
}

void TestOBSKeys::keypadDrivesOBSAndShowsItsState()
{
    ScriptedOBSStudio obs;
    vt::test::scriptTwoScenes(obs);
    obs.server().setPassword(QStringLiteral("keypad-password"));
    QVERIFY(obs.start());
    VirtualKeypad keypad(kModel, QStringLiteral("OBS1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    VTPluginManager::reviveAfterRelease();
    Vantor window(std::make_unique<vt::test::FakeSubWindowFactory>());
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(refreshes(keypad) >= 1 && tileAt(window, 2), 10000);

    VTActionCanvasLabel* recordKey = tileAt(window, 1);
    VTActionCanvasLabel* sceneKey = tileAt(window, 2);
    QVERIFY(recordKey && sceneKey);
    QVERIFY(dropOBSAction(recordKey, QStringLiteral("record")));
    QVERIFY(dropOBSAction(sceneKey, QStringLiteral("scene")));
    // Not connected: the record key shows "off".
    QTRY_COMPARE(recordKey->getState(), 1);
    QTRY_VERIFY(!keypad.keyImage(1).isEmpty());
    const QByteArray off = keypad.keyImage(1);

    // Connected through the window, as the user does.
    auto* panel = window.findChild<OBSPropertyInspector*>();
    QVERIFY(panel);
    panel->client()->setReconnectIntervalMs(100);
    QWidget* connection = panel->connectionWindow();
    type(connection->findChild<QLineEdit*>("portField"), QString::number(obs.port()));
    type(connection->findChild<QLineEdit*>("passwordField"), QStringLiteral("keypad-password"));
    QTest::mouseClick(connection->findChild<QPushButton*>("connectButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(vt::test::settled(*panel, obs), 10000);

    QVERIFY(keypad.clickKey(1));
    QTRY_COMPARE_WITH_TIMEOUT(obs.requestCount("ToggleRecord"), 1, 5000);
    QTRY_VERIFY(obs.recording);
    QTRY_COMPARE(recordKey->getState(), 0);
    QTRY_VERIFY(keypad.keyImage(1) != off);
    const QByteArray on = keypad.keyImage(1);

    // The scene chosen on the key's page is stored in the scene file, and the key switches OBS to it.
    panel->updatePropertyInspectorDisplay(sceneKey->getActionUUID(), sceneKey->getContext(), sceneKey->getSettings());
    panel->show();
    OBSDropDownSelectButton* scenes = panel->sceneDropDown();
    QTimer::singleShot(0, scenes, [scenes] {
        QMenu* menu = scenes->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
            return;
        menu->setActiveAction(menu->actions().value(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(scenes, Qt::LeftButton);
    QTRY_COMPARE(sceneKey->getSettings().value("scene").toString(), QStringLiteral("S2"));
    QTRY_VERIFY(sceneFile(sceneKey).contains("\"S2\""));
    QVERIFY(keypad.clickKey(2));
    QTRY_COMPARE_WITH_TIMEOUT(obs.programScene, QStringLiteral("S2"), 5000);
    QTRY_COMPARE(panel->mirror().scenes.currentProgramSceneName(), QStringLiteral("S2"));

    // OBS goes away: the record key turns off, and comes back on with the state of the next connection.
    obs.server().refuseConnections();
    obs.server().closeConnections();
    QTRY_COMPARE(recordKey->getState(), 1);
    QTRY_COMPARE(keypad.keyImage(1), off);
    QVERIFY(obs.server().acceptConnections());
    QTRY_VERIFY_WITH_TIMEOUT(panel->isOBSConnected() && vt::test::settled(*panel, obs), 10000);
    QTRY_COMPARE(recordKey->getState(), 0);
    QTRY_COMPARE(keypad.keyImage(1), on);
    panel->client()->enableReconnect(false);
}

QTEST_MAIN(TestOBSKeys)
#include "tst_obskeys.moc"
