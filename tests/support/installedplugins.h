#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace vt::test {

// Writes an installed plugin folder "<installed plugins>/<folderName>" with that manifest and loads it into the
// plugin catalogue (loading an installed folder again replaces its manifest). Returns the folder's path.
QString installPlugin(const QString& folderName, const QJsonObject& manifest);
// A plugin folder named after the action, listing that one action.
QString installActionPlugin(const QString& actionUUID, const QJsonObject& action = {});
// Removes the folder from disk; the catalogue keeps listing it, as it does after an uninstallation.
void removePluginFolder(const QString& folderPath);

} // namespace vt::test
