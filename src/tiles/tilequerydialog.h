#pragma once

#include "widgets/querydialog.h"

#include <QString>

#include <functional>

// The key tile's confirmation before an action is replaced or deleted: a text, a "don't ask again" box and two
// buttons. Tests, which cannot answer a modal dialog, install an answer hook: while one is set no dialog is shown and
// the hook's answer is taken as the user's.
class TileQueryDialog
{
public:
    TileQueryDialog() = delete;

    using Texts = QueryDialog::Texts;
    struct Answer
    {
        bool confirmed = false;
        // The state of the "don't ask again" box when the dialog was left.
        bool askNoMore = false;
    };
    using AnswerHook = std::function<Answer(const Texts&)>;

    // Runs the dialog modally. Closing the window counts as Cancel.
    static Answer ask(const Texts& texts);
    // The confirmations before an action is deleted or replaced; true when the user confirms. A checked "don't ask
    // again" is kept only when confirmed.
    static bool confirmDelete();
    static bool confirmReplace();
    // An empty hook shows the real dialog again.
    static void setAnswerHook(AnswerHook hook);
};
