// Keypads arriving and leaving, sleep, wake, screen lock and unlock, the end of the session, and the switch of the
// current device.

#include "mainwindow/vantor.h"

#include "catalogue/vtactiontreewidget.h"
#include "catalogue/vtmultiactionconfigwidget.h"
#include "catalogue/vtsearchwidget.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/editioncatalogue.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "online/vtstore.h"
#include "platform/device/hotplugmonitor.h"
#include "platform/device/systemscreensaverwatch.h"
#include "platform/device/vtdevice.h"
#include "platform/session/systempowerwatch.h"
#include "platform/session/terminationsignals.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "settings/vtsetting.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QMutexLocker>
#include <QPushButton>
#include <QTimer>

namespace {

// The hook is a local static, made on first use, so it can be set before any window exists and
// whatever the order of static initialisation. The reference lets the setter replace it; while it
// is empty, the user is asked.
Vantor::MainlandChinaHook& mainlandChinaHook()
{
    static Vantor::MainlandChinaHook hook;
    return hook;
}

// The numbers are a contract with the hook: its int is returned unchanged and connectToDevice()
// switches on it, so the values cannot be reordered.
enum MainlandChinaChoice
{
    SwitchToChinese = 0,
    ExitProgram = 1,
    CancelConnection = 2,
};

// Returns one of the choices above. With a hook set, no dialog is made at all.
int askMainlandChinaQuestion()
{
    if (mainlandChinaHook()) {
        return mainlandChinaHook()();
    }
    QMessageBox box(QMessageBox::Information, QString(),
        QStringLiteral("This device is simplified Chinese version（Sales in mainland China only)\n"
                       "Please switch the language to Simplified Chinese.\n"
                       "For further questions, please contact your dealer."));
    QPushButton* chinese = box.addButton(QStringLiteral("Switch to Chinese"), QMessageBox::AcceptRole);
    QPushButton* exit = box.addButton(QStringLiteral("EXIT"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // The button is hidden but remains the escape button, so pressing Esc or closing the box
    // counts as a cancel and not as one of the two visible answers.
    cancel->hide();
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == chinese) {
        return SwitchToChinese;
    }
    // Whatever is not one of the two visible buttons ends as CancelConnection.
    return box.clickedButton() == exit ? ExitProgram : CancelConnection;
}

} // namespace

void Vantor::setMainlandChinaHook(MainlandChinaHook hook)
{
    mainlandChinaHook() = std::move(hook);
}

void Vantor::connectToDevice(int vendorId, int productId, const QString& serialNumber)
{
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    // The question is asked only for a model sold in mainland China alone, and only while the
    // language is not already zh_CN.
    if (catalogue.isMainlandChinaOnlyDevice(vendorId, productId)
        && Utilities::getLanguageString(EditionCatalogue::instance().generalEdition()) != QLatin1String("zh_CN")) {
        switch (askMainlandChinaQuestion()) {
        case SwitchToChinese:
            // Saved before the restart is requested, so that the next run can read it. When
            // onRestartApplication() returns, the connection goes on below, while the other two
            // answers leave without connecting.
            Utilities::saveLanguage(0);
            onRestartApplication();
            break;
        case ExitProgram:
            quitApp();
            return;
        // Covers the cancel and also a hook's answer outside the three choices: the keypad stays
        // unconnected.
        default:
            return;
        }
    }

    // Taken only after the question. The dialog runs its own event loop, and a timer of another
    // keypad firing in it would otherwise find the mutex already held by its own thread.
    QMutexLocker locker(&m_deviceMutex);
    VTDevice::debugHidDeviceInformation(vendorId, productId);
    // Lamp devices are told by their vendor and product pair alone and leave before the model
    // lookup, so they need no model key. Only they are passed on with their serial number.
    if (Utilities::isLampControlDevice(vendorId, productId)) {
        m_canvas->onLampDeviceConnected(vendorId, productId, serialNumber);
        return;
    }
    const QString modelKey = VTCoreConfiguration::getDeviceByVidPid(vendorId, productId);
    if (modelKey == QLatin1String("UnknownDevice")) {
        return;
    }
    const ModelCatalogue::Model* model = catalogue.model(modelKey);
    // A key without a catalogue entry is still connected, with -1 standing for both the usage page
    // and the usage.
    const int usagePage = model ? model->usagePage : -1;
    const int usage = model ? model->usage : -1;
    m_canvas->onDeviceConnected(vendorId, productId, QString(), usagePage, usage);
}

void Vantor::disconnectFromDevice(int vendorId, int productId, const QString& serialNumber)
{
    QMutexLocker locker(&m_deviceMutex);
    if (Utilities::isLampControlDevice(vendorId, productId)) {
        m_canvas->onLampDeviceDisconnected(vendorId, productId, serialNumber);
        return;
    }
    m_canvas->onDeviceDisconnected(vendorId, productId, QString());
    // The title changes only when the keypad on screen is of the model that left: removing a
    // second keypad of another model leaves it alone. The pair is turned into a model key for the
    // comparison, and there may be no view or no device in it.
    VTDeviceDisplayWidget* view = m_canvas->getCurrentDisplayWidget();
    VTDevice* device = view ? view->getCurrentDevice() : nullptr;
    if (device && device->getCurrentDeviceUUID() == VTCoreConfiguration::getDeviceByVidPid(vendorId, productId)) {
        setDeviceStatusTitle(false);
    }
}

void Vantor::connectToDevices()
{
    // Goes through the keypads attached right now, which is how those present at start, after a
    // wake or after an unlock get connected. No lock is held here, since connectToDevice() takes
    // the mutex itself for each one.
    const QList<QJsonObject> devices = VTDevice::getAllConnectedDevices();
    for (const QJsonObject& device : devices) {
        const int vendorId = device.value(QStringLiteral("VID")).toInt();
        const int productId = device.value(QStringLiteral("PID")).toInt();
        const QString serialNumber = device.value(QStringLiteral("SerialNumber")).toString();
        // Support is asked by display name, so the pair is turned into a model key and the key
        // into a name. A lamp device passes by its pair even when that name is not supported.
        const QString displayName
            = VTCoreConfiguration::getDeviceInfoName(VTCoreConfiguration::getDeviceByVidPid(vendorId, productId));
        if (VTCoreConfiguration::isSupportThisDevice(displayName)
            || Utilities::isLampControlDevice(vendorId, productId)) {
            connectToDevice(vendorId, productId, serialNumber);
        }
    }
}

void Vantor::disconnectFromDevices(bool lockScreen)
{
    QMutexLocker locker(&m_deviceMutex);
    // Only a screen lock outside sleep takes the lock path. onScreenLocked() clears
    // m_computerSleeping and passes true, so it gets onLockScreen(); onSystemWillSleep() sets the
    // flag and passes false, so every connection is closed.
    if (lockScreen && !m_computerSleeping) {
        m_canvas->onLockScreen();
    } else {
        m_canvas->closeAllDeviceConnected();
    }
    VTDeviceDisplayWidget* view = m_canvas->getCurrentDisplayWidget();
    if (view && view->getCurrentDevice()) {
        setDeviceStatusTitle(false);
    }
}

void Vantor::handlingDeviceUnplugEvent(int vendorId, int productId, QString serialNumber, bool plugged)
{
    // Hot-plug is ignored during sleep and lock. Keypads that arrive meanwhile are picked up by
    // connectToDevices(), which both the wake and the unlock call.
    if (m_computerSleeping || m_screenLocked) {
        return;
    }
    if (VTCoreConfiguration::getDeviceByVidPid(vendorId, productId) == QLatin1String("UnknownDevice")
        && !Utilities::isLampControlDevice(vendorId, productId)) {
        return;
    }
    if (plugged) {
        connectToDevice(vendorId, productId, serialNumber);
    } else {
        disconnectFromDevice(vendorId, productId, serialNumber);
    }
}

void Vantor::onDeviceConnected(VTDevice* device)
{
    if (!device) {
        return;
    }
    const QString modelKey = device->getCurrentDeviceUUID();
    const QString displayName = VTCoreConfiguration::getDeviceInfoName(modelKey);
    // A keypad of the current model only refreshes the title, the settings and the device list.
    // One of another model is passed to the scene panel as its new current device.
    if (modelKey == Utilities::getCurrentDevice()) {
        setDeviceStatusTitle(true);
        showDeviceInSettings(device);
        m_sceneWidget->updateDisplayDeviceList(displayName);
    } else {
        m_sceneWidget->setCurrentDisplayDevice(displayName);
    }
}

void Vantor::onDeviceDisconnected(VTDevice* device)
{
    // The settings get the device even though it has just left, so the pointer must still be valid
    // when this slot runs.
    if (device && device->getCurrentDeviceUUID() == Utilities::getCurrentDevice()) {
        showDeviceInSettings(device);
    }
}

void Vantor::clearCopiedAction()
{
    // Switching the device invalidates a copied key, but the user's own clipboard content is none of our business:
    // only the application's copied-action record is cleared.
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // The application's own record is known by the object name of its mime data. That name does
    // not travel through the system clipboard, so content from another program does not carry it.
    if (data && data->objectName() == QLatin1String("vtCopyAction")) {
        clipboard->clear();
    }
}

void Vantor::onUsbDeviceChanged(const QString& displayName)
{
    // Held to the end, so that two changes cannot mix the saved device of one with the widgets of
    // the other.
    QMutexLocker locker(&m_currentDeviceMutex);
    clearCopiedAction();

    QString modelKey = VTCoreConfiguration::getDeviceByDeviceInfoName(displayName);
    // A name that yields no key falls back to the edition's default device, so an empty key is not
    // what gets looked up.
    if (modelKey.isEmpty()) {
        modelKey = VTCoreConfiguration::getDeviceByDeviceInfoName(VTCoreConfiguration::getSupportedDefaultDevice());
    }
    // Saved before the widgets are refreshed, because slots such as onDeviceConnected() compare
    // against the saved device.
    Utilities::saveCurrentDevice(modelKey);

    QString profileName;
    QString profilePath;
    // Fills both strings for the model. If they stay empty, switchDeviceScene() falls back to the
    // model's first scene.
    Utilities::getDeviceConfig(modelKey, profileName, profilePath);
    switchDeviceScene(modelKey, profileName, profilePath);

    m_canvas->updateCurrentWidgetDisplay(modelKey, QString(), false);
    m_canvas->isPluginHaveBeenDeleted(modelKey, QString(), QString());
    m_canvas->show();

    showInspectorMultiActionMode(false);
    m_propertyInspector->show();
    // The pointer is cleared along with hiding the widget, so that it keeps no tile of the
    // previous keypad.
    m_multiActionConfigWidget->setMultiActionPointer(nullptr);
    m_multiActionConfigWidget->hide();
    m_actionTree->onNormalSetup();
    m_propertyInspector->showSelectActionTipsWidget();
    m_searchWidget->onCurrentDeviceChanged(modelKey);
    m_canvas->stopAudioPlay(QString());

    m_sceneWidget->initProfileWidgetDisplay(modelKey);
    if (m_setting) {
        m_setting->initEditProfileWidget(modelKey);
    }
    // A hidden store is left as it is; only a page the user can see is reloaded.
    if (m_store && m_store->isVisible()) {
        m_store->reloadStore();
    }

    // Asked for after the canvas has changed over, so this is the new model's view. Without a
    // device the title is not touched here, but the settings are still told, with null.
    VTDeviceDisplayWidget* view = m_canvas->getCurrentDisplayWidget();
    VTDevice* device = view ? view->getCurrentDevice() : nullptr;
    if (device) {
        setDeviceStatusTitle(device->isHidDeviceOpen());
    }
    showDeviceInSettings(device);
}

void Vantor::onScreenLocked()
{
    // Both flags are set before the call below, which reads m_computerSleeping to choose between
    // locking and closing.
    m_screenLocked = true;
    m_computerSleeping = false;
    disconnectFromDevices(true);
}

void Vantor::onScreenUnlocked()
{
    // This goes straight to connectToDevice(), so m_screenLocked still being set does not stop it.
    // Events through handlingDeviceUnplugEvent() are turned away until the attached keypads have
    // been gone through.
    connectToDevices();
    m_screenLocked = false;
    m_computerSleeping = false;
}

void Vantor::onSystemWillSleep()
{
    qInfo() << "电脑进入睡眠状态";
    VTPluginServer::instance()->setIsSleeping(true);
    // Set before the keypads are closed, so that hot-plug events arriving from here on are already
    // ignored.
    m_computerSleeping = true;
    disconnectFromDevices(false);
}

void Vantor::onSystemWillPowerOn()
{
    qInfo() << "电脑从休眠状态被唤醒";
    // Lifted before the wake-up event goes out, so that the server no longer counts as sleeping
    // when it sends it.
    VTPluginServer::instance()->setIsSleeping(false);
    VTPluginServer::instance()->sendGlobalEvent(QStringLiteral("systemDidWakeUp"), QString(), QString());
    if (VTPluginManager* plugins = VTPluginManager::instance()) {
        plugins->reloadJSPlugins(true);
    }
    // Waking ends the sleep, and keypads that stayed attached through it do not arrive again: without reconnecting
    // them here they would stay closed until the next screen unlock.
    m_computerSleeping = false;
    connectToDevices();
}

void Vantor::notificationCenterAddObserver()
{
    // The screen lock is watched on the session bus, while sleep and wake below come from the
    // system bus.
    m_lockWatch = new SystemScreenSaverWatch(QDBusConnection::sessionBus(), this);
    connect(m_lockWatch, &SystemScreenSaverWatch::activeChanged, this, [this](bool active) {
        if (active) {
            onScreenLocked();
        } else {
            onScreenUnlocked();
        }
    });
}

void Vantor::registerSystemPowerNotifications()
{
    m_powerWatch = new SystemPowerWatch(QDBusConnection::systemBus(), this);
    connect(m_powerWatch, &SystemPowerWatch::systemWillSleep, this, &Vantor::onSystemWillSleep);
    connect(m_powerWatch, &SystemPowerWatch::systemWillPowerOn, this, &Vantor::onSystemWillPowerOn);
}

void Vantor::notificationIOServiceAddMatching()
{
    m_hotplug = new HotplugMonitor(this);
    m_hotplug->setSupportPredicate(
        [](int vendorId, int productId) { return Utilities::isSoftwareSupportDevice(vendorId, productId); });
    connect(m_hotplug, &HotplugMonitor::deviceArrived, this,
        [this](int vendorId, int productId, const QString& serialNumber) {
            // An arrival waits a second before the keypad is opened, while a removal is handled on
            // the next pass of the event loop. The values are captured by copy because the
            // signal's arguments are gone by then, and the window as context drops the call if it
            // is destroyed first.
            QTimer::singleShot(1000, this,
                [this, vendorId, productId, serialNumber] { connectToDevice(vendorId, productId, serialNumber); });
        });
    connect(m_hotplug, &HotplugMonitor::deviceRemoved, this,
        [this](int vendorId, int productId, const QString& serialNumber) {
            QTimer::singleShot(0, this,
                [this, vendorId, productId, serialNumber] { disconnectFromDevice(vendorId, productId, serialNumber); });
        });
    // Started last, after the predicate and both connections, so a device reported at once is
    // filtered and finds its receiver.
    m_hotplug->start();
}

void Vantor::connectSystemSignal()
{
    // Shared by both ways a session can end. The keypads are put into their lock state before the
    // program quits, and the null check covers an end that comes without a canvas.
    auto endOfSession = [this] {
        if (m_canvas) {
            m_canvas->onLockScreen();
        }
        quitApp();
    };
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, endOfSession);
    // Without a session manager the end of the session arrives as SIGTERM, as does a shutdown.
    m_termination = new TerminationSignals(this);
    // The lambda holds its own copy of endOfSession, since the local one is gone when a signal
    // arrives.
    connect(m_termination, &TerminationSignals::terminationRequested, this, [endOfSession](int signalNumber) {
        qInfo() << "quitting on signal" << signalNumber;
        endOfSession();
    });
}

void Vantor::notificationCenterRemoveObserver()
{
    // Deleting the watch also breaks its connections. Resetting the pointer makes a second call
    // harmless, because deleting null does nothing.
    delete m_lockWatch;
    m_lockWatch = nullptr;
}

void Vantor::deregisterSystemPowerNotifications()
{
    delete m_powerWatch;
    m_powerWatch = nullptr;
}

void Vantor::notificationIOServiceRemoveMatching()
{
    // The monitor is stopped before it is deleted. It is null when it was not set up or has
    // already been removed, hence the check.
    if (m_hotplug) {
        m_hotplug->stop();
    }
    delete m_hotplug;
    m_hotplug = nullptr;
}
