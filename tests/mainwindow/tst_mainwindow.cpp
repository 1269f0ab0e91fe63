// The real main window offscreen with virtual keypads: start-up to the keypad's first full refresh, a key press
// reaching the key's tile, unplug and replug through the keypads' folder, the device switch and the clipboard,
// closing to the minimised state, starting in the background and the exit question.

#include "appcore/languageutilities.h"
#include "appcore/settingsstore.h"
#include "catalogue/cataloguefixture.h"
#include "catalogue/vtactiontreewidget.h"
#include "devices/vtactioncanvaswidget.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "mainwindow/vantor.h"
#include "mainwindow/vtsettingscenepage.h"
#include "mainwindow/vttoolbarwidget.h"
#include "platform/device/deviceprotocol.h"
#include "platform/device/imagestruct.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/dialogs/filedialogs.h"
#include "platform/tcp/vttcpserver.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "profiles/vtstorecachehandler.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "scenes/vtprofileeditor.h"
#include "scenes/vtprofilelistwidget.h"
#include "settings/vtuploaddialog.h"
#include "support/callrecorder.h"
#include "support/fakesubwindows.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QListWidgetItem>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <csignal>
#include <memory>

using vt::test::SubWindowCalls;

namespace {

const QString Model = QStringLiteral("Vantor[L714]");

QString statusTitle(bool connected)
{
    LanguageUtilities* language = LanguageUtilities::instance();
    return Vantor::windowTitleFor(VTCoreConfiguration::getSoftwareUUID(), VTCoreConfiguration::getSoftwareName())
        + QStringLiteral(" - ")
        + (connected ? language->getTranslation(QStringLiteral("DeviceConnected"), QStringLiteral("设备已连接"))
                     : language->getTranslation(QStringLiteral("DeviceNotDetected"), QStringLiteral("未检测到设备！")));
}

// Full refreshes the keypad received: each begins by clearing every key.
int refreshes(const VirtualKeypad& keypad)
{
    int count = 0;
    for (const VirtualKeypad::ReceivedCommand& command : keypad.receivedCommands()) {
        count += command.command == DeviceProtocol::ClearAll ? 1 : 0;
    }
    return count;
}

// The key presses the tiles were handed, by location.
QList<int> s_pressedLocations;

int pressesAt(int location)
{
    return int(s_pressedLocations.count(location));
}

// The sub-windows as fakes but the settings window, which is the real one, counted as the main window makes it.
class RealSettingFactory : public vt::test::FakeSubWindowFactory
{
public:
    explicit RealSettingFactory(int* made)
        : m_made(made)
    { }

    VTSetting* createSetting() override
    {
        ++*m_made;
        return new VTSettingScenePage;
    }

private:
    int* m_made;
};

// The real settings window and upload dialog, as the program makes them; the other sub-windows as fakes.
class RealUploadFactory : public vt::test::FakeSubWindowFactory
{
public:
    VTSetting* createSetting() override { return new VTSettingScenePage; }
    VTUploadDialog* createUploadDialog() override { return new VTUploadDialog; }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void editionSizesAndTitles_data();
    void editionSizesAndTitles();
    void startsWithTheKeypadAndServesItsKeys();
    void unplugAndReplug();
    void deviceSwitchKeepsTheUsersClipboard();
    void closingMinimises();
    void defaultSceneOnCloseLooksAtTheSwitchedModel();
    void runInBackground_data();
    void runInBackground();
    void exitQuestion_data();
    void exitQuestion();
    void terminationQuitsThroughTheQuitPath();
    void editionLayoutsAndNetworkKeypads_data();
    void editionLayoutsAndNetworkKeypads();
    // Runs before the mainland-China keypad: the restart that test asks for leaves the application quitting, and a
    // wait for the keypad's answer then ends at once.
    void bootLogoDialogFollowsTheUploadToItsEnd();
    void mainlandChinaKeypad_data();
    void mainlandChinaKeypad();
    void saveButtonWritesTheSceneIntoTheKeypad();
    void uninstallFromTheCatalogue_data();
    void uninstallFromTheCatalogue();
    void settingsWindowIsMadeAtFirstOpen();

private:
    std::unique_ptr<Vantor> makeWindow();
    std::unique_ptr<VirtualKeypad> startKeypad(const QString& serial);

    vt::test::SocketFolder m_devicesFolder;
};

void TestMainWindow::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
    VTActionCanvasLabel::setEntryObserver(
        [](VTActionCanvasLabel*, const QString& entry, const QVariantList& arguments) {
            if (entry == QLatin1String("performActionKeyDown") || entry == QLatin1String("performAction"))
                s_pressedLocations.append(arguments.value(0).toInt());
        });
    // The shipped default scenes count as installed: their keys would meet the plugin manager that the first window
    // of this process released when it closed (VTPluginManager::instance() is null from then on).
    Utilities::alreadyCopyDefaultProfile();
    SettingsStore::alreadyCopyDefaultRV50Profile();
}

void TestMainWindow::init()
{
    Utilities::saveCurrentDevice(Model);
    Utilities::setShowQueryExitApplicationDialogFlag(true);
    CallRecorder::instance()->clear();
    s_pressedLocations.clear();
    SubWindowCalls::clear();
}

void TestMainWindow::cleanup()
{
    Vantor::setExitDialogHook({});
}

std::unique_ptr<Vantor> TestMainWindow::makeWindow()
{
    // Each window ends the plugin manager for good when it closes; the next one needs a new manager.
    VTPluginManager::reviveAfterRelease();
    return std::make_unique<Vantor>(std::make_unique<vt::test::FakeSubWindowFactory>());
}

std::unique_ptr<VirtualKeypad> TestMainWindow::startKeypad(const QString& serial)
{
    auto keypad = std::make_unique<VirtualKeypad>(Model, serial);
    QString error;
    if (!keypad->start(m_devicesFolder.path(), &error)) {
        qWarning() << error;
        return nullptr;
    }
    return keypad;
}

void TestMainWindow::editionSizesAndTitles_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QSize>("minimumSize");
    QTest::addColumn<QString>("title");
    QTest::newRow("Corvel") << "Corvel" << QSize(1130, 800) << "Vantor";
    QTest::newRow("edition names are matched exactly") << "corvel" << QSize(980, 800) << "Vantor";
    QTest::newRow("PRUVANT") << "PRUVANT" << QSize(1466, 980) << "Vantor";
    QTest::newRow("ZORI carries its version") << "ZORI" << QSize(980, 800) << "Vantor - O2.10.179.426";
}

void TestMainWindow::editionSizesAndTitles()
{
    QFETCH(QString, edition);
    QFETCH(QSize, minimumSize);
    QFETCH(QString, title);
    QCOMPARE(Vantor::minimumSizeFor(edition), minimumSize);
    QCOMPARE(Vantor::windowTitleFor(edition, QStringLiteral("Vantor")), title);
}

void TestMainWindow::startsWithTheKeypadAndServesItsKeys()
{
    std::unique_ptr<VirtualKeypad> keypad = startKeypad(QStringLiteral("MW1"));
    QVERIFY(keypad);
    QSignalSpy connections(keypad.get(), &VirtualKeypad::connected);
    std::unique_ptr<Vantor> window = makeWindow();
    // Made now, the settings window follows the keypad that connects.
    window->settingWindow();
    QCOMPARE(window->minimumSize(), Vantor::minimumSizeFor(VTCoreConfiguration::getSoftwareUUID()));
    QVERIFY(!keypad->isConnected());

    window->show();
    // Connected a second after the first show, then redrawn in full.
    QTRY_VERIFY_WITH_TIMEOUT(refreshes(*keypad) >= 1, 5000);
    QVERIFY(!window->canvas()->getCurrentDisplayActionCanvasLabel().isEmpty());
    QCOMPARE(window->windowTitle(), statusTitle(true));
    QCOMPARE(connections.count(), 1);
    QCOMPARE(SubWindowCalls::lastArguments(QStringLiteral("VTSetting::updateDisplay")), QVariantList {Model});

    QVERIFY(keypad->clickKey(1));
    QTRY_COMPARE(pressesAt(1), 1);

    // Showing the window again connects nothing a second time.
    window->hide();
    window->show();
    QVERIFY(!connections.wait(1500));
    QCOMPARE(connections.count(), 1);
}

void TestMainWindow::unplugAndReplug()
{
    std::unique_ptr<VirtualKeypad> keypad = startKeypad(QStringLiteral("MW2"));
    QVERIFY(keypad);
    std::unique_ptr<Vantor> window = makeWindow();
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(refreshes(*keypad) >= 1, 5000);

    keypad->stop();
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), statusTitle(false), 5000);

    keypad->clearReceivedCommands();
    QVERIFY(keypad->start(m_devicesFolder.path()));
    QTRY_VERIFY_WITH_TIMEOUT(refreshes(*keypad) >= 1, 5000);
    QCOMPARE(window->windowTitle(), statusTitle(true));
}

void TestMainWindow::deviceSwitchKeepsTheUsersClipboard()
{
    std::unique_ptr<Vantor> window = makeWindow();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("the user's own text"));
    window->onUsbDeviceChanged(VTCoreConfiguration::getDeviceInfoName(Model));
    QCOMPARE(clipboard->text(), QStringLiteral("the user's own text"));
    QCOMPARE(Utilities::getCurrentDevice(), Model);

    auto* copied = new QMimeData;
    copied->setObjectName(QStringLiteral("vtCopyAction"));
    copied->setText(QStringLiteral("a copied key"));
    clipboard->setMimeData(copied);
    window->onUsbDeviceChanged(VTCoreConfiguration::getDeviceInfoName(Model));
    QVERIFY(clipboard->text().isEmpty());
}

void TestMainWindow::closingMinimises()
{
    std::unique_ptr<VirtualKeypad> keypad = startKeypad(QStringLiteral("MW3"));
    QVERIFY(keypad);
    std::unique_ptr<Vantor> window = makeWindow();
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(refreshes(*keypad) >= 1, 5000);

    // There is no tray here to bring a hidden window back from: the window must stay in the task bar.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(!window->close());
    QTRY_VERIFY(window->isMinimized());
    QVERIFY(window->isVisible());
    QVERIFY(!window->windowHandle()->flags().testFlag(Qt::Tool));
    // Minimised, the program still serves the keypad.
    QVERIFY(keypad->isConnected());
    s_pressedLocations.clear();
    QVERIFY(keypad->clickKey(2));
    QTRY_COMPARE(pressesAt(2), 1);

    window->showVantor();
    QTRY_VERIFY(!window->isMinimized());
}

void TestMainWindow::defaultSceneOnCloseLooksAtTheSwitchedModel()
{
    VTProfileManager* store = VTProfileManager::instance();
    const ProfileData first = store->createProfile(Model, QString());
    const ProfileData bound = store->createProfile(Model, QString());
    QJsonObject manifest = bound.manifestObject();
    manifest.insert(QStringLiteral("AppIdentifier"), QStringLiteral("*"));
    QVERIFY(store->saveProfile(bound.manifestPath, manifest));
    VTProfileManager::release();
    Utilities::saveDeviceConfig(Model, first.folderName, first.folderPath);

    auto currentScene = [] {
        QString name;
        QString path;
        Utilities::getDeviceConfig(Model, name, path);
        return name;
    };
    std::unique_ptr<Vantor> window = makeWindow();
    // At start-up every model with scenes goes to its default scene once.
    QCOMPARE(currentScene(), bound.folderName);
    window->onSelectProfile(ProfileInformation(first.folderName, first.folderPath, Model, first.name, QString()));
    QCOMPARE(currentScene(), first.folderName);

    // The one model without default scenes is current; the keypad model still returns to its default scene.
    Utilities::saveCurrentDevice(QStringLiteral("Vantor[L717]"));
    window->show();
    window->close();
    QTRY_COMPARE(currentScene(), bound.folderName);
}

void TestMainWindow::runInBackground_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("the option") << QStringList {"vantor", "--RunInBackground"} << true;
    QTest::newRow("the option among others") << QStringList {"vantor", "-x", "--RunInBackground"} << true;
    QTest::newRow("another letter case") << QStringList {"vantor", "--runinbackground"} << false;
    QTest::newRow("no option") << QStringList {"vantor"} << false;
}

void TestMainWindow::runInBackground()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, minimised);
    std::unique_ptr<Vantor> window = makeWindow();
    window->show();
    window->runInBackground(arguments);
    if (minimised) {
        QTRY_VERIFY(window->isMinimized());
        return;
    }
    // The window goes to the background half a second after the start; well past that it is still shown.
    constexpr int pastTheBackgroundDelayMs = 800;
    QTest::qWait(pastTheBackgroundDelayMs);
    QVERIFY(!window->isMinimized());
}

void TestMainWindow::exitQuestion_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("exit");
    QTest::addColumn<bool>("askedAgain");
    QTest::newRow("ticked and cancelled stores nothing") << true << false << true;
    QTest::newRow("ticked and exited never asks again") << true << true << false;
    QTest::newRow("exited without the tick asks again") << false << true << true;
}

void TestMainWindow::exitQuestion()
{
    QFETCH(bool, tick);
    QFETCH(bool, exit);
    QFETCH(bool, askedAgain);
    QVERIFY(Utilities::getShowQueryExitApplicationDialogFlag());
    std::unique_ptr<Vantor> window = makeWindow();
    int asked = 0;
    Vantor::setExitDialogHook([&](QDialog* dialog) {
        ++asked;
        dialog->findChild<QCheckBox*>(QStringLiteral("askNoMore"))->setChecked(tick);
        QPushButton* button
            = dialog->findChild<QPushButton*>(exit ? QStringLiteral("exitButton") : QStringLiteral("cancelButton"));
        button->click();
        const bool accepted = dialog->result() == QDialog::Accepted;
        // A cancelled question leaves the event loop running: the test ends it once the answer has been handled.
        if (!accepted)
            QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        return accepted;
    });

    // The quit paths end the application's event loop, so the question is asked inside it. A quit that never comes
    // ends the loop after a bound far past a slow machine's quit, and fails the rows that exit.
    QTimer::singleShot(0, window.get(), &Vantor::exitVantor);
    QTimer::singleShot(60000, window.get(), [] { QCoreApplication::exit(7); });
    const int code = QCoreApplication::exec();

    QCOMPARE(asked, 1);
    QCOMPARE(code, exit ? 0 : 7);
    QCOMPARE(SubWindowCalls::count(QStringLiteral("VTStore::releaseWebView")), exit ? 1 : 0);
    QCOMPARE(Utilities::getShowQueryExitApplicationDialogFlag(), askedAgain);
}

void TestMainWindow::terminationQuitsThroughTheQuitPath()
{
    std::unique_ptr<VirtualKeypad> keypad = startKeypad(QStringLiteral("MW4"));
    QVERIFY(keypad);
    std::unique_ptr<Vantor> window = makeWindow();
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(refreshes(*keypad) >= 1, 5000);

    // The end of the session without a session manager: the keypads get their screens off and the loop ends.
    QTimer::singleShot(0, window.get(), [] { ::raise(SIGTERM); });
    QTimer::singleShot(3000, window.get(), [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(SubWindowCalls::count(QStringLiteral("VTStore::releaseWebView")), 1);
    QTRY_VERIFY(!keypad->isScreenOn());
}

void TestMainWindow::editionLayoutsAndNetworkKeypads_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("scenesBesideCanvas");
    QTest::addColumn<bool>("networkKeypads");
    QTest::addColumn<bool>("forumShown");
    QTest::addColumn<bool>("tutorialsShown");
    QTest::newRow("Corvel") << "Corvel" << false << false << true << true;
    QTest::newRow("VOSKAR_DECK puts the scenes beside the canvas") << "VOSKAR_DECK" << true << false << false << true;
    QTest::newRow("PRUVANT serves network keypads") << "PRUVANT" << false << true << true << true;
    QTest::newRow("Zephlume") << "Zephlume" << false << false << false << false;
    // ZORI hides only the tutorials: the forum button it does not name stays as it was.
    QTest::newRow("ZORI") << "ZORI" << false << false << true << false;
    QTest::newRow("TULMO_ru") << "TULMO_ru" << false << false << false << false;
}

void TestMainWindow::editionLayoutsAndNetworkKeypads()
{
    QFETCH(QString, edition);
    QFETCH(bool, scenesBesideCanvas);
    QFETCH(bool, networkKeypads);
    QFETCH(bool, forumShown);
    QFETCH(bool, tutorialsShown);
    VTCoreConfiguration::setEditionFolderOverride(edition);
    std::unique_ptr<Vantor> window = makeWindow();
    VTCoreConfiguration::setEditionFolderOverride({});
    window->resize(1600, 1000);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QRect scenes = window->sceneWidget()->geometry();
    const QRect canvas = window->canvas()->geometry();
    const QRect inspector = window->propertyInspector()->geometry();
    // Beside the canvas the scene panel stands above the inspector, which spans under both; elsewhere the toolbar
    // and the scene panel form the leftmost column, inspector beside them.
    QCOMPARE(scenes.bottom() < inspector.top(), scenesBesideCanvas);
    QVERIFY(scenes.right() < canvas.left());
    QCOMPARE(window->toolbar()->forumButton()->isVisibleTo(window.get()), forumShown);
    QCOMPARE(window->toolbar()->tutorialsButton()->isVisibleTo(window.get()), tutorialsShown);
    QVERIFY(window->toolbar()->storeButton()->isVisibleTo(window.get()));
    QCOMPARE(window->tcpServer() != nullptr, networkKeypads);
    if (networkKeypads) {
        QVERIFY(window->tcpServer()->isListening());
        QCOMPARE(window->tcpServer()->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    }
}

void TestMainWindow::mainlandChinaKeypad_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("restarting");
    QTest::addColumn<int>("languageAfter");
    QTest::newRow("switch to Chinese saves it, connects and restarts") << 1 << 0 << true << true << true << 0;
    QTest::newRow("exit quits without the keypad") << 1 << 1 << true << false << false << 1;
    QTest::newRow("cancel leaves the keypad out") << 1 << 2 << true << false << false << 1;
    QTest::newRow("in Chinese nothing is asked") << 0 << 2 << false << true << false << 0;
}

void TestMainWindow::mainlandChinaKeypad()
{
    QFETCH(int, language);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, connected);
    QFETCH(bool, restarting);
    QFETCH(int, languageAfter);
    const QString chinaOnly = QStringLiteral("TRV21R");
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(chinaOnly);
    QVERIFY(model && ModelCatalogue::instance().isMainlandChinaOnlyDevice(model->vendorId, model->productId));
    Utilities::saveLanguage(language);
    VirtualKeypad keypad(chinaOnly, QStringLiteral("CN1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    std::unique_ptr<Vantor> window = makeWindow();
    int questions = 0;
    Vantor::setMainlandChinaHook([&] {
        ++questions;
        return answer;
    });

    window->connectToDevice(model->vendorId, model->productId, QString());
    Vantor::setMainlandChinaHook({});
    QCOMPARE(questions, asked ? 1 : 0);
    if (connected) {
        QTRY_VERIFY(keypad.isConnected());
    } else {
        QVERIFY(!window->canvas()->isDeviceConnected(model->vendorId, model->productId, QString()));
    }
    QCOMPARE(window->isRestarting(), restarting);
    QCOMPARE(Utilities::getLanguage(VTCoreConfiguration::getSoftwareUUID()), languageAfter);
}

void TestMainWindow::saveButtonWritesTheSceneIntoTheKeypad()
{
    const QString keeper = QStringLiteral("Vantor[L716]");
    VTProfileManager* store = VTProfileManager::instance();
    const ProfileData scene = store->createProfile(keeper, QString());
    ActionData hotkey;
    hotkey.coordinates = QStringLiteral("1,0");
    hotkey.uuid = QStringLiteral("com.corvel.vantor.system.hotkey");
    hotkey.actionID = store->getTheUniqueActionID();
    hotkey.states = QJsonArray {QJsonObject {{"Title", "Copy"}, {"ShowTitle", true}}};
    QVERIFY(store->onInsertAction(scene.folderName, scene.folderPath, hotkey));
    Utilities::saveDeviceConfig(keeper, scene.folderName, scene.folderPath);
    VTProfileManager::release();
    Utilities::saveCurrentDevice(keeper);

    VirtualKeypad keypad(keeper, QStringLiteral("SV1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    std::unique_ptr<Vantor> window = makeWindow();
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(refreshes(keypad) >= 1, 5000);
    QPushButton* save = window->sceneWidget()->saveButton();
    QVERIFY(save->isVisibleTo(window.get()));
    SubWindowCalls::clear();

    save->click();

    QTRY_COMPARE(keypad.uploads().size(), 1);
    QTRY_VERIFY(keypad.uploads().first().finished);
    const QList<ImageStruct> records = keypad.uploads().first().records;
    QVERIFY(!records.isEmpty());
    QCOMPARE(records.first().type, int(ImageStructType::KeyRecord));
    QCOMPARE(QJsonDocument::fromJson(records.first().extraData1).object().value("UUID").toString(), hotkey.uuid);
    // The upload dialog follows the upload for that keypad.
    QCOMPARE(SubWindowCalls::count(QStringLiteral("VTUploadDialog::show")), 1);
}

void TestMainWindow::uninstallFromTheCatalogue_data()
{
    QTest::addColumn<QString>("folderName");
    // The models the store cache lists the plugin for; no entry at all when null.
    QTest::addColumn<QStringList>("listedFor");
    QTest::addColumn<bool>("folderDeleted");
    QTest::newRow("from its last model the folder goes") << "com.example.last.vtPlugin" << QStringList {Model} << true;
    QTest::newRow("kept by another model it is only hidden")
        << "com.example.shared.vtPlugin" << QStringList {Model, QStringLiteral("Velk-RV50")} << false;
    QTest::newRow("unknown to the store cache the folder goes")
        << "com.example.sideloaded.vtPlugin" << QStringList() << true;
}

void TestMainWindow::uninstallFromTheCatalogue()
{
    QFETCH(QString, folderName);
    QFETCH(QStringList, listedFor);
    QFETCH(bool, folderDeleted);
    const QString plugins = Utilities::getVantorPluginsPath();
    const QString uuid = QString(folderName).replace(QStringLiteral(".vtPlugin"), QStringLiteral(".action"));
    QVERIFY(vt::test::writePluginFolder(plugins, folderName,
        QJsonObject {{"Name", "Gadget"}, {"Version", "1.0"}, {"Category", "Gadgets"},
            {"Actions", QJsonArray {vt::test::actionEntry(uuid, "Gadget action")}}}));
    QJsonArray entries;
    if (!listedFor.isEmpty())
        entries.append(QJsonObject {{"title", "Gadget"}, {"fileName", folderName}, {"localFile", ""},
            {"serverFile", ""}, {"device", QJsonArray::fromStringList(listedFor)}});
    QDir().mkpath(QFileInfo(VTStoreCacheHandler::storeCacheFilePath()).absolutePath());
    QFile cache(VTStoreCacheHandler::storeCacheFilePath());
    QVERIFY(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cache.write(QJsonDocument(QJsonObject {{"plugins", entries}}).toJson());
    cache.close();

    std::unique_ptr<Vantor> window = makeWindow();
    VTActionTreeWidget* tree = window->actionTree();
    QTreeWidgetItem* row = vt::test::actionRow(*tree, uuid);
    QVERIFY(row);
    QSignalSpy removed(tree, &VTActionTreeWidget::sigUninstallPlugin);
    tree->setMenuRunner([](QMenu* menu, const QPoint&) { return menu->actions().last(); });
    CustomMessageBox::setAnswerHook([](const CustomMessageBox::Request&) { return QMessageBox::Ok; });
    tree->showRightClickMenu(row, QPoint());
    CustomMessageBox::setAnswerHook({});

    QCOMPARE(QFileInfo(plugins + QLatin1Char('/') + folderName).isDir(), !folderDeleted);
    QCOMPARE(bool(vt::test::actionRow(*tree, uuid)), !folderDeleted);
    if (!folderDeleted)
        QVERIFY(!vt::test::isShown(vt::test::actionRow(*tree, uuid)));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(2).toBool(), folderDeleted);
    // The current model has left the plugin's store record; the others keep it.
    QStringList stillListed = listedFor;
    stillListed.removeAll(Model);
    QCOMPARE(VTStoreCacheHandler::getDeviceArrayByPluginName(folderName), stillListed);
}

// The settings window is not made at start; made when first opened, after the device was switched and a scene
// renamed, it shows the device switched to and that device's scenes under their current names.
void TestMainWindow::settingsWindowIsMadeAtFirstOpen()
{
    const QString switchedTo = QStringLiteral("Velk-RV50");
    VTProfileManager* store = VTProfileManager::instance();
    const ProfileData kept = store->createProfile(switchedTo, QString());
    const ProfileData renamed = store->createProfile(switchedTo, QString());
    VTProfileManager::release();
    VirtualKeypad keypad(switchedTo, QStringLiteral("SW1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));

    int made = 0;
    VTPluginManager::reviveAfterRelease();
    Vantor window(std::make_unique<RealSettingFactory>(&made));
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(keypad.isConnected(), 5000);
    QCOMPARE(made, 0);

    const QString newName = QStringLiteral("Renamed before the settings were opened");
    window.onRenameProfile(ProfileInformation(renamed.folderName, renamed.folderPath, switchedTo, newName, QString()));
    window.onUsbDeviceChanged(VTCoreConfiguration::getDeviceInfoName(switchedTo));
    QCOMPARE(made, 0);

    Q_EMIT window.toolbar()->sigShowVantorSettingInterface();
    QCOMPARE(made, 1);
    auto* settings = static_cast<VTSettingScenePage*>(window.settingWindow());
    QCOMPARE(made, 1);
    QVERIFY(settings->isVisible());
    QCOMPARE(settings->findChild<QLabel*>(QStringLiteral("SerialNumberLabel"))->text(), QStringLiteral("SW1"));

    // The Scene tab, as the user clicks it, lists the scenes: the page is filled when the window is made.
    settings->findChild<QToolButton*>(QStringLiteral("SceneTabButton"))->click();
    auto* editor = settings->findChild<VTProfileEditor*>();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    VTProfileListWidget* list = editor->profileList();
    QMap<QString, QString> shown;
    for (int row = 0; row < list->count(); ++row) {
        const ProfileInformation entry = editor->entryOf(list->item(row));
        QCOMPARE(entry.deviceUUID, switchedTo);
        shown.insert(entry.profileID, list->item(row)->data(VTProfileListWidget::NameRole).toString());
    }
    QCOMPARE(shown.value(kept.folderName), kept.name);
    QCOMPARE(shown.value(renamed.folderName), newName);
}

// The boot logo chosen on the settings window's Device page goes to the keypad the window shows; the progress dialog
// follows that upload to its end, and closing it then leaves the keypad's new logo alone.
void TestMainWindow::bootLogoDialogFollowsTheUploadToItsEnd()
{
    std::unique_ptr<VirtualKeypad> keypad = startKeypad(QStringLiteral("BL1"));
    QVERIFY(keypad);
    VTPluginManager::reviveAfterRelease();
    Vantor window(std::make_unique<RealUploadFactory>());
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(keypad->isConnected(), 5000);
    // The keypad's model is the one the window shows, whatever an earlier window left chosen.
    window.onUsbDeviceChanged(VTCoreConfiguration::getDeviceInfoName(Model));

    const ModelCatalogue::LogoForm form = keypad->model()->logo;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logo.png"));
    QImage picture(form.width, form.height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(path));
    FileDialogs::setAnswerHook([path](const FileDialogs::Request&) { return QStringList {path}; });
    QSignalSpy stored(keypad.get(), &VirtualKeypad::uploadEnded);

    // A refusal would be a message box; it is recorded instead of shown.
    QStringList messages;
    CustomMessageBox::setAnswerHook([&messages](const CustomMessageBox::Request& request) {
        messages.append(request.text);
        return QMessageBox::Ok;
    });
    window.settingWindow()->findChild<QPushButton*>(QStringLiteral("BootLogoButton"))->click();
    FileDialogs::setAnswerHook({});
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    VTUploadDialog* dialog = window.uploadDialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(stored.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isCloseEnabled(), 5000);
    QVERIFY(dialog->progressMaximum() > 0);
    QCOMPARE(dialog->progressValue(), dialog->progressMaximum());
    QCOMPARE(dialog->statusText(),
        LanguageUtilities::instance()->getTranslation(QStringLiteral("UploadSuccessful"), QStringLiteral("上传成功")));

    VTDevice* device = dialog->currentDevice();
    QVERIFY(device);
    keypad->clearReceivedCommands();
    dialog->close();
    QCOMPARE(keypad->bootLogo().size(), 1);
    // The device sends its commands in order: once the screen-off marker sent now has arrived, a cancel the close had
    // queued would have arrived before it.
    QVERIFY(keypad->isScreenOn());
    device->sendScreenOffPack();
    QTRY_VERIFY(!keypad->isScreenOn());
    for (const VirtualKeypad::ReceivedCommand& command : keypad->receivedCommands())
        QVERIFY(command.command != DeviceProtocol::UploadCancel);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
