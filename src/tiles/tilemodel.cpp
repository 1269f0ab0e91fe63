#include "tiles/tilemodel.h"

namespace {

bool isValidIndex(const QJsonArray& array, int index)
{
    return index >= 0 && index < array.size();
}

} // namespace

QJsonObject TileModel::item(int index) const
{
    return isValidIndex(record.actions, index) ? record.actions.at(index).toObject() : QJsonObject();
}

void TileModel::putItem(const QJsonObject& item, int index)
{
    if (isValidIndex(record.actions, index))
        record.actions.replace(index, item);
    else
        record.actions.append(item);
}

QJsonObject TileModel::itemSettings(int index) const
{
    return item(index).value(QLatin1String("Settings")).toObject();
}

void TileModel::putItemSettings(const QJsonObject& settings, int index)
{
    QJsonObject changed = item(index);
    changed.insert(QStringLiteral("Settings"), settings);
    putItem(changed, index);
}

QJsonObject TileModel::itemDelays(int index) const
{
    return item(index).value(QLatin1String("MultiActionDelays")).toObject();
}

void TileModel::putItemDelays(const QJsonObject& delays, int index)
{
    QJsonObject changed = item(index);
    changed.insert(QStringLiteral("MultiActionDelays"), delays);
    putItem(changed, index);
}

void TileModel::putIntoSelectedItem(const QString& key, const QJsonValue& value)
{
    QJsonObject changed = item(selectedItemIndex);
    changed.insert(key, value);
    putItem(changed, selectedItemIndex);
}

QString TileModel::actionUUID() const
{
    return isItemSelected() ? item(selectedItemIndex).value(QLatin1String("UUID")).toString() : record.uuid;
}

QString TileModel::actionID() const
{
    return isItemSelected() ? item(selectedItemIndex).value(QLatin1String("ActionID")).toString() : record.actionID;
}

void TileModel::putActionID(const QString& actionID)
{
    if (isItemSelected())
        putIntoSelectedItem(QStringLiteral("ActionID"), actionID);
    else
        record.actionID = actionID;
}

QJsonObject TileModel::settings() const
{
    return isItemSelected() ? itemSettings(selectedItemIndex) : record.settings;
}

void TileModel::putSettings(const QJsonObject& settings)
{
    if (isItemSelected())
        putItemSettings(settings, selectedItemIndex);
    else
        record.settings = settings;
}

int TileModel::state() const
{
    return isItemSelected() ? item(selectedItemIndex).value(QLatin1String("State")).toInt(0) : record.state;
}

void TileModel::putState(int state)
{
    if (isItemSelected())
        putIntoSelectedItem(QStringLiteral("State"), state);
    else
        record.state = state;
}

QJsonArray TileModel::states() const
{
    return isItemSelected() ? item(selectedItemIndex).value(QLatin1String("States")).toArray() : record.states;
}

void TileModel::putStates(const QJsonArray& states)
{
    if (isItemSelected())
        putIntoSelectedItem(QStringLiteral("States"), states);
    else
        record.states = states;
}
