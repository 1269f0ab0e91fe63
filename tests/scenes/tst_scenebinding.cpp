// A scene bound on the scene page follows the application in front: two windows of two programs on a real X server,
// the real main window minimised, and a virtual keypad that shows what the main window sends.

#include "appcore/settingsstore.h"
#include "mainwindow/vantor.h"
#include "mainwindow/vtsettingscenepage.h"
#include "platform/device/deviceprotocol.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/dialogs/filedialogs.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenefixture.h"
#include "scenes/appidentifierselectbutton.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "scenes/vtprofileconfigurator.h"
#include "scenes/vtprofileeditor.h"
#include "scenes/vtprofilelistwidget.h"
#include "support/fakeapplication.h"
#include "support/fakesubwindows.h"
#include "support/programwindows.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"
#include "widgets/vtradiobutton.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vt::test::FakeApplication;
using vt::test::ProgramWindows;

namespace {

const QString kModel = QStringLiteral("Vantor[L714]");

QString currentScene()
{
    return vt::test::SceneHost::currentScene(kModel);
}

QByteArray picturesDigest(const VirtualKeypad& keypad)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QList<int> locations = keypad.keyImages().keys();
    std::sort(locations.begin(), locations.end());
    for (int location : locations) {
        hash.addData(QByteArray::number(location));
        hash.addData(keypad.keyImage(location));
    }
    return hash.result();
}

// Full refreshes the keypad received: each begins by clearing every key.
int refreshes(const VirtualKeypad& keypad)
{
    int count = 0;
    for (const VirtualKeypad::ReceivedCommand& command : keypad.receivedCommands())
        count += command.command == DeviceProtocol::ClearAll ? 1 : 0;
    return count;
}

int rowOf(VTProfileEditor* editor, const QString& profileID)
{
    for (int row = 0; row < editor->profileList()->count(); ++row) {
        if (editor->entryOf(editor->profileList()->item(row)).profileID == profileID)
            return row;
    }
    return -1;
}

// The main window's sub-windows as fakes, except the settings window, whose scene page is real.
class ScenePageFactory : public vt::test::FakeSubWindowFactory
{
public:
    VTSetting* createSetting() override { return new VTSettingScenePage; }
};

VTSettingScenePage* scenePageOf(Vantor& window)
{
    return static_cast<VTSettingScenePage*>(window.settingWindow());
}

} // namespace

class TstSceneBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void boundSceneFollowsTheWindowInFront();
    void panelRemovalIsConfirmedOnThePage_data();
    void panelRemovalIsConfirmedOnThePage();

private:
    vt::test::SocketFolder m_devicesFolder;
};

void TstSceneBinding::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
    Utilities::alreadyCopyDefaultProfile();
    SettingsStore::alreadyCopyDefaultRV50Profile();
    Utilities::saveCurrentDevice(kModel);
}

void TstSceneBinding::boundSceneFollowsTheWindowInFront()
{
    FakeApplication player(QStringLiteral("vt-binding-player"));
    FakeApplication other(QStringLiteral("vt-binding-other"));
    QVERIFY(player.start() && other.start());

    // Scene A is the device's default scene; scene B has a key of its own, so the keypad tells the two apart.
    VTProfileManager* store = VTProfileManager::instance();
    const ProfileData a = store->createProfile(kModel, QString());
    const ProfileData b = store->createProfile(kModel, QString());
    ActionData open;
    open.coordinates = QStringLiteral("0,0");
    open.uuid = QStringLiteral("com.corvel.vantor.system.open");
    open.actionID = store->getTheUniqueActionID();
    QVERIFY(store->onInsertAction(b.folderName, b.folderPath, open));
    VTProfileManager::release();
    Utilities::saveDeviceConfig(kModel, a.folderName, a.folderPath);

    VirtualKeypad keypad(kModel, QStringLiteral("BIND1"));
    QString error;
    QVERIFY2(keypad.start(m_devicesFolder.path(), &error), qPrintable(error));
    VTPluginManager::reviveAfterRelease();
    Vantor window(std::make_unique<ScenePageFactory>());
    window.show();
    // Scene A's keys are all empty: it is shown once the keypad had its first full refresh.
    QTRY_VERIFY_WITH_TIMEOUT(refreshes(keypad) >= 1, 10000);
    QCOMPARE(currentScene(), a.folderName);
    const QByteArray scenePicturesA = picturesDigest(keypad);

    // On the scene page: A becomes the default scene, B is bound through a desktop entry of the player.
    VTProfileEditor* editor = scenePageOf(window)->profileEditor();
    VTProfileConfigurator* binding = scenePageOf(window)->profileConfigurator();
    binding->initAppIdentifier({});
    editor->profileList()->setCurrentRow(rowOf(editor, a.folderName));
    binding->defaultCheckBox()->setChecked(true);
    QTemporaryDir entries;
    const QString desktopEntry = entries.filePath(QStringLiteral("player.desktop"));
    QFile file(desktopEntry);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=" + QFile::encodeName(player.path()) + " --play %f\n");
    file.close();
    FileDialogs::setAnswerHook([desktopEntry](const FileDialogs::Request&) { return QStringList {desktopEntry}; });
    editor->profileList()->setCurrentRow(rowOf(editor, b.folderName));
    AppIdentifierSelectButton* chooser = binding->chooser();
    chooser->chooseShownItem(chooser->shownItems().size() - 1);
    FileDialogs::setAnswerHook({});
    QCOMPARE(chooser->currentValue(), QFileInfo(player.path()).absoluteFilePath());
    // The scene panel of the main window holds the same binding.
    QString shownBinding;
    for (VTRadioButton* button : window.sceneWidget()->sceneButtons()) {
        if (window.sceneWidget()->entryOf(button).profileID == b.folderName)
            shownBinding = window.sceneWidget()->entryOf(button).appIdentifier;
    }
    QCOMPARE(shownBinding, QFileInfo(player.path()).absoluteFilePath());

    ProgramWindows windows;
    const QWidget* playerWindow = windows.open(player.pid());
    const QWidget* otherWindow = windows.open(other.pid());
    QVERIFY(playerWindow && otherWindow);
    // Closed, the main window stays minimised and hands the keypad to the application in front.
    window.close();
    QTRY_VERIFY(window.isMinimized());

    windows.bringToFront(playerWindow);
    QTRY_COMPARE_WITH_TIMEOUT(currentScene(), b.folderName, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(picturesDigest(keypad) != scenePicturesA, 10000);
    windows.bringToFront(otherWindow);
    QTRY_COMPARE_WITH_TIMEOUT(currentScene(), a.folderName, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(keypad), scenePicturesA, 10000);
    windows.bringToFront(playerWindow);
    QTRY_COMPARE_WITH_TIMEOUT(currentScene(), b.folderName, 10000);
}

void TstSceneBinding::panelRemovalIsConfirmedOnThePage_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

// Wherever a removal starts, the scene page asks, and the main window carries out what the page confirms.
void TstSceneBinding::panelRemovalIsConfirmedOnThePage()
{
    QFETCH(int, answer);
    QFETCH(bool, removed);
    // Without the earlier test's scenes, whose default scene start-up would switch to.
    vt::test::SceneHost::clearStoredScenes();
    Utilities::alreadyCopyDefaultProfile();
    SettingsStore::alreadyCopyDefaultRV50Profile();
    Utilities::saveCurrentDevice(kModel);
    VTProfileManager* store = VTProfileManager::instance();
    const ProfileData kept = store->createProfile(kModel, QString());
    const ProfileData doomed = store->createProfile(kModel, QString());
    VTProfileManager::release();
    Utilities::saveDeviceConfig(kModel, doomed.folderName, doomed.folderPath);
    VTPluginManager::reviveAfterRelease();
    Vantor window(std::make_unique<ScenePageFactory>());
    VTDeviceProfileManageWidget* panel = window.sceneWidget();
    const int scenes = panel->sceneButtons().size();
    QVERIFY(panel->currentButton());
    QCOMPARE(panel->entryOf(panel->currentButton()).profileID, doomed.folderName);

    QStringList questions;
    CustomMessageBox::setAnswerHook([&questions, answer](const CustomMessageBox::Request& request) {
        questions.append(request.text);
        return QMessageBox::StandardButton(answer);
    });
    panel->onClickRemoveProfile();
    CustomMessageBox::setAnswerHook({});
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions.first().contains(doomed.name));
    QCOMPARE(QFileInfo::exists(doomed.folderPath), !removed);
    QVERIFY(QFileInfo::exists(kept.folderPath));
    QCOMPARE(panel->sceneButtons().size(), removed ? scenes - 1 : scenes);
    QCOMPARE(scenePageOf(window)->profileEditor()->profileList()->count(), removed ? scenes - 1 : scenes);
}

QTEST_MAIN(TstSceneBinding)
#include "tst_scenebinding.moc"
