#pragma once

#include <QString>

// Do not disturb, switched on and off the way the running desktop keeps it: GNOME's setting that hides notification
// banners, Xfce's notification daemon's own switch (through its settings service) and, on Plasma, an inhibition of
// notifications held by this program. Which desktop runs is read from XDG_CURRENT_DESKTOP.
class DoNotDisturbSwitch
{
public:
    enum class Desktop
    {
        None,
        Gnome,
        Xfce,
        Plasma
    };

    DoNotDisturbSwitch() = delete;

    static Desktop runningDesktop();
    // Switches it over; returns at once, and the desktop's answer, or why nothing was switched, goes to the log.
    static void toggle();
};
