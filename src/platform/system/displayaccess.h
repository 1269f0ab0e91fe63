#pragma once

#include <QStringList>

// Whether the desktop the window would be shown on can be reached, asked before the application object is made:
// without one the windowing library can only abort with advice that does not help ("reinstalling the application").
class DisplayAccess
{
public:
    DisplayAccess() = delete;

    // True when the window can be opened: the X display named by the command line ("-display") or DISPLAY answers,
    // or a window system other than X11 was asked for ("-platform", QT_QPA_PLATFORM), which is left to decide itself.
    static bool canShowWindows(const QStringList& arguments);
};
