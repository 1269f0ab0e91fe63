#pragma once

#include <QString>

// Shows the desktop, or brings the windows back when it is already shown, by asking the window manager through the
// EWMH property _NET_SHOWING_DESKTOP of the root window, as the desktop's own "show desktop" button does.
class ShowDesktopToggle
{
public:
    ShowDesktopToggle() = delete;

    // False, with the reason in *error, when there is no X display or its window manager does not show desktops.
    static bool toggle(QString* error);
};
