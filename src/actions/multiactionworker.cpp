/*
 * Plays the items of a plan on a worker thread and lets the owner end that run early. start() puts
 * the plan into a Run shared by the member and the thread's lambda, so the worker's data lives on
 * after stop() has dropped it. execute() takes a copy of the items apart pass by pass;
 * performItem() acts on one item through the host or the system and leaves what it does not know
 * to sendPluginItem(). The bool performItem() returns decides who waits the item's delays, so a
 * new case must settle its own waits or return true. stop() reaches the worker through the Run's
 * atomics and wait condition.
 */
#include "actions/multiactionworker.h"

#include "actions/actiondispatch.h"
#include "actions/actionregistry.h"
#include "actions/actionsettings.h"
#include "actions/builtinactions.h"
#include "actions/hotkeyrecords.h"
#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "profiles/utilities.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <utility>

using namespace vt::actions;

namespace {

Q_LOGGING_CATEGORY(lcMultiAction, "vantor.actions.multiaction")

constexpr int kStopWaitMs = 1000;
constexpr unsigned kBrightnessStep = 5;

} // namespace

// One run: its flags, the lock and wait condition of its thread, and the plan it plays.
struct MultiActionWorker::Run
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
    Plan plan;

    // Waits on the run's condition; a stop request cuts it short.
    void waitMs(int milliseconds)
    {
        QMutexLocker locker(&mutex);
        // Only a request that arrives after this reading ends the wait: with 2 read here, the next
        // stop makes it 3 and the loop leaves.
        const int wakeupsBefore = wakeups.load();
        // A negative delay counts as 0, because QDeadlineTimer takes -1 as a deadline that never
        // comes.
        QDeadlineTimer deadline(std::max(milliseconds, 0));
        waiting = true;
        // A condition may wake without cause, so both reasons to leave are tested again after each
        // sleep. The sleep releases the mutex, which is how requestStop() can take it meanwhile.
        while (!deadline.hasExpired() && wakeups.load() == wakeupsBefore)
            wake.wait(&mutex, deadline);
        waiting = false;
    }

    void requestStop()
    {
        // The flags are set before the wake-up, so a worker roused by it already finds the pass
        // ended.
        stopMode0 = true;
        stopMode1 = true;
        pass = false;
        QMutexLocker locker(&mutex);
        ++wakeups;
        wake.wakeAll();
    }
};

MultiActionWorker::MultiActionWorker(ActionHost& host)
    : m_host(host)
{ }

MultiActionWorker::~MultiActionWorker()
{
    // The threads use this object and its host, so no member may go before they have returned.
    waitForWorkers();
}

bool MultiActionWorker::isRunning() const
{
    if (m_run && m_run->running.load())
        return true;
    // A stopped run may still be busy with an item; counting it keeps a caller from starting a
    // second worker beside it.
    return std::any_of(m_endingRuns.cbegin(), m_endingRuns.cend(),
        [](const std::shared_ptr<Run>& run) { return run->running.load(); });
}

bool MultiActionWorker::isWaiting() const
{
    return m_run && m_run->waiting.load();
}

bool MultiActionWorker::isPerforming() const
{
    // False in the pause between two passes: execute() clears the flag when the items run out and
    // sets it again for the next pass.
    return m_run && m_run->pass.load();
}

void MultiActionWorker::clearStopFlags()
{
    // The flags inside a stopped Run stay as they are, so a worker that is winding down keeps its
    // stop request.
    m_stopCycleMode0 = false;
    m_stopCycleMode1 = false;
}

bool MultiActionWorker::isStopRequested(int cycleMode) const
{
    // Any mode other than 0 reads the flag of mode 1.
    return cycleMode == 0 ? m_stopCycleMode0.load() : m_stopCycleMode1.load();
}

void MultiActionWorker::start(const Plan& plan)
{
    // Runs whose workers have returned are let go of here.
    m_endingRuns.removeIf([](const std::shared_ptr<Run>& run) { return !run->running.load(); });
    // The previous run moves over even when it has finished. As the clearing came first, it stays
    // listed until the next start or waitForWorkers().
    if (m_run)
        m_endingRuns.append(std::exchange(m_run, nullptr));

    auto run = std::make_shared<Run>();
    run->plan = plan;
    m_run = run;

    // The lambda holds its own reference to the Run, which therefore stays valid when stop() or a
    // later start() empties m_run.
    QThread* thread = QThread::create([this, run] { execute(*run); });
    // The thread object deletes itself after it finishes; the QPointer in the Run then turns null,
    // so it is tested before each use.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    run->thread = thread;
    thread->start(QThread::InheritPriority);
}

void MultiActionWorker::stop()
{
    // Set even when there is no run, so isStopRequested() reports the request either way.
    m_stopCycleMode0 = true;
    m_stopCycleMode1 = true;
    if (!m_run)
        return;
    // With the run detached first, isWaiting() and isPerforming() turn false at once, even if the
    // worker needs longer.
    std::shared_ptr<Run> run = std::exchange(m_run, nullptr);
    run->requestStop();
    if (QThread* thread = run->thread.data(); thread && thread->isRunning())
        thread->wait(QDeadlineTimer(kStopWaitMs));
    // A worker still inside an item after the wait is kept here, where isRunning() counts it and
    // waitForWorkers() finds it.
    if (run->running.load())
        m_endingRuns.append(run);
}

void MultiActionWorker::waitForWorkers()
{
    QList<std::shared_ptr<Run>> runs = m_endingRuns;
    if (m_run)
        runs.append(m_run);
    for (const std::shared_ptr<Run>& run : std::as_const(runs)) {
        // A run that was stopped earlier is asked again, which also ends a wait it has begun
        // since. The wait for its thread has no time limit.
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

void MultiActionWorker::execute(Run& run)
{
    int passes = 0;
    while (run.running.load()) {
        run.pass = true;
        // Each pass uses up a copy; the plan's own list stays whole for the next pass and for the
        // tests of whether an item is the last.
        QJsonArray items = run.plan.items;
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
            const bool waits = performItem(run, item, index);
            // Delay1 follows each item that leaves its waits to the pass, Delay2 only one with a
            // successor. Three such items with 1 and 30 wait 1 + 30 + 1 + 30 + 1 = 63 ms in a
            // pass.
            if (waits)
                run.waitMs(delay1);
            if (waits && !items.isEmpty())
                run.waitMs(delay2);
            ++index;
        }
        if (!run.plan.cycling) {
            run.running = false;
            break;
        }
        // The pause comes before the stop test, so a request that cuts it short is seen right
        // after it. It also follows the last pass.
        run.waitMs(run.plan.passPauseMs);
        ++passes;
        const bool stopped
            = (run.plan.cycleMode == 0 && run.stopMode0.load()) || (run.plan.cycleMode == 1 && run.stopMode1.load());
        // The count is tested after a pass has been played, so a passCount of 0 still gives one
        // pass, and 3 gives three.
        if (passes >= run.plan.passCount || stopped)
            run.running = false;
    }
}

bool MultiActionWorker::performItem(Run& run, const QJsonObject& item, int index)
{
    const QString uuid = item.value(QLatin1String("UUID")).toString();
    const QJsonObject settings = item.value(QLatin1String("Settings")).toObject();
    const QJsonObject delays = item.value(QLatin1String("MultiActionDelays")).toObject();

    // An item without an identifier does nothing but keeps its place in the timing.
    if (uuid.isEmpty())
        return true;
    const ActionKind kind = kindOf(uuid);
    switch (kind) {
    case ActionKind::DeviceBrightness: {
        const int step = readInt(settings, QStringLiteral("actionIdx"), 0);
        // Step 0 brightens and 1 dims by 5; any other value leaves the device alone.
        if (step == 0)
            m_host.onDevice([](VTDevice* device) { device->increaseBrightness(kBrightnessStep); });
        else if (step == 1)
            m_host.onDevice([](VTDevice* device) { device->decreaseBrightness(kBrightnessStep); });
        return true;
    }
    case ActionKind::Website:
        openWebsite(
            readString(settings, QStringLiteral("path")), readBool(settings, QStringLiteral("openInBrowser"), true));
        return true;
    case ActionKind::Hotkey:
    case ActionKind::HotkeySwitch: {
        QList<unsigned short> keys = HotkeyRecords::keyList(uuid, settings, 0);
        if (!keys.isEmpty())
            SimulatedKeyboardEvent().implementSimulateKeyboardInput(keys, false);
        return true;
    }
    case ActionKind::HardwareHotkey: {
        QList<unsigned short> keys = HotkeyRecords::keyList(uuid, settings, 0);
        // A combination with a function key goes through the simulated keyboard as a whole; other
        // combinations are sent to the device as separate down and up commands.
        if (HotkeyRecords::hasFunctionKey(keys)) {
            SimulatedKeyboardEvent().implementSimulateKeyboardInput(keys, false);
            return true;
        }
        const QList<HardwareKey> press = HotkeyRecords::hardwarePressList(keys);
        m_host.onDevice([press](VTDevice* device) { device->addKeyboardDownCommand(press); });
        // With nothing pressed there is nothing to release, so the pass takes over both delays.
        if (press.isEmpty())
            return true;
        // Delay1 is the time the keys are held. The release below follows even when a stop cuts it
        // short, so no key stays down on the device.
        run.waitMs(readInt(delays, QStringLiteral("Delay1"), 1));
        const QList<HardwareKey> release = HotkeyRecords::hardwareReleaseList(press);
        m_host.onDevice([release](VTDevice* device) { device->addKeyboardUpCommand(release); });
        // The position is compared with the full plan, as the list being used up is not visible
        // here: of 3 items, index 2 is the last and skips Delay2.
        if (index + 1 < run.plan.items.size())
            run.waitMs(readInt(delays, QStringLiteral("Delay2"), 30));
        // Both delays have been spent above; returning true would wait them a second time.
        return false;
    }
    case ActionKind::Open:
        Utilities::openFile(readString(settings, QStringLiteral("path")), readBool(settings, QStringLiteral("isCmd")),
            openArguments(settings));
        return true;
    case ActionKind::Text: {
        QString text;
        // When no text is to be had, nothing is entered, but the item's delays still pass.
        if (!textToEnter(uuid, item.value(QLatin1String("ActionID")).toString(), settings, text))
            return true;
        const bool enter = readBool(settings, QStringLiteral("isSendingEnter"));
        if (readBool(settings, QStringLiteral("useCopyAndPaste")))
            m_host.pasteText(text, enter, hasFlag(uuid, ActionFlag::Secret));
        else
            typeText(text, enter);
        return true;
    }
    case ActionKind::MouseEvent:
        simulateMouse(settings);
        return true;
    case ActionKind::PlayAudio:
        // The host is given the item's position in the pass, not the path, which is only tested
        // here.
        if (isPlayableSoundFile(readString(settings, QStringLiteral("path")), lcMultiAction))
            m_host.playSound(index);
        return true;
    case ActionKind::StopAudio:
        m_host.stopSound();
        return true;
    case ActionKind::MultiActionDelay: {
        const int delay = readInt(settings, QStringLiteral("delay"), 1000);
        // This item is itself the wait, so its own Delay1 and Delay2 are not added; a delay of 0
        // or less passes straight to the next item.
        if (delay > 0)
            run.waitMs(delay);
        return false;
    }
    case ActionKind::ObsStudio:
        m_host.pressPrivatePluginAction(uuid, settings);
        return true;
    case ActionKind::YouTubeChatMessage:
        m_host.sendYouTubeChatMessage(readString(settings, QStringLiteral("chatmessage")));
        return true;
    case ActionKind::YouTubeViewers:
        m_host.requestYouTubeViewers();
        return true;
    default:
        // Kinds without a case are offered to the touch bar functions first; what these do not
        // take is treated as a plugin's action.
        if (runTouchBarFunction(kind))
            return true;
        sendPluginItem(run, item, index);
        return false;
    }
}

void MultiActionWorker::sendPluginItem(Run& run, const QJsonObject& item, int index)
{
    const QString uuid = item.value(QLatin1String("UUID")).toString();
    const QJsonObject delays = item.value(QLatin1String("MultiActionDelays")).toObject();
    const bool itemsRemain = index + 1 < run.plan.items.size();
    // Without a running plugin no message goes out, yet both delays are kept so that the later
    // items hold their timing.
    if (!m_host.isPluginRunningFor(uuid)) {
        run.waitMs(readInt(delays, QStringLiteral("Delay1"), 1));
        if (itemsRemain)
            run.waitMs(readInt(delays, QStringLiteral("Delay2"), 30));
        return;
    }
    QString actionID = item.value(QLatin1String("ActionID")).toString();
    // The plugin needs a context to tell items apart, so an item that has no identifier yet gets
    // one from the host.
    if (actionID.isEmpty())
        actionID = m_host.giveItemActionID(item, index);

    const bool supportedInMultiActions = m_host.isSupportedInMultiActions(uuid);
    QJsonObject message {{QStringLiteral("action"), uuid},
        {QStringLiteral("context"), QString(actionID).remove(QLatin1Char('-'))},
        {QStringLiteral("device"), run.plan.deviceId},
        {QStringLiteral("payload"),
            QJsonObject {
                {QStringLiteral("coordinates"),
                    QJsonObject {{QStringLiteral("column"), run.plan.column}, {QStringLiteral("row"), run.plan.row}}},
                {QStringLiteral("isInMultiAction"), true},
                {QStringLiteral("settings"), item.value(QLatin1String("Settings")).toObject()},
                {QStringLiteral("state"), readInt(item, QStringLiteral("State"), 0)},
                {QStringLiteral("userDesiredState"), supportedInMultiActions ? 0 : 1}}}};
    const auto post = [this, uuid](const QJsonObject& envelope) {
        m_host.postToPlugin(uuid, QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact)));
    };
    // One message serves both events: insert() replaces the event name and leaves the rest, so
    // keyDown and keyUp carry the same context and settings.
    message.insert(QStringLiteral("event"), QStringLiteral("keyDown"));
    post(message);
    run.waitMs(readInt(delays, QStringLiteral("Delay1"), 1));
    // Sent even if a stop cut the wait short, so the plugin gets a keyUp for each keyDown.
    message.insert(QStringLiteral("event"), QStringLiteral("keyUp"));
    post(message);
    if (itemsRemain)
        run.waitMs(readInt(delays, QStringLiteral("Delay2"), 30));
}
