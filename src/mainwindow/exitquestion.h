#pragma once

#include <functional>

class QDialog;

// The question before the program exits, asked while the user has not ticked "ask no more": whether to exit,
// in the wording of the edition, with the box that stops further questions.
class ExitQuestion
{
public:
    // The answer for tests: a hook that is given the dialog and decides instead of the user.
    using Hook = std::function<bool(QDialog* dialog)>;
    static void setHook(Hook hook);

    // True when the program may exit: the user was not to be asked, or said exit.
    static bool confirmExit();
};
