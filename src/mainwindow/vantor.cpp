/*
 * Builds the main window and the services behind it, then finishes the start-up when the window is
 * first shown. The constructors lead to construct(), which settles the edition and the saved
 * device, obtains the monitors, servers and scenes, makes the sub-windows and last sets up the
 * keypad watches, so later steps can use what earlier ones made. The tray icon and the update
 * check wait for timers, and the monitor threads and the first connection of attached keypads wait
 * for the first showEvent(). From then on the slots here answer the services wired up earlier,
 * such as a front application that calls for its scene or a scene just imported.
 */
#include "mainwindow/vantor.h"

#include "appcore/apppaths.h"
#include "appcore/languageutilities.h"
#include "devices/vtactioncanvaswidget.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "mainwindow/runtimeenvironment.h"
#include "mainwindow/savingnotice.h"
#include "mainwindow/vantorsubwindowfactory.h"
#include "mainwindow/vtdebugger.h"
#include "mainwindow/vtsystemtrayicon.h"
#include "online/updater.h"
#include "platform/device/knobactiontype.h"
#include "platform/monitor/monitorapplicationstool.h"
#include "platform/monitor/monitordisplayfrontapplicationtool.h"
#include "platform/system/vtwebsocketserver.h"
#include "platform/tcp/vttcpserver.h"
#include "plugins/monitorpluginprogresstool.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "settings/vtsetting.h"

#include <QJsonObject>
#include <QSettings>
#include <QShowEvent>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

Vantor::Vantor(QWidget* parent)
    : Vantor(std::make_unique<VantorSubWindowFactory>(), parent)
{ }

// The factory is stored before construct() runs, so it is in place for the whole start-up, and it
// is destroyed with the window.
Vantor::Vantor(std::unique_ptr<VantorSubWindowFactory> factory, QWidget* parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
{
    construct();
}

// The suffix is joined on without a separator, so a space has to be part of the catalogue's text:
// "Deck" with the suffix " Pro" gives "Deck Pro".
QString Vantor::windowTitleFor(const QString& editionId, const QString& softwareName)
{
    return softwareName + EditionCatalogue::instance().text(editionId, QStringLiteral("windowTitleSuffix"));
}

QSize Vantor::minimumSizeFor(const QString& editionId)
{
    return EditionCatalogue::instance().size(editionId, QStringLiteral("minimumWindowSize"));
}

void Vantor::construct()
{
    // Set before the window is shown: Qt hides a visible widget when its flags change, until
    // show() is called again.
    setWindowFlags(Qt::WindowFlags(0xa00c000));
    const QString editionId = VTCoreConfiguration::getSoftwareUUID();
    setMinimumSize(minimumSizeFor(editionId));
    setWindowTitle(windowTitleFor(editionId, VTCoreConfiguration::getSoftwareName()));

    // Made this early because the data folder is checked through it at once and the profile
    // manager's saving signals are connected to it further down.
    m_savingNotice = new SavingNotice(this);
    m_savingNotice->checkDataFolder(AppPaths::getAppDataLocation());
    checkRuntimeEnvironment();

    const QString savedDevice = Utilities::getCurrentDevice();
    // A saved device that this edition does not support is replaced by the edition's default
    // before scenes are loaded or keypads compared with getCurrentDevice(). Support is asked by
    // display name, so the saved key is turned into a name first, and the default, which is a
    // name, is turned back into a key for saving. An empty saved device is left empty.
    if (!savedDevice.isEmpty()
        && !VTCoreConfiguration::isSupportThisDevice(VTCoreConfiguration::getDeviceInfoName(savedDevice))) {
        Utilities::saveCurrentDevice(
            VTCoreConfiguration::getDeviceByDeviceInfoName(VTCoreConfiguration::getSupportedDefaultDevice()));
    }

    // The monitors are only obtained here. Their threads start in showEvent(), after the signals
    // have been connected there, and the plugin progress monitor starts later than the other two.
    MonitorApplicationsTool::instance(nullptr);
    MonitorDisplayFrontApplicationTool::instance(nullptr);
    MonitorPluginProgressTool::instance(nullptr);
    VTWebsocketServer* helperServer = VTWebsocketServer::instance();
    VTPluginServer* pluginServer = VTPluginServer::instance();
    // Requests for a screen capture or the system volume arrive at the helper server but are
    // answered by the plugin server, so both must exist before this point.
    connect(helperServer, &VTWebsocketServer::sigGetScreenCapture, pluginServer, &VTPluginServer::onGetScreenCapture);
    connect(helperServer, &VTWebsocketServer::sigGetSystemAudioVolume, pluginServer,
        &VTPluginServer::onGetSystemAudioVolume);

    VTProfileManager* profiles = VTProfileManager::instance();
    connect(profiles, &VTProfileManager::sigImportProfile, this, &Vantor::onImportProfile);
    // Queued: the store raises them under its lock, on the thread of the write.
    connect(profiles, &VTProfileManager::sigSavingStopped, m_savingNotice, &SavingNotice::showSavingStopped,
        Qt::QueuedConnection);
    connect(profiles, &VTProfileManager::sigSavingResumed, m_savingNotice, &SavingNotice::showSavingResumed,
        Qt::QueuedConnection);
    // Interrupted imports are removed before registerScenes() goes through the stored scenes, and
    // the current scene is loaded last, after the default import has run.
    profiles->removeInterruptedImports();
    registerScenes();
    profiles->importDefaultProfile();
    profiles->loadCurrentProfileData();

    // Null once released: a process makes one plugin manager for its whole run.
    if (VTPluginManager* plugins = VTPluginManager::instance(LanguageUtilities::instance())) {
        // The edition's identifier and category are set before either set of plugin data is read.
        plugins->setSoftwareUUID(editionId);
        plugins->setSoftwareCategory(VTCoreConfiguration::getCategory());
        plugins->getPrivatePluginsData();
        plugins->getThirdPartyPluginsData();
    }

    // The steps below depend on the sub-windows: KeypadConnections is given m_canvas, and
    // createTcpServer() uses m_canvas and m_debugger.
    initWidget();

    m_keypads = new KeypadConnections(m_canvas, this);
    // Connected before the watches below are set up, so a status change or a restart or quit
    // request that follows from them reaches the window.
    connect(m_keypads, &KeypadConnections::deviceStatusChanged, this, &Vantor::setDeviceStatusTitle);
    connect(m_keypads, &KeypadConnections::restartRequested, this, &Vantor::onRestartApplication);
    connect(m_keypads, &KeypadConnections::quitRequested, this, &Vantor::quitApp);
    notificationCenterAddObserver();
    registerSystemPowerNotifications();
    notificationIOServiceAddMatching();
    connectSystemSignal();

    // A zero delay puts this off to the first pass of the event loop, after the constructor has
    // returned; m_trayIcon is null until then.
    QTimer::singleShot(0, this, &Vantor::createTrayIcon);
    if (EditionCatalogue::instance().flag(editionId, QStringLiteral("tcpServer"))) {
        createTcpServer();
    }
    // m_updater is read when the timer fires, not here, and the timer is dropped if the window is
    // destroyed within that quarter of a second.
    QTimer::singleShot(250, this, [this] { m_updater->checkForUpdates(true); });
}

void Vantor::checkRuntimeEnvironment()
{
    RuntimeEnvironment::check(RuntimeEnvironment::defaultResourceFolder());
}

// Loads each main scene to read the AppIdentifier from its manifest and registers it with the
// profile manager. A scene that loads empty is skipped, and one without an AppIdentifier is
// registered with an empty one.
void Vantor::registerScenes()
{
    VTProfileManager* profiles = VTProfileManager::instance();
    const QStringList names = profiles->getAllMainVTProfileNames();
    for (const QString& name : names) {
        const ProfileData data = profiles->loadProfile(name);
        if (data.isEmpty()) {
            continue;
        }
        const QString appIdentifier = data.manifestObject().value(QStringLiteral("AppIdentifier")).toString();
        profiles->insertManifestProfileName(
            ProfileInformation(data.folderName, data.folderPath, data.deviceUUID, data.name, appIdentifier));
    }
}

void Vantor::createTrayIcon()
{
    m_trayIcon = new VTSystemTrayIcon(true, true, this);
    connect(m_trayIcon, &VTSystemTrayIcon::sigShowVantor, this, &Vantor::showVantor);
    connect(m_trayIcon, &VTSystemTrayIcon::sigShowStore, this, &Vantor::showStoreWindow);
    connect(m_trayIcon, &VTSystemTrayIcon::sigShowSetting, this, &Vantor::showSettingWindow);
    connect(m_trayIcon, &VTSystemTrayIcon::sigExitVantor, this, &Vantor::exitVantor);
    m_trayIcon->setVisible(true);
}

void Vantor::createTcpServer()
{
    // Network keypads reach the program on the address of the settings, loopback unless the user opens it up.
    const QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    const QString address
        = settings.value(QStringLiteral("NetworkDevices/address"), QStringLiteral("127.0.0.1")).toString();
    // The port has to fit 16 bits: the cast keeps the low ones, so 70000 would become 4464, and
    // text that is not a number gives 0.
    const quint16 port = quint16(settings.value(QStringLiteral("NetworkDevices/port"), 18619).toUInt());
    m_tcpServer = new VTTcpServer(this);
    // The canvas and the log are connected before the server listens, so a keypad that connects at
    // once finds both receivers.
    m_canvas->connectTcpServer(m_tcpServer);
    connect(m_tcpServer, &VTTcpServer::sigPrintLog, m_debugger, &VTDebugger::onPrintLog);
    m_tcpServer->listenOn(address, port);
}

void Vantor::showEvent(QShowEvent* event)
{
    MonitorDisplayFrontApplicationTool::instance()->updateAppVisibleState(true);
    // Runs once for the whole life of the window; later shows, such as a return from the tray,
    // only update the visible state and raise the window.
    if (!m_firstShow) {
        m_firstShow = true;
        m_savedGeometry = geometry();
        connect(MonitorPluginProgressTool::instance(), &MonitorPluginProgressTool::sigPluginProgressNeedToRestart, this,
            [](const QString& identifier) {
                // The manager is asked for at each request, because it can have been released
                // since the connection was made.
                if (VTPluginManager* plugins = VTPluginManager::instance()) {
                    plugins->restartPlugin(identifier);
                }
            });
        // Plugin progress is not watched for the first 20 seconds. The loaded state is changed
        // just before the thread starts, and the thread starts even when there is no manager.
        QTimer::singleShot(20000, this, [] {
            if (VTPluginManager* plugins = VTPluginManager::instance()) {
                plugins->changeReststartPluginProgressLoadedState();
            }
            MonitorPluginProgressTool::instance()->startThread();
        });
        connect(MonitorApplicationsTool::instance(), &MonitorApplicationsTool::applicationLaunchedStateChanged, this,
            [](const QString& identifier, const QString& application, bool launched) {
                if (launched) {
                    VTPluginServer::instance()->applicationDidLaunch(identifier, application);
                } else {
                    VTPluginServer::instance()->applicationDidTerminate(identifier, application);
                }
            });
        // Started after its signal is connected, so the first report is not lost; the front
        // application monitor below keeps the same order.
        MonitorApplicationsTool::instance()->startThread();
        MonitorDisplayFrontApplicationTool* front = MonitorDisplayFrontApplicationTool::instance();
        connect(front, &MonitorDisplayFrontApplicationTool::sigTargetApplicationDisplayFront, this,
            &Vantor::onFrontApplicationDisplayed);
        connect(front, &MonitorDisplayFrontApplicationTool::sigSwitchToDefaultScene, this,
            &Vantor::trySwitchingToDefaultScene);
        front->startThread();
        QTimer::singleShot(1000, this, &Vantor::connectToDevices);
    }
    // Raised on the next pass of the event loop and again after 100 ms, both times after this show
    // event has been handled.
    for (int delayMs : {0, 100}) {
        QTimer::singleShot(delayMs, this, [this] {
            activateWindow();
            raise();
        });
    }
    QWidget::showEvent(event);
}

void Vantor::onFrontApplicationDisplayed(const ProfileInformation& entry)
{
    // The scene follows the front application only while the window is minimised, so it does not
    // change under a user who is working in it. An entry for another device, one without
    // identifier or path, and the scene that is already current are ignored.
    if (entry.deviceUUID != Utilities::getCurrentDevice() || entry.profileID.isEmpty() || entry.folderPath.isEmpty()
        || !isMinimized() || VTProfileManager::instance()->getCurrentMainVTProfileName() == entry.profileID) {
        return;
    }
    m_sceneWidget->onSwitchProfile(entry.deviceUUID, entry.profileID);
}

// modelKey serves only to refresh the settings window; the other two steps work from the scene's
// own information.
void Vantor::onImportProfile(const QString& modelKey, const ProfileInformation& information)
{
    onProfileChanged(information, true);
    m_sceneWidget->onAddProfile(information);
    // A settings window made later lists the store's scenes, the imported one among them.
    if (m_setting) {
        m_setting->initEditProfileWidget(modelKey);
    }
}
