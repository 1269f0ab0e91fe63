#pragma once

#include <QString>

// Questions about the applications of the desktop. An application is named by the absolute path of its executable
// or by its executable's name.
class UtilitiesMac
{
public:
    static bool applicationIsLaunched(const QString& application);
};
