/*
 * Walks a manifest's actions depth first, each action before its items, and renames old
 * title-style keys. Qt's JSON containers hand out copies, so a visitor changes a copy, which
 * visitAction and forEach put back level by level up to the manifest when a change is reported.
 * migrateLegacyStates handles one action per call and returns what a visitor must return.
 */
#include "profiles/manifestactions.h"

#include <QJsonArray>
#include <QString>

namespace ManifestActions {

namespace {

// One action and, below it, its items.
bool visitAction(QJsonObject& action, const Visitor& visit)
{
    bool changed = visit(action);
    if (!action.value(QLatin1String("Actions")).isArray())
        return changed;
    // Read after the visit, so items the visitor has just added or replaced are walked too.
    QJsonArray items = action.value(QLatin1String("Actions")).toArray();
    bool itemsChanged = false;
    for (int i = 0; i < items.size(); ++i) {
        if (!items.at(i).isObject())
            continue;
        QJsonObject item = items.at(i).toObject();
        if (visitAction(item, visit)) {
            items.replace(i, item);
            itemsChanged = true;
        }
    }
    if (itemsChanged)
        action.insert(QStringLiteral("Actions"), items);
    // A change in a nested item must be reported as well: the level above writes its copy back
    // only on true, and the change would otherwise be lost.
    return changed || itemsChanged;
}

void visitConst(const QJsonObject& action, const std::function<void(const QJsonObject&)>& visit)
{
    visit(action);
    // A missing "Actions" gives an empty array, which ends the recursion. An item that is not an
    // object is visited as an empty one, whereas visitAction skips it.
    for (const QJsonValue& item : action.value(QLatin1String("Actions")).toArray())
        visitConst(item.toObject(), visit);
}

} // namespace

bool forEach(QJsonObject& manifest, const Visitor& visit)
{
    if (!manifest.value(QLatin1String("Actions")).isObject())
        return false;
    QJsonObject actions = manifest.value(QLatin1String("Actions")).toObject();
    bool anyChanged = false;
    // keys() returns a separate list, so inserting into actions inside the loop does not disturb
    // the iteration.
    for (const QString& key : actions.keys()) {
        if (!actions.value(key).isObject())
            continue;
        QJsonObject action = actions.value(key).toObject();
        if (visitAction(action, visit)) {
            actions.insert(key, action);
            anyChanged = true;
        }
    }
    if (anyChanged)
        manifest.insert(QStringLiteral("Actions"), actions);
    return anyChanged;
}

void forEachConst(const QJsonObject& manifest, const std::function<void(const QJsonObject&)>& visit)
{
    for (const QJsonValue& action : manifest.value(QLatin1String("Actions")).toObject())
        visitConst(action.toObject(), visit);
}

bool migrateLegacyStates(QJsonObject& action)
{
    if (!action.value(QLatin1String("States")).isArray())
        return false;
    bool changed = false;
    QJsonArray states = action.value(QLatin1String("States")).toArray();
    for (int i = 0; i < states.size(); ++i) {
        // An entry that is not an object becomes an empty one here, has no legacy key and is
        // therefore left as it was.
        QJsonObject state = states.at(i).toObject();
        bool stateChanged = false;
        auto move
            = [&](const char* legacyKey, const char* key, const std::function<QJsonValue(const QJsonValue&)>& convert) {
                  const QString legacy = QLatin1String(legacyKey);
                  if (!state.contains(legacy))
                      return;
                  // The legacy value wins when a state has both keys: FSize "12" beside FontSize 9
                  // ends as FontSize 12.
                  state.insert(QLatin1String(key), convert(state.value(legacy)));
                  state.remove(legacy);
                  stateChanged = true;
              };
        auto asBool = [](const QJsonValue& v) { return QJsonValue(v.toBool()); };
        auto asText = [](const QJsonValue& v) { return QJsonValue(v.toString()); };
        move("TitleShow", "ShowTitle", asBool);
        move("FFamily", "FontFamily", asText);
        move("FStyle", "FontStyle", asText);
        // Accepts the size as text or number: "14" and 14 both give 14, while text that is no
        // integer, such as "14pt", gives 0.
        move("FSize", "FontSize", [](const QJsonValue& v) {
            if (v.isString())
                return QJsonValue(v.toString().toInt());
            return QJsonValue(v.toInt());
        });
        move("FUnderline", "FontUnderline", asBool);
        if (stateChanged) {
            states.replace(i, state);
            changed = true;
        }
    }
    if (changed)
        action.insert(QStringLiteral("States"), states);
    return changed;
}

} // namespace ManifestActions
