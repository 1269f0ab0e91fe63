// The main window's sub-windows, their layout per edition and the connections between the subsystems.

#include "mainwindow/vantor.h"

#include "appcore/languageutilities.h"
#include "catalogue/vtactiontreewidget.h"
#include "catalogue/vtmultiactionconfigwidget.h"
#include "catalogue/vtsearchwidget.h"
#include "devices/vtactioncanvaswidget.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "mainwindow/vantorsubwindowfactory.h"
#include "mainwindow/vtdebugger.h"
#include "mainwindow/vttoolbarwidget.h"
#include "online/updater.h"
#include "online/vtstore.h"
#include "platform/device/vtdevice.h"
#include "platform/keychain/vtcontroller.h"
#include "platform/system/vtwebsocketserver.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "settings/deviceuploadwindows.h"
#include "settings/vtsetting.h"
#include "settings/vtuploaddialog.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebSocket>

namespace {

// Builds the main window's panels and secondary windows, connects them and lays them out for the
// running edition. initWidget creates each part before the connect method that names it, then
// builds the layouts, applies the style sheet and shows the first scenes. From then on signals do
// most of the work: plugin requests go to the canvas, scene requests to the scene panel and
// searches to the action tree. The settings window is made on first need by settingWindow(), which
// then hands it the state it missed. m_factory must be set beforehand.
QString mainStyleSheetPath(const QString& editionId)
{
    return EditionCatalogue::instance().styleSheet(QStringLiteral("MainWidget"), editionId);
}

} // namespace

void Vantor::initWidget()
{
    // Made first because the store, canvas and settings connections use it as a receiver. It has
    // no parent, so it is a window of its own and the destructor deletes it by hand.
    m_debugger = new VTDebugger;
    connect(VTPluginServer::instance(), &VTPluginServer::sigPrintLog, m_debugger, &VTDebugger::onPrintLog);
    m_debugger->hide();

    m_uploadDialog = m_factory->createUploadDialog();
    m_uploadDialog->hide();

    // The settings window is made when it is first shown or needed (settingWindow()); its updater is made now,
    // because the update check at start is the main window's, and the updater is online's, a floor above.
    m_updater = m_factory->createUpdater();
    m_updater->hide();
    // m_setting is read when the signal arrives, not when it is connected, so this one connection
    // stays right both before and after the settings window is made.
    connect(m_updater, &Updater::sigStartInstallNewVersion, this, [this] {
        // A settings window relays the start of an installation itself (connectSettingWindow).
        if (!m_setting) {
            startInstallingNewVersion();
        }
    });

    m_store = m_factory->createStore();
    // Needs the log window from above. The store's two signals for the action tree are connected
    // later, in connectActionTree, because the tree does not exist yet.
    connectStoreWindow();
    m_store->hide();

    m_toolbar = new VTToolbarWidget({}, this);
    connect(m_toolbar, &VTToolbarWidget::sigShowVantorStoreInterface, this, &Vantor::showStoreWindow);
    connect(m_toolbar, &VTToolbarWidget::sigShowVantorSettingInterface, this, &Vantor::showSettingWindow);
    connect(VTWebsocketServer::instance(), &VTWebsocketServer::sigGetUserToken, m_toolbar,
        &VTToolbarWidget::onGetUserToken);
    applyToolbarEdition();

    // Has to exist before the canvas and the inspector: connectCanvas uses it as sender and
    // receiver, and connectPropertyInspector hands it to the inspector.
    m_sceneWidget = new VTDeviceProfileManageWidget(this);
    connectScenePanel();

    m_multiActionConfigWidget = new VTMultiActionConfigWidget(this);
    m_multiActionConfigWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_multiActionConfigWidget, &VTMultiActionConfigWidget::sigMultiActionConfigCompleted, this,
        &Vantor::showActionCanvasWidget);
    // Starts hidden because the canvas is the first of the two to be shown. Completing the
    // configuration brings the canvas back through showActionCanvasWidget.
    m_multiActionConfigWidget->hide();

    m_canvas = new VTActionCanvasWidget(this);
    m_canvas->setMinimumSize(520, 340);
    connectCanvas();

    m_propertyInspector = new VTPropertyInspectorWidget(this);
    m_propertyInspector->setFixedHeight(288);
    m_propertyInspector->setMinimumWidth(540);
    // Refers to the multi-action panel, the canvas and the scene panel, so all three must be in
    // place by now.
    connectPropertyInspector();

    m_searchWidget = new VTSearchWidget(this);
    m_searchWidget->setFixedWidth(260);
    m_searchWidget->setMinimumHeight(50);

    m_actionTree = new VTActionTreeWidget(this);
    // Connects the canvas, the search widget and the store to the tree, which is why the tree
    // comes last.
    connectActionTree();

    // Waits until all panels exist, since the layouts take the pointers as they are at this
    // moment.
    buildLayouts();

    QFile styleSheet(mainStyleSheetPath(VTCoreConfiguration::getSoftwareUUID()));
    // A sheet that cannot be opened is no error: the window simply keeps the style it has.
    if (styleSheet.open(QIODevice::ReadOnly)) {
        setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    }

    // If the saved device is not supported, updateDisplay replaces and saves it, so the calls
    // below that ask for the current device see the replacement.
    updateDisplay(Utilities::getCurrentDevice());
    // keys() makes a list of its own, so switching scenes inside the loop cannot disturb the
    // iteration.
    const QList<QString> modelKeys = VTProfileManager::instance()->getManifestProfileNameList().keys();
    for (const QString& modelKey : modelKeys) {
        trySwitchingToDefaultScene(modelKey);
    }
    // Runs on the first turn of the event loop, after the start-up code has returned, and reads
    // the current device at that time.
    QTimer::singleShot(0, this, [this] { m_searchWidget->onCurrentDeviceChanged(Utilities::getCurrentDevice()); });
}

VTSetting* Vantor::settingWindow()
{
    // Built once and then reused, so callers can ask for the window as often as they like without
    // doubling its connections.
    if (m_setting) {
        return m_setting;
    }
    m_setting = m_factory->createSetting();
    m_setting->hide();
    // Connected before the values below are pushed in, so a signal the window sends while taking
    // them over already has its receivers.
    connectSettingWindow();
    // What the main window would have pushed into the window had it been there: the shown device, its model and
    // the model's scenes as the store has them now.
    const QString modelKey = Utilities::getCurrentDevice();
    // The device last given to showDeviceInSettings, possibly while there was no window. The
    // order, device first and then display, is the same as in that method.
    m_setting->setCurrentDevice(m_settingsDevice);
    m_setting->updateDisplay(modelKey);
    m_setting->initEditProfileWidget(modelKey);
    return m_setting;
}

void Vantor::showDeviceInSettings(VTDevice* device)
{
    // Remembered even without a window. A device shown at start therefore still reaches a settings
    // window that is opened an hour later. The pointer is borrowed, not owned.
    m_settingsDevice = device;
    if (m_setting) {
        m_setting->setCurrentDevice(device);
        m_setting->updateDisplay(Utilities::getCurrentDevice());
    }
}

void Vantor::closeUpdater()
{
    // The web view is let go before the window closes, in the same order as closeSubWindows uses
    // for the store.
    m_updater->releaseWebView();
    m_updater->close();
}

void Vantor::startInstallingNewVersion()
{
    // m_restart is not touched, so unlike restartApp this way out does not itself ask for a new
    // start of the program.
    closeSubWindows();
    quitEventLoop();
}

void Vantor::connectSettingWindow()
{
    // These connections belong to one settings window and are made once, by settingWindow(). The
    // updater, canvas, tree, scene panel and log window they name were all made in initWidget.
    connect(m_setting, &VTSetting::sigRestartApplication, this, &Vantor::onRestartApplication);
    connect(m_setting, &VTSetting::sigResetApplicationData, this, &Vantor::onResetApplicationData);
    connect(m_setting, &VTSetting::sigStartInstallNewVersion, this, &Vantor::startInstallingNewVersion);
    connect(m_setting, &VTSetting::sigCheckForUpdates, m_updater, &Updater::checkForUpdates);
    // The updater is the context object, so the connection ends with it and the handler cannot run
    // closeUpdater on a deleted updater.
    connect(m_setting, &VTSetting::sigCloseUpdateWindow, m_updater, [this] { closeUpdater(); });
    // Completes a circle: the updater's signal goes to the settings window, whose own signal,
    // connected above, reaches startInstallingNewVersion. The handler from initWidget sees that
    // m_setting is set and does nothing, so the shutdown runs once.
    connect(m_updater, &Updater::sigStartInstallNewVersion, m_setting, &VTSetting::announceInstallNewVersion);
    connect(m_setting, &VTSetting::sigShowUploadProgressDialog, this,
        [this](const QString& modelKey, const QString& serialNumber) {
            // The destructor deletes the dialog before the settings window and sets the pointer to
            // null, so a late request ends here.
            if (!m_uploadDialog) {
                return;
            }
            // The settings window names a device by model and serial number; the canvas turns that
            // pair into the device object the dialog works with.
            m_uploadDialog->setCurrentDevice(m_canvas->getDevice(modelKey, serialNumber));
            m_uploadDialog->show();
        });
    connect(m_setting, &VTSetting::sigShowDebuggerWindow, this, &Vantor::showDebuggerWindow);
    connect(m_setting, &VTSetting::sigPrintLog, m_debugger, &VTDebugger::onPrintLog);
    connect(m_setting, &VTSetting::sigCreateProfile, this, &Vantor::onCreateProfile);
    connect(m_setting, &VTSetting::sigProfileAppIdentifierChanged, this, &Vantor::onProfileAppIdentifierChanged);
    connect(m_setting, &VTSetting::sigRenameProfile, this, &Vantor::onRenameProfile);
    // qOverload picks the slot by its parameter type, which is needed wherever a slot name has
    // several overloads.
    connect(
        m_setting, &VTSetting::sigRemoveProfile, this, qOverload<const ProfileInformation&>(&Vantor::onRemoveProfile));
    connect(m_setting, &VTSetting::sigLoadPlugin, this, &Vantor::loadPlugin);
    connect(m_setting, &VTSetting::sigProfileItemPositionChanged, m_sceneWidget,
        &VTDeviceProfileManageWidget::onAdjustProfileDisplaySequence);
    connect(m_setting, &VTSetting::sigDisplayAngleChanged, m_canvas, &VTActionCanvasWidget::refreshDisplay);
    connect(m_setting, &VTSetting::sigUpdateDeviceBrightnessDisplay, m_canvas,
        &VTActionCanvasWidget::onUpdateDeviceBrightnessDisplay);
    connect(m_setting, &VTSetting::sigUpdateActionList, m_actionTree, &VTActionTreeWidget::onUpdateActionList);
}

void Vantor::connectStoreWindow()
{
    connect(m_store, &VTStore::sigPrintLog, m_debugger, &VTDebugger::onPrintLog);
    connect(m_store, &VTStore::sigShowVantor, this, &Vantor::showVantor);
    // Plugins and icon packs go through the main window rather than straight to a panel, and the
    // settings window's load request ends in the same loadPlugin slot.
    connect(m_store, &VTStore::sigLoadPlugin, this, &Vantor::loadPlugin);
    connect(m_store, &VTStore::sigUninstallPlugin, this, &Vantor::uninstallPlugin);
    connect(m_store, &VTStore::sigLoadIconPack, this, &Vantor::loadIconPack);
    connect(m_store, &VTStore::sigUninstallIconPack, this, &Vantor::uninstallIconPack);
}

void Vantor::connectScenePanel()
{
    connect(m_sceneWidget, &VTDeviceProfileManageWidget::sigCreateProfile, this, &Vantor::onCreateProfile);
    // A removal started in the panel is asked on the settings window's scene page, which is made for it.
    connect(m_sceneWidget, &VTDeviceProfileManageWidget::sigRemoveProfile, this,
        [this](const ProfileInformation& information) {
            // The window is fetched inside the handler, not captured when connecting, because
            // capturing it would build it at start. The flag is true for a removal, while
            // onCreateProfile passes false.
            settingWindow()->updateProfileEditWidgetDisplay(information, true);
        });
    connect(m_sceneWidget, &VTDeviceProfileManageWidget::sigSelectProfile, this, &Vantor::onSelectProfile);
    connect(m_sceneWidget, &VTDeviceProfileManageWidget::sigOpenEditProfileWidget, this,
        [this] { settingWindow()->openEditProfileWidget(); });
    connect(m_sceneWidget, &VTDeviceProfileManageWidget::sigUsbDeviceChanged, this, &Vantor::onUsbDeviceChanged);
}

void Vantor::connectCanvas()
{
    // Here the scene panel is the sender; at the end of this method it is the receiver of the
    // canvas's scene requests. It must therefore be created before the canvas is connected.
    connect(m_sceneWidget, &VTDeviceProfileManageWidget::sigSaveSettings, m_canvas,
        &VTActionCanvasWidget::sendSettingsToDevice);
    connect(m_canvas, &VTActionCanvasWidget::sigDeviceDisconnectNotification, this,
        &Vantor::onDeviceDisconnectNotification);
    connect(m_canvas, &VTActionCanvasWidget::sigDeviceDisconnected, this, &Vantor::onDeviceDisconnected);
    connect(m_canvas, &VTActionCanvasWidget::sigDeviceConnected, this, &Vantor::onDeviceConnected);
    // Hands over tiles the canvas has made, so that onConnectActionCanvasLabelSignal can tie them
    // to the inspector.
    connect(m_canvas, &VTActionCanvasWidget::sigConnectActionCanvasLabelSignal, this,
        &Vantor::onConnectActionCanvasLabelSignal);
    connect(m_canvas, &VTActionCanvasWidget::sigShowActionCanvasWidget, this, &Vantor::showActionCanvasWidget);
    // What plugins ask for over the server goes directly to the canvas, with no step in the main
    // window. A new plugin request needs its own connection in this block to have an effect on the
    // keys.
    VTPluginServer* plugins = VTPluginServer::instance();
    connect(plugins, &VTPluginServer::sigRegisterPlugin, m_canvas, &VTActionCanvasWidget::onRegisterPlugin);
    connect(plugins, &VTPluginServer::sigRegisterPropertyInspector, m_canvas,
        &VTActionCanvasWidget::onRegisterPropertyInspector);
    connect(plugins, &VTPluginServer::sigPropertyInspectorDidDisappear, m_canvas,
        &VTActionCanvasWidget::onPropertyInspectorDidDisappear);
    connect(plugins, &VTPluginServer::sigSetTitle, m_canvas, &VTActionCanvasWidget::onSetTitle);
    // A plugin given up after its restarts: its keys show the removed-plugin picture.
    if (VTPluginManager* manager = VTPluginManager::instance())
        connect(manager, &VTPluginManager::sigPluginGivenUp, m_canvas,
            [this] { m_canvas->isPluginHaveBeenDeleted(QString(), QString(), QString()); });
    connect(plugins, &VTPluginServer::sigSetImage, m_canvas, &VTActionCanvasWidget::onSetImage);
    connect(plugins, &VTPluginServer::sigShowAlert, m_canvas, &VTActionCanvasWidget::onShowAlert);
    connect(plugins, &VTPluginServer::sigShowOk, m_canvas, &VTActionCanvasWidget::onShowOk);
    connect(plugins, &VTPluginServer::sigGetSettings, m_canvas, &VTActionCanvasWidget::onGetSettings);
    connect(plugins, &VTPluginServer::sigSetSettings, m_canvas, &VTActionCanvasWidget::onSetSettings);
    connect(plugins, &VTPluginServer::sigGetGlobalSettings, m_canvas, &VTActionCanvasWidget::onGetGlobalSettings);
    connect(plugins, &VTPluginServer::sigSetGlobalSettings, m_canvas, &VTActionCanvasWidget::onSetGlobalSettings);
    connect(plugins, &VTPluginServer::sigSetState, m_canvas, &VTActionCanvasWidget::onSetState);
    connect(plugins, &VTPluginServer::sigSwitchToProfile, m_canvas, &VTActionCanvasWidget::onSwitchToProfile);
    connect(plugins, &VTPluginServer::sigSendToPropertyInspector, m_canvas,
        &VTActionCanvasWidget::onSendToPropertyInspector);
    connect(plugins, &VTPluginServer::sigSendToPlugin, m_canvas, &VTActionCanvasWidget::onSendToPlugin);
    connect(plugins, &VTPluginServer::sigSendToDevice, m_canvas, &VTActionCanvasWidget::onSendToDevice);
    // The device views' upload windows are the settings'.
    m_deviceUploadWindows = new DeviceUploadWindows(this);
    connect(m_canvas, &VTActionCanvasWidget::sigShowScreensaverUpdateWindow, m_deviceUploadWindows,
        &DeviceUploadWindows::showScreensaverUpdateWindow);
    connect(m_canvas, &VTActionCanvasWidget::sigShowGifDisplayUpdateWindow, m_deviceUploadWindows,
        &DeviceUploadWindows::showGifDisplayUpdateWindow);
    connect(m_canvas, &VTActionCanvasWidget::sigPrintLog, m_debugger, &VTDebugger::onPrintLog);
    connect(m_canvas, &VTActionCanvasWidget::sigShowUploadProgressDialog, this, [this](VTDevice* device, int size) {
        // The canvas is a child of this window and outlives the dialog, which the destructor
        // deletes first. An upload request arriving in between finds a null pointer and is
        // dropped.
        if (!m_uploadDialog) {
            return;
        }
        m_uploadDialog->setCurrentDevice(device);
        // The range is set and the progress put back to zero before the dialog appears. After an
        // upload of 300, one of 500 then opens at 0 of 500 and not at the old position.
        m_uploadDialog->setMaxProgressSize(size);
        m_uploadDialog->updateUploadProgress(0);
        m_uploadDialog->show();
    });
    // The canvas does not switch scenes itself. These four requests go to the scene panel, which
    // is also where trySwitchingToDefaultScene sends its own.
    connect(m_canvas, &VTActionCanvasWidget::sigSwitchProfile, m_sceneWidget,
        &VTDeviceProfileManageWidget::onSwitchProfile);
    connect(m_canvas, &VTActionCanvasWidget::sigSwitchToDefaultProfile, m_sceneWidget,
        &VTDeviceProfileManageWidget::onSwitchToDefaultProfile);
    connect(m_canvas, &VTActionCanvasWidget::sigSwitchToPreviousProfile, m_sceneWidget,
        &VTDeviceProfileManageWidget::onSwitchToPreviousProfile);
    connect(m_canvas, &VTActionCanvasWidget::sigSwitchToNextProfile, m_sceneWidget,
        &VTDeviceProfileManageWidget::onSwitchToNextProfile);
}

void Vantor::connectPropertyInspector()
{
    m_propertyInspector->setVTDeviceProfileManageWidget(m_sceneWidget);
    connect(m_multiActionConfigWidget, &VTMultiActionConfigWidget::sigShowMultiActionDelaysConfigWidget,
        m_propertyInspector, &VTPropertyInspectorWidget::onShowMultiActionDelaysConfigWidget);
    connect(m_multiActionConfigWidget, &VTMultiActionConfigWidget::sigHideMultiActionDelaysConfigWidget,
        m_propertyInspector, &VTPropertyInspectorWidget::onHideMultiActionDelaysConfigWidget);
    // The two panels work as a pair: the item chosen in the multi-action panel is passed to the
    // inspector, and a title changed in the inspector travels back through the next connection.
    connect(m_multiActionConfigWidget, &VTMultiActionConfigWidget::sigMultiActionCurrentItemChanged,
        m_propertyInspector, &VTPropertyInspectorWidget::onMultiActionCurrentItemChanged);
    connect(m_propertyInspector, &VTPropertyInspectorWidget::sigMultiActionItemTitleChanged, m_multiActionConfigWidget,
        &VTMultiActionConfigWidget::setMultiActionTitle);
    // Settings from the inspector take a different canvas slot than those plugins send through the
    // server, which arrive in onSetSettings. State changes from both sources share onSetState.
    connect(m_propertyInspector, &VTPropertyInspectorWidget::sigSetSettings, m_canvas,
        &VTActionCanvasWidget::onSetPrivatePluginActionSettings);
    connect(m_propertyInspector, &VTPropertyInspectorWidget::sigSetState, m_canvas, &VTActionCanvasWidget::onSetState);
    // The label belongs to the inspector. It opens the icon library, and showIconLibraryWindow
    // connects the chosen icon back to this same label.
    VTActionPropertyInspectorLabel* imageWell = m_propertyInspector->getActionPropertyInspectorLabel();
    connect(imageWell, &VTActionPropertyInspectorLabel::sigShowVantorIconLibrary, this, &Vantor::showIconLibraryWindow);
    connect(imageWell, &VTActionPropertyInspectorLabel::sigScreenshotCompleted, this, &Vantor::showVantor);
}

void Vantor::connectActionTree()
{
    // A signal connected to a signal: the search widget emits its own in answer to the canvas, and
    // whoever listens to the search widget is told. Its controller change is connected to the tree
    // further down.
    connect(
        m_canvas, &VTActionCanvasWidget::sigControllerChanged, m_searchWidget, &VTSearchWidget::sigOnclickController);
    connect(m_actionTree, &VTActionTreeWidget::sigUpdateVantorStoreDownloadedData, this,
        &Vantor::onUninstallUpdateVantorStoreDownloadedData);
    connect(m_actionTree, &VTActionTreeWidget::sigInstallPlugin, this, &Vantor::onPluginChanged);
    connect(m_actionTree, &VTActionTreeWidget::sigClickUninstallPlugin, this, &Vantor::uninstallPlugin);
    connect(m_actionTree, &VTActionTreeWidget::sigUninstallPlugin, this,
        [this](const QString& pluginName, const QString& pluginsFolder, bool uninstalled) {
            onPluginChanged(pluginName, pluginsFolder);
            // The displays are refreshed in either case, but the stored key goes only when the
            // plugin was really uninstalled. With the flag false, the key stays for later use.
            if (uninstalled) {
                VTController::instance()->deleteKey(pluginName);
            }
        });
    connect(m_searchWidget, &VTSearchWidget::sigCancelSearch, m_actionTree, &VTActionTreeWidget::onCancelSearch);
    connect(m_searchWidget, &VTSearchWidget::sigSearchContentChanged, m_actionTree,
        &VTActionTreeWidget::onSearchContentChanged);
    connect(
        m_searchWidget, &VTSearchWidget::sigControllerChanged, m_actionTree, &VTActionTreeWidget::setCurrentController);
    // Connected here and not with the other store signals because the store is built long before
    // the tree.
    connect(m_store, &VTStore::sigShowRedownloadedPlugin, m_actionTree, &VTActionTreeWidget::requestShowPlugin);
    connect(m_store, &VTStore::sigHideRedownloadedPlugin, m_actionTree, &VTActionTreeWidget::requestHidePlugin);
}

void Vantor::showInspectorMultiActionMode(bool shown)
{
    // Changes the inspector alone. Swapping the canvas and the multi-action panel is left to the
    // callers, which do both together.
    if (shown) {
        m_propertyInspector->onShowMultiActionConfigWidget();
    } else {
        m_propertyInspector->onHideMultiActionConfigWidget();
    }
}

void Vantor::applyToolbarEdition()
{
    // A button the edition does not name keeps its state.
    const QJsonObject buttons
        = EditionCatalogue::instance().object(VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("toolbarButtons"));
    // The edition says whether a button is shown and the toolbar asks whether it is hidden, hence
    // the negation: true gives hidden false. Without the contains() test a missing entry would
    // read as false and hide the button; a value that is not a boolean does so too.
    if (buttons.contains(QLatin1String("forum"))) {
        m_toolbar->setForumButtonHidden(!buttons.value(QLatin1String("forum")).toBool());
    }
    if (buttons.contains(QLatin1String("tutorials"))) {
        m_toolbar->setTutorialsButtonHidden(!buttons.value(QLatin1String("tutorials")).toBool());
    }
    if (buttons.contains(QLatin1String("store"))) {
        m_toolbar->setStoreButtonHidden(!buttons.value(QLatin1String("store")).toBool());
    }
}

void Vantor::buildLayouts()
{
    // Chooses between two arrangements. With the flag, toolbar and scenes stand beside the canvas
    // and the inspector runs below both. Without it, they form a column over the full height of
    // the window.
    const bool scenesInCanvasRow = EditionCatalogue::instance().flag(
        VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("scenesInCanvasRow"));

    auto* leftColumn = new QVBoxLayout;
    leftColumn->setContentsMargins(0, 0, 1, 0);
    leftColumn->setSpacing(1);
    leftColumn->addWidget(m_toolbar, 0);
    // Stretch 1 against the toolbar's 0 gives the spare height to the scene panel.
    leftColumn->addWidget(m_sceneWidget, 1);

    // The cast gives both branches a common type, as the two layout classes do not convert to each
    // other. Despite its name the result is a row when the flag is set.
    QBoxLayout* canvasColumn = scenesInCanvasRow ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    canvasColumn->setContentsMargins(0, 0, 0, 0);
    canvasColumn->setSpacing(0);
    // The left column is added either here or to the window layout below, never to both, because a
    // layout can have only one parent.
    if (scenesInCanvasRow) {
        canvasColumn->addLayout(leftColumn);
    }
    // Canvas and multi-action panel sit next to each other in the layout, but a hidden widget
    // takes no room, so the visible one gets the place.
    canvasColumn->addWidget(m_canvas, 0);
    canvasColumn->addWidget(m_multiActionConfigWidget, 0);

    auto* middleColumn = new QVBoxLayout;
    middleColumn->addLayout(canvasColumn);
    middleColumn->addWidget(m_propertyInspector, 0);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->setContentsMargins(1, 0, 1, 0);
    rightColumn->setSpacing(1);
    rightColumn->addWidget(m_searchWidget, 0);
    rightColumn->addWidget(m_actionTree, 1);

    // Passing this installs the layout on the window, and the nested layouts added to it come
    // under its ownership.
    auto* window = new QHBoxLayout(this);
    window->setContentsMargins(1, 1, 0, 1);
    window->setSpacing(1);
    if (!scenesInCanvasRow) {
        window->addLayout(leftColumn);
    }
    window->addLayout(middleColumn);
    window->addLayout(rightColumn);
}

void Vantor::setDeviceStatusTitle(bool connected)
{
    LanguageUtilities* language = LanguageUtilities::instance();
    const QString status = connected
        ? language->getTranslation(QStringLiteral("DeviceConnected"), QStringLiteral("设备已连接"))
        : language->getTranslation(QStringLiteral("DeviceNotDetected"), QStringLiteral("未检测到设备！"));
    // The title is put together from scratch each time, so a new status replaces the old one
    // instead of being appended to it.
    setWindowTitle(windowTitleFor(VTCoreConfiguration::getSoftwareUUID(), VTCoreConfiguration::getSoftwareName())
        + QStringLiteral(" - ") + status);
}

void Vantor::onDeviceDisconnectNotification(VTDevice* device, const QString& text)
{
    // noquote() writes the text without quotation marks and escapes. It is logged even when no
    // device comes with it.
    qCritical().noquote() << text;
    if (device) {
        // The title follows the device's actual state, not the mere arrival of a notice: while its
        // handle is still open, it goes on saying connected. Without a device the title stays as
        // it was.
        setDeviceStatusTitle(device->isHidDeviceOpen());
    }
}

void Vantor::onPluginChanged(const QString& pluginName, const QString& pluginsFolder)
{
    if (m_propertyInspector) {
        // The inspector may be showing an action of the plugin that has just changed, so it is
        // reset before the keys are checked again.
        m_propertyInspector->showSelectActionTipsWidget();
    }
    if (m_canvas) {
        // The check is made for the plugin named here, whereas onProfileChanged makes it for a
        // model and names no plugin.
        m_canvas->isPluginHaveBeenDeleted(QString(), pluginName, pluginsFolder);
    }
}
