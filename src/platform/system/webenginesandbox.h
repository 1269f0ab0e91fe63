#pragma once

// The web engine's helper processes refuse their sandbox when the program runs as root (as in containers and CI).
// Called before the application object is made: turns the sandbox off only then, and only when the environment does
// not decide it already.
class WebEngineSandbox
{
public:
    WebEngineSandbox() = delete;

    static void disableWhenRoot();
};
