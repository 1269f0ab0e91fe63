/*
 * The four getters pack their arguments into a Request for ask(), which answers from the installed
 * hook or opens the matching QFileDialog on the calling thread. Answers travel as a string list:
 * the single-path getters take its first entry, and a cancel is an empty list. The hook is shared
 * by the whole process and guarded by s_hookMutex.
 */
#include "platform/dialogs/filedialogs.h"

#include <QFileDialog>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex s_hookMutex;
FileDialogs::AnswerHook s_answerHook;

} // namespace

void FileDialogs::setAnswerHook(AnswerHook hook)
{
    QMutexLocker locker(&s_hookMutex);
    s_answerHook = std::move(hook);
}

QStringList FileDialogs::ask(const Request& request)
{
    AnswerHook hook;
    {
        // The hook is copied under the lock and called after its release, so a hook that itself
        // calls setAnswerHook() does not deadlock on this non-recursive mutex.
        QMutexLocker locker(&s_hookMutex);
        hook = s_answerHook;
    }
    if (hook)
        return hook(request);
    switch (request.kind) {
    case Kind::OpenFile: {
        const QString path = QFileDialog::getOpenFileName(nullptr, request.title, request.start, request.filter);
        // A cancel must give an empty list, not a list with one empty string.
        return path.isEmpty() ? QStringList() : QStringList {path};
    }
    case Kind::OpenFiles:
        return QFileDialog::getOpenFileNames(nullptr, request.title, request.start, request.filter);
    case Kind::SaveFile: {
        const QString path = QFileDialog::getSaveFileName(nullptr, request.title, request.start, request.filter);
        return path.isEmpty() ? QStringList() : QStringList {path};
    }
    case Kind::ExistingDirectory: {
        const QString path
            = QFileDialog::getExistingDirectory(nullptr, request.title, request.start, QFileDialog::ShowDirsOnly);
        return path.isEmpty() ? QStringList() : QStringList {path};
    }
    }
    return {};
}

QString FileDialogs::getOpenFileName(const QString& title, const QString& start, const QString& filter)
{
    // value(0) turns an empty list into an empty string, where at(0) would be out of range.
    return ask({Kind::OpenFile, title, start, filter}).value(0);
}

QStringList FileDialogs::getOpenFileNames(const QString& title, const QString& start, const QString& filter)
{
    return ask({Kind::OpenFiles, title, start, filter});
}

QString FileDialogs::getSaveFileName(const QString& title, const QString& start, const QString& filter)
{
    return ask({Kind::SaveFile, title, start, filter}).value(0);
}

QString FileDialogs::getExistingDirectory(const QString& title, const QString& start)
{
    return ask({Kind::ExistingDirectory, title, start, QString()}).value(0);
}
