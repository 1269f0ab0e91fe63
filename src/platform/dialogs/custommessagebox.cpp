/*
 * Shows modal message boxes and returns the chosen button. The five public variants differ only in
 * the kind they put into a Request; show() does the work for all of them. It first offers the
 * request to the installed hook, and builds a real QMessageBox only when there is none. The hook
 * is shared by the whole process and is read and replaced under one mutex.
 */
#include "platform/dialogs/custommessagebox.h"

#include <QApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QWindow>

namespace {

// Guards s_answerHook, since a std::function must not be copied on one thread while another
// assigns it.
QMutex s_hookMutex;
CustomMessageBox::AnswerHook s_answerHook;

// Error and Critical share an icon because QMessageBox has a single one for both. The switch has
// no default, so a compiler can warn when a new kind is left out.
QMessageBox::Icon iconOf(CustomMessageBox::Kind kind)
{
    switch (kind) {
    case CustomMessageBox::Kind::Information:
        return QMessageBox::Information;
    case CustomMessageBox::Kind::Warning:
        return QMessageBox::Warning;
    case CustomMessageBox::Kind::Error:
    case CustomMessageBox::Kind::Critical:
        return QMessageBox::Critical;
    case CustomMessageBox::Kind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void CustomMessageBox::setAnswerHook(AnswerHook hook)
{
    QMutexLocker locker(&s_hookMutex);
    s_answerHook = std::move(hook);
}

QMessageBox::StandardButton CustomMessageBox::show(QWidget* parent, const Request& asked)
{
    // The variants leave the parent out of their request, so it is filled in on a copy and a hook
    // sees it too.
    Request request = asked;
    request.parent = parent;
    AnswerHook hook;
    {
        QMutexLocker locker(&s_hookMutex);
        // The hook is copied and then called without the lock. QMutex is not recursive, so a hook
        // that opened another box or replaced itself would otherwise block forever.
        hook = s_answerHook;
    }
    if (hook)
        return hook(request);

    QMessageBox box(iconOf(request.kind), request.title, request.text, request.buttons, parent);
    box.setDefaultButton(request.defaultButton);
    // A box asked for without a window would open in the middle of the screen, free to fall behind the window the
    // user works in: it opens over that window and belongs to it instead. It is not made the window's child, so a
    // window that closes while the box waits cannot take the box with it.
    if (QWidget* anchor = parent ? nullptr : QApplication::activeWindow()) {
        // The size must be settled before the centre is taken. An 800 by 600 window at (100, 100)
        // has its centre at (499, 399); a 300 by 200 box has its own at (149, 99), so it moves to
        // (350, 300).
        box.adjustSize();
        box.move(anchor->frameGeometry().center() - box.rect().center());
        // Asking for the id creates the native window; until then windowHandle() is null and the
        // next line would have nothing to work on.
        box.winId();
        box.windowHandle()->setTransientParent(anchor->windowHandle());
    }
    // Blocks the caller but runs an event loop of its own, so timers and queued signals still
    // arrive and may change the caller's state before the answer comes back.
    box.exec();
    return box.standardButton(box.clickedButton());
}

QMessageBox::StandardButton CustomMessageBox::showInformation(LanguageUtilities*, QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // The braces fill Request in the order its members are declared, so a member added or moved
    // there must be matched in all five variants.
    return show(parent, {Kind::Information, title, text, buttons, defaultButton});
}

QMessageBox::StandardButton CustomMessageBox::showWarning(LanguageUtilities*, QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(parent, {Kind::Warning, title, text, buttons, defaultButton});
}

QMessageBox::StandardButton CustomMessageBox::showError(LanguageUtilities*, QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(parent, {Kind::Error, title, text, buttons, defaultButton});
}

QMessageBox::StandardButton CustomMessageBox::showCritical(LanguageUtilities*, QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(parent, {Kind::Critical, title, text, buttons, defaultButton});
}

QMessageBox::StandardButton CustomMessageBox::showQuestion(LanguageUtilities*, QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(parent, {Kind::Question, title, text, buttons, defaultButton});
}
