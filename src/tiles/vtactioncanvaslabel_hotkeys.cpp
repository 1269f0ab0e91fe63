#include "actions/actionsettings.h"
#include "actions/hotkeyrecords.h"
#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QCoreApplication>
#include <QTimer>

using vt::actions::HotkeyRecords;

namespace {

constexpr int kRepeatIntervalMs = 30;
constexpr int kHardwareReleaseDelayMs = 65;

} // namespace

QPointer<VTActionCanvasLabel> VTActionCanvasLabel::hotkeyTimerOFF;

QTimer* VTActionCanvasLabel::hotkeyTimer()
{
    // One repeat for the whole program; it goes with the application object.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(kRepeatIntervalMs);
    }
    return timer;
}

void VTActionCanvasLabel::playChord(QList<unsigned short> keys)
{
    if (!keys.isEmpty())
        SimulatedKeyboardEvent().implementSimulateKeyboardInput(keys, false);
}

void VTActionCanvasLabel::holdKeys(const QList<unsigned short>& keys)
{
    SimulatedKeyboardEvent keyboard;
    for (unsigned short key : keys) {
        keyboard.sendKeyDown(key);
        if (!m_heldKeys.contains(key))
            m_heldKeys.append(key);
    }
}

void VTActionCanvasLabel::releaseHeldKeys()
{
    SimulatedKeyboardEvent keyboard;
    for (unsigned short key : std::as_const(m_heldKeys))
        keyboard.sendKeyUp(key);
    m_heldKeys.clear();
}

void VTActionCanvasLabel::startHotkeyRepeat()
{
    QTimer* timer = hotkeyTimer();
    // The repeat goes with this tile: the connection ends when the tile does.
    connect(timer, &QTimer::timeout, this, [this] {
        const QList<unsigned short> keys = getHotkeyActionValues(0);
        if (!keys.isEmpty())
            SimulatedKeyboardEvent().sendKeyDown(keys.last());
    });
    timer->start(kRepeatIntervalMs);
    hotkeyTimerOFF = this;
}

namespace {

void stopRepeat(QTimer* timer)
{
    timer->stop();
    QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
}

} // namespace

void VTActionCanvasLabel::performHotkey(Press press)
{
    const QList<unsigned short> keys = getHotkeyActionValues(0);
    const bool repeatMode = vt::actions::readInt(getSettings(), QStringLiteral("hotkeyRadioButtonIndex"), -1) == 1;
    QTimer* timer = hotkeyTimer();

    if (press == Press::Up) {
        if (timer->isActive())
            stopRepeat(timer);
        // Whatever this tile holds goes up, also when another tile's repeat took the timer over meanwhile.
        if (!m_hotkeyRepeat)
            releaseHeldKeys();
        return;
    }
    if (!repeatMode) {
        playChord(keys);
        return;
    }
    if (press == Press::Down) {
        if (timer->isActive()) {
            stopRepeat(timer);
            if (hotkeyTimerOFF == this) {
                // A second press without a release ends the repeat; the held keys go up with it.
                hotkeyTimerOFF = nullptr;
                releaseHeldKeys();
                return;
            }
        }
        if (keys.isEmpty())
            return;
        holdKeys(keys);
        startHotkeyRepeat();
        return;
    }
    // Whole press: the toggle of a device that reports presses only.
    if (timer->isActive())
        stopRepeat(timer);
    if (m_hotkeyRepeat) {
        releaseHeldKeys();
        m_hotkeyRepeat = false;
        return;
    }
    if (keys.isEmpty())
        return;
    holdKeys(keys);
    m_hotkeyRepeat = true;
    startHotkeyRepeat();
}

void VTActionCanvasLabel::performHotkeySwitch()
{
    QJsonObject settings = getSettings();
    const int index = vt::actions::readInt(settings, QStringLiteral("Index"), 0);
    playChord(getHotkeyActionValues(index));
    const int next = index == 0 ? 1 : 0;
    settings.insert(QStringLiteral("Index"), next);
    setSettings(settings);
    Q_EMIT sigHotkeySwitchRadio(this, next);
    updateThisPixmap();
    sendThisPixmap();
}

void VTActionCanvasLabel::performHardwareHotkey(Press press, int record)
{
    const QList<unsigned short> keys = getHotkeyActionValues(record);
    if (HotkeyRecords::hasFunctionKey(keys)) {
        if (press != Press::Up)
            playChord(keys);
        return;
    }
    if (!m_device || !m_device->isHidDeviceOpen())
        return;
    const QList<vt::actions::HardwareKey> pressList = HotkeyRecords::hardwarePressList(keys);
    const QList<vt::actions::HardwareKey> releaseList = HotkeyRecords::hardwareReleaseList(pressList);
    switch (press) {
    case Press::Down:
        m_device->addKeyboardDownCommand(pressList);
        m_pendingHardwareRelease = releaseList;
        break;
    case Press::Up: {
        // What was pressed is released, even when the hotkey was edited while the key was held.
        const QList<vt::actions::HardwareKey> release
            = m_pendingHardwareRelease.isEmpty() ? releaseList : m_pendingHardwareRelease;
        m_pendingHardwareRelease.clear();
        if (!release.isEmpty())
            m_device->addKeyboardUpCommand(release);
        break;
    }
    case Press::Whole:
        m_device->addKeyboardDownCommand(pressList);
        if (releaseList.isEmpty())
            break;
        m_pendingHardwareRelease = releaseList;
        QTimer::singleShot(kHardwareReleaseDelayMs, this, [this] {
            const QList<vt::actions::HardwareKey> release = std::exchange(m_pendingHardwareRelease, {});
            if (!release.isEmpty() && m_device && m_device->isHidDeviceOpen())
                m_device->addKeyboardUpCommand(release);
        });
        break;
    }
}

void VTActionCanvasLabel::endHeldInput()
{
    // A knob group's index still waiting to be saved is saved before the action or the tile goes.
    if (auto* save = findChild<QTimer*>(QStringLiteral("knobGroupIndexSave"), Qt::FindDirectChildrenOnly);
        save && save->isActive()) {
        save->stop();
        VTProfileManager::instance()->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
    }
    if (hotkeyTimerOFF == this && hotkeyTimer()->isActive())
        stopRepeat(hotkeyTimer());
    releaseHeldKeys();
    m_hotkeyRepeat = false;
    const QList<vt::actions::HardwareKey> release = std::exchange(m_pendingHardwareRelease, {});
    if (!release.isEmpty() && m_device && m_device->isHidDeviceOpen())
        m_device->addKeyboardUpCommand(release);
}
