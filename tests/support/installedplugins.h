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
// Removes the folder from disk and tells the plugin manager, as an uninstallation does; the catalogue keeps listing
// it.
void removePluginFolder(const QString& folderPath);
// Writes the store cache with these plugin entries behind its handler's back, as another program would, and waits
// until the handler's kept device lists have followed. False when the file cannot be written or is not noticed.
bool writeStoreCacheFile(const QJsonArray& plugins);

} // namespace vt::test
