#include "actions/actionsettings.h"
#include "actions/hotkeyrecords.h"
#include "tiles/tileuuids.h"
#include "tiles/vtactioncanvaslabel.h"

using vt::actions::HotkeyRecords;

// ---- the hotkey records of the current Settings ----

bool VTActionCanvasLabel::getHotkeyActionModifierKey(const QString& field, int n) const
{
    return HotkeyRecords::modifierFlag(getSettings(), field, n);
}

int VTActionCanvasLabel::getHotkeyActionCode(const QString& field, int n) const
{
    return HotkeyRecords::code(getSettings(), field, n);
}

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

QList<unsigned short> VTActionCanvasLabel::getHotkeyActionValues(
    const QString& uuid, const QJsonObject& settings, int n)
{
    return HotkeyRecords::keyList(uuid, settings, n);
}
