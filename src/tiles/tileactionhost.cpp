// The key tile's actions: the dispatch tables decide what a press does, this object carries out what the tile's
// built-in actions ask for, and hands everything else to the action's plugin.

#include "tiles/tileactionhost.h"

#include "actions/actiondispatch.h"
#include "actions/actionregistry.h"
#include "actions/actionsettings.h"
#include "actions/builtinactions.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tilemodel.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

using namespace vt::actions;

namespace {

constexpr int kLongPressReleaseMs = 3015;
constexpr int kDialUpDelayMs = 50;
constexpr int kRotationImageMs = 400;
// The group's "Index" is saved once no knob event has come for this long.
constexpr int kGroupIndexSaveMs = 500;
const char* const kGroupIndexSaveTimer = "knobGroupIndexSave";

// One observer serves the hosts of all tiles; while it is empty, observeEntry does nothing.
TileActionHost::EntryObserver s_entryObserver;

// The rotation pictures' plain images come back 400 ms after the latest one; every knob shown meanwhile is re-sent.
struct RotationResend
{
    QPointer<QTimer> timer;
    QList<QPointer<VTActionCanvasLabel>> tiles;
};

RotationResend& rotationResend()
{
    static RotationResend state;
    if (!state.timer) {
        state.timer = new QTimer(QCoreApplication::instance());
        state.timer->setSingleShot(true);
        QObject::connect(state.timer, &QTimer::timeout, [] {
            // The list is emptied before anything is sent, so a tile added during the resend waits
            // for the next round and the loop runs over a list nobody changes.
            const QList<QPointer<VTActionCanvasLabel>> tiles = std::exchange(rotationResend().tiles, {});
            for (const QPointer<VTActionCanvasLabel>& tile : tiles) {
                // A tile deleted during the 400 ms has become null in its QPointer and is skipped.
                if (tile)
                    tile->sendThisPixmap();
            }
        });
    }
    return state;
}

// The running plugin whose folder lists the action; an empty entry when none runs.
PluginCode runningPluginOf(const QString& actionUUID)
{
    // The release check comes first, so instance() is not called once the manager is reported
    // gone.
    VTPluginManager* manager = VTPluginManager::isInstancePointerRelease() ? nullptr : VTPluginManager::instance();
    if (!manager)
        return {};
    const QString folder = manager->findPluginPathByUUID(actionUUID);
    if (folder.isEmpty())
        return {};
    const QFileInfo info(folder);
    return manager->getPluginCode(info.fileName(), info.absolutePath());
}

} // namespace

// The tile is the QObject parent, so the host goes with it. The hotkey player follows the host,
// and its two lambdas ask the tile at each call, so a changed hotkey or device is seen without
// telling the player.
TileActionHost::TileActionHost(VTActionCanvasLabel& tile, TileModel& model)
    : QObject(&tile)
    , m_tile(tile)
    , m_model(model)
    , m_hotkeys {this, [this] { return m_tile.getHotkeyActionValues(0); }, [this] { return m_tile.getCurrentDevice(); }}
{ }

void TileActionHost::setEntryObserver(EntryObserver observer)
{
    s_entryObserver = std::move(observer);
}

void TileActionHost::observeEntry(const char* entry, const QVariantList& arguments)
{
    if (s_entryObserver)
        s_entryObserver(&m_tile, QLatin1String(entry), arguments);
}

void TileActionHost::followDevice()
{
    // The old connection is cut first; otherwise the closing of a device the tile has left would
    // end input held on its present one.
    disconnect(m_deviceClosedConnection);
    if (VTDevice* device = m_tile.getCurrentDevice())
        m_deviceClosedConnection
            = connect(device, &VTDevice::sigClosedHidDeviceConnection, this, [this] { endHeldInput(); });
}

void TileActionHost::endHeldInput()
{
    // A knob group's index still waiting to be saved is saved before the action or the tile goes.
    if (auto* save = findChild<QTimer*>(QLatin1String(kGroupIndexSaveTimer), Qt::FindDirectChildrenOnly);
        save && save->isActive()) {
        // Stopped before saving, so the timer does not write the same record a second time, or
        // write it after the action has changed.
        save->stop();
        VTProfileManager::instance()->onInsertAction(m_model.profileName, m_model.profilePath, m_model.record);
    }
    m_hotkeys.releaseAll();
}

void TileActionHost::endRuns()
{
    // The stop request has to come before the wait, which would otherwise last as long as the run
    // itself.
    stopPerformMultiAction();
    m_multiAction.waitForWorkers();
}

// Keys check this first: a cell without an action, or one whose plugin was removed for this
// device, reacts to neither press nor release.
bool TileActionHost::actionIsRunnable() const
{
    return !VTPluginManager::isPluginRemoved(m_tile.getCurrentDeviceUUID(), m_model.record.uuid)
        && !m_model.record.uuid.isEmpty();
}

// ---- device input ----

void TileActionHost::performActionKeyDown()
{
    observeEntry("performActionKeyDown", {m_model.location});
    if (!actionIsRunnable())
        return;
    // A press goes one way only: the plugin hears of it just when the dispatch did not take it as
    // a built-in action.
    if (!dispatchKeyPress(*this, Press::Down))
        keyDown();
}

void TileActionHost::performActionKeyUp()
{
    observeEntry("performActionKeyUp", {m_model.location});
    if (!actionIsRunnable())
        return;
    if (!dispatchKeyRelease(*this))
        keyUp();
}

// For devices that report a press in one call. A release alone goes straight to keyUp; other calls
// are offered to the dispatch as a whole press. What it does not take becomes a keyDown, followed
// by a delayed keyUp if isReleased is set.
void TileActionHost::performAction(bool isPressed, bool isReleased, int releaseDelayMs)
{
    observeEntry("performAction", {m_model.location, isPressed, isReleased, releaseDelayMs});
    if (!actionIsRunnable())
        return;
    if (isReleased && !isPressed) {
        keyUp();
        return;
    }
    if (dispatchKeyPress(*this, Press::Whole))
        return;
    keyDown();
    // Without isReleased the key counts as still down, and the keyUp is left to a later call.
    if (!isReleased)
        return;
    // The "longpress" setting overrides the caller's delay: with releaseDelayMs = 50 the keyUp
    // still comes after 3015 ms.
    const int delay
        = readBool(m_model.record.settings, QStringLiteral("longpress")) ? kLongPressReleaseMs : releaseDelayMs;
    // A coarse timer may fire up to 5 % early, which would cut a long press short.
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] { keyUp(); });
}

void TileActionHost::performActionKnob(KnobActionType type, bool isPressed)
{
    observeEntry("performActionKnob", {m_model.location, static_cast<int>(type), isPressed});
    if (isController(m_model.controller, Controller::Knob))
        dispatchKnob(*this, type, isPressed);
}

// ---- the plugin's events ----

void TileActionHost::keyDown()
{
    // Without a server the event is dropped. The last argument tells whether the record holds
    // sub-actions; keyUp passes the same values, so the two events of a press match.
    if (VTPluginServer* server = VTPluginServer::instance())
        server->keyDown(m_model.actionUUID(), m_tile.getContext(), m_tile.getCurrentDeviceUUID(), m_model.controller,
            m_model.settings(), m_model.column, m_model.row, m_model.state(), !m_model.record.actions.isEmpty());
}

void TileActionHost::keyUp()
{
    if (VTPluginServer* server = VTPluginServer::instance())
        server->keyUp(m_model.actionUUID(), m_tile.getContext(), m_tile.getCurrentDeviceUUID(), m_model.controller,
            m_model.settings(), m_model.column, m_model.row, m_model.state(), !m_model.record.actions.isEmpty());
}

void TileActionHost::dialDown()
{
    if (VTPluginServer* server = VTPluginServer::instance())
        server->dialDown(m_model.actionUUID(), m_tile.getContext(), m_tile.getCurrentDeviceUUID(), m_model.controller,
            m_model.settings(), m_model.column, m_model.row);
}

void TileActionHost::dialUp()
{
    if (VTPluginServer* server = VTPluginServer::instance())
        server->dialUp(m_model.actionUUID(), m_tile.getContext(), m_tile.getCurrentDeviceUUID(), m_model.controller,
            m_model.settings(), m_model.column, m_model.row);
}

void TileActionHost::dialRotate(int ticks, bool pressed)
{
    if (VTPluginServer* server = VTPluginServer::instance())
        server->dialRotate(m_model.actionUUID(), m_tile.getContext(), m_tile.getCurrentDeviceUUID(), m_model.controller,
            m_model.settings(), m_model.column, m_model.row, ticks, pressed);
}

void TileActionHost::propertyInspectorDidAppear()
{
    observeEntry("propertyInspectorDidAppear", {m_model.location});
    VTPluginServer::instance()->propertyInspectorDidAppear(
        m_model.actionUUID(), m_tile.getContext(), m_tile.getCurrentDeviceUUID());
}

void TileActionHost::propertyInspectorDidDisappear()
{
    observeEntry("propertyInspectorDidDisappear", {m_model.location});
    VTPluginServer::instance()->propertyInspectorDidDisappear(
        m_model.actionUUID(), m_tile.getContext(), m_tile.getCurrentDeviceUUID());
}

// ---- what the dispatch reads ----

QString TileActionHost::actionIdentifier() const
{
    return m_model.record.uuid;
}

QString TileActionHost::actionInstanceID() const
{
    return m_model.record.actionID;
}

QJsonObject TileActionHost::actionSettings() const
{
    return m_model.settings();
}

QJsonObject TileActionHost::ownActionSettings() const
{
    // Reads the record directly, where actionSettings asks the model.
    return m_model.record.settings;
}

VTDevice* TileActionHost::actionDevice() const
{
    return m_tile.getCurrentDevice();
}

QString TileActionHost::actionModelKey() const
{
    return m_tile.getCurrentDeviceUUID();
}

// ---- what the dispatch asks for ----

void TileActionHost::openParentFolder()
{
    Q_EMIT returnFolderOpened(m_model.record);
    Q_EMIT selectionHintWanted();
}

void TileActionHost::openChildFolder()
{
    Q_EMIT childFolderOpened(m_model.record);
    Q_EMIT selectionHintWanted();
}

void TileActionHost::rotateScene()
{
    Q_EMIT sceneWanted(m_tile.getCurrentDeviceUUID(), m_model.actionProfileUUID());
}

void TileActionHost::showPreviousPage()
{
    Q_EMIT previousPageWanted();
}

void TileActionHost::showNextPage()
{
    Q_EMIT nextPageWanted();
}

void TileActionHost::showChosenPage()
{
    Q_EMIT pageWanted(m_model.pageIndex());
}

void TileActionHost::showDeviceLevel()
{
    Q_EMIT levelDisplayWanted(m_tile.getCurrentDevice());
}

void TileActionHost::showKnobPressed()
{
    Q_EMIT knobPressedDisplayWanted(m_tile.getCurrentDevice());
}

void TileActionHost::runHotkey(Press press)
{
    // Only the value 1 holds and repeats the keys; a missing setting reads as -1 and plays the
    // chord once.
    const bool repeatMode = readInt(m_model.settings(), QStringLiteral("hotkeyRadioButtonIndex"), -1) == 1;
    m_hotkeys.playHotkey(press, m_tile.getHotkeyActionValues(0), repeatMode);
}

void TileActionHost::runHotkeySwitch()
{
    // Alternates between two hotkey records: with "Index" 0, record 0 is played and 1 is stored,
    // and the next press plays record 1 and stores 0. The settings are a copy, so the change
    // counts only once setSettings has taken it.
    QJsonObject settings = m_model.settings();
    const int index = readInt(settings, QStringLiteral("Index"), 0);
    HotkeyPlayer::playChord(m_tile.getHotkeyActionValues(index));
    const int next = index == 0 ? 1 : 0;
    settings.insert(QStringLiteral("Index"), next);
    m_tile.setSettings(settings);
    Q_EMIT hotkeySwitchTurned(next);
    // Comes after the new index is stored, so that the picture is made and sent for the hotkey
    // that is now next.
    m_tile.updateThisPixmap();
    m_tile.sendThisPixmap();
}

void TileActionHost::runHardwareHotkey(Press press)
{
    performHardwareHotkey(press);
}

void TileActionHost::performHardwareHotkey(Press press, int record)
{
    m_hotkeys.playHardwareHotkey(press, m_tile.getHotkeyActionValues(record));
}

// With enablingCycle 1, cycle mode 0 is a toggle, where a second Down stops the run, and mode 1
// runs while the key is held, where Up stops it. In other cases a Down during a run is ignored. A
// whole press starts or stops whatever the mode.
void TileActionHost::runMultiAction(Press press)
{
    const int enablingCycle = readInt(m_model.record.settings, QStringLiteral("enablingCycle"), 0);
    const int cycleMode = m_model.multiactionCycleModeIndex();
    switch (press) {
    case Press::Down:
        if (!isMultiActionRunning()) {
            // Cleared before the start so that a stop left over from an earlier run does not count
            // against the new one.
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

// Called from a worker, this returns before the text is pasted, so the caller must not count on it
// having arrived.
void TileActionHost::pasteText(const QString& text, bool sendEnter, bool secret)
{
    // The clipboard is the application thread's: a worker's paste waits for it there.
    if (thread() == QThread::currentThread())
        vt::actions::pasteText(text, sendEnter, secret);
    else
        QMetaObject::invokeMethod(
            this, [text, sendEnter, secret] { vt::actions::pasteText(text, sendEnter, secret); }, Qt::QueuedConnection);
}

void TileActionHost::playSound(int itemIndex)
{
    Q_EMIT soundWanted(itemIndex);
}

void TileActionHost::stopSound()
{
    Q_EMIT soundStopWanted(QString());
}

void TileActionHost::pressPrivatePluginAction(const QString& identifier, const QJsonObject& settings)
{
    Q_EMIT privatePluginPressed(identifier, settings, false);
}

void TileActionHost::sendYouTubeChatMessage(const QString& message)
{
    Q_EMIT youTubeChatMessageWanted(message);
}

void TileActionHost::requestYouTubeViewers()
{
    Q_EMIT youTubeViewersWanted();
}

// Queued even when called on the application thread, so the command runs after this returns, in
// the order of the calls. The device is looked up only then: a command for one that was closed or
// taken away meanwhile is dropped.
void TileActionHost::onDevice(std::function<void(VTDevice*)> command)
{
    // The device belongs to the application thread: its commands are handed over there.
    QMetaObject::invokeMethod(
        this,
        [this, command] {
            VTDevice* device = m_tile.getCurrentDevice();
            if (device && device->isHidDeviceOpen())
                command(device);
        },
        Qt::QueuedConnection);
}

// ---- the multi-action ----

void TileActionHost::startPerformMultiAction()
{
    // The worker gets its own plan, filled in before the start, so later edits of the model do not
    // reach a run in progress.
    MultiActionWorker::Plan plan;
    const int delay = m_model.multiactionCycleDelayIndex();
    const int passes = m_model.multiactionCycleNumberIndex();
    plan.cycling = m_model.multiactionCycleIndex() == 1;
    // A delay of 0 or less becomes 100 ms, so that passes do not follow one another without a
    // pause.
    plan.passPauseMs = delay > 0 ? delay : 100;
    // Values below 2, unset ones included, mean a single pass.
    plan.passCount = passes >= 2 ? passes : 1;
    plan.cycleMode = m_model.multiactionCycleModeIndex();
    plan.items = m_model.record.actions;
    const QString modelKey = m_tile.getCurrentDeviceUUID();
    plan.deviceId = Utilities::getDeviceInfo(modelKey).value(QLatin1String("id")).toString();
    // When the device information holds no "id", the model key stands in, so the plan does not
    // start with an empty identifier.
    if (plan.deviceId.isEmpty())
        plan.deviceId = modelKey;
    const QPair<int, int> cell = Utilities::getCoordinatesByLocation(modelKey, m_model.location);
    plan.column = cell.first;
    plan.row = cell.second;
    m_multiAction.start(plan);
}

bool TileActionHost::isPluginRunningFor(const QString& identifier) const
{
    return runningPluginOf(identifier).webSocket != nullptr;
}

bool TileActionHost::isSupportedInMultiActions(const QString& identifier) const
{
    VTPluginManager* manager = VTPluginManager::instance();
    if (!manager)
        return true;
    const QJsonValue supported
        = manager->findActionDataFromPluginByUUID(identifier).value(QLatin1String("SupportedInMultiActions"));
    // Only an explicit false rules an action out; a missing entry or one that is not a boolean
    // counts as supported.
    return !supported.isBool() || supported.toBool();
}

// Gives the identifier back at once, while storing it in the record is queued to the host's
// thread. The caller can go on using it before the record has it.
QString TileActionHost::giveItemActionID(const QJsonObject& item, int index)
{
    const QString actionID = VTProfileManager::instance()->getTheUniqueActionID();
    QMetaObject::invokeMethod(
        this, [this, item, index, actionID] { storeMultiActionItemID(item, index, actionID); }, Qt::QueuedConnection);
    return actionID;
}

void TileActionHost::postToPlugin(const QString& identifier, const QString& message)
{
    // Sockets belong to the application thread; the plugin is looked up again there, so a plugin gone meanwhile gets
    // nothing.
    QMetaObject::invokeMethod(
        this,
        [identifier, message] {
            QWebSocket* socket = runningPluginOf(identifier).webSocket;
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->sendTextMessage(message);
        },
        Qt::QueuedConnection);
}

// Runs some time after the identifier was made, so the items may have been moved, edited or
// removed since. The match is by full content, not by index alone.
void TileActionHost::storeMultiActionItemID(const QJsonObject& item, int index, const QString& actionID)
{
    QJsonArray items = m_model.record.actions;
    // The item the identifier was made for: at its old index when it is still there, else wherever it moved.
    int found = index < items.size() && items.at(index).toObject() == item ? index : -1;
    // Searched only when the old index no longer fits; the first item with equal content is taken.
    for (int i = 0; found < 0 && i < items.size(); ++i) {
        if (items.at(i).toObject() == item)
            found = i;
    }
    // An item that was edited or deleted meanwhile matches nothing, and its identifier is dropped
    // rather than put on another item.
    if (found < 0)
        return;
    // The list is a copy, so the changed item reaches the tile only through setMultiActionData.
    QJsonObject updated = item;
    updated.insert(QStringLiteral("ActionID"), actionID);
    items[found] = updated;
    m_tile.setMultiActionData(items);
}

// ---- what the knob's actions ask for ----

void TileActionHost::showDeviceBrightness()
{
    Q_EMIT brightnessDisplayWanted(m_tile.getCurrentDevice());
}

void TileActionHost::showMicrophoneLevel()
{
    Q_EMIT microphoneDisplayWanted(m_tile.getCurrentDevice());
}

void TileActionHost::showRotationPicture(KnobActionType type)
{
    sendRotationImage(type);
}

void TileActionHost::showNextScene()
{
    Q_EMIT nextSceneWanted(m_tile.getCurrentDeviceUUID());
}

void TileActionHost::runHardwareHotkeyRecord(int record)
{
    // A knob event has no release of its own, so the whole press lets the hotkey player send the
    // release after its delay.
    performHardwareHotkey(Press::Whole, record);
}

void TileActionHost::runKnobGroup(KnobActionType type)
{
    handleKnobOperatingGroupAction(type);
}

void TileActionHost::pressDial()
{
    dialDown();
    // The plugin gets its dialUp 50 ms after the dialDown without waiting here; if the host goes
    // first, the timer's call is dropped.
    QTimer::singleShot(kDialUpDelayMs, this, [this] { dialUp(); });
}

void TileActionHost::rotateDial(int ticks, bool pressed)
{
    dialRotate(ticks, pressed);
}

// Lets one knob serve several actions: turning it runs the selected item, pressing it selects the
// next one. The selection lives in the record's "Index" setting.
void TileActionHost::handleKnobOperatingGroupAction(KnobActionType type)
{
    const QJsonArray items = m_model.record.actions;
    const int count = int(items.size());
    int index = readInt(m_model.record.settings, QStringLiteral("Index"), 0);
    if ((type == KnobClockwise || type == KnobCounterClockwise) && count > 0) {
        // An index outside the list, left over when items were removed, gives an empty object;
        // that has no "UUID", so nothing is run.
        const QJsonObject item = index >= 0 && index < count ? items.at(index).toObject() : QJsonObject();
        if (!item.value(QLatin1String("UUID")).toString().isEmpty()
            && isController(m_model.controller, Controller::Knob))
            dispatchKnobItem(*this, type, item);
    } else if (type == KnobPress && count > 0) {
        // Wraps round at the end: with three items, index 2 becomes 3 % 3 = 0.
        index = (index + 1) % count;
        // The model's selection is kept in step with the setting before the item's picture is
        // asked for and sent.
        m_model.selectedItemIndex = index;
        QImage image = m_tile.getMultiActionSendItemImage(index);
        m_tile.sendThisPixmap(image);
        m_tile.tryToStartMotionGraphMovie();
    }
    // The record in memory is right at once; only the write to the profile store is put off.
    m_model.record.settings.insert(QStringLiteral("Index"), index);
    saveKnobGroupIndexLater();
}

void TileActionHost::saveKnobGroupIndexLater()
{
    // A turn is many events; the store writes the index once the knob rests, not at every tick.
    auto* timer = findChild<QTimer*>(QLatin1String(kGroupIndexSaveTimer), Qt::FindDirectChildrenOnly);
    // The timer is made once per host and found again by its name, which is also how endHeldInput
    // finds a save still waiting.
    if (!timer) {
        timer = new QTimer(this);
        timer->setObjectName(QLatin1String(kGroupIndexSaveTimer));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] {
            // Reads the model when the timer fires, so it saves the latest index and not the one
            // that started the timer.
            VTProfileManager::instance()->onInsertAction(m_model.profileName, m_model.profilePath, m_model.record);
        });
    }
    // Starting a running timer begins its 500 ms anew, so the save follows the last event and not
    // the first.
    timer->start(kGroupIndexSaveMs);
}

void TileActionHost::sendRotationImage(KnobActionType type)
{
    RotationResend& resend = rotationResend();
    // The timer is shared by the knobs, so turning one also puts off the plain pictures of the
    // others. It is started before the early returns below, so this tile gets its plain picture
    // back even when no rotation picture could be drawn.
    resend.timer->stop();
    resend.timer->start(kRotationImageMs);
    // Every knob shown with a rotation picture gets its plain image back, not only the latest one.
    resend.tiles.removeAll(QPointer<VTActionCanvasLabel>());
    // A quick turn comes here many times; the check keeps the tile in the list once, so it is sent
    // once.
    if (!resend.tiles.contains(&m_tile))
        resend.tiles.append(&m_tile);

    static const char* const pictures[]
        = {":/images/knob_press2.png", ":/images/knob_dextro2.png", ":/images/knob_levo2.png"};
    // The event type is the index into the three pictures above, so their order has to follow the
    // enum's values 0 to 2.
    if (type < 0 || type > 2)
        return;
    const QImage picture(QString::fromLatin1(pictures[type]));
    if (picture.isNull())
        return;
    QImage image = m_tile.getThisImage(true);
    if (image.isNull())
        return;
    {
        // The inner block ends the painter before the image is passed on, so that nothing is still
        // painting on it when it is sent.
        QPainter painter(&image);
        painter.drawImage(0, 0, picture);
    }
    m_tile.sendThisPixmap(image);
}
