// Geometry, closing to the tray, bringing the window back, the exit question, the quit, restart and data-reset paths
// and the ordered teardown.

#include "mainwindow/vantor.h"

#include "appcore/languageutilities.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/editioncatalogue.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/vtpropertyinspectorwidget.h"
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
#include "platform/singleapplication/singleapplication.h"
#include "platform/system/vtwebsocketserver.h"
#include "plugins/monitorpluginprogresstool.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "settings/vtsetting.h"
#include "settings/vtuploaddialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Vantor::ExitDialogHook& exitDialogHook()
{
    static Vantor::ExitDialogHook hook;
    return hook;
}

} // namespace

void Vantor::setExitDialogHook(ExitDialogHook hook)
{
    exitDialogHook() = std::move(hook);
}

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
    if (Utilities::getShowQueryExitApplicationDialogFlag()) {
        LanguageUtilities* language = LanguageUtilities::instance();
        const QString softwareName = VTCoreConfiguration::getSoftwareName();
        const bool exitWarning
            = EditionCatalogue::instance().flag(VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("exitWarning"));
        const QString title
            = exitWarning ? language->getTranslation(QStringLiteral("Warning"), QStringLiteral("警告")) : softwareName;
        const QString message = exitWarning
            ? language
                  ->getTranslation(
                      QStringLiteral("ExitAppInfo_1"), QStringLiteral("%1 将在退出软件后失去每个键的功能。"))
                  .arg(softwareName)
            : language
                  ->getTranslation(QStringLiteral("ExitAppInfo"),
                      QStringLiteral("确定要退出 %1？\r\n再次启动此应用之前，按下按键不会有任何反应。"))
                  .arg(softwareName);

        QDialog dialog;
        dialog.setWindowTitle(title);
        dialog.setWindowFlags(Qt::WindowFlags(0xa000000));
        dialog.setMinimumSize(200, 120);
        auto* label = new QLabel(message, &dialog);
        label->setWordWrap(true);
        auto* askNoMore
            = new QCheckBox(language->getTranslation(QStringLiteral("AskNoMore"), QStringLiteral("不再询问")), &dialog);
        askNoMore->setObjectName(QStringLiteral("askNoMore"));
        askNoMore->setStyleSheet(QStringLiteral("QCheckBox:focus { outline: none; }"));
        auto* exitButton
            = new QPushButton(language->getTranslation(QStringLiteral("Exit"), QStringLiteral("退出")), &dialog);
        exitButton->setObjectName(QStringLiteral("exitButton"));
        auto* cancelButton
            = new QPushButton(language->getTranslation(QStringLiteral("Cancel"), QStringLiteral("取消")), &dialog);
        cancelButton->setObjectName(QStringLiteral("cancelButton"));
        connect(exitButton, &QPushButton::clicked, &dialog, &QDialog::accept);
        connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);

        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(10, 5, 10, 5);
        layout->addWidget(label, 1);
        layout->addWidget(askNoMore);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->addStretch();
        buttons->addWidget(exitButton);
        buttons->addWidget(cancelButton);
        layout->addLayout(buttons);

        const bool accepted = exitDialogHook() ? exitDialogHook()(&dialog) : dialog.exec() == QDialog::Accepted;
        if (!accepted) {
            return;
        }
        if (askNoMore->isChecked()) {
            Utilities::setShowQueryExitApplicationDialogFlag(false);
        }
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

    if (m_restart) {
        const QString program = QCoreApplication::applicationFilePath();
        const QStringList arguments = QCoreApplication::arguments().mid(1);
        const QString folder = QCoreApplication::applicationDirPath();
        // The single-instance object hands its place to the new process, which waits for this one to end before it
        // claims it, so the restart ends with exactly one running instance.
        auto* application = qobject_cast<SingleApplication*>(QCoreApplication::instance());
        if (!application) {
            qCritical() << "no restart without the single-instance application object:" << program;
        } else if (!application->startRestartedInstance(program, arguments, folder)) {
            qCritical() << "the program could not be started again:" << program;
        }
    }
}
