/*
 * Both choosers look at one shared hook on each call and open a modal Qt dialog only while it is
 * empty, so a change of hook counts from the next call.
 */
#include "inspector/inspectorfilechooser.h"

#include <QFileDialog>

namespace {

InspectorFileChooser::AnswerHook& answerHook()
{
    static InspectorFileChooser::AnswerHook hook;
    return hook;
}

} // namespace

void InspectorFileChooser::setAnswerHook(AnswerHook hook)
{
    // An empty function brings the real dialogs back.
    answerHook() = std::move(hook);
}

QString InspectorFileChooser::openFile(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (answerHook())
        return answerHook()(Kind::File, caption, folder, filter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString InspectorFileChooser::openFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    if (answerHook())
        return answerHook()(Kind::Folder, caption, folder, QString());
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
}
