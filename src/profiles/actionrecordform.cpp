/*
 * Converts a placed action to and from its manifest object. Both directions spell the same key
 * names, so a key renamed in one must be renamed in the other, or the value is lost on reading.
 * The other fields of ActionData, such as icon and tooltip, are not carried and come back with
 * their defaults.
 */
#include "profiles/actionrecordform.h"

#include "profiles/actiondata.h"
#include "profiles/actionuuids.h"

QJsonObject ActionRecordForm::getActionDataObject(const ActionData& actionData)
{
    QJsonObject object;
    object.insert(QStringLiteral("ActionID"), actionData.actionID);
    // A child list held by any other kind is not stored, and reads back as an empty array.
    if (vt::actions::isGroupKind(actionData.uuid))
        object.insert(QStringLiteral("Actions"), actionData.actions);
    object.insert(QStringLiteral("Name"), actionData.name);
    object.insert(QStringLiteral("Settings"), actionData.settings);
    object.insert(QStringLiteral("State"), actionData.state);
    object.insert(QStringLiteral("States"), actionData.states);
    object.insert(QStringLiteral("Controller"), actionData.controller);
    object.insert(QStringLiteral("UUID"), actionData.uuid);
    return object;
}

ActionData ActionRecordForm::QJsonObjectToActionData(const QJsonObject& object)
{
    ActionData actionData;
    actionData.actionID = object.value(QLatin1String("ActionID")).toString();
    actionData.actions = object.value(QLatin1String("Actions")).toArray();
    actionData.name = object.value(QLatin1String("Name")).toString();
    actionData.settings = object.value(QLatin1String("Settings")).toObject();
    // A State that is missing or not a number, such as the text "1", becomes 0.
    actionData.state = object.value(QLatin1String("State")).toInt(0);
    actionData.states = object.value(QLatin1String("States")).toArray();
    actionData.controller = object.value(QLatin1String("Controller")).toString();
    actionData.uuid = object.value(QLatin1String("UUID")).toString();
    return actionData;
}
