#pragma once

#include <QString>

#include <functional>

class QWidget;

// The file and folder choosers of the inspector. Tests, which cannot answer a modal dialog, install an answer hook:
// while one is set no dialog is shown and the hook's path (empty for a cancel) is returned.
class InspectorFileChooser
{
public:
    enum class Kind
    {
        File,
        Folder
    };
    using AnswerHook
        = std::function<QString(Kind kind, const QString& caption, const QString& folder, const QString& filter)>;

    static QString openFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    static QString openFolder(QWidget* parent, const QString& caption, const QString& folder);
    static void setAnswerHook(AnswerHook hook);
};
