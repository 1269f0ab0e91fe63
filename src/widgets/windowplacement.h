#pragma once

class QWidget;

// Where the program's own top-level windows open: over the main window, not wherever the window manager puts a new
// window (often a corner of the screen, away from the window the user works in).
class WindowPlacement
{
public:
    WindowPlacement() = delete;

    // Moves the window, not yet shown, so that it is centred on the anchor window, kept on the anchor's screen as far
    // as it fits. Nothing happens without an anchor or while the window is already shown (the user may have moved it).
    static void centreOver(QWidget* window, const QWidget* anchor);
};
