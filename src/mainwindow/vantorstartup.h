#pragma once

#include <QFont>

#include <functional>

class Vantor;

// The program's start-up sequence: names, log file, single instance, language, the main window, the event loop, and
// the teardown in order. main() is this call; a test program passes a hook that is given the shown window.
class VantorStartup
{
public:
    VantorStartup() = delete;

    static int run(int argc, char* argv[], const std::function<void(Vantor*)>& shown = {});
    // Registers the fonts the program carries, lets the CJK font follow each of them and the desktop's default
    // (FontFallback), and gives the application's font. Needs the application object.
    static QFont setUpFonts();
};
