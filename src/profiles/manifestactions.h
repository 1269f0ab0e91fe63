#pragma once

#include <QJsonObject>

#include <functional>

// Walks over the actions of a manifest: every object of its "Actions" and every item nested in their "Actions"
// arrays, at any depth.
namespace ManifestActions {

// visit returns true when it changed the object; only then is it written back, so a pass that changes nothing
// leaves the manifest's data shared. True when anything changed.
using Visitor = std::function<bool(QJsonObject&)>;
bool forEach(QJsonObject& manifest, const Visitor& visit);

void forEachConst(const QJsonObject& manifest, const std::function<void(const QJsonObject&)>& visit);

// Older states carried their title style under shorter keys; the readers know only the current ones.
bool migrateLegacyStates(QJsonObject& action);

} // namespace ManifestActions
