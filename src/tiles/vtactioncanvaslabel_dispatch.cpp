#include "actions/actionfamilies.h"
#include "actions/actionsettings.h"
#include "actions/weburl.h"
#include "appcore/utilities.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/input/simulatedmouseevent.h"
#include "platform/system/touchbarcontrol.h"
#include "platform/system/winclipboard.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "tiles/tileuuids.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace vt::actions;

namespace {

Q_LOGGING_CATEGORY(lcDispatch, "vantor.actions")

constexpr unsigned short kReturnKey = 36;
constexpr int kLongPressReleaseMs = 3015;
constexpr unsigned kBrightnessStep = 5;
// The pasting application reads the clipboard after it has seen the paste keys; what the clipboard held before
// comes back once it has had time to.
constexpr int kClipboardRestoreMs = 1000;

VTActionCanvasLabel::EntryObserver s_entryObserver;

} // namespace

void VTActionCanvasLabel::setEntryObserver(EntryObserver observer)
{
    s_entryObserver = std::move(observer);
}

void VTActionCanvasLabel::observeEntry(const char* entry, const QVariantList& arguments)
{
    if (s_entryObserver)
        s_entryObserver(this, QLatin1String(entry), arguments);
}

void VTActionCanvasLabel::watchDeviceForHeldInput()
{
    disconnect(m_deviceClosedConnection);
    if (m_device)
        m_deviceClosedConnection
            = connect(m_device, &VTDevice::sigClosedHidDeviceConnection, this, [this] { endHeldInput(); });
}

void VTActionCanvasLabel::performActionKeyDown()
{
    observeEntry("performActionKeyDown", {m_location});
    if (VTPluginManager::isPluginRemoved(getCurrentDeviceUUID(), m_actionData.uuid) || m_actionData.uuid.isEmpty())
        return;
    if (!dispatchBuiltIn(Press::Down))
        keyDown();
}

void VTActionCanvasLabel::performActionKeyUp()
{
    observeEntry("performActionKeyUp", {m_location});
    if (VTPluginManager::isPluginRemoved(getCurrentDeviceUUID(), m_actionData.uuid) || m_actionData.uuid.isEmpty())
        return;
    const QString& uuid = m_actionData.uuid;
    if (isHardwareHotkeyFamily(uuid))
        performHardwareHotkey(Press::Up);
    else if (uuid == vt::tiles::kMultiActionRoutine)
        performMultiActionPress(Press::Up);
    else if (isHotkeyFamily(uuid))
        performHotkey(Press::Up);
    else
        keyUp();
}

void VTActionCanvasLabel::performAction(bool isPressed, bool isReleased, int releaseDelayMs)
{
    observeEntry("performAction", {m_location, isPressed, isReleased, releaseDelayMs});
    if (VTPluginManager::isPluginRemoved(getCurrentDeviceUUID(), m_actionData.uuid) || m_actionData.uuid.isEmpty())
        return;
    if (isReleased && !isPressed) {
        keyUp();
        return;
    }
    if (dispatchBuiltIn(Press::Whole))
        return;
    keyDown();
    if (!isReleased)
        return;
    const int delay
        = readBool(m_actionData.settings, QStringLiteral("longpress")) ? kLongPressReleaseMs : releaseDelayMs;
    QTimer::singleShot(delay, this, [this] { keyUp(); });
}

bool VTActionCanvasLabel::dispatchBuiltIn(Press press)
{
    const QString& uuid = m_actionData.uuid;
    if (isBuiltIn(uuid, "profile.backtoparent")) {
        emit doubleClickedReturnAction(m_actionData);
        emit sigShowSelectActionTipsWidget();
    } else if (isBuiltIn(uuid, "profile.openchild")) {
        emit doubleClickedFolderAction(m_actionData);
        emit sigShowSelectActionTipsWidget();
    } else if (isBuiltIn(uuid, "profile.rotate")) {
        emit sigSwitchProfile(getCurrentDeviceUUID(), getActionProfileUUID());
    } else if (isBuiltIn(uuid, "page.previous")) {
        emit sigPreviousPage();
    } else if (isBuiltIn(uuid, "page.next")) {
        emit sigNextPage();
    } else if (uuid == vt::tiles::kPageGoto) {
        emit sigGotoPage(getPageIndex());
    } else if (uuid == vt::tiles::kDeviceBrightness) {
        const int index = readInt(m_actionData.settings, QStringLiteral("actionIdx"), 0);
        if (m_device && (index == 0 || index == 1)) {
            if (index == 0)
                m_device->increaseBrightness(kBrightnessStep);
            else
                m_device->decreaseBrightness(kBrightnessStep);
            emit sigUpdateActionProgressDisplay(m_device);
        }
    } else if (isBuiltIn(uuid, "system.website")) {
        performWebsite();
    } else if (isHotkeyFamily(uuid)) {
        performHotkey(press);
    } else if (uuid == vt::tiles::kHotkeySwitch) {
        performHotkeySwitch();
    } else if (isHardwareHotkeyFamily(uuid)) {
        performHardwareHotkey(press);
    } else if (isBuiltIn(uuid, "system.open")) {
        performOpen();
    } else if (isTextFamily(uuid)) {
        performText();
    } else if (uuid == vt::tiles::kMultimedia) {
        performMultimedia();
    } else if (isBuiltIn(uuid, "mouse.event")) {
        performMouseEvent();
    } else if (isBuiltIn(uuid, "soundboard.playaudio")) {
        performPlaySound();
    } else if (isBuiltIn(uuid, "soundboard.stopaudioplay")) {
        emit sigStopAudioPlay(QString());
    } else if (const TouchBarFunction function = touchBarFunction(uuid)) {
        TouchBarControl control;
        (control.*function)();
    } else if (uuid == vt::tiles::kMultiActionRoutine) {
        performMultiActionPress(press);
    } else if (uuid == vt::tiles::kMultiActionRandom) {
        // Nothing on any press.
    } else if (isObsFamily(uuid)) {
        emit sigKeyDownForPrivatePluginAction(uuid, getSettings(), false);
    } else if (isBuiltIn(uuid, "youtube.chatmessage")) {
        emit sigSendYouTubeChatMessage(getYouTubeChatMessage());
    } else if (isBuiltIn(uuid, "youtube.viewers")) {
        emit sigGetYouTubeViewersCounts();
    } else {
        return false;
    }
    return true;
}

void VTActionCanvasLabel::keyDown()
{
    if (VTPluginServer* server = VTPluginServer::instance())
        server->keyDown(getActionUUID(), getContext(), getCurrentDeviceUUID(), m_controller, getSettings(), m_column,
            m_row, getState(), !m_actionData.actions.isEmpty());
}

void VTActionCanvasLabel::keyUp()
{
    if (VTPluginServer* server = VTPluginServer::instance())
        server->keyUp(getActionUUID(), getContext(), getCurrentDeviceUUID(), m_controller, getSettings(), m_column,
            m_row, getState(), !m_actionData.actions.isEmpty());
}

void VTActionCanvasLabel::performText()
{
    const QString text = getTextActionText();
    const bool enter = getTextActionIsSendingEnter();
    if (getTextActionUseCopyAndPaste())
        onCopyPasteTextData(text, enter);
    else
        onSendString(text, enter);
}

void VTActionCanvasLabel::onCopyPasteTextData(QString text, bool sendEnterKey)
{
    // The clipboard is the user's: what it held comes back, and a password does not stay on it.
    std::shared_ptr<QMimeData> previous(WinClipboard::snapshot().release());
    WinClipboard clipboard;
    clipboard.copy(text, isPasswordAction(m_actionData.uuid));
    QList<QString> paste = clipboard.getPasteCommand();
    SimulatedKeyboardEvent keyboard;
    keyboard.implementSimulateKeyboardInput(paste, true);
    if (sendEnterKey)
        keyboard.sendKey(kReturnKey, true);
    QTimer::singleShot(kClipboardRestoreMs, [previous, text] {
        // Only the text this paste put there is replaced; a newer copy of the user's stays.
        if (WinClipboard::text() != text)
            return;
        std::unique_ptr<QMimeData> content;
        if (previous) {
            content = std::make_unique<QMimeData>();
            for (const QString& format : previous->formats())
                content->setData(format, previous->data(format));
        }
        WinClipboard::restore(std::move(content));
    });
}

void VTActionCanvasLabel::onSendString(QString text, bool sendEnterKey)
{
    SimulatedKeyboardEvent keyboard;
    keyboard.sendString(text);
    if (sendEnterKey)
        keyboard.sendKey(kReturnKey, true);
}

void VTActionCanvasLabel::performWebsite()
{
    openWebsite(getWebActionUrl(), getWebActionIsOpenInBrowser());
}

void VTActionCanvasLabel::openWebsite(QString address, bool inBrowser)
{
    // Only web addresses leave the application.
    if (!isWebAddress(address)) {
        qCWarning(lcDispatch) << "The website action's address is no web address:" << address;
        return;
    }
    // The log names the site, not what an address may carry for it (a user name and password, a query).
    const QString site = QUrl(address.trimmed(), QUrl::TolerantMode)
                             .toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (inBrowser) {
        qCInfo(lcDispatch).noquote() << "Website key: opening" << site << "in the browser";
        Utilities::openWebUrl(address);
    } else {
        qCInfo(lcDispatch).noquote() << "Website key: sending a GET request to" << site;
        Utilities::sendHttpReqult(address, 2);
    }
}

QList<QString> VTActionCanvasLabel::openArguments(const QJsonObject& settings)
{
    QList<QString> arguments;
    const QStringList parts
        = readString(settings, QStringLiteral("appArguments")).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            arguments.append(part.trimmed());
    }
    return arguments;
}

void VTActionCanvasLabel::performOpen()
{
    Utilities::openFile(getOpenActionUrl(), readBool(m_actionData.settings, QStringLiteral("isCmd")),
        openArguments(m_actionData.settings));
}

void VTActionCanvasLabel::performMultimedia()
{
    static const unsigned short codes[] = {177, 179, 176, 178, 173, 175, 174};
    const int index = getMultimediaActionIndex();
    if (index < 0 || index > 6)
        return;
    SimulatedKeyboardEvent().sendKey(codes[index], false);
    if (index == 4 && ModelCatalogue::instance().isKnobScreenDevice(getCurrentDeviceUUID()))
        emit sigUpdateKnobPressedDisplay(m_device);
    else if (index == 5 || index == 6)
        emit sigUpdateActionProgressDisplay(m_device);
}

void VTActionCanvasLabel::performMouseEvent()
{
    performMouseEvent(getSettings());
}

void VTActionCanvasLabel::performMouseEvent(const QJsonObject& settings)
{
    const int event = readInt(settings, QStringLiteral("mouseEventIndex"), -1);
    const int button = readInt(settings, QStringLiteral("mouseButtonIndex"), -1);
    const int mode = readInt(settings, QStringLiteral("mouseRadioButtonIndex"), -1);
    const int x = readInt(settings, QStringLiteral("xCoordinate"), -1);
    const int y = readInt(settings, QStringLiteral("yCoordinate"), -1);
    SimulatedMouseEvent mouse;
    if (event == 0 && button == 0)
        mouse.simulateMouseClick(0, x, y, mode != 2, mode != 1, false);
    else if (event == 0 && button >= 1 && button <= 5)
        mouse.simulateMouseClick(button, x, y, true, true, false);
    else if (event == 1 && button >= 0 && button <= 5)
        mouse.simulateMouseDoubleClick(button, x, y, false);
    else if (event == 2 && x >= 0 && y >= 0)
        mouse.simulateMouseMove(x, y, true);
    else if (event == 3 && (button == 0 || button == 1))
        mouse.simulateMouseWheelMovement(
            button == 0 ? 2 : 3, readInt(settings, QStringLiteral("amountOfWheelMovement"), 0));
}

void VTActionCanvasLabel::performPlaySound()
{
    const QFileInfo file(getSoundboardActionFileUrl());
    if (!file.exists()) {
        qCCritical(lcDispatch) << "音频文件不存在";
        return;
    }
    if (!file.isFile()) {
        qCCritical(lcDispatch) << "无法识别当前音频文件路径！";
        return;
    }
    emit sigStartAudioPlay(this, -1);
}

void VTActionCanvasLabel::performMultiActionPress(Press press)
{
    const int enablingCycle = readInt(m_actionData.settings, QStringLiteral("enablingCycle"), 0);
    const int cycleMode = getmultiactionCycleModeIndex();
    switch (press) {
    case Press::Down:
        if (!isMultiActionRunning()) {
            clearStopFlags();
            startPerformMultiAction();
        } else if (enablingCycle == 1 && cycleMode == 0) {
            stopPerformMultiAction();
        }
        break;
    case Press::Up:
        if (enablingCycle == 1 && cycleMode == 1)
            stopPerformMultiAction();
        break;
    case Press::Whole:
        if (isMultiActionRunning()) {
            stopPerformMultiAction();
        } else {
            clearStopFlags();
            startPerformMultiAction();
        }
        break;
    }
}

void VTActionCanvasLabel::setYouTubeViewersCounts(const QString& count)
{
    if (!isBuiltIn(m_actionData.uuid, "youtube.viewers"))
        return;
    m_tmpDisplayString = count.isEmpty() ? QStringLiteral("0") : count;
    updateThisPixmap();
    tryToStartMotionGraphMovie();
    sendThisPixmap();
    emit tryToUpdateChoosingLabelPixmap(this);
}

void VTActionCanvasLabel::propertyInspectorDidAppear()
{
    observeEntry("propertyInspectorDidAppear", {m_location});
    VTPluginServer::instance()->propertyInspectorDidAppear(getActionUUID(), getContext(), getCurrentDeviceUUID());
}

void VTActionCanvasLabel::propertyInspectorDidDisappear()
{
    observeEntry("propertyInspectorDidDisappear", {m_location});
    VTPluginServer::instance()->propertyInspectorDidDisappear(getActionUUID(), getContext(), getCurrentDeviceUUID());
}

void VTActionCanvasLabel::sendToPlugin(const QString& message)
{
    VTPluginServer::instance()->sendToPlugin(getActionUUID(), getContext(), message);
}

void VTActionCanvasLabel::sendToPropertyInspector(const QString& message)
{
    VTPluginServer::instance()->sendToPropertyInspector(m_propertyInspectorContext, getContext(), message);
}

void VTActionCanvasLabel::sendToDevice(const QString& command)
{
    if (m_device && m_device->isHidDeviceOpen())
        m_device->addLampControlCommand(command, true);
}

void VTActionCanvasLabel::sendToDevice(const QList<unsigned char>& command)
{
    if (m_device && m_device->isHidDeviceOpen())
        m_device->addLampControlCommand(command, true);
}
