#pragma once

#include "actions/actionhost.h"
#include "actions/hotkeyrecords.h"

#include <QList>
#include <QPointer>

#include <functional>

class QObject;
class QTimer;
class VTDevice;

// The keys a tile's hotkey actions press and hold: in software (a repeat while the key is held, a toggle on a
// keypad that reports presses only) and on the device's own keyboard. One repeat runs for the whole program; the
// tile whose press started it last owns it.
class HotkeyPlayer
{
public:
    using KeySource = std::function<QList<unsigned short>()>;
    using DeviceSource = std::function<VTDevice*()>;

    // owner: the object whose life the repeat and the delayed releases follow (the tile); repeatedKeys: read again
    // at every repeat, so an edit while the key is held takes effect; device: the owner's device when a release falls.
    HotkeyPlayer(QObject* owner, KeySource repeatedKeys, DeviceSource device);

    // The hotkey action; repeatMode: the keys are held and the last one repeats while the key is down.
    void playHotkey(vt::actions::Press press, const QList<unsigned short>& keys, bool repeatMode);
    // The hardware hotkey on the device's keyboard; a chord with a function key is played in software.
    void playHardwareHotkey(vt::actions::Press press, const QList<unsigned short>& keys);
    static void playChord(const QList<unsigned short>& keys);
    // Lets go of every key held down in software or on the device's keyboard; run whenever the owner loses its
    // action, its device or its life.
    void releaseAll();

private:
    static QTimer* repeatTimer();
    static void stopRepeat();
    void holdKeys(const QList<unsigned short>& keys);
    void releaseHeldKeys();
    void startRepeat();
    VTDevice* openDevice() const;

    // The owner that started the program-wide repeat last; null when none or once it is gone.
    static QPointer<QObject> s_repeatOwner;
    QObject* m_owner;
    KeySource m_repeatedKeys;
    DeviceSource m_device;
    // Whole-press toggle: the hotkey is held down until the next press.
    bool m_toggledOn = false;
    // Keys held down in software, in press order.
    QList<unsigned short> m_heldKeys;
    // What the device's keyboard still has to release.
    QList<vt::actions::HardwareKey> m_pendingHardwareRelease;
};
