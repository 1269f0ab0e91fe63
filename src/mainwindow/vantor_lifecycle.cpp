// Geometry, closing to the tray, bringing the window back, the quit, restart and data-reset paths
// and the ordered teardown.

#include "mainwindow/vantor.h"

#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "mainwindow/exitquestion.h"
#include "mainwindow/vantorsubwindowfactory.h"
#include "mainwindow/vtdebugger.h"
#include "mainwindow/vtsystemtrayicon.h"
#include "online/updater.h"
#include "online/vticonlibrary.h"
#include "online/vtstore.h"
#include "platform/device/vtdevice.h"
#include "platform/input/hotkeykeyvaluehandler.h"
#include "platform/monitor/monitorapplicationstool.h"
#include "platform/monitor/monitordisplayfrontapplicationtool.h"
#include "platform/system/vtwebsocketserver.h"
#include "plugins/monitorpluginprogresstool.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "settings/vtsetting.h"
#include "settings/vtuploaddialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

void Vantor::closeEvent(QCloseEvent* event)
{
    event->ignore();
    m_savedGeometry = geometry();
    // Minimised, never hidden: on a desktop without a tray there is no icon to bring a hidden window back from, and
    // the task bar (or a second start of the program) is the way back.
    showMinimized();
    const QList<QString> modelKeys = VTProfileManager::instance()->getManifestProfileNameList().keys();
    for (const QString& modelKey : modelKeys) {
        trySwitchingToDefaultScene(modelKey);
    }
    MonitorDisplayFrontApplicationTool::instance()->updateAppVisibleState(false);
}

void Vantor::trySwitchingToDefaultScene(const QString& modelKey)
{
    const QList<ProfileInformation> scenes = VTProfileManager::instance()->getManifestProfileNameList().value(modelKey);
    for (const ProfileInformation& scene : scenes) {
        if (scene.appIdentifier != QLatin1String("*")) {
            continue;
        }
        // The one model without default scenes is recognised by the model being switched: testing the current
        // device instead would keep every other model off its default scene while that model is current.
        if (!ModelCatalogue::instance().isInModelList(QStringLiteral("themeSceneModels"), modelKey)) {
            m_sceneWidget->onSwitchToDefaultProfile(modelKey);
        }
        return;
    }
}

void Vantor::changeEvent(QEvent* event)
{
    const Qt::WindowStates state = windowState();
    if (state == Qt::WindowMaximized || state == Qt::WindowMinimized) {
        m_maximized = state == Qt::WindowMaximized;
        m_savedGeometry = geometry();
    } else if (state == Qt::WindowNoState) {
        m_maximized = false;
    }
    QWidget::changeEvent(event);
}

void Vantor::resizeEvent(QResizeEvent* event)
{
    m_maximized = windowState() == Qt::WindowMaximized;
    m_savedGeometry = geometry();
    QWidget::resizeEvent(event);
}

void Vantor::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
}

void Vantor::showVantor()
{
    if (isMinimized()) {
        if (m_maximized) {
            showMaximized();
        } else {
            showNormal();
        }
        return;
    }
    if (isHidden()) {
        setGeometry(m_savedGeometry);
    }
    show();
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        raise();
    });
}

void Vantor::pressedWindow()
{
    VTDeviceDisplayWidget* view = m_canvas ? m_canvas->getCurrentDisplayWidget() : nullptr;
    VTDevice* device = view ? view->getCurrentDevice() : nullptr;
    if (!device) {
        return;
    }
    if (Utilities::getScreenOffTime(device->getCurrentDeviceUUID()) == VTDevice::FollowSystemScreenOff) {
        return;
    }
    device->resetScreenOffTimer(-1);
    device->sendWakeUpScreenPack();
}

void Vantor::runInBackground(const QList<QString>& arguments)
{
    if (arguments.contains(QStringLiteral("--RunInBackground"))) {
        QTimer::singleShot(500, this, &Vantor::close);
    }
}

void Vantor::restoreWindow(QString arguments)
{
    Q_UNUSED(arguments)
    showVantor();
}

void Vantor::exitVantor()
{
    if (!ExitQuestion::confirmExit()) {
        return;
    }
    closeSubWindows();
    quitEventLoop();
}

void Vantor::quitApp()
{
    closeSubWindows();
    quitEventLoop();
}

void Vantor::onRestartApplication()
{
    closeSubWindows();
    m_restart = true;
    closeSubWindows();
    quitEventLoop();
}

void Vantor::restartApp()
{
    m_restart = true;
    closeSubWindows();
    quitEventLoop();
}

void Vantor::onResetApplicationData()
{
    Utilities::updateResetDataState(true);
    closeSubWindows();
    m_restart = true;
    closeSubWindows();
    quitEventLoop();
}

void Vantor::quitEventLoop()
{
    VTPluginManager::release();
    QCoreApplication::exit(0);
}

void Vantor::closeSubWindows()
{
    if (m_uploadDialog) {
        m_uploadDialog->close();
    }
    if (m_propertyInspector) {
        m_propertyInspector->showSelectActionTipsWidget();
        m_propertyInspector->closePluginInstallerWindows();
    }
    if (m_iconLibrary) {
        m_iconLibrary->close();
    }
    if (m_setting) {
        m_setting->closeUpdateWindow();
        m_setting->close();
    } else if (m_updater) {
        closeUpdater();
    }
    if (m_store) {
        m_store->releaseWebView();
        m_store->close();
    }
}

Vantor::~Vantor()
{
    notificationCenterRemoveObserver();
    deregisterSystemPowerNotifications();
    notificationIOServiceRemoveMatching();
    MonitorApplicationsTool::release();
    MonitorDisplayFrontApplicationTool::release();
    MonitorPluginProgressTool::release();

    m_uploadDialog->setSoftwareRelease(true);
    delete m_uploadDialog;
    m_uploadDialog = nullptr;
    delete m_iconLibrary;
    m_iconLibrary = nullptr;
    delete m_store;
    m_store = nullptr;
    delete m_setting;
    m_setting = nullptr;
    // Deleted here rather than later: the window may outlive the event loop that would run a deferred delete.
    if (m_updater) {
        m_updater->close();
        delete m_updater;
        m_updater = nullptr;
    }

    VTPluginManager::release();
    VTProfileManager::release();
    // The input hook keeps nothing to release; the key tables are plain data.
    HotkeyKeyValueHandler::release();
    VTPluginServer::release();
    VTWebsocketServer::release();

    m_canvas->closeAllDeviceConnected();

    delete m_trayIcon;
    m_trayIcon = nullptr;

    m_debugger->disconnect();
    disconnect(m_debugger);
    m_debugger->close();
    // The event loop has ended, so a deferred deletion would never run.
    delete m_debugger;
    m_debugger = nullptr;
    // A restart is the start-up sequence's business, once the application object is gone (VantorStartup::run).
}
