#pragma once

#include <QString>

// The program a desktop entry (".desktop" file) starts: the first word of its "Exec" line in the "[Desktop Entry]"
// group, found on the search path when it is not absolute. A scene bound through a desktop entry is bound to that
// program, since the front-application monitor knows processes by their executables.
namespace DesktopEntryProgram {

// True for a path ending in ".desktop".
bool isDesktopEntry(const QString& path);
// The absolute path of the executable, or "" when the entry names none that exists and can be run.
QString programOf(const QString& desktopEntryPath);
// The program a chosen file binds: a desktop entry's program, an executable file itself, otherwise "".
QString applicationOf(const QString& chosenPath);

} // namespace DesktopEntryProgram
