#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The standard open, save and folder dialogs, opened without a parent. Tests, which cannot answer a modal dialog,
// install an answer hook: while one is set no dialog is shown and the hook's answer (an empty list for a cancel) is
// returned instead.
class FileDialogs
{
public:
    enum class Kind
    {
        OpenFile,
        OpenFiles,
        SaveFile,
        ExistingDirectory
    };

    struct Request
    {
        Kind kind = Kind::OpenFile;
        QString title;
        // The starting folder, or for a save dialog the proposed file.
        QString start;
        QString filter;
    };
    using AnswerHook = std::function<QStringList(const Request&)>;

    // Each returns an empty text (or list) when the user cancels.
    static QString getOpenFileName(const QString& title, const QString& start, const QString& filter);
    static QStringList getOpenFileNames(const QString& title, const QString& start, const QString& filter);
    // The save dialog asks before an existing file is replaced.
    static QString getSaveFileName(const QString& title, const QString& start, const QString& filter);
    static QString getExistingDirectory(const QString& title, const QString& start);

    // An empty hook shows real dialogs again.
    static void setAnswerHook(AnswerHook hook);

private:
    static QStringList ask(const Request& request);
};
