/*
 * Presses, holds and repeats the keys of a tile's hotkeys, through simulated keyboard events or
 * through commands to the device's own keyboard. What a press leaves down is noted in m_heldKeys
 * or m_pendingHardwareRelease, and the release works from those notes, so settings edited in
 * between cannot leave a key stuck. The repeat timer and s_repeatOwner are static: players share
 * one repeat, and a running one has to be stopped before another is started.
 */
#include "tiles/hotkeyplayer.h"

#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"

#include <QCoreApplication>
#include <QTimer>

using vt::actions::HardwareKey;
using vt::actions::HotkeyRecords;
using vt::actions::Press;

namespace {

constexpr int kRepeatIntervalMs = 30;
constexpr int kHardwareReleaseDelayMs = 65;

} // namespace

QPointer<QObject> HotkeyPlayer::s_repeatOwner;

HotkeyPlayer::HotkeyPlayer(QObject* owner, KeySource repeatedKeys, DeviceSource device)
    : m_owner(owner)
    , m_repeatedKeys(std::move(repeatedKeys))
    , m_device(std::move(device))
{ }

QTimer* HotkeyPlayer::repeatTimer()
{
    // One repeat for the whole program; it goes with the application object.
    static QPointer<QTimer> timer;
    // The application object deletes the timer, which turns the QPointer null; a later call then
    // makes a new timer instead of using a dead one.
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(kRepeatIntervalMs);
    }
    return timer;
}

void HotkeyPlayer::stopRepeat()
{
    QTimer* timer = repeatTimer();
    timer->stop();
    // Stopping alone would leave the old lambda connected, and after the next startRepeat each
    // tick would run both.
    QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
}

VTDevice* HotkeyPlayer::openDevice() const
{
    VTDevice* device = m_device();
    return device && device->isHidDeviceOpen() ? device : nullptr;
}

void HotkeyPlayer::playChord(const QList<unsigned short>& keys)
{
    QList<unsigned short> chord = keys;
    if (!chord.isEmpty())
        SimulatedKeyboardEvent().implementSimulateKeyboardInput(chord, false);
}

void HotkeyPlayer::holdKeys(const QList<unsigned short>& keys)
{
    SimulatedKeyboardEvent keyboard;
    for (unsigned short key : keys) {
        keyboard.sendKeyDown(key);
        // A key listed twice is sent down twice but noted once, so it gets a single key-up.
        if (!m_heldKeys.contains(key))
            m_heldKeys.append(key);
    }
}

void HotkeyPlayer::releaseHeldKeys()
{
    SimulatedKeyboardEvent keyboard;
    for (unsigned short key : std::as_const(m_heldKeys))
        keyboard.sendKeyUp(key);
    m_heldKeys.clear();
}

void HotkeyPlayer::startRepeat()
{
    QTimer* timer = repeatTimer();
    // The repeat goes with the owner: the connection ends when the owner does.
    QObject::connect(timer, &QTimer::timeout, m_owner, [this] {
        // Only the last key is sent again: with a modifier and a letter held, the letter repeats
        // while the modifier stays down from holdKeys.
        const QList<unsigned short> keys = m_repeatedKeys();
        if (!keys.isEmpty())
            SimulatedKeyboardEvent().sendKeyDown(keys.last());
    });
    timer->start(kRepeatIntervalMs);
    s_repeatOwner = m_owner;
}

void HotkeyPlayer::playHotkey(Press press, const QList<unsigned short>& keys, bool repeatMode)
{
    QTimer* timer = repeatTimer();
    // Handled before repeatMode is looked at, so held keys go up even if the mode was changed
    // during the press.
    if (press == Press::Up) {
        if (timer->isActive())
            stopRepeat();
        // Whatever this owner holds goes up, also when another owner's repeat took the timer over meanwhile.
        if (!m_toggledOn)
            releaseHeldKeys();
        return;
    }
    if (!repeatMode) {
        playChord(keys);
        return;
    }
    if (press == Press::Down) {
        if (timer->isActive()) {
            stopRepeat();
            // Another owner's repeat is merely stopped, and this press goes on to hold its own
            // keys and take the timer over.
            if (s_repeatOwner == m_owner) {
                // A second press without a release ends the repeat; the held keys go up with it.
                s_repeatOwner = nullptr;
                releaseHeldKeys();
                return;
            }
        }
        if (keys.isEmpty())
            return;
        holdKeys(keys);
        startRepeat();
        return;
    }
    // Whole press: the toggle of a device that reports presses only.
    if (timer->isActive())
        stopRepeat();
    // Tested before the empty check below, so the second press lets go of the keys even when the
    // hotkey has been emptied since the first.
    if (m_toggledOn) {
        releaseHeldKeys();
        m_toggledOn = false;
        return;
    }
    if (keys.isEmpty())
        return;
    holdKeys(keys);
    m_toggledOn = true;
    startRepeat();
}

void HotkeyPlayer::playHardwareHotkey(Press press, const QList<unsigned short>& keys)
{
    // The software chord is pressed and released in one go, so the key's release has nothing left
    // to do.
    if (HotkeyRecords::hasFunctionKey(keys)) {
        if (press != Press::Up)
            playChord(keys);
        return;
    }
    VTDevice* device = openDevice();
    if (!device)
        return;
    const QList<HardwareKey> pressList = HotkeyRecords::hardwarePressList(keys);
    const QList<HardwareKey> releaseList = HotkeyRecords::hardwareReleaseList(pressList);
    switch (press) {
    case Press::Down:
        device->addKeyboardDownCommand(pressList);
        m_pendingHardwareRelease = releaseList;
        break;
    case Press::Up: {
        // What was pressed is released, even when the hotkey was edited while the key was held.
        const QList<HardwareKey> release = m_pendingHardwareRelease.isEmpty() ? releaseList : m_pendingHardwareRelease;
        m_pendingHardwareRelease.clear();
        if (!release.isEmpty())
            device->addKeyboardUpCommand(release);
        break;
    }
    case Press::Whole:
        device->addKeyboardDownCommand(pressList);
        if (releaseList.isEmpty())
            break;
        // Kept in the member, not captured: if releaseAll or an Up takes the list within the 65
        // ms, the timer finds it empty and sends no second release.
        m_pendingHardwareRelease = releaseList;
        QTimer::singleShot(kHardwareReleaseDelayMs, m_owner, [this] {
            const QList<HardwareKey> release = std::exchange(m_pendingHardwareRelease, {});
            if (VTDevice* now = openDevice(); now && !release.isEmpty())
                now->addKeyboardUpCommand(release);
        });
        break;
    }
}

void HotkeyPlayer::releaseAll()
{
    // A repeat that another owner has taken over is left running; only this player's own keys are
    // released below.
    if (s_repeatOwner == m_owner && repeatTimer()->isActive())
        stopRepeat();
    releaseHeldKeys();
    m_toggledOn = false;
    const QList<HardwareKey> release = std::exchange(m_pendingHardwareRelease, {});
    if (VTDevice* device = openDevice(); device && !release.isEmpty())
        device->addKeyboardUpCommand(release);
}
