/*
 * Copies the members of a manifest's "Actions" object into ActionData records, which start from
 * defaults and take over only the fields that are present. A value of the wrong type is no error:
 * Qt's conversions turn it into an empty string, array or object, and stateOf turns it into 0.
 * Nothing is kept between calls.
 */
#include "devices/profileactiondatalist.h"

#include <QJsonObject>
#include <QJsonValue>

namespace {

// A stored "State" counts only as an integral JSON number; a digit written as text is state 0.
int stateOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    const int state = value.toInt();
    // 2.0 gives 2, while 1.5 and 3000000000, which does not fit an int, give 0. A negative whole
    // number passes unchanged, so the result is not yet a checked index into the states.
    return static_cast<double>(state) == number ? state : 0;
}

} // namespace

QList<ActionData> getProfileActionDataList(const ProfileData& profileData)
{
    QList<ActionData> records;
    const QJsonDocument& document = profileData.manifestDocument;
    if (document.isEmpty() || !document.isObject())
        return records;
    const QJsonObject manifest = document.object();
    if (!manifest.contains(QLatin1String("Actions")))
        return records;
    // An "Actions" value that is no object becomes an empty one, and the list stays empty.
    const QJsonObject actions = manifest.value(QLatin1String("Actions")).toObject();

    // QJsonObject keeps its keys sorted by their text, which is the order the records are listed in.
    for (auto it = actions.constBegin(); it != actions.constEnd(); ++it) {
        ActionData record(-1, -1, QString(), QJsonArray(), QString(), QString(), QString(), QJsonObject(), 0,
            QJsonArray(), QString(), QJsonArray(), true, false, QString(), QString(), false, true, true);
        const QJsonObject object = it.value().toObject();
        if (!object.isEmpty()) {
            record.coordinates = it.key();
            // The contains tests keep the record's default where a key is absent.
            if (object.contains(QLatin1String("ActionID")))
                record.actionID = object.value(QLatin1String("ActionID")).toString();
            if (object.contains(QLatin1String("Actions")))
                record.actions = object.value(QLatin1String("Actions")).toArray();
            if (object.contains(QLatin1String("Name")))
                record.name = object.value(QLatin1String("Name")).toString();
            if (object.contains(QLatin1String("Settings")))
                record.settings = object.value(QLatin1String("Settings")).toObject();
            if (object.contains(QLatin1String("State")))
                record.state = stateOf(object.value(QLatin1String("State")));
            if (object.contains(QLatin1String("States")))
                record.states = object.value(QLatin1String("States")).toArray();
            if (object.contains(QLatin1String("UUID")))
                record.uuid = object.value(QLatin1String("UUID")).toString();
            if (object.contains(QLatin1String("setTitleString")))
                record.setTitleString = object.value(QLatin1String("setTitleString")).toString();
            if (object.contains(QLatin1String("setImageString")))
                record.setImageString = object.value(QLatin1String("setImageString")).toString();
        }
        // Outside the condition on purpose of order: the list has one record for each member,
        // filled or not.
        records.append(record);
    }
    return records;
}
