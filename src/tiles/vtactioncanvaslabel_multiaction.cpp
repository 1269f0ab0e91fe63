#include "actions/actionfamilies.h"
#include "actions/actionsettings.h"
#include "actions/hotkeyrecords.h"
#include "appcore/utilities.h"
#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/system/touchbarcontrol.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tileuuids.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>
#include <QWebSocket>

#include <algorithm>

using namespace vt::actions;

namespace {

Q_LOGGING_CATEGORY(lcMultiAction, "vantor.actions.multiaction")

constexpr int kStopWaitMs = 1000;
constexpr unsigned kBrightnessStep = 5;
constexpr unsigned short kReturnKey = 36;

} // namespace

// One run of the tile's multi-action: its flags, the lock and wait condition of its worker, and the copies of the
// tile's data the worker reads, taken on the main thread when the run starts.
struct VTActionCanvasLabel::MultiActionRun
{
    std::atomic<bool> running {true};
    std::atomic<bool> pass {true};
    std::atomic<bool> stopMode0 {false};
    std::atomic<bool> stopMode1 {false};
    // Counts the stop requests, so that a wait in progress when one arrives ends at once. Changed and read under the
    // lock, so a request that comes between the worker's check and its sleep is not lost.
    std::atomic<int> wakeups {0};
    std::atomic<bool> waiting {false};
    QMutex mutex;
    QWaitCondition wake;
    QPointer<QThread> thread;

    bool cycling = false;
    int passPauseMs = 100;
    int passCount = 1;
    int cycleMode = 0;
    QJsonArray items;
    QString modelKey;
    QString deviceId;
    int column = -1;
    int row = -1;

    // Waits on the run's condition; a stop request cuts it short.
    void waitMs(int milliseconds)
    {
        QMutexLocker locker(&mutex);
        const int wakeupsBefore = wakeups.load();
        QDeadlineTimer deadline(std::max(milliseconds, 0));
        waiting = true;
        while (!deadline.hasExpired() && wakeups.load() == wakeupsBefore)
            wake.wait(&mutex, deadline);
        waiting = false;
    }

    void requestStop()
    {
        stopMode0 = true;
        stopMode1 = true;
        pass = false;
        QMutexLocker locker(&mutex);
        ++wakeups;
        wake.wakeAll();
    }
};

int VTActionCanvasLabel::getmultiactionCycleIndex() const
{
    return readInt(m_actionData.settings, QStringLiteral("enablingCycle"), 0);
}

int VTActionCanvasLabel::getmultiactionCycleNumberIndex() const
{
    return readInt(m_actionData.settings, QStringLiteral("cycleNumber"), 0);
}

int VTActionCanvasLabel::getmultiactionCycleDelayIndex() const
{
    return readInt(m_actionData.settings, QStringLiteral("cycleDelay"), 0);
}

bool VTActionCanvasLabel::isMultiActionRunning() const
{
    if (m_run && m_run->running.load())
        return true;
    return std::any_of(m_endingRuns.cbegin(), m_endingRuns.cend(),
        [](const std::shared_ptr<MultiActionRun>& run) { return run->running.load(); });
}

bool VTActionCanvasLabel::isMultiActionWaiting() const
{
    return m_run && m_run->waiting.load();
}

bool VTActionCanvasLabel::isMultiActionPerforming() const
{
    return m_run && m_run->pass.load();
}

void VTActionCanvasLabel::clearStopFlags()
{
    m_stopCycleMode0 = false;
    m_stopCycleMode1 = false;
}

bool VTActionCanvasLabel::isStopRequested(int cycleMode) const
{
    return cycleMode == 0 ? m_stopCycleMode0.load() : m_stopCycleMode1.load();
}

void VTActionCanvasLabel::startPerformMultiAction()
{
    // Runs whose workers have returned are let go of here.
    m_endingRuns.removeIf([](const std::shared_ptr<MultiActionRun>& run) { return !run->running.load(); });
    if (m_run)
        m_endingRuns.append(std::exchange(m_run, nullptr));

    auto run = std::make_shared<MultiActionRun>();
    run->cycling = getmultiactionCycleIndex() == 1;
    run->passPauseMs = getmultiactionCycleDelayIndex() > 0 ? getmultiactionCycleDelayIndex() : 100;
    run->passCount = getmultiactionCycleNumberIndex() >= 2 ? getmultiactionCycleNumberIndex() : 1;
    run->cycleMode = getmultiactionCycleModeIndex();
    run->items = m_actionData.actions;
    run->modelKey = getCurrentDeviceUUID();
    run->deviceId = Utilities::getDeviceInfo(run->modelKey).value(QLatin1String("id")).toString();
    if (run->deviceId.isEmpty())
        run->deviceId = run->modelKey;
    const QPair<int, int> cell = Utilities::getCoordinatesByLocation(run->modelKey, m_location);
    run->column = cell.first;
    run->row = cell.second;
    m_run = run;

    // The tile waits for this worker before it goes, so the worker may use it.
    QThread* thread = QThread::create([this, run] { runMultiAction(*run); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    run->thread = thread;
    thread->start(QThread::InheritPriority);
}

void VTActionCanvasLabel::stopPerformMultiAction()
{
    m_stopCycleMode0 = true;
    m_stopCycleMode1 = true;
    if (!m_run)
        return;
    std::shared_ptr<MultiActionRun> run = std::exchange(m_run, nullptr);
    run->requestStop();
    if (QThread* thread = run->thread.data(); thread && thread->isRunning())
        thread->wait(QDeadlineTimer(kStopWaitMs));
    if (run->running.load())
        m_endingRuns.append(run);
}

void VTActionCanvasLabel::waitForMultiActionWorkers()
{
    QList<std::shared_ptr<MultiActionRun>> runs = m_endingRuns;
    if (m_run)
        runs.append(m_run);
    for (const std::shared_ptr<MultiActionRun>& run : std::as_const(runs)) {
        run->requestStop();
        if (QThread* thread = run->thread.data())
            thread->wait();
        // The worker's last step is to return; until then the thread object may not go.
        while (run->running.load())
            QThread::yieldCurrentThread();
    }
    m_endingRuns.clear();
    m_run.reset();
}

void VTActionCanvasLabel::runMultiAction(MultiActionRun& run)
{
    int passes = 0;
    while (run.running.load()) {
        run.pass = true;
        QJsonArray items = run.items;
        int index = 0;
        while (run.pass.load()) {
            if (items.isEmpty()) {
                run.pass = false;
                break;
            }
            const QJsonObject item = items.takeAt(0).toObject();
            const QJsonObject delays = item.value(QLatin1String("MultiActionDelays")).toObject();
            const int delay1 = readInt(delays, QStringLiteral("Delay1"), 1);
            const int delay2 = readInt(delays, QStringLiteral("Delay2"), 30);
            const bool waits = performMultiActionItem(run, item, index);
            if (waits)
                run.waitMs(delay1);
            if (waits && !items.isEmpty())
                run.waitMs(delay2);
            ++index;
        }
        if (!run.cycling) {
            run.running = false;
            break;
        }
        run.waitMs(run.passPauseMs);
        ++passes;
        const bool stopped
            = (run.cycleMode == 0 && run.stopMode0.load()) || (run.cycleMode == 1 && run.stopMode1.load());
        if (passes >= run.passCount || stopped)
            run.running = false;
    }
}

bool VTActionCanvasLabel::performMultiActionItem(MultiActionRun& run, const QJsonObject& item, int index)
{
    const QString uuid = item.value(QLatin1String("UUID")).toString();
    const QJsonObject settings = item.value(QLatin1String("Settings")).toObject();
    const QJsonObject delays = item.value(QLatin1String("MultiActionDelays")).toObject();
    // The device belongs to the main thread: its commands are handed over there.
    const auto onDevice = [this](std::function<void(VTDevice*)> command) {
        QMetaObject::invokeMethod(
            this,
            [this, command] {
                if (m_device && m_device->isHidDeviceOpen())
                    command(m_device);
            },
            Qt::QueuedConnection);
    };

    if (uuid.isEmpty())
        return true;
    if (uuid == vt::tiles::kDeviceBrightness) {
        const int step = readInt(settings, QStringLiteral("actionIdx"), 0);
        if (step == 0)
            onDevice([](VTDevice* device) { device->increaseBrightness(kBrightnessStep); });
        else if (step == 1)
            onDevice([](VTDevice* device) { device->decreaseBrightness(kBrightnessStep); });
    } else if (isBuiltIn(uuid, "system.website")) {
        openWebsite(
            readString(settings, QStringLiteral("path")), readBool(settings, QStringLiteral("openInBrowser"), true));
    } else if (isHotkeyFamily(uuid) || uuid == vt::tiles::kHotkeySwitch) {
        QList<unsigned short> keys = getHotkeyActionValues(uuid, settings, 0);
        if (!keys.isEmpty())
            SimulatedKeyboardEvent().implementSimulateKeyboardInput(keys, false);
    } else if (isHardwareHotkeyFamily(uuid)) {
        QList<unsigned short> keys = getHotkeyActionValues(uuid, settings, 0);
        if (HotkeyRecords::hasFunctionKey(keys)) {
            SimulatedKeyboardEvent().implementSimulateKeyboardInput(keys, false);
            return true;
        }
        const QList<HardwareKey> press = HotkeyRecords::hardwarePressList(keys);
        onDevice([press](VTDevice* device) { device->addKeyboardDownCommand(press); });
        if (press.isEmpty())
            return true;
        run.waitMs(readInt(delays, QStringLiteral("Delay1"), 1));
        const QList<HardwareKey> release = HotkeyRecords::hardwareReleaseList(press);
        onDevice([release](VTDevice* device) { device->addKeyboardUpCommand(release); });
        if (index + 1 < run.items.size())
            run.waitMs(readInt(delays, QStringLiteral("Delay2"), 30));
        return false;
    } else if (isBuiltIn(uuid, "system.open")) {
        Utilities::openFile(readString(settings, QStringLiteral("path")), readBool(settings, QStringLiteral("isCmd")),
            openArguments(settings));
    } else if (isTextFamily(uuid)) {
        const QString text = readString(settings, QStringLiteral("pastedText"));
        const bool enter = readBool(settings, QStringLiteral("isSendingEnter"));
        if (readBool(settings, QStringLiteral("useCopyAndPaste"))) {
            // The clipboard is the main thread's.
            QMetaObject::invokeMethod(
                this, [this, text, enter] { onCopyPasteTextData(text, enter); }, Qt::QueuedConnection);
        } else {
            SimulatedKeyboardEvent keyboard;
            keyboard.sendString(text);
            if (enter)
                keyboard.sendKey(kReturnKey, true);
        }
    } else if (isBuiltIn(uuid, "mouse.event")) {
        performMouseEvent(settings);
    } else if (isBuiltIn(uuid, "soundboard.playaudio")) {
        const QFileInfo file(readString(settings, QStringLiteral("path")));
        if (!file.exists())
            qCCritical(lcMultiAction) << "音频文件不存在";
        else if (!file.isFile())
            qCCritical(lcMultiAction) << "无法识别当前音频文件路径！";
        else
            emit sigStartAudioPlay(this, index);
    } else if (isBuiltIn(uuid, "soundboard.stopaudioplay")) {
        emit sigStopAudioPlay(QString());
    } else if (const TouchBarFunction function = touchBarFunction(uuid)) {
        TouchBarControl control;
        (control.*function)();
    } else if (isBuiltIn(uuid, "multiactions.delay")) {
        const int delay = readInt(settings, QStringLiteral("delay"), 1000);
        if (delay > 0)
            run.waitMs(delay);
        return false;
    } else if (isObsFamily(uuid)) {
        emit sigKeyDownForPrivatePluginAction(uuid, settings, false);
    } else if (isBuiltIn(uuid, "youtube.chatmessage")) {
        emit sigSendYouTubeChatMessage(readString(settings, QStringLiteral("chatmessage")));
    } else if (isBuiltIn(uuid, "youtube.viewers")) {
        emit sigGetYouTubeViewersCounts();
    } else {
        sendMultiActionPluginItem(run, item, index);
        return false;
    }
    return true;
}

namespace {

// The running plugin whose folder lists the action; an empty entry when none runs.
PluginCode runningPluginOf(const QString& actionUUID)
{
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

void VTActionCanvasLabel::sendMultiActionPluginItem(MultiActionRun& run, const QJsonObject& item, int index)
{
    const QString uuid = item.value(QLatin1String("UUID")).toString();
    const QJsonObject delays = item.value(QLatin1String("MultiActionDelays")).toObject();
    const bool itemsRemain = index + 1 < run.items.size();
    if (!runningPluginOf(uuid).webSocket) {
        run.waitMs(readInt(delays, QStringLiteral("Delay1"), 1));
        if (itemsRemain)
            run.waitMs(readInt(delays, QStringLiteral("Delay2"), 30));
        return;
    }
    QString actionID = item.value(QLatin1String("ActionID")).toString();
    if (actionID.isEmpty()) {
        actionID = VTProfileManager::instance()->getTheUniqueActionID();
        QMetaObject::invokeMethod(
            this, [this, item, index, actionID] { storeMultiActionItemID(item, index, actionID); },
            Qt::QueuedConnection);
    }

    bool supportedInMultiActions = true;
    if (VTPluginManager* manager = VTPluginManager::instance()) {
        const QJsonValue supported
            = manager->findActionDataFromPluginByUUID(uuid).value(QLatin1String("SupportedInMultiActions"));
        supportedInMultiActions = !supported.isBool() || supported.toBool();
    }
    QJsonObject message {{QStringLiteral("action"), uuid},
        {QStringLiteral("context"), QString(actionID).remove(QLatin1Char('-'))},
        {QStringLiteral("device"), run.deviceId},
        {QStringLiteral("payload"),
            QJsonObject {{QStringLiteral("coordinates"),
                             QJsonObject {{QStringLiteral("column"), run.column}, {QStringLiteral("row"), run.row}}},
                {QStringLiteral("isInMultiAction"), true},
                {QStringLiteral("settings"), item.value(QLatin1String("Settings")).toObject()},
                {QStringLiteral("state"), readInt(item, QStringLiteral("State"), 0)},
                {QStringLiteral("userDesiredState"), supportedInMultiActions ? 0 : 1}}}};
    // Sockets belong to the main thread; the plugin is looked up again there, so a plugin gone meanwhile gets nothing.
    const auto post = [this, uuid](const QJsonObject& envelope) {
        const QString text = QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
        QMetaObject::invokeMethod(
            this,
            [uuid, text] {
                QWebSocket* socket = runningPluginOf(uuid).webSocket;
                if (socket && socket->state() == QAbstractSocket::ConnectedState)
                    socket->sendTextMessage(text);
            },
            Qt::QueuedConnection);
    };
    message.insert(QStringLiteral("event"), QStringLiteral("keyDown"));
    post(message);
    run.waitMs(readInt(delays, QStringLiteral("Delay1"), 1));
    message.insert(QStringLiteral("event"), QStringLiteral("keyUp"));
    post(message);
    if (itemsRemain)
        run.waitMs(readInt(delays, QStringLiteral("Delay2"), 30));
}

void VTActionCanvasLabel::storeMultiActionItemID(const QJsonObject& item, int index, const QString& actionID)
{
    QJsonArray items = m_actionData.actions;
    // The item the identifier was made for: at its old index when it is still there, else wherever it moved.
    int found = index < items.size() && items.at(index).toObject() == item ? index : -1;
    for (int i = 0; found < 0 && i < items.size(); ++i) {
        if (items.at(i).toObject() == item)
            found = i;
    }
    if (found < 0)
        return;
    QJsonObject updated = item;
    updated.insert(QStringLiteral("ActionID"), actionID);
    items[found] = updated;
    setMultiActionData(items);
}
