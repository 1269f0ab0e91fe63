#pragma once

#include <QJsonObject>

class ActionData;

// An action record in its manifest form, as scenes store placed actions.
class ActionRecordForm
{
public:
    ActionRecordForm() = delete;

    // The manifest form of a placed action: "ActionID", "Actions" (multi-actions and knob groups only), "Name",
    // "Settings", "State", "States", "Controller", "UUID".
    static QJsonObject getActionDataObject(const ActionData& actionData);
    // Reads those eight keys of a stored action; absent keys keep the record's defaults.
    static ActionData QJsonObjectToActionData(const QJsonObject& object);
};
