/*
 * Fills an action's record from separate values or from a JSON object, and builds the text key for
 * a position. When reading JSON, a missing or wrongly typed text, array or object becomes empty,
 * while flags go through readFlag, where a missing flag and a wrongly typed one can give different
 * results.
 */
#include "profiles/actiondata.h"

namespace {

// A present flag counts only when it holds JSON true; a number or a text never switches a flag on.
bool readFlag(const QJsonObject& object, const QString& key, bool absentValue)
{
    // Looked up with constFind to tell an absent key from a bad value: with absentValue true, a
    // missing flag gives true, but one holding 1 gives false.
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return absentValue;
    return it->isBool() && it->toBool();
}

} // namespace

ActionData::ActionData(int column, int row, const QString& actionID, const QJsonArray& actions, const QString& icon,
    const QString& name, const QString& propertyInspectorPath, const QJsonObject& settings, int state,
    const QJsonArray& states, const QString& controller, const QJsonArray& controllers, bool supportedInMultiActions,
    bool onlySupportedInMultiActions, const QString& tooltip, const QString& uuid, bool disableCaching,
    bool visibleInActionsList, bool userTitleEnabled)
    : coordinates(coordinatesKey(column, row))
    , actionID(actionID)
    , actions(actions)
    , icon(icon)
    , name(name)
    , propertyInspectorPath(propertyInspectorPath)
    , settings(settings)
    , state(state)
    , states(states)
    , controller(controller)
    , controllers(controllers)
    , supportedInMultiActions(supportedInMultiActions)
    , onlySupportedInMultiActions(onlySupportedInMultiActions)
    , tooltip(tooltip)
    , uuid(uuid)
    , disableCaching(disableCaching)
    , visibleInActionsList(visibleInActionsList)
    , userTitleEnabled(userTitleEnabled)
{ }

ActionData::ActionData(const QJsonObject& object)
{
    // Without this key the member keeps its initial value; a key holding something other than text
    // makes it empty.
    if (object.contains(QLatin1String("coordinates")))
        coordinates = object.value(QLatin1String("coordinates")).toString();
    actionID = object.value(QLatin1String("ActionID")).toString();
    actions = object.value(QLatin1String("Actions")).toArray();
    icon = object.value(QLatin1String("Icon")).toString();
    name = object.value(QLatin1String("Name")).toString();
    propertyInspectorPath = object.value(QLatin1String("PropertyInspectorPath")).toString();
    settings = object.value(QLatin1String("Settings")).toObject();
    states = object.value(QLatin1String("States")).toArray();
    controllers = object.value(QLatin1String("Controllers")).toArray();
    // Absent flags leave an action unrestricted: allowed inside and outside multi actions, listed,
    // and with user titles on. Changing a default here changes the meaning of every object that
    // omits the key.
    supportedInMultiActions = readFlag(object, QStringLiteral("SupportedInMultiActions"), true);
    onlySupportedInMultiActions = readFlag(object, QStringLiteral("OnlySupportedInMultiActions"), false);
    tooltip = object.value(QLatin1String("Tooltip")).toString();
    uuid = object.value(QLatin1String("UUID")).toString();
    disableCaching = readFlag(object, QStringLiteral("DisableCaching"), false);
    visibleInActionsList = readFlag(object, QStringLiteral("VisibleInActionsList"), true);
    userTitleEnabled = readFlag(object, QStringLiteral("UserTitleEnabled"), true);
    // JSON keys are case-sensitive, and these two start with a small letter, unlike most keys
    // above.
    setTitleString = object.value(QLatin1String("setTitleString")).toString();
    setImageString = object.value(QLatin1String("setImageString")).toString();
}

// Column first, then row: column 3, row 1 gives "3,1". The comma keeps positions apart that would
// otherwise read alike, such as "1,12" and "11,2". Neither number is checked against a range.
QString ActionData::coordinatesKey(int column, int row)
{
    return QStringLiteral("%1,%2").arg(column).arg(row);
}
