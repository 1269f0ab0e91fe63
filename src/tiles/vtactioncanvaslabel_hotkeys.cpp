/*
 * Plays the hotkeys stored in the action's Settings and reads or resets their records. The key
 * lists come from HotkeyRecords and go to HotkeyPlayer, either through m_hotkeys for presses or as
 * one complete chord for the hotkey switch. The record number n selects one hotkey where an action
 * stores several, and the switch keeps its current one in the "Index" setting. Before the action
 * or tile goes away, endHeldInput must run so that a pending index is saved and held keys are
 * released.
 */
#include "actions/actionsettings.h"
#include "actions/hotkeyrecords.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tileuuids.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QTimer>

using vt::actions::HotkeyRecords;

void VTActionCanvasLabel::performHotkey(Press press)
{
    // Only a stored 1 turns repeating on. A missing setting reads as -1 and therefore plays
    // without repeat.
    const bool repeatMode = vt::actions::readInt(getSettings(), QStringLiteral("hotkeyRadioButtonIndex"), -1) == 1;
    m_hotkeys.playHotkey(press, getHotkeyActionValues(0), repeatMode);
}

void VTActionCanvasLabel::performHotkeySwitch()
{
    QJsonObject settings = getSettings();
    // The chord of the current index is played first and the index flips afterwards: 0 plays
    // record 0 and stores 1, then 1 plays record 1 and stores 0. Any other stored value plays its
    // own record and falls back to 0. The new index is saved before the signal and the redraw, so
    // both find it in the Settings.
    const int index = vt::actions::readInt(settings, QStringLiteral("Index"), 0);
    HotkeyPlayer::playChord(getHotkeyActionValues(index));
    const int next = index == 0 ? 1 : 0;
    settings.insert(QStringLiteral("Index"), next);
    setSettings(settings);
    Q_EMIT sigHotkeySwitchRadio(this, next);
    updateThisPixmap();
    sendThisPixmap();
}

void VTActionCanvasLabel::performHardwareHotkey(Press press, int record)
{
    m_hotkeys.playHardwareHotkey(press, getHotkeyActionValues(record));
}

void VTActionCanvasLabel::endHeldInput()
{
    // A knob group's index still waiting to be saved is saved before the action or the tile goes.
    if (auto* save = findChild<QTimer*>(QStringLiteral("knobGroupIndexSave"), Qt::FindDirectChildrenOnly);
        save && save->isActive()) {
        // Stopping the timer first keeps the same save from running a second time on timeout.
        save->stop();
        VTProfileManager::instance()->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
    }
    // This runs whether or not a save was waiting.
    m_hotkeys.releaseAll();
}

// ---- the hotkey records of the current Settings ----

bool VTActionCanvasLabel::getHotkeyActionModifierKey(const QString& field, int n) const
{
    return HotkeyRecords::modifierFlag(getSettings(), field, n);
}

int VTActionCanvasLabel::getHotkeyActionCode(const QString& field, int n) const
{
    return HotkeyRecords::code(getSettings(), field, n);
}

// Reads the Settings passed in, not this tile's own, so it also serves an item inside a
// multi-action.
bool VTActionCanvasLabel::getMultiactionItemHotkeyActionModifierKey(
    const QJsonObject& settings, const QString& field, int n)
{
    return HotkeyRecords::modifierFlag(settings, field, n);
}

int VTActionCanvasLabel::getMultiactionItemHotkeyActionCode(const QJsonObject& settings, const QString& field, int n)
{
    return HotkeyRecords::code(settings, field, n);
}

void VTActionCanvasLabel::resetHotkeyActionSettings(int n)
{
    // A knob and a hotkey switch hold more than one record, and resetRecord has to know this when
    // it resets number n.
    const bool severalRecords = vt::actions::isController(m_controller, vt::actions::Controller::Knob)
        || m_actionData.uuid == vt::tiles::kHotkeySwitch;
    setSettings(HotkeyRecords::resetRecord(getSettings(), n, severalRecords));
}

QStringList VTActionCanvasLabel::getHotkeyActionDisplayString(int n) const
{
    return HotkeyRecords::displayParts(m_actionData.uuid, getSettings(), n);
}

// The action's UUID goes along with the Settings, because the key list depends on the kind of
// action as well as on the stored record.
QList<unsigned short> VTActionCanvasLabel::getHotkeyActionValues(int n) const
{
    return HotkeyRecords::keyList(m_actionData.uuid, getSettings(), n);
}

QList<unsigned short> VTActionCanvasLabel::getHotkeyActionValues(
    const QString& uuid, const QJsonObject& settings, int n)
{
    return HotkeyRecords::keyList(uuid, settings, n);
}
