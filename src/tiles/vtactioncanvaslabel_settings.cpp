/*
 * Turns the tile's settings, held as a JSON object, into typed values for the different kinds of
 * action, and hands the hotkey records on to HotkeyRecords. A plain reader names one key and, for
 * numbers, the fallback for a missing entry; nothing is cached here, so a call reads the settings
 * afresh. Readers start either from getSettings() or from m_actionData.settings, the action's own
 * object, and the two must not be swapped without thought. The one writer is
 * resetHotkeyActionSettings(), which builds a new settings object and stores it whole through
 * setSettings().
 */
#include "actions/actionregistry.h"
#include "actions/actionsettings.h"
#include "actions/hotkeyrecords.h"
#include "tiles/tileuuids.h"
#include "tiles/vtactioncanvaslabel.h"

using vt::actions::HotkeyRecords;
using vt::actions::readBool;
using vt::actions::readInt;
using vt::actions::readString;

QString VTActionCanvasLabel::getOpenActionUrl() const
{
    return readString(getSettings(), QStringLiteral("path"));
}

QString VTActionCanvasLabel::getOpenActionArguments() const
{
    return readString(getSettings(), QStringLiteral("appArguments"));
}

QString VTActionCanvasLabel::getTextActionText() const
{
    return readString(getSettings(), QStringLiteral("pastedText"));
}

bool VTActionCanvasLabel::getTextActionIsSendingEnter() const
{
    return readBool(getSettings(), QStringLiteral("isSendingEnter"));
}

bool VTActionCanvasLabel::getTextActionUseCopyAndPaste() const
{
    return readBool(getSettings(), QStringLiteral("useCopyAndPaste"));
}

// Reads the action's own settings directly instead of going through getSettings().
int VTActionCanvasLabel::getKnobOperatingGroupActionIndex() const
{
    return readInt(m_actionData.settings, QStringLiteral("Index"), 0);
}

int VTActionCanvasLabel::getmultiactionCycleModeIndex() const
{
    return readInt(m_actionData.settings, QStringLiteral("cycleMode"), 0);
}

// The fallback is -1, not 0, because 0 is a usable index: callers can tell "nothing chosen yet"
// from the first entry.
int VTActionCanvasLabel::getMouseEventActionEventIndex() const
{
    return readInt(getSettings(), QStringLiteral("mouseEventIndex"), -1);
}

int VTActionCanvasLabel::getMouseEventActionButtonIndex() const
{
    return readInt(getSettings(), QStringLiteral("mouseButtonIndex"), -1);
}

int VTActionCanvasLabel::getMouseRadioButtonIndex() const
{
    return readInt(getSettings(), QStringLiteral("mouseRadioButtonIndex"), -1);
}

// With -1 as the fallback, a stored 0 stays a real coordinate at the screen's edge.
int VTActionCanvasLabel::getMouseEventActionXCoordinate() const
{
    return readInt(getSettings(), QStringLiteral("xCoordinate"), -1);
}

int VTActionCanvasLabel::getMouseEventActionYCoordinate() const
{
    return readInt(getSettings(), QStringLiteral("yCoordinate"), -1);
}

// Falls back to 0, unlike the mouse readers above, so a missing amount means no wheel movement.
int VTActionCanvasLabel::getMouseEventActionAmountOfWheelMovement() const
{
    return readInt(getSettings(), QStringLiteral("amountOfWheelMovement"), 0);
}

int VTActionCanvasLabel::getSoundboardActionType() const
{
    return readInt(getSettings(), QStringLiteral("actionType"), 0);
}

QString VTActionCanvasLabel::getSoundboardActionOutputType() const
{
    return readString(getSettings(), QStringLiteral("outputType"));
}

// Shares the key "path" with getOpenActionUrl(); which of the two fits depends on the tile's
// action.
QString VTActionCanvasLabel::getSoundboardActionFileUrl() const
{
    return readString(getSettings(), QStringLiteral("path"));
}

// A missing volume gives 50, so only a stored 0 reads as 0.
int VTActionCanvasLabel::getSoundboardActionVolume() const
{
    return readInt(getSettings(), QStringLiteral("volume"), 50);
}

int VTActionCanvasLabel::getvMixShortcutActionIndex() const
{
    return readInt(getSettings(), QStringLiteral("shortcutIdx"), 0);
}

QString VTActionCanvasLabel::getYouTubeChatMessage() const
{
    return readString(getSettings(), QStringLiteral("chatmessage"));
}

QString VTActionCanvasLabel::getNetworkIPAddress() const
{
    return readString(getSettings(), QStringLiteral("networkIP"));
}

// The port stays text, with no number or range check here; a caller that needs a number has to
// convert it.
QString VTActionCanvasLabel::getNetworkPort() const
{
    return readString(getSettings(), QStringLiteral("networkPort"));
}

QString VTActionCanvasLabel::getNetworkPacket() const
{
    return readString(getSettings(), QStringLiteral("networkPacket"));
}

QString VTActionCanvasLabel::getActionProfileUUID() const
{
    return readString(m_actionData.settings, QStringLiteral("ProfileUUID"));
}

bool VTActionCanvasLabel::getHotkeyActionModifierKey(const QString& field, int n) const
{
    return HotkeyRecords::modifierFlag(getSettings(), field, n);
}

int VTActionCanvasLabel::getHotkeyActionCode(const QString& field, int n) const
{
    return HotkeyRecords::code(getSettings(), field, n);
}

// Works purely on the settings passed in and touches no tile state, so it can read an item that is
// not the selected one.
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
    // True for any action on a knob and for kHotkeySwitch on any controller; another action on a
    // key gives false. HotkeyRecords needs this to know how the records are laid out.
    const bool severalRecords = vt::actions::isController(m_controller, vt::actions::Controller::Knob)
        || m_actionData.uuid == vt::tiles::kHotkeySwitch;
    setSettings(HotkeyRecords::resetRecord(getSettings(), n, severalRecords));
}

QStringList VTActionCanvasLabel::getHotkeyActionDisplayString(int n) const
{
    return HotkeyRecords::displayParts(m_actionData.uuid, getSettings(), n);
}

QList<unsigned short> VTActionCanvasLabel::getHotkeyActionValues(int n) const
{
    return HotkeyRecords::keyList(m_actionData.uuid, getSettings(), n);
}

// Takes the uuid along with the settings, because the key list depends on both; the overload above
// fills them in from this tile.
QList<unsigned short> VTActionCanvasLabel::getHotkeyActionValues(
    const QString& uuid, const QJsonObject& settings, int n)
{
    return HotkeyRecords::keyList(uuid, settings, n);
}
