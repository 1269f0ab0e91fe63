#pragma once

#include <QPalette>

// The program's dark colours for what no style sheet colours: message boxes, the upload dialog, the file dialogs,
// and the text of controls whose style sheet sets only their background. Without them those take the desktop's
// palette, often light, and read as light windows inside a dark program, or as dark text on a dark background.
class ProgramTheme
{
public:
    ProgramTheme() = delete;

    static QPalette palette();
    // Makes the palette the application's (and its tooltips'); the program calls it once, before its first window.
    static void apply();
};
