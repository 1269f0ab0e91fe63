#pragma once

#include "actions/actionregistry.h"
#include "profiles/actiondata.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The data of one key tile and the reads and writes of it that need no widget: the action record, where the tile
// stands, its controller, and which item of a multi-action or knob group is selected. The key tile is its view: it
// keeps the record's names, saves after each write and draws and sends what the model holds.
//
// The selected item index switches the item-aware reads and writes between the action itself (-1) and one element
// of the record's "Actions" array. An index outside the array reads an empty item; writing to it appends the item.
class TileModel
{
public:
    ActionData record;
    int selectedItemIndex = -1;
    QString controller = vt::actions::controllerName(vt::actions::Controller::Keypad);
    // The key index on the device and the cell of the page.
    int location = -1;
    int column = -1;
    int row = -1;

    vt::actions::Controller controllerKind() const { return vt::actions::controllerOf(controller); }
    bool hasAction() const { return !record.uuid.isEmpty(); }
    bool isItemSelected() const { return selectedItemIndex != -1; }

    // ---- the items of a multi-action or knob group ----
    QJsonObject item(int index) const;
    void putItem(const QJsonObject& item, int index);
    QJsonObject itemSettings(int index) const;
    void putItemSettings(const QJsonObject& settings, int index);
    QJsonObject itemDelays(int index) const;
    void putItemDelays(const QJsonObject& delays, int index);

    // ---- the selected item's, or the action's own ----
    QString actionUUID() const;
    QString actionID() const;
    void putActionID(const QString& actionID);
    QJsonObject settings() const;
    void putSettings(const QJsonObject& settings);
    int state() const;
    void putState(int state);
    QJsonArray states() const;
    void putStates(const QJsonArray& states);

private:
    // Writes value under key into the selected item.
    void putIntoSelectedItem(const QString& key, const QJsonValue& value);
};
