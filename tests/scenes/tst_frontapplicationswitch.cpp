/*
 * Checks that the scene follows the application in front: a bound program's window brings up its
 * scene, another window brings back the default one. The monitor's signals are passed to the
 * panel, which emits sigSelectProfile; SceneHost then saves the scene to the settings file, where
 * currentScene() reads it. The monitor and the profile manager are singletons, released in
 * cleanup().
 */
#include "platform/monitor/monitordisplayfrontapplicationtool.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenefixture.h"
#include "support/fakeapplication.h"
#include "support/programwindows.h"
#include "support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>

using vt::test::FakeApplication;
using vt::test::ProgramWindows;
using vt::test::SceneHost;

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");

QString currentScene()
{
    return SceneHost::currentScene(kModel);
}

} // namespace

class TstFrontApplicationSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    void cleanup();

    void applicationInFrontSwitchesTheScene();
};

void TstFrontApplicationSwitch::cleanup()
{
    // Runs after a failed test too, when the test's local panel and windows are already destroyed.
    MonitorDisplayFrontApplicationTool::release();
    VTProfileManager::release();
}

void TstFrontApplicationSwitch::applicationInFrontSwitchesTheScene()
{
    // This releases the profile manager, so it must come before the store pointer is fetched
    // below.
    SceneHost::clearStoredScenes();
    Utilities::saveCurrentDevice(kModel);
    FakeApplication editor(QStringLiteral("vt-scene-editor"));
    FakeApplication browser(QStringLiteral("vt-scene-browser"));
    QVERIFY(editor.start() && browser.start());

    // Three scenes: one bound to each application and the device's default scene.
    VTProfileManager* store = VTProfileManager::instance();
    ProfileInformation home = SceneHost::createScene(kModel);
    ProfileInformation edit = SceneHost::createScene(kModel);
    ProfileInformation web = SceneHost::createScene(kModel);
    home.appIdentifier = QStringLiteral("*");
    edit.appIdentifier = editor.path();
    web.appIdentifier = browser.path();
    for (const ProfileInformation& entry : {home, edit, web})
        store->saveProfileAppIdentifier(entry);
    // Starting from the default scene makes the first switch, to the editor's scene, a real
    // change.
    Utilities::saveDeviceConfig(kModel, home.profileID, home.folderPath);

    SceneHost host;
    host.makePanel();
    // The main window's rules while it is minimised: a bound scene of the current device that is not current yet,
    // and the default scene when no bound application is in front.
    MonitorDisplayFrontApplicationTool* monitor = MonitorDisplayFrontApplicationTool::instance();
    VTDeviceProfileManageWidget* panel = host.panel.get();
    // With the panel as context, the slot runs in the panel's thread and the connection ends when
    // the panel is destroyed.
    connect(monitor, &MonitorDisplayFrontApplicationTool::sigTargetApplicationDisplayFront, panel,
        [panel](const ProfileInformation& entry) {
            if (entry.deviceUUID == Utilities::getCurrentDevice() && !entry.profileID.isEmpty()
                && !entry.folderPath.isEmpty()
                && entry.profileID != VTProfileManager::instance()->getCurrentMainVTProfileName())
                panel->onSwitchProfile(entry.deviceUUID, entry.profileID);
        });
    connect(monitor, &MonitorDisplayFrontApplicationTool::sigSwitchToDefaultScene, panel,
        [panel](const QString& modelKey) { panel->onSwitchToDefaultProfile(modelKey); });
    QSignalSpy selected(panel, &VTDeviceProfileManageWidget::sigSelectProfile);

    ProgramWindows windows;
    const QWidget* editorWindow = windows.open(editor.pid());
    const QWidget* browserWindow = windows.open(browser.pid());
    // The offset gives a process id meant to match neither bound application.
    const QWidget* otherWindow = windows.open(QCoreApplication::applicationPid() + 100000);
    QVERIFY(editorWindow && browserWindow && otherWindow);
    // Started only once the signals are connected and the windows exist, so no switch is missed.
    monitor->startThread();

    windows.bringToFront(editorWindow);
    // The switch arrives asynchronously, so QTRY_COMPARE keeps processing events and reads the
    // settings file again until it matches or times out.
    QTRY_COMPARE(currentScene(), edit.profileID);
    windows.bringToFront(browserWindow);
    QTRY_COMPARE(currentScene(), web.profileID);
    // The panel's selected button has to agree with the saved scene.
    QCOMPARE(host.panel->entryOf(host.panel->currentButton()).profileID, web.profileID);

    // No bound application in front: back to the default scene.
    windows.bringToFront(otherWindow);
    QTRY_COMPARE(currentScene(), home.profileID);
    // One selection per window change: editor, browser, default. A higher count would mean a scene
    // was selected repeatedly.
    QCOMPARE(selected.count(), 3);
}

QTEST_MAIN(TstFrontApplicationSwitch)
#include "tst_frontapplicationswitch.moc"
