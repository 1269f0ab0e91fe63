#pragma once

#include <QString>
#include <QStringList>

// Questions about the applications of the desktop. An application is named by the absolute path of its executable
// or by its executable's name.
class UtilitiesMac
{
public:
    static bool applicationIsLaunched(const QString& application);
    // The executables of the running processes that show a window on the desktop, each once, sorted; empty without
    // a display to ask.
    static QStringList getAllRunningUIProcessInfo();
    // Opens the system's settings where the user lets the application watch the keyboard for hotkeys. The X11
    // desktop asks no such permission of the input hook, so there it only says that there is nothing to open.
    static void openAccessibilityWidow();
    // Whether the desktop has such settings at all; where it has none the inspector leaves out the rows about them.
    static bool hasAccessibilitySettings();
};
