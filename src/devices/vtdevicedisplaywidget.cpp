/*
 * Keeps a keypad's hardware, its on-screen tiles and its network double showing the same pictures.
 * Device signals are passed on with the view's device attached, while a full refresh clears both
 * outputs, queues the pictures in tile order and closes the batch with a finish command. For
 * models with mode buttons, the checked button drives the mode: user clicks, device reports and
 * refreshes all go through onModeChanged into enterMode. The m_echo flag decides there whether a
 * command goes back to the device, and m_canSend records whether key pictures may be sent.
 */
#include "devices/vtdevicedisplaywidget.h"

#include "appcore/languageutilities.h"
#include "devices/devicetexts.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/device/vtdevice.h"
#include "tiles/vtactioncanvaslabel.h"
#include "widgets/vtradiobutton.h"

#include <QDebug>
#include <QDropEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QTimer>

namespace {

// Serialises the full refresh of every view: two devices never interleave their batches.
QMutex& refreshMutex()
{
    // A local static is created on first use and shared by all instances, so one lock covers every
    // view.
    static QMutex mutex;
    return mutex;
}

} // namespace

VTDeviceDisplayWidget::VTDeviceDisplayWidget(const QString& modelKey, const QString& serialNumber, QWidget* parent)
    : QWidget(parent)
    , m_knobBackgroundColor(45, 45, 45)
    , m_device(new VTDevice(LanguageUtilities::instance(), this))
    , m_modelKey(modelKey)
    , m_serialNumber(serialNumber)
{
    // Both identifiers are set before a caller can open the device. The device has this view as
    // its Qt parent and is deleted with it.
    m_device->setSoftwareUUID(VTCoreConfiguration::getSoftwareUUID());
    m_device->setCurrentDeviceUUID(modelKey);

    connect(m_device, &VTDevice::sigPrintLog, this, &VTDeviceDisplayWidget::sigPrintLog);
    // The device names what happened; the notice is passed on in the user's words.
    connect(m_device, &VTDevice::sigSoftwareNotification, this, [this](VTDevice* device, const QString& text) {
        Q_EMIT sigSoftwareNotification(device, DeviceTexts::userText(text, m_device->getCurrentDeviceUUID()));
    });
    // The last close turned the screen off, and a keypad keeps that through a restart of the program: it is lit
    // before anything is drawn on it.
    connect(m_device, &VTDevice::sigWriteThreadHasStarted, this, [this] {
        m_device->sendWakeUpScreenPack();
        Q_EMIT sigWriteThreadHasStarted(m_device);
    });
    connect(m_device, &VTDevice::sigClosedHidDeviceConnection, this,
        [this](const QString&) { Q_EMIT sigClosedHidDeviceConnection(m_device); });
    connect(m_device, &VTDevice::sigRefreshDisplay, this, &VTDeviceDisplayWidget::refreshDisplay);
    connect(m_device, &VTDevice::sigHandleKeyEvents, this,
        [this](int code, int state) { Q_EMIT sigHandleKeyEvents(m_device, code, state); });

    setStyleSheet(QStringLiteral("QWidget { background-color: rgb(45, 45, 45); }"));
    // The view filters its own events too, which is what makes the first branch of eventFilter
    // reachable.
    installEventFilter(this);
}

VTDeviceDisplayWidget::~VTDeviceDisplayWidget() = default;

bool VTDeviceDisplayWidget::isModeModel(const QString& modelKey)
{
    // The layout name decides, not a list of keys; a model the catalogue does not know counts as
    // one without modes.
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
    return model && model->layout == QLatin1String("Layout12");
}

VTDevice* VTDeviceDisplayWidget::openDevice(
    int vendorId, int productId, const QString& serialNumber, int usagePage, int usage)
{
    m_device->openHidDevice(vendorId, productId, serialNumber, usagePage, usage);
    return m_device;
}

bool VTDeviceDisplayWidget::closeDevice()
{
    if (m_device->isHidDeviceOpen()) {
        // Both commands need an open connection, so they go out before the close. Calling this on
        // a closed device sends nothing and returns true.
        m_device->sendDisconnectCommand();
        m_device->sendScreenOffPack();
        m_device->closeHidDevice();
    }
    return !m_device->isHidDeviceOpen();
}

bool VTDeviceDisplayWidget::canSendData() const
{
    // Neither refreshDisplay nor enterMode moves a view without mode buttons off
    // DisplayMode::None, so for such a view they leave this false.
    return m_currentMode == DisplayMode::Keystroke && m_canSend;
}

void VTDeviceDisplayWidget::setSwitchLeftRightWidgetHidden(bool hidden)
{
    if (m_switchLeftRightWidget)
        m_switchLeftRightWidget->setHidden(hidden);
}

void VTDeviceDisplayWidget::refreshDisplay()
{
    // The lock is held to the end, through the signals emitted below, and QMutex is not recursive:
    // a slot that calls refreshDisplay directly on this thread would deadlock.
    QMutexLocker locker(&refreshMutex());

    if (isModeModel(m_modelKey) && m_keystrokeModeButton) {
        if (!m_keystrokeModeButton->isChecked()) {
            // The mode change announces keystroke mode and schedules the refresh that does the work.
            m_echo = true;
            m_keystrokeModeButton->setChecked(true);
            return;
        }
        // On the first refresh the button is already checked but no mode has been entered, because
        // buildModeLayout checks it before connecting it. The device is told about keystroke mode
        // here instead.
        if (m_currentMode != DisplayMode::Keystroke) {
            m_device->addModeChangedCommand('2');
            m_currentMode = DisplayMode::Keystroke;
        }
        m_canSend = true;
    }

    // Debug detail, as the navigation moves' names are.
    qDebug() << "void VTDeviceDisplayWidget::refreshDisplay()";
    Q_EMIT sigPrintLog(QStringLiteral("refreshDisplay"));

    // One attached output is enough to go on. The mode state above has been settled even when the
    // refresh stops here.
    if (!m_device->isHidDeviceOpen() && !m_networkKeypad.isAttached())
        return;

    // Both outputs are cleared first, so keys without an action end up blank rather than keeping
    // an old picture.
    m_device->addClearAllCommand();
    clearAllDisplay();
    bool queuedImage = false;
    QList<VTActionCanvasLabel*> shown;
    for (VTActionCanvasLabel* label : qAsConst(m_labels)) {
        if (label->haveAction())
            shown.append(label);
    }
    // Composed and encoded across the cores; queued here in the tiles' order.
    const QList<ImageStruct> images = VTActionCanvasLabel::getImageDataStructs(shown);
    // Pictures and tiles are paired by index, so the list must hold one entry per shown tile,
    // including empty ones.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        VTActionCanvasLabel* label = shown.at(i);
        const ImageStruct& image = images.at(i);
        // A tile without picture data is skipped on both outputs and does not count as queued.
        if (image.data.isEmpty())
            continue;
        m_device->appendSendData(image, false);
        queuedImage = true;
        onSetImage(label->getActionID(), label->getLocation(), 0, 0, image.data);
    }
    // With no picture queued, the batch is finished only for models that the catalogue marks as
    // always needing it.
    if (queuedImage || ModelCatalogue::instance().isFinishAlwaysDevice(m_modelKey))
        m_device->addFinishCommand();
}

void VTDeviceDisplayWidget::changeMode(int code)
{
    VTRadioButton* button = nullptr;
    // The codes are characters, not small numbers: '1' is 49, and a plain 1 falls through to the
    // default and is ignored.
    switch (code) {
    case '1':
        button = m_screensaverModeButton;
        break;
    case '2':
        button = m_keystrokeModeButton;
        break;
    case '3':
        button = m_gifModeButton;
        break;
    default:
        return;
    }
    if (!button)
        return;
    // The device already shows the mode it reports, so its change is applied without a command back. The flag is
    // restored afterwards: when the button was already checked no toggle runs, and a flag left cleared would swallow
    // the user's next mode change.
    m_echo = false;
    // The toggle runs onModeChanged before this call returns, so enterMode sees the cleared flag.
    button->setChecked(true);
    m_echo = true;
}

void VTDeviceDisplayWidget::onModeChanged(bool checked)
{
    // A switch toggles two buttons. Ignoring the one that goes off leaves a single mode change per
    // switch.
    if (!checked)
        return;
    QMutexLocker locker(&m_modeMutex);
    // The buttons are auto-exclusive: the one that was checked is already unchecked when the new one reports.
    if (m_screensaverModeButton && m_screensaverModeButton->isChecked())
        enterMode(DisplayMode::Screensaver);
    else if (m_gifModeButton && m_gifModeButton->isChecked())
        enterMode(DisplayMode::Animation);
    else if (m_keystrokeModeButton && m_keystrokeModeButton->isChecked())
        enterMode(DisplayMode::Keystroke);
}

void VTDeviceDisplayWidget::enterMode(DisplayMode mode)
{
    if (mode == m_currentMode)
        return;

    if (mode == DisplayMode::Keystroke) {
        // Old data is cleared before the mode command is queued, so the clearing cannot take the
        // command with it.
        m_device->clearAllData();
        m_echo = true;
        // Keystroke mode is announced whoever asked for it, so the device always resumes taking key pictures.
        m_device->addModeChangedCommand('2');
        m_currentMode = DisplayMode::Keystroke;
        m_canSend = true;
        if (m_screensaverWidget)
            m_screensaverWidget->hide();
        if (m_gifWidget)
            m_gifWidget->hide();
        if (m_keyGridWidget)
            m_keyGridWidget->show();
        // The refresh is deferred to the event loop because refreshDisplay may itself have caused
        // this mode change and still hold the refresh lock. A direct call would deadlock.
        QTimer::singleShot(0, this, &VTDeviceDisplayWidget::refreshDisplay);
        return;
    }

    const bool screensaver = mode == DisplayMode::Screensaver;
    resetActionCanvasLabelClickState();
    m_canSend = false;
    Q_EMIT sigStopAudioPlay();
    m_device->cancelUpload();
    // A cleared flag suppresses one command and is then set again: a device report of '1' switches
    // the view without sending '1' back.
    if (m_echo)
        m_device->addModeChangedCommand(screensaver ? '1' : '3');
    else
        m_echo = true;
    m_currentMode = mode;

    QWidget* target = screensaver ? m_screensaverWidget : m_gifWidget;
    QWidget* other = screensaver ? m_gifWidget : m_screensaverWidget;
    // The panel takes the key grid's size, so swapping them keeps the view's dimensions.
    if (target && m_keyGridWidget && target->size() != m_keyGridWidget->size())
        target->setFixedSize(m_keyGridWidget->size());
    if (m_keyGridWidget)
        m_keyGridWidget->hide();
    if (other)
        other->hide();
    if (target)
        target->show();
}

void VTDeviceDisplayWidget::onDirectionClicked(int direction)
{
    if (m_device->isHidDeviceOpen())
        m_device->sendChangeDirectionCommand(0, direction);
}

void VTDeviceDisplayWidget::resetActionCanvasLabelClickState()
{
    for (VTActionCanvasLabel* label : qAsConst(m_labels)) {
        // The search stops at the first clicked tile, as this relies on at most one tile being
        // selected.
        if (label->isOnClickStyles()) {
            label->changeToReleaseStyles();
            label->showSelectionHint();
            return;
        }
    }
}

bool VTDeviceDisplayWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == this) {
        if (type == QEvent::MouseButtonPress)
            resetActionCanvasLabelClickState();
    } else if (qobject_cast<VTActionCanvasLabel*>(watched)) {
        // On a tile, a drop, a left press or a right release clears the previous selection. The
        // event itself is still passed on to the tile.
        bool reset = type == QEvent::Drop;
        if (type == QEvent::MouseButtonPress)
            reset = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        else if (type == QEvent::MouseButtonRelease)
            reset = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        if (reset)
            resetActionCanvasLabelClickState();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the mirror on a network keypad ----

void VTDeviceDisplayWidget::onTcpClientConnected(
    QTcpSocket* socket, const QString& vendorId, const QString& productId, const QString& deviceId)
{
    Q_UNUSED(vendorId)
    Q_UNUSED(productId)
    m_networkKeypad.attach(socket);
    qInfo().noquote() << "network keypad" << deviceId << "takes over the view of" << m_modelKey;
    m_networkKeypad.greet();
    // The attached socket lets this refresh past its output check even when no USB device is open.
    refreshDisplay();
}

void VTDeviceDisplayWidget::onTcpClientDisconnected()
{
    m_networkKeypad.detach();
}

void VTDeviceDisplayWidget::sendDataToTcpClient(const QByteArray& message)
{
    m_networkKeypad.send(message);
}

void VTDeviceDisplayWidget::clearAllDisplay()
{
    m_networkKeypad.clearAll();
}

void VTDeviceDisplayWidget::onSetImage(
    const QString& actionID, int location, int column, int row, const QByteArray& jpegBytes)
{
    // The mirror addresses keys by location alone. Besides refreshDisplay, each tile's
    // sigSendImageData leads here, so a single changed key reaches the keypad without a full
    // refresh.
    Q_UNUSED(column)
    Q_UNUSED(row)
    m_networkKeypad.setImage(actionID, location, jpegBytes);
}

void VTDeviceDisplayWidget::onRefrushDisplay()
{
    m_networkKeypad.refresh();
}
