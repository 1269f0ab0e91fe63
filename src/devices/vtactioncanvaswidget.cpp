/*
 * Keeps one display view per keypad and links it to the USB device, the network client, the tiles
 * and the rest of the program. Views and lamps live in m_views, which the key router, the sound
 * players, the plugin requests and the settings upload share. A connecting keypad is given a
 * matching view or a new one from createDeviceWidget, which wires its signals to this widget; key,
 * sound and plugin calls are then handed on to the part in charge. m_usages and m_closedDevices
 * carry what onDeviceDisconnected needs to decide whether another keypad may take over a view.
 */
#include "devices/vtactioncanvaswidget.h"

#include "actions/actionregistry.h"
#include "appcore/languageutilities.h"
#include "devices/keyeventrouter.h"
#include "devices/keysettingsupload.h"
#include "devices/networkkeypadadmission.h"
#include "devices/plugintilerequests.h"
#include "devices/soundboardplayers.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/editioncatalogue.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/device/devicediscovery.h"
#include "platform/device/vtdevice.h"
#include "platform/system/volumecontroller.h"
#include "platform/tcp/vttcpserver.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "tiles/tileuuids.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyleOption>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace {

QString styleSheetPath(const QString& editionId)
{
    return EditionCatalogue::instance().styleSheet(QStringLiteral("ActionCanvasWidget"), editionId);
}

} // namespace

// All four parts are given the same m_views, so a view added by createDeviceWidget is there for
// them without being registered anywhere else.
VTActionCanvasWidget::VTActionCanvasWidget(QWidget* parent)
    : QWidget(parent)
    , m_keys(std::make_unique<KeyEventRouter>(m_views))
    , m_sound(std::make_unique<SoundboardPlayers>(m_views))
    , m_plugins(std::make_unique<PluginTileRequests>(m_views))
    , m_upload(std::make_unique<KeySettingsUpload>(m_views))
{
    // The parts' signals are the router's own, raised in the thread that routes.
    connect(m_keys.get(), &KeyEventRouter::sigPrintLog, this, &VTActionCanvasWidget::sigPrintLog, Qt::DirectConnection);
    connect(m_keys.get(), &KeyEventRouter::sigSwitchToDefaultProfile, this,
        &VTActionCanvasWidget::sigSwitchToDefaultProfile, Qt::DirectConnection);
    connect(m_keys.get(), &KeyEventRouter::sigSwitchToPreviousProfile, this,
        &VTActionCanvasWidget::sigSwitchToPreviousProfile, Qt::DirectConnection);
    connect(m_keys.get(), &KeyEventRouter::sigSwitchToNextProfile, this, &VTActionCanvasWidget::sigSwitchToNextProfile,
        Qt::DirectConnection);
    connect(m_upload.get(), &KeySettingsUpload::sigPrintLog, this, &VTActionCanvasWidget::sigPrintLog,
        Qt::DirectConnection);
    connect(m_upload.get(), &KeySettingsUpload::sigShowUploadProgressDialog, this,
        &VTActionCanvasWidget::sigShowUploadProgressDialog, Qt::DirectConnection);
    const QString editionId = VTCoreConfiguration::getSoftwareUUID();

    auto* outerLayout = new QVBoxLayout;
    outerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->setAlignment(Qt::AlignCenter);

    // The banner is built for editions that set the logoBanner flag. The stretches on both sides
    // keep the logo centred at any width.
    if (EditionCatalogue::instance().flag(editionId, QStringLiteral("logoBanner"))) {
        auto* logoWidget = new QWidget(this);
        logoWidget->setObjectName(QStringLiteral("logoDisplayWidget"));
        logoWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* logoLabel = new QLabel(logoWidget);
        logoLabel->setObjectName(QStringLiteral("logoDisplayLabel"));
        logoLabel->setScaledContents(true);
        logoLabel->setAlignment(Qt::AlignCenter);
        // The path starts one folder above the executable's. If the picture cannot be loaded, the
        // pixmap is null and the label stays empty, without a message.
        const QString logoPath = QDir::toNativeSeparators(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/CoreConfiguration/LogoImage.png"));
        logoLabel->setPixmap(QPixmap(logoPath));
        auto* logoLayout = new QHBoxLayout(logoWidget);
        logoLayout->setContentsMargins(0, 18, 0, 0);
        logoLayout->addStretch();
        logoLayout->addWidget(logoLabel);
        logoLayout->addStretch();
        outerLayout->addWidget(logoWidget);
    }

    // Views go into this inner layout and not the outer one. With its stretch factor of 1 it takes
    // the height that the banner, fixed in height, leaves over.
    m_viewLayout = new QVBoxLayout;
    m_viewLayout->setContentsMargins(0, 0, 0, 0);
    m_viewLayout->setSpacing(0);
    m_viewLayout->setAlignment(Qt::AlignCenter);
    outerLayout->addLayout(m_viewLayout, 1);
    setLayout(outerLayout);

    // A style sheet that cannot be read is logged and the widget goes on with the default look.
    QFile styleFile(styleSheetPath(editionId));
    if (styleFile.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(styleFile.readAll()));
    else
        qWarning().noquote() << "cannot read the style sheet" << styleFile.fileName();

    // The widget filters its own events, so eventFilter sees a mouse press before the widget's
    // normal handling does.
    installEventFilter(this);
}

VTActionCanvasWidget::~VTActionCanvasWidget()
{
    // The players go first, while the tiles that show their sounds are still there.
    m_sound.reset();
    // Done here because the views are child widgets: QWidget's destructor deletes them later, when
    // this class's members are already gone.
    closeAllDeviceConnected();
}

// Gives -1 for a model the catalogue does not know; createDeviceWidget takes any negative value as
// a refusal.
int VTActionCanvasWidget::displayDirection(const QString& modelKey)
{
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
    return model ? model->direction : -1;
}

// Returns null for an unknown model, so callers have to check. On success the view is in both the
// layout and m_views, but whether it is shown or hidden is left to the caller.
VTDeviceDisplayWidget* VTActionCanvasWidget::createDeviceWidget(const QString& modelKey, const QString& serialNumber)
{
    auto* view = new VTDeviceDisplayWidget(modelKey, serialNumber, this);
    const int direction = displayDirection(modelKey);
    if (direction < 0) {
        // At this point the view is in neither the layout nor m_views and has no connections, so
        // deleting it later is all the clearing up needed.
        view->deleteLater();
        return nullptr;
    }
    view->initWidget(modelKey, static_cast<VTDeviceDisplayWidget::DisplayDirection>(direction));
    applySwitchLeftRightSetting(view);

    m_viewLayout->addWidget(view);
    m_views.views().append(view);

    // These connections use the default type, unlike the direct ones in the constructor: a signal
    // raised in another thread is queued and its slot runs in this widget's thread.
    connect(view, &VTDeviceDisplayWidget::sigPrintLog, this, &VTActionCanvasWidget::sigPrintLog);
    connect(view, &VTDeviceDisplayWidget::sigSoftwareNotification, this, &VTActionCanvasWidget::onViewNotification);
    connect(view, &VTDeviceDisplayWidget::sigWriteThreadHasStarted, this, &VTActionCanvasWidget::onUsbDeviceConnected);
    connect(view, &VTDeviceDisplayWidget::sigClosedHidDeviceConnection, this,
        &VTActionCanvasWidget::onUsbDeviceDisconnected);
    connect(view, &VTDeviceDisplayWidget::sigHandleKeyEvents, this, &VTActionCanvasWidget::handleKeyEvents);
    connect(view, &VTDeviceDisplayWidget::sigUpdateActionStatus, this, &VTActionCanvasWidget::updateSomeActionStatus);
    connect(view, &VTDeviceDisplayWidget::sigShowScreensaverUpdateWindow, this,
        &VTActionCanvasWidget::sigShowScreensaverUpdateWindow);
    connect(view, &VTDeviceDisplayWidget::sigShowGifDisplayUpdateWindow, this,
        &VTActionCanvasWidget::sigShowGifDisplayUpdateWindow);

    // The tiles are wired once, from the list as it is now. A tile added to the view afterwards
    // would need the same connections.
    const QList<VTActionCanvasLabel*> labels = view->getActionCanvasLabelList();
    for (VTActionCanvasLabel* label : labels) {
        connect(label, &VTActionCanvasLabel::sigSwitchProfile, this, &VTActionCanvasWidget::sigSwitchProfile);
        connect(label, &VTActionCanvasLabel::sigSwitchToDefaultProfile, this,
            &VTActionCanvasWidget::sigSwitchToDefaultProfile);
        connect(label, &VTActionCanvasLabel::sigSwitchToPreviousProfile, this,
            &VTActionCanvasWidget::sigSwitchToPreviousProfile);
        connect(
            label, &VTActionCanvasLabel::sigSwitchToNextProfile, this, &VTActionCanvasWidget::sigSwitchToNextProfile);
        connect(label, &VTActionCanvasLabel::sigControllerChanged, this, &VTActionCanvasWidget::sigControllerChanged);
        connect(label, &VTActionCanvasLabel::sigStartAudioPlay, this, &VTActionCanvasWidget::startAudioPlay);
        connect(
            label, &VTActionCanvasLabel::sigAdjustAudioPlayVolume, this, &VTActionCanvasWidget::adjustAudioPlayVolume);
        connect(label, &VTActionCanvasLabel::sigStopAudioPlay, this, &VTActionCanvasWidget::stopAudioPlay);
        connect(label, &VTActionCanvasLabel::sigUpdateDeviceBrightnessDisplay, this,
            &VTActionCanvasWidget::onUpdateTmpDeviceBrightnessDisplay);
        connect(label, &VTActionCanvasLabel::sigUpdateActionProgressDisplay, this,
            &VTActionCanvasWidget::onUpdateActionProgressDisplay);
        connect(label, &VTActionCanvasLabel::sigUpdateKnobPressedDisplay, this,
            &VTActionCanvasWidget::onUpdateKnobPressedDisplay);
        connect(label, &VTActionCanvasLabel::sigUpdateActionMicrophoneDisplay, this,
            &VTActionCanvasWidget::onUpdateActionMicrophoneDisplay);
    }

    // Raised after this widget's own connections, so for a directly delivered tile signal the
    // slots above run before those that a listener connects now.
    Q_EMIT sigConnectActionCanvasLabelSignal(labels);
    return view;
}

// An empty directionSwitch leaves the view as it is, "hidden" hides the left/right widget, and any
// other text shows it.
void VTActionCanvasWidget::applySwitchLeftRightSetting(VTDeviceDisplayWidget* view) const
{
    const QString directionSwitch
        = ModelCatalogue::instance().modelOrBlank(view->getCurrentDeviceUUID()).directionSwitch;
    if (!directionSwitch.isEmpty())
        view->setSwitchLeftRightWidgetHidden(directionSwitch == QLatin1String("hidden"));
}

// Shows the view of this model and serial number, makes it if there is none, and hides the others.
// Both values must be equal, so an empty serial number matches a view made without one and not
// just any view of the model.
void VTActionCanvasWidget::updateCurrentWidgetDisplay(
    const QString& modelKey, const QString& serialNumber, bool initPages)
{
    // updateDisplayWidgetData takes the same mutex. It is held until this method returns, so
    // createDeviceWidget and the signal it raises also run under it when called from here.
    QMutexLocker locker(&m_displayMutex);
    VTDeviceDisplayWidget* shown = nullptr;
    for (VTDeviceDisplayWidget* view : qAsConst(m_views.views())) {
        // Testing shown first lets one view win: should a second one match too, it is hidden like
        // the rest.
        if (!shown && view->getCurrentDeviceUUID() == modelKey
            && view->getCurrentDeviceSerialNumber() == serialNumber) {
            applySwitchLeftRightSetting(view);
            view->show();
            shown = view;
        } else {
            view->hide();
        }
    }
    if (!shown) {
        shown = createDeviceWidget(modelKey, serialNumber);
        if (shown)
            shown->show();
    }
    // If the view could not be made this sets null, so there is no current view and the methods
    // that use it have to check, as the brightness slots do.
    m_views.setCurrent(shown);
    if (initPages && shown)
        shown->initPageWidget();
}

// Sets up the pages of one view without changing which view is shown or current. Nothing happens
// if no view is found.
void VTActionCanvasWidget::updateDisplayWidgetData(const QString& modelKey, const QString& serialNumber)
{
    QMutexLocker locker(&m_displayMutex);
    if (VTDeviceDisplayWidget* view = m_views.find(modelKey, serialNumber))
        view->initPageWidget();
}

QList<VTActionCanvasLabel*> VTActionCanvasWidget::getCurrentDisplayActionCanvasLabel() const
{
    return m_views.currentTiles();
}

QList<VTActionCanvasLabel*> VTActionCanvasWidget::getDeviceActionCanvasLabel(
    const QString& modelKey, const QString& serialNumber) const
{
    return m_views.tilesOf(modelKey, serialNumber);
}

QList<VTActionCanvasLabel*> VTActionCanvasWidget::getAllActionCanvasLabel() const
{
    return m_views.allTiles();
}

VTDevice* VTActionCanvasWidget::getDevice(const QString& modelKey, const QString& serialNumber) const
{
    if (VTDeviceDisplayWidget* view = m_views.find(modelKey, serialNumber))
        return view->getCurrentDevice();
    // A view made before its keypad was plugged in keeps an empty serial number; the keypad's own number, which it
    // reports when opened, is the one the rest of the program asks for (the settings window's uploads).
    if (serialNumber.isEmpty())
        return nullptr;
    for (VTDeviceDisplayWidget* view : m_views.views()) {
        VTDevice* device = view->getCurrentDevice();
        if (view->getCurrentDeviceUUID() == modelKey && device && device->getSerialNumber() == serialNumber)
            return device;
    }
    return nullptr;
}

// Having a device is not enough: a view keeps its device object after the keypad is closed, so the
// open state is asked as well.
bool VTActionCanvasWidget::isDeviceConnected(const QString& modelKey, const QString& serialNumber) const
{
    VTDevice* device = getDevice(modelKey, serialNumber);
    return device && device->isHidDeviceOpen();
}

bool VTActionCanvasWidget::isDeviceConnected(int vendorId, int productId, const QString& serialNumber) const
{
    return isDeviceConnected(VTCoreConfiguration::getDeviceByVidPid(vendorId, productId), serialNumber);
}

// Gives a plugged-in keypad its view and opens it. The first view of the model with an empty or
// equal serial number is taken: keypad "A1" may use a view with "" or "A1", but for one with "B2"
// the search goes on, and a new view is made if nothing fits. Returns null if the model is
// unknown.
VTDevice* VTActionCanvasWidget::onDeviceConnected(
    int vendorId, int productId, const QString& serialNumber, int usagePage, int usage)
{
    const QString modelKey = VTCoreConfiguration::getDeviceByVidPid(vendorId, productId);
    VTDeviceDisplayWidget* view = nullptr;
    for (VTDeviceDisplayWidget* candidate : qAsConst(m_views.views())) {
        const QString viewSerial = candidate->getCurrentDeviceSerialNumber();
        if (candidate->getCurrentDeviceUUID() == modelKey && (viewSerial.isEmpty() || viewSerial == serialNumber)) {
            view = candidate;
            break;
        }
    }
    if (!view) {
        view = createDeviceWidget(modelKey, serialNumber);
        if (!view)
            return nullptr;
        // A new view stays out of sight unless its model is the one in use. A view that existed
        // before keeps its visibility.
        if (modelKey != Utilities::getCurrentDevice())
            view->hide();
    }
    // Kept because onDeviceDisconnected is told neither value and needs both to open a remaining
    // keypad. There is one entry per model, and the latest connection replaces it.
    m_usages.insert(modelKey, qMakePair(usagePage, usage));

    VTDevice* device = view->getCurrentDevice();
    // Clears the closed mark, so a later removal of this keypad can hand its view to another one
    // again.
    m_closedDevices.remove(device);
    // An open device is not opened twice; it is woken and its view redrawn. sigDeviceConnected is
    // raised here because this path skips openDevice, while a newly opened device is announced
    // through onUsbDeviceConnected.
    if (device->isHidDeviceOpen()) {
        device->sendWakeUpScreenPack();
        view->refreshDisplay();
        Q_EMIT sigDeviceConnected(device);
        return device;
    }
    return view->openDevice(vendorId, productId, serialNumber, usagePage, usage);
}

// Returns what closing the view's device returned, or false if there is no view or the driven
// keypad is still attached. A takeover by another keypad does not change the result.
bool VTActionCanvasWidget::onDeviceDisconnected(int vendorId, int productId, const QString& serialNumber)
{
    const QString modelKey = VTCoreConfiguration::getDeviceByVidPid(vendorId, productId);
    VTDeviceDisplayWidget* view = m_views.find(modelKey, serialNumber);
    if (!view)
        return false;

    // Keypads are named without their serial number, so the removal of a second keypad of this model looks like the
    // removal of the one the view drives. Only a device that is really gone is closed.
    VTDevice* device = view->getCurrentDevice();
    if (device->isHidDeviceOpen() && isStillAttached(device)) {
        qInfo().noquote() << "another keypad of" << modelKey << "was removed;" << device->getSerialNumber()
                          << "stays open";
        return false;
    }
    // The serial number is read before closing, so it does not depend on what closing leaves in
    // the device. closedBefore must likewise be read before the insert below, after which it would
    // be true every time.
    const QString goneSerial = device->getSerialNumber();
    const bool closedBefore = m_closedDevices.contains(device);
    const bool closed = view->closeDevice();
    m_closedDevices.insert(device);

    // A further keypad of the model that is still attached takes over the view, so it keeps working. Only for a model
    // the main window has connected, and not after the devices were let go on purpose (closeAllDeviceConnected):
    // then nothing is opened behind the caller's back.
    QString remaining;
    // With "A1" and "B2" of one model attached and "A1" removed, the search leaves out "A1", finds
    // "B2", and the view opens it. A second removal message for a device already marked closed
    // stops at closedBefore.
    if (closed && !closedBefore && m_usages.contains(modelKey)
        && findOtherAttachedKeypad(vendorId, productId, goneSerial, &remaining)) {
        const QPair<int, int> usage = m_usages.value(modelKey);
        qInfo().noquote() << "keypad" << remaining << "of" << modelKey << "takes over its view";
        view->openDevice(vendorId, productId, remaining, usage.first, usage.second);
        // The mark goes if the takeover really opened the device. After a failed one it stays, and
        // a further removal message does not try again.
        if (device->isHidDeviceOpen())
            m_closedDevices.remove(device);
    }
    return closed;
}

// Vendor, product and serial number must all agree. A keypad without a serial number cannot be
// told from a second one of its model, so it counts as gone and the caller goes on to close it.
bool VTActionCanvasWidget::isStillAttached(const VTDevice* device)
{
    const QString serialNumber = device->getSerialNumber();
    if (serialNumber.isEmpty())
        return false;
    const QList<DeviceDiscovery::AttachedDevice> attached = DeviceDiscovery::attachedDevices();
    for (const DeviceDiscovery::AttachedDevice& candidate : attached) {
        if (candidate.vendorId == device->getVid() && candidate.productId == device->getPid()
            && candidate.serialNumber == serialNumber)
            return true;
    }
    return false;
}

// Finds the first attached keypad of the model other than exceptSerial; an empty exceptSerial
// leaves none out. The result is written just before returning true, so on false the caller's
// string is unchanged.
bool VTActionCanvasWidget::findOtherAttachedKeypad(
    int vendorId, int productId, const QString& exceptSerial, QString* serialNumber)
{
    const QList<DeviceDiscovery::AttachedDevice> attached = DeviceDiscovery::attachedDevices();
    for (const DeviceDiscovery::AttachedDevice& candidate : attached) {
        if (candidate.vendorId == vendorId && candidate.productId == productId
            && (exceptSerial.isEmpty() || candidate.serialNumber != exceptSerial)) {
            *serialNumber = candidate.serialNumber;
            return true;
        }
    }
    return false;
}

// Lamps have no view; their devices are kept in m_views.lamps(). A lamp already in the list is
// returned as it is, without being opened again or announced to the plugins again.
VTDevice* VTActionCanvasWidget::onLampDeviceConnected(int vendorId, int productId, const QString& serialNumber)
{
    for (VTDevice* device : qAsConst(m_views.lamps())) {
        if (device->getVid() == vendorId && device->getPid() == productId && device->getSerialNumber() == serialNumber)
            return device;
    }
    auto* device = new VTDevice(LanguageUtilities::instance(), this);
    device->setSoftwareUUID(VTCoreConfiguration::getSoftwareUUID());
    device->setCurrentDeviceUUID(QString());
    // Opening comes before the lamp is listed and announced, so a lamp that fails to open leaves
    // no entry and the plugins do not hear of it.
    if (!device->openHidDevice(vendorId, productId, serialNumber)) {
        device->deleteLater();
        return nullptr;
    }
    m_views.lamps().append(device);
    VTPluginServer::instance()->deviceDidConnect(vendorId, productId, serialNumber);
    return device;
}

bool VTActionCanvasWidget::onLampDeviceDisconnected(int vendorId, int productId, const QString& serialNumber)
{
    // Removing an entry shifts the later ones, which does no harm here because the method returns
    // right after the first match.
    for (int i = 0; i < m_views.lamps().size(); ++i) {
        VTDevice* device = m_views.lamps().at(i);
        if (device->getVid() == vendorId && device->getPid() == productId
            && device->getSerialNumber() == serialNumber) {
            device->closeHidDevice();
            m_views.lamps().removeAt(i);
            device->deleteLater();
            VTPluginServer::instance()->deviceDidDisconnect(vendorId, productId, serialNumber);
            return true;
        }
    }
    return false;
}

// The signal is raised even for a null device, so its receivers have to allow for one. The plugins
// are told by model, and that needs a device.
void VTActionCanvasWidget::onUsbDeviceConnected(VTDevice* device)
{
    Q_EMIT sigDeviceConnected(device);
    refreshDisplay(device);
    if (device) {
        const QString modelKey = device->getCurrentDeviceUUID();
        VTPluginServer::instance()->deviceDidConnect(modelKey, VTCoreConfiguration::getDeviceInfoName(modelKey));
    }
}

void VTActionCanvasWidget::onUsbDeviceDisconnected(VTDevice* device)
{
    Q_EMIT sigDeviceDisconnected(device);
    if (device)
        VTPluginServer::instance()->deviceDidDisconnect(device->getCurrentDeviceUUID());
}

void VTActionCanvasWidget::refreshDisplay(VTDevice* device)
{
    if (VTDeviceDisplayWidget* view = m_views.viewOf(device))
        view->refreshDisplay();
}

// Texts from keypads in the background are dropped; those of the current view's device are passed
// on.
void VTActionCanvasWidget::onViewNotification(VTDevice* device, const QString& text)
{
    if (m_views.current() && device == m_views.current()->getCurrentDevice())
        Q_EMIT sigDeviceDisconnectNotification(device, text);
}

// Reaches the tiles of hidden views as well, so background keypads are covered too. It stays in
// force until enableSendImage, but a view made in between is not touched.
void VTActionCanvasWidget::disableSendImage()
{
    const QList<VTActionCanvasLabel*> labels = getAllActionCanvasLabel();
    for (VTActionCanvasLabel* label : labels)
        label->setSendImageState(VTActionCanvasLabel::DoNotSend);
}

void VTActionCanvasWidget::enableSendImage()
{
    const QList<VTActionCanvasLabel*> labels = getAllActionCanvasLabel();
    for (VTActionCanvasLabel* label : labels)
        label->setSendImageState(VTActionCanvasLabel::Send);
}

void VTActionCanvasWidget::resetActionCanvasLabelClickState()
{
    m_views.clearSelection();
}

// The devices are told to disconnect and darken but are not closed, so onUnlockScreen can reach
// them without opening them again.
void VTActionCanvasWidget::onLockScreen()
{
    for (VTDeviceDisplayWidget* view : qAsConst(m_views.views())) {
        VTDevice* device = view->getCurrentDevice();
        if (device && device->isHidDeviceOpen()) {
            device->sendDisconnectCommand();
            device->sendScreenOffPack();
        }
    }
}

void VTActionCanvasWidget::onUnlockScreen()
{
    for (VTDeviceDisplayWidget* view : qAsConst(m_views.views())) {
        VTDevice* device = view->getCurrentDevice();
        if (device && device->isHidDeviceOpen()) {
            // The screen is woken before the pictures are sent to it again.
            device->sendWakeUpScreenPack();
            view->refreshDisplay();
        }
    }
}

// Closes the keypads and network clients but keeps their views, while the lamps are dropped
// altogether. Marking the devices closed keeps a later removal message from opening another
// keypad; onDeviceConnected lifts the mark. It can be called repeatedly, and the destructor calls
// it once more.
void VTActionCanvasWidget::closeAllDeviceConnected()
{
    for (VTDeviceDisplayWidget* view : qAsConst(m_views.views())) {
        view->closeDevice();
        m_closedDevices.insert(view->getCurrentDevice());
        view->onTcpClientDisconnected();
    }
    while (!m_views.lamps().isEmpty()) {
        VTDevice* device = m_views.lamps().takeFirst();
        device->closeHidDevice();
        device->deleteLater();
    }
}

// A press on the free area clears the tile selection and takes the focus from whatever had it. The
// event is not consumed, so normal handling follows. Presses on a child widget arrive here if that
// child ignores them.
bool VTActionCanvasWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress) {
        resetActionCanvasLabelClickState();
        setFocus(Qt::OtherFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

// A plain QWidget subclass does not draw the background and border of its style sheet by itself,
// so the style is asked to. The painter is ended first so that it is no longer active on this
// widget when the base class handles the event.
void VTActionCanvasWidget::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.end();
    QWidget::paintEvent(event);
}

void VTActionCanvasWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

// ---- the knob displays ----

namespace {

bool isKnob(const VTActionCanvasLabel* tile)
{
    return vt::actions::isController(tile->getController(), vt::actions::Controller::Knob);
}

// An unknown key gives the catalogue's blank model and not null, so the helpers below can read its
// fields without a check.
const ModelCatalogue::Model& modelOf(const QString& modelKey)
{
    return ModelCatalogue::instance().modelOrBlank(modelKey);
}

// The knob panel that draws levels as bars also marks muted inputs and outputs with pictures of its own set.
bool hasLevelBars(const QString& modelKey)
{
    return modelOf(modelKey).knobVolumeBar;
}

// For a picture set "abc", the name btn_media_off becomes ":/images/abc_btn_media_off.png". If
// there is no such resource the result is a null image.
QImage levelPanelPicture(const QString& modelKey, const QString& name)
{
    return QImage(QStringLiteral(":/images/%1_%2.png").arg(modelOf(modelKey).pictureSet, name));
}

// Used for the current item of a knob group, to decide whether its picture has to be drawn again.
bool isLevelAction(const QString& uuid)
{
    using namespace vt::tiles;
    return uuid == kDeviceBrightness || uuid == kMultimedia || uuid == kSystemVolume || uuid == kMicrophone;
}

// The order matters: sending first would put the previous picture on the keypad.
void renderAndSend(VTActionCanvasLabel* tile)
{
    tile->updateThisPixmap();
    tile->sendThisPixmap();
}

} // namespace

// Writes the level on the device's knobs that carry this action and sends them; a level of 40
// gives the text "40%". The tiles are looked up by model with an empty serial number. The device
// must not be null, which both callers check.
void VTActionCanvasWidget::showKnobLevel(VTDevice* device, const QString& actionUUID, int level)
{
    const QList<VTActionCanvasLabel*> tiles = getDeviceActionCanvasLabel(device->getCurrentDeviceUUID(), QString());
    for (VTActionCanvasLabel* tile : tiles) {
        if (!isKnob(tile) || tile->getActionUUID() != actionUUID)
            continue;
        // The knob panel with level bars shows the level as a bar, not as text.
        if (!hasLevelBars(tile->getCurrentDeviceUUID()))
            tile->setTmpDisplayString(QStringLiteral("%1%").arg(level));
        renderAndSend(tile);
    }
}

// Gives an empty list for a null device or a model without level bars, so callers can loop over
// the result without a check of their own.
QList<VTActionCanvasLabel*> VTActionCanvasWidget::levelBarKnobs(VTDevice* device)
{
    QList<VTActionCanvasLabel*> knobs;
    if (!device || !hasLevelBars(device->getCurrentDeviceUUID()))
        return knobs;
    const QList<VTActionCanvasLabel*> tiles = getDeviceActionCanvasLabel(device->getCurrentDeviceUUID(), QString());
    for (VTActionCanvasLabel* tile : tiles) {
        if (isKnob(tile) && hasLevelBars(tile->getCurrentDeviceUUID()))
            knobs.append(tile);
    }
    return knobs;
}

void VTActionCanvasWidget::onUpdateTmpDeviceBrightnessDisplay(VTDevice* device)
{
    if (!device)
        return;
    VTDevice* shown = m_views.current() ? m_views.current()->getCurrentDevice() : nullptr;
    showKnobLevel(device, vt::tiles::kDeviceBrightness, shown ? shown->getCurrentBrightness() : -1);
}

// Takes no device: it works on the current view and its own tiles, not on a lookup by model. The
// text is set on panels with level bars as well, unlike in showKnobLevel.
void VTActionCanvasWidget::onUpdateDeviceBrightnessDisplay()
{
    if (!m_views.current())
        return;
    VTDevice* device = m_views.current()->getCurrentDevice();
    if (!device)
        return;
    const int level = device->getCurrentBrightness();
    const QList<VTActionCanvasLabel*> tiles = m_views.current()->getActionCanvasLabelList();
    for (VTActionCanvasLabel* tile : tiles) {
        if (!isKnob(tile) || tile->getActionUUID() != vt::tiles::kDeviceBrightness)
            continue;
        tile->setTmpDisplayString(QStringLiteral("%1%").arg(level));
        renderAndSend(tile);
    }
}

void VTActionCanvasWidget::onUpdateActionProgressDisplay(VTDevice* device)
{
    using namespace vt::tiles;
    // The bars are drawn by the tile's rendering from the current level; this only has them drawn again.
    for (VTActionCanvasLabel* tile : levelBarKnobs(device)) {
        const QString uuid = tile->getActionUUID();
        if (uuid == kDeviceBrightness || uuid == kMultimedia || uuid == kMicrophone) {
            renderAndSend(tile);
        } else if (uuid == kKnobOperatingGroup) {
            // A group is judged by the item it currently stands on. An item without a "UUID" entry
            // gives an empty string, which is no level action, so its picture is sent without
            // being drawn again.
            const QJsonObject item = tile->getMultiActionItemData(tile->getKnobOperatingGroupActionIndex());
            if (isLevelAction(item.value(QLatin1String("UUID")).toString()))
                tile->updateThisPixmap();
            // A group whose current item shows no level sends the picture it has.
            tile->sendThisPixmap();
        }
    }
}

// Puts the mute marks on level-bar knobs, or takes them off. A muted microphone is marked by the
// background and a muted loudspeaker by the top picture, and each branch leaves the other picture
// alone.
void VTActionCanvasWidget::onUpdateKnobPressedDisplay(VTDevice* device)
{
    using namespace vt::tiles;
    const VolumeController volume;
    for (VTActionCanvasLabel* tile : levelBarKnobs(device)) {
        const QString uuid = tile->getActionUUID();
        const QString modelKey = tile->getCurrentDeviceUUID();
        if (uuid == kMicrophone && volume.isMicrophoneMute()) {
            tile->setTmpBackgroundImage(levelPanelPicture(modelKey, QStringLiteral("micUnmuteDefaultAction-off")));
        } else if ((uuid == kMultimedia || uuid == kSystemVolume) && volume.isLoudspeakerMute()) {
            tile->setTmpTopPictureImage(levelPanelPicture(modelKey, QStringLiteral("btn_media_off")));
        } else {
            // Null images replace both temporary pictures. This is how a mark goes away after
            // unmuting, and knobs with other actions pass through here too.
            tile->setTmpTopPictureImage(QImage());
            tile->setTmpBackgroundImage(QImage());
        }
        renderAndSend(tile);
    }
}

void VTActionCanvasWidget::onUpdateActionMicrophoneDisplay(VTDevice* device)
{
    // The microphone volume is read after the null check, so no VolumeController is made for a
    // missing device.
    if (device)
        showKnobLevel(device, vt::tiles::kMicrophone, VolumeController().getMicrophoneVolume());
}

// ---- key events, sound, plugins and the settings upload, handed to the router's parts ----

void VTActionCanvasWidget::handleKeyEvents(VTDevice* device, int code, int state)
{
    m_keys->handle(device, code, state);
}

void VTActionCanvasWidget::handleKeyEventsThread() { }

// Views reach this through sigUpdateActionStatus, so they need to know nothing of the sound
// players.
void VTActionCanvasWidget::updateSomeActionStatus(VTActionCanvasLabel* label)
{
    m_sound->correctTileState(label);
}

int VTActionCanvasWidget::overlappingPlayerCount() const
{
    return m_sound->overlappingPlayerCount();
}

void VTActionCanvasWidget::startAudioPlay(VTActionCanvasLabel* label, int index)
{
    m_sound->play(label, index);
}

void VTActionCanvasWidget::adjustAudioPlayVolume(VTActionCanvasLabel* label, const QString& actionID, double volume)
{
    m_sound->adjustVolume(label, actionID, volume);
}

void VTActionCanvasWidget::stopAudioPlay(const QString& actionID)
{
    m_sound->stop(actionID);
}

// Goes to showPlaying and not to play: it names an action and passes no tile or item index, unlike
// startAudioPlay.
void VTActionCanvasWidget::startPlaying(const QString& actionID)
{
    m_sound->showPlaying(actionID);
}

void VTActionCanvasWidget::stopPlaying(const QString& actionID)
{
    m_sound->showStopped(actionID);
}

void VTActionCanvasWidget::sendSettingsToDevice()
{
    m_upload->send();
}

// From here to isPluginHaveBeenDeleted the slots pass their arguments unchanged to m_plugins,
// except for the three that ignore the request. How a context finds its tile is settled there.
void VTActionCanvasWidget::onRegisterPlugin(const QString& identifier)
{
    m_plugins->registerPlugin(identifier);
}

void VTActionCanvasWidget::onRegisterPropertyInspector(const QString& identifier)
{
    m_plugins->registerPropertyInspector(identifier);
}

void VTActionCanvasWidget::onPropertyInspectorDidDisappear(const QString& identifier)
{
    m_plugins->propertyInspectorDidDisappear(identifier);
}

void VTActionCanvasWidget::onSetTitle(const QString& context, const QString& title, int target, int state)
{
    m_plugins->setTitle(context, title, target, state);
}

void VTActionCanvasWidget::onSetImage(const QString& context, const QString& image, int target, int state)
{
    m_plugins->setImage(context, image, target, state);
}

void VTActionCanvasWidget::onShowAlert(const QString& context)
{
    // Nothing is shown for it.
    Q_UNUSED(context)
}

void VTActionCanvasWidget::onShowOk(const QString& context)
{
    Q_UNUSED(context)
}

void VTActionCanvasWidget::onGetSettings(const QString& context)
{
    m_plugins->getSettings(context);
}

void VTActionCanvasWidget::onSetSettings(const QString& context, const QJsonObject& settings)
{
    m_plugins->setSettings(context, settings);
}

void VTActionCanvasWidget::onSetPrivatePluginActionSettings(const QString& context, const QJsonObject& settings)
{
    m_plugins->setPrivatePluginActionSettings(context, settings);
}

void VTActionCanvasWidget::onGetGlobalSettings(const QString& context)
{
    m_plugins->getGlobalSettings(context);
}

void VTActionCanvasWidget::onSetGlobalSettings(const QString& context, const QJsonObject& settings)
{
    m_plugins->setGlobalSettings(context, settings);
}

void VTActionCanvasWidget::onSetState(const QString& context, int state)
{
    m_plugins->setState(context, state);
}

void VTActionCanvasWidget::onSwitchToProfile(
    const QString& context, const QString& actionUUID, const QString& device, const QString& profile)
{
    // Plugins do not switch scenes.
    Q_UNUSED(context)
    Q_UNUSED(actionUUID)
    Q_UNUSED(device)
    Q_UNUSED(profile)
}

void VTActionCanvasWidget::onSendToPropertyInspector(
    const QString& context, const QString& message, const QString& actionUUID)
{
    m_plugins->sendToPropertyInspector(context, message, actionUUID);
}

void VTActionCanvasWidget::onSendToPlugin(
    const QString& context, const QString& message, const QString& actionUUID, const QJsonObject& payload)
{
    m_plugins->sendToPlugin(context, message, actionUUID, payload);
}

void VTActionCanvasWidget::onSendToDevice(const QString& context, const QString& actionUUID, const QJsonObject& payload)
{
    m_plugins->sendToDevice(context, actionUUID, payload);
}

void VTActionCanvasWidget::privatePluginActionWillAppear()
{
    m_plugins->privatePluginActionWillAppear();
}

// Gives no answer despite its name: it reports a change in the plugins folder to m_plugins and
// returns nothing.
void VTActionCanvasWidget::isPluginHaveBeenDeleted(
    const QString& modelKey, const QString& pluginName, const QString& pluginsFolder)
{
    m_plugins->pluginsChanged(modelKey, pluginName, pluginsFolder);
}

// ---- network keypads ----

void VTActionCanvasWidget::connectTcpServer(VTTcpServer* server)
{
    // Key down and key up share one slot; the state argument tells them apart.
    connect(server, &VTTcpServer::sigClientConnected, this, &VTActionCanvasWidget::onTcpClientConnected);
    connect(server, &VTTcpServer::sigClientDisconnected, this, &VTActionCanvasWidget::onTcpClientDisconnected);
    connect(server, &VTTcpServer::sigClientKeyDown, this, &VTActionCanvasWidget::handleTcpClientKeyEvents);
    connect(server, &VTTcpServer::sigClientKeyUp, this, &VTActionCanvasWidget::handleTcpClientKeyEvents);
    // The last argument of the signal is not used. A dial press is passed on as KnobPress with
    // pressed false, since that flag belongs to turning while held down.
    connect(server, &VTTcpServer::sigClientDialPressed, this, [this](QTcpSocket* socket, int location, int) {
        handleTcpClientDialEvents(socket, location, KnobPress, false);
    });
    connect(server, &VTTcpServer::sigClientDialRotate, this,
        [this](QTcpSocket* socket, int location, int direction, bool pressed) {
            // A direction of 1 becomes clockwise and -1 counter-clockwise; any other value, 0 for
            // example, is dropped before it reaches the key router.
            if (direction == 1 || direction == -1)
                handleTcpClientDialEvents(
                    socket, location, direction == 1 ? KnobClockwise : KnobCounterClockwise, pressed);
        });
}

// Lets a network keypad in and joins it to a view of its model. If admission fails, nothing more
// is done here; if no view can be had, the connection is closed.
void VTActionCanvasWidget::onTcpClientConnected(
    QTcpSocket* socket, const QString& vendorId, const QString& productId, const QString& deviceId)
{
    if (!socket)
        return;
    // The QPointer turns null if the socket is deleted while admission runs, which a plain pointer
    // would not show.
    QPointer<QTcpSocket> client(socket);
    if (!NetworkKeypadAdmission::admit(client, vendorId, productId, deviceId))
        return;

    const QString modelKey = NetworkKeypadAdmission::modelKey(vendorId, productId);
    VTDeviceDisplayWidget* view = nullptr;
    // The model alone decides and the first match wins, so a network keypad can share the view of
    // a plugged-in one of the same model.
    for (VTDeviceDisplayWidget* candidate : qAsConst(m_views.views())) {
        if (candidate->getCurrentDeviceUUID() == modelKey) {
            view = candidate;
            break;
        }
    }
    if (!view && !modelKey.isEmpty()) {
        // Made with an empty serial number, so onDeviceConnected can later give the same view to a
        // USB keypad of this model.
        view = createDeviceWidget(modelKey, QString());
        // Only the device the user looks at is shown; the others mirror in the background.
        if (view)
            view->setHidden(Utilities::getCurrentDevice() != modelKey);
    }
    if (!view) {
        qWarning().noquote() << "network keypad" << QStringLiteral("%1 (%2:%3)").arg(deviceId, vendorId, productId)
                             << "refused: no view for its model" << modelKey;
        client->close();
        return;
    }
    view->onTcpClientConnected(client, vendorId, productId, deviceId);
}

void VTActionCanvasWidget::onTcpClientDisconnected(QTcpSocket* socket)
{
    // A socket that belongs to no view, such as that of a refused keypad, is ignored.
    if (VTDeviceDisplayWidget* view = m_views.viewOfTcpClient(socket))
        view->onTcpClientDisconnected();
}

void VTActionCanvasWidget::handleTcpClientKeyEvents(QTcpSocket* socket, int location, int state)
{
    // The same router serves USB and network keypads; here the socket stands in for the device.
    m_keys->handleNetworkKey(socket, location, state);
}

// The action is one of the knob values chosen in connectTcpServer, not the number the client sent.
void VTActionCanvasWidget::handleTcpClientDialEvents(QTcpSocket* socket, int location, int action, bool pressed)
{
    m_keys->handleNetworkDial(socket, location, action, pressed);
}
