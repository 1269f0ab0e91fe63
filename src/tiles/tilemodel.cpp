/*
 * Reads and writes one key's action record, sending each item-aware call either to the record's
 * own fields or to one object in its "Actions" array. The choice hangs on selectedItemIndex: -1
 * means the action itself, and another value means the item at that index. JSON objects are values
 * here, so an item write copies the item out, changes the copy and hands it to putItem(), which is
 * the step that changes the record. Picture names are looked up along the same split, and nothing
 * here saves or draws.
 */
#include "tiles/tilemodel.h"

#include "tiles/tileuuids.h"

namespace {

// Guards replace(), which needs an index inside the array; -1 fails the test, and so does every
// index into an empty array.
bool isValidIndex(const QJsonArray& array, int index)
{
    return index >= 0 && index < array.size();
}

} // namespace

QJsonObject TileModel::item(int index) const
{
    return isValidIndex(record.actions, index) ? record.actions.at(index).toObject() : QJsonObject();
}

// An index outside the array appends, whatever its value: with two items, index 5 puts the new one
// at position 2, and so does -1. The index passed in is then not the item's place.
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
    // For an index outside the array this starts from an empty object, so the item that putItem()
    // appends holds nothing but its settings.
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

// Callers check isItemSelected() first: with selectedItemIndex at -1 this would append an item
// holding the single key instead of touching the action.
void TileModel::putIntoSelectedItem(const QString& key, const QJsonValue& value)
{
    QJsonObject changed = item(selectedItemIndex);
    changed.insert(key, value);
    putItem(changed, selectedItemIndex);
}

// A selected item that is absent or has no UUID gives an empty string; there is no fall back to
// the action's own UUID.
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
    // toInt(0) takes JSON numbers only, so an item whose state is stored as the text "1" reads as
    // 0.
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

QString TileModel::image(int state) const
{
    // An item has a single picture name per state; the phase pictures below are looked up for the
    // action's own states only.
    if (isItemSelected()) {
        const QJsonArray itemStates = states();
        if (state < 0 || state >= itemStates.size())
            return {};
        return itemStates.at(state).toObject().value(QLatin1String("Image")).toString();
    }
    if (state < 0 || state >= record.states.size())
        return {};
    const QJsonObject object = record.states.at(state).toObject();
    // No item is selected at this point, so settings() is the record's own. A switch without
    // "Index" counts as phase 0, and -1 keeps other actions out of all the phase branches.
    const int phase = record.uuid == vt::tiles::kHotkeySwitch ? settings().value(QLatin1String("Index")).toInt(0) : -1;
    // The test is for the key's presence, not its content: an empty "Image1" is still returned and
    // stops the fallbacks. In phase 1 with no "Image1", state 0 of a two-state switch gives the
    // "Image" of state 1, while a switch with one state gives its own "Image".
    if (phase == 1 && object.contains(QLatin1String("Image1")))
        return object.value(QLatin1String("Image1")).toString();
    if (phase == 0 && object.contains(QLatin1String("Image0")))
        return object.value(QLatin1String("Image0")).toString();
    // A switch as the catalogue makes it carries the picture of its second phase as its second state; without a
    // picture of the user's for that phase, the key shows that one.
    if (phase == 1 && state == 0 && record.states.size() > 1)
        return record.states.at(1).toObject().value(QLatin1String("Image")).toString();
    return object.value(QLatin1String("Image")).toString();
}

// The exception is one exact pair of state and key. With state 0 and "Image" excepted, the same
// name under "Image0" of state 0, or under "Image" of state 1, still gives true.
bool TileModel::imageStillNamed(const QString& image, int exceptState, const QString& exceptKey) const
{
    static const QStringList keys {QStringLiteral("Image"), QStringLiteral("Image0"), QStringLiteral("Image1")};
    const auto namedIn = [&](const QJsonArray& named, bool own) {
        for (int i = 0; i < named.size(); ++i) {
            const QJsonObject state = named.at(i).toObject();
            for (const QString& key : keys) {
                if (own && i == exceptState && key == exceptKey)
                    continue;
                if (state.value(key).toString() == image)
                    return true;
            }
        }
        return false;
    };
    if (namedIn(record.states, true))
        return true;
    // The exception is not applied to items, since exceptState counts the action's own states; an
    // item's state 0 naming the picture is a use of it.
    for (const QJsonValue& entry : record.actions) {
        if (namedIn(entry.toObject().value(QLatin1String("States")).toArray(), false))
            return true;
    }
    return false;
}

// Gives one record for each array entry, in order, so an index into the list matches the index
// into states; an entry that is not an object becomes a record of defaults.
QList<StatesData> TileModel::statesData(const QJsonArray& states)
{
    QList<StatesData> list;
    for (const QJsonValue& value : states) {
        const QJsonObject object = value.toObject();
        StatesData record(QString(), QString(), QString(), QString(), true, QString(), QString(), QString(), QString(),
            QStringLiteral("8"), false);
        // Writes the field only if the key is present, which keeps the constructor's default
        // otherwise. A present value that is not text still overwrites it, with an empty string.
        const auto text = [&](const char* key, QString& field) {
            if (object.contains(QLatin1String(key)))
                field = object.value(QLatin1String(key)).toString();
        };
        text("Image", record.image);
        text("MultiActionImage", record.multiActionImage);
        text("Name", record.name);
        text("Title", record.title);
        text("TitleColor", record.titleColor);
        text("TitleAlignment", record.titleAlignment);
        text("FontFamily", record.fontFamily);
        text("FontStyle", record.fontStyle);
        if (object.contains(QLatin1String("ShowTitle")))
            record.showTitle = object.value(QLatin1String("ShowTitle")).toBool();
        if (object.contains(QLatin1String("FontUnderline")))
            record.fontUnderline = object.value(QLatin1String("FontUnderline")).toBool();
        list.append(record);
    }
    return list;
}
