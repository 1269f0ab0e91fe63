#pragma once

#include <QString>
#include <QStringList>

// Where exported scene archives go. A scene's name is the user's text and may hold anything; the archive's file
// name made from it is always one plain component of the chosen folder, and scenes of equal name exported together
// get distinct files.
namespace SceneExportTargets {

// The name as one plain path component: separators, NUL and control characters become "_", and a name that would
// still mean this folder or its parent ("", ".", "..") becomes "_" as well.
QString fileNameOf(const QString& sceneName);
// One target path per scene name, in order, inside folder: fileNameOf(name) + suffix, with " (2)", " (3)", ...
// before the suffix for a name met before (compared without regard to case, as some file systems do).
QStringList targetsIn(const QString& folder, const QStringList& sceneNames, const QString& suffix);

} // namespace SceneExportTargets
