// The key tile as the host of its built-in actions: the dispatch table (actions/actiondispatch.h) decides what a
// press does, the tile carries out what only it can (its signals, its held keys, its worker), and hands everything
// else to the action's plugin.

#include "actions/actiondispatch.h"
#include "actions/actionregistry.h"
#include "actions/actionsettings.h"
#include "actions/builtinactions.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

using namespace vt::actions;

namespace {

// Milliseconds from keyDown() to keyUp() when the action's "longpress" setting is true; the delay
// passed by the caller is then not used.
constexpr int kLongPressReleaseMs = 3015;

// One observer serves all tiles and is told which tile called. Setting an empty one turns
// observing off.
VTActionCanvasLabel::EntryObserver s_entryObserver;

} // namespace

void VTActionCanvasLabel::setEntryObserver(EntryObserver observer)
{
    s_entryObserver = std::move(observer);
}

// The perform methods call this before they check whether the action can run, so the observer also
// hears of presses that then do nothing.
void VTActionCanvasLabel::observeEntry(const char* entry, const QVariantList& arguments)
{
    if (s_entryObserver)
        s_entryObserver(this, QLatin1String(entry), arguments);
}

// Call this again whenever m_device changes. Once the device has closed, no release can arrive
// from it, so whatever the tile holds down is let go here.
void VTActionCanvasLabel::watchDeviceForHeldInput()
{
    // Dropping the former connection first keeps a second call from connecting twice, and keeps
    // the old device from ending input held through the new one. With no device, this is all that
    // happens.
    disconnect(m_deviceClosedConnection);
    if (m_device)
        m_deviceClosedConnection
            = connect(m_device, &VTDevice::sigClosedHidDeviceConnection, this, [this] { endHeldInput(); });
}

// False for an empty tile and for an action whose plugin has been removed for this device. The
// three perform methods return on false before they reach the dispatch or the plugin.
bool VTActionCanvasLabel::actionIsRunnable() const
{
    return !VTPluginManager::isPluginRemoved(getCurrentDeviceUUID(), m_actionData.uuid) && !m_actionData.uuid.isEmpty();
}

// For presses whose two halves arrive separately; performActionKeyUp() is the other half. The
// dispatch returns true when it has dealt with the press itself, and only on false does the plugin
// server get it.
void VTActionCanvasLabel::performActionKeyDown()
{
    observeEntry("performActionKeyDown", {m_location});
    if (!actionIsRunnable())
        return;
    if (!dispatchKeyPress(*this, Press::Down))
        keyDown();
}

void VTActionCanvasLabel::performActionKeyUp()
{
    observeEntry("performActionKeyUp", {m_location});
    if (!actionIsRunnable())
        return;
    if (!dispatchKeyRelease(*this))
        keyUp();
}

// Pressed and released together make a whole press: keyDown(), then keyUp() after a delay.
// Released alone sends just keyUp(), and anything else sends keyDown() with no release to follow.
// An action that the dispatch handles gets Press::Whole in a single call, and the delay plays no
// part.
void VTActionCanvasLabel::performAction(bool isPressed, bool isReleased, int releaseDelayMs)
{
    observeEntry("performAction", {m_location, isPressed, isReleased, releaseDelayMs});
    if (!actionIsRunnable())
        return;
    if (isReleased && !isPressed) {
        keyUp();
        return;
    }
    if (dispatchKeyPress(*this, Press::Whole))
        return;
    keyDown();
    if (!isReleased)
        return;
    // With releaseDelayMs at 100, keyUp() follows after 100 ms, or after 3015 ms if "longpress" is
    // set. The timer is bound to the tile, so a tile destroyed in the meantime sends nothing.
    const int delay
        = readBool(m_actionData.settings, QStringLiteral("longpress")) ? kLongPressReleaseMs : releaseDelayMs;
    // A coarse timer may fire up to 5 % early, which would cut a long press short.
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] { keyUp(); });
}

// Does nothing while there is no plugin server. keyUp() passes the same list of arguments; the
// last one says whether the action contains sub-actions.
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

// ---- what the dispatch reads ----

QString VTActionCanvasLabel::actionIdentifier() const
{
    return m_actionData.uuid;
}

// These are the settings a plugin receives through keyDown(). ownActionSettings() goes past
// getSettings() and returns what is stored in the tile's action data.
QJsonObject VTActionCanvasLabel::actionSettings() const
{
    return getSettings();
}

QJsonObject VTActionCanvasLabel::ownActionSettings() const
{
    return m_actionData.settings;
}

VTDevice* VTActionCanvasLabel::actionDevice() const
{
    return m_device;
}

QString VTActionCanvasLabel::actionModelKey() const
{
    return getCurrentDeviceUUID();
}

// ---- what the dispatch asks of the tile ----

void VTActionCanvasLabel::openParentFolder()
{
    // The tile opens no page itself: it hands its action data to whoever is connected to the
    // signal.
    Q_EMIT doubleClickedReturnAction(m_actionData);
    Q_EMIT sigShowSelectActionTipsWidget();
}

void VTActionCanvasLabel::openChildFolder()
{
    Q_EMIT doubleClickedFolderAction(m_actionData);
    Q_EMIT sigShowSelectActionTipsWidget();
}

void VTActionCanvasLabel::rotateScene()
{
    // What is asked for is a profile switch: the current device goes to the profile that the
    // action names.
    Q_EMIT sigSwitchProfile(getCurrentDeviceUUID(), getActionProfileUUID());
}

void VTActionCanvasLabel::showPreviousPage()
{
    Q_EMIT sigPreviousPage();
}

void VTActionCanvasLabel::showNextPage()
{
    Q_EMIT sigNextPage();
}

void VTActionCanvasLabel::showChosenPage()
{
    Q_EMIT sigGotoPage(getPageIndex());
}

void VTActionCanvasLabel::showDeviceLevel()
{
    Q_EMIT sigUpdateActionProgressDisplay(m_device);
}

void VTActionCanvasLabel::showKnobPressed()
{
    Q_EMIT sigUpdateKnobPressedDisplay(m_device);
}

void VTActionCanvasLabel::runHotkey(Press press)
{
    performHotkey(press);
}

void VTActionCanvasLabel::runHotkeySwitch()
{
    performHotkeySwitch();
}

void VTActionCanvasLabel::runHardwareHotkey(Press press)
{
    performHardwareHotkey(press);
}

void VTActionCanvasLabel::runMultiAction(Press press)
{
    performMultiActionPress(press);
}

// The namespace must be written out in both calls below, as the bare name would find this method
// and call it without end. The queued call captures the text by value, because the worker's string
// may be gone by the time it runs.
void VTActionCanvasLabel::pasteText(const QString& text, bool sendEnter, bool secret)
{
    // The clipboard is the application thread's: a worker's paste waits for it there.
    if (thread() == QThread::currentThread())
        vt::actions::pasteText(text, sendEnter, secret);
    else
        QMetaObject::invokeMethod(
            this, [text, sendEnter, secret] { vt::actions::pasteText(text, sendEnter, secret); }, Qt::QueuedConnection);
}

void VTActionCanvasLabel::playSound(int itemIndex)
{
    Q_EMIT sigStartAudioPlay(this, itemIndex);
}

void VTActionCanvasLabel::stopSound()
{
    Q_EMIT sigStopAudioPlay(QString());
}

void VTActionCanvasLabel::pressPrivatePluginAction(const QString& identifier, const QJsonObject& settings)
{
    Q_EMIT sigKeyDownForPrivatePluginAction(identifier, settings, false);
}

void VTActionCanvasLabel::sendYouTubeChatMessage(const QString& message)
{
    Q_EMIT sigSendYouTubeChatMessage(message);
}

void VTActionCanvasLabel::requestYouTubeViewers()
{
    Q_EMIT sigGetYouTubeViewersCounts();
}

// The command is queued even when the caller is already on the tile's thread, so it has not run
// when this returns. Whatever it captures must live until then.
void VTActionCanvasLabel::onDevice(std::function<void(VTDevice*)> command)
{
    // The device belongs to the application thread: its commands are handed over there.
    QMetaObject::invokeMethod(
        this,
        [this, command] {
            // Checked when the command runs, not when it is queued: the device may close or go in
            // between, and the command is then dropped.
            if (m_device && m_device->isHidDeviceOpen())
                command(m_device);
        },
        Qt::QueuedConnection);
}

// Whether the text is secret comes from the action's registered flags, not from the caller as in
// pasteText().
void VTActionCanvasLabel::onCopyPasteTextData(QString text, bool sendEnterKey)
{
    // The clipboard is the user's: what it held comes back, and a password does not stay on it.
    vt::actions::pasteText(text, sendEnterKey, hasFlag(m_actionData.uuid, ActionFlag::Secret));
}

void VTActionCanvasLabel::onSendString(QString text, bool sendEnterKey)
{
    typeText(text, sendEnterKey);
}

// With enablingCycle 1, cycle mode 0 stops the run at the next press and mode 1 stops it at the
// release, so it lasts while the key is held. With any other enablingCycle, a press during a run
// and the release are both ignored.
void VTActionCanvasLabel::performMultiActionPress(Press press)
{
    const int enablingCycle = readInt(m_actionData.settings, QStringLiteral("enablingCycle"), 0);
    const int cycleMode = getmultiactionCycleModeIndex();
    switch (press) {
    case Press::Down:
        if (!isMultiActionRunning()) {
            // Cleared before starting, so that a stop asked of an earlier run does not end the new
            // one.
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
        // No separate release follows a whole press, so it toggles the run whatever the cycle
        // settings say.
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
    // The count may arrive after the tile has been given another action, and is then ignored.
    if (!isKind(m_actionData.uuid, ActionKind::YouTubeViewers))
        return;
    m_tmpDisplayString = count.isEmpty() ? QStringLiteral("0") : count;
    updateThisPixmap();
    tryToStartMotionGraphMovie();
    sendThisPixmap();
    Q_EMIT tryToUpdateChoosingLabelPixmap(this);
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
    // Two contexts are passed: the inspector's, as the addressee, then the tile's. deleteAction()
    // empties the first.
    VTPluginServer::instance()->sendToPropertyInspector(m_propertyInspectorContext, getContext(), message);
}

void VTActionCanvasLabel::sendToDevice(const QString& command)
{
    // Without an open device the command is dropped; it is not kept for the next opening.
    if (m_device && m_device->isHidDeviceOpen())
        m_device->addLampControlCommand(command, true);
}

void VTActionCanvasLabel::sendToDevice(const QList<unsigned char>& command)
{
    if (m_device && m_device->isHidDeviceOpen())
        m_device->addLampControlCommand(command, true);
}
