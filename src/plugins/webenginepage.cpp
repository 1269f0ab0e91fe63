/*
 * Answers what a web page asks of its surroundings: choosing files, showing alert, confirm and
 * prompt boxes, and writing console messages to the log. A file request enters at chooseFiles,
 * which picks title, start folder and filters by mode and passes them to runFileDialog; the chosen
 * paths go back to the web engine as the return value and also to the page's own script function.
 * The boxes block until the user answers, because the script waits for the result. One hook,
 * shared by the whole process, can take the place of the file dialogs.
 */
#include "plugins/webenginepage.h"

#include "appcore/languageutilities.h"
#include "appcore/loghandler.h"
#include "platform/dialogs/custommessagebox.h"
#include "plugins/javascriptliteral.h"
#include "plugins/namefilters.h"
#include "profiles/utilities.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Shared by every page in the process; while it is empty the Qt dialogs run.
WebEnginePage::FileDialogHook g_fileDialogHook;

// A null language lookup is allowed: the fallback is then shown as it stands. The fallback is
// decoded as UTF-8 because the callers pass Chinese text, while the keys are plain Latin-1.
QString translated(LanguageUtilities* language, const char* key, const char* fallback)
{
    const QString fallbackText = QString::fromUtf8(fallback);
    return language ? language->getTranslation(QString::fromLatin1(key), fallbackText) : fallbackText;
}

// An empty list means that nothing was chosen. The dialogs that return one path give an empty
// string on cancel, which is turned into an empty list here; a list holding one empty path would
// pass for a choice in chooseFiles.
QStringList runFileDialog(WebEnginePage::FileSelectionMode mode, const QString& title, const QString& start,
    const QStringList& filters, bool folder)
{
    // The hook is asked before any dialog opens and is not given the folder flag, so it has to
    // tell a folder request from the mode.
    if (g_fileDialogHook)
        return g_fileDialogHook(mode, title, start, filters);
    // Qt expects name filters in one string, parted by two semicolons: "Images (*.png)" and "Text
    // (*.txt)" become "Images (*.png);;Text (*.txt)".
    const QString joined = filters.join(QStringLiteral(";;"));
    // Must come before the switch, which has no case for the upload folder mode: it would fall to
    // the default and ask for a single file.
    if (folder) {
        const QString chosen = QFileDialog::getExistingDirectory(nullptr, title, start, QFileDialog::ShowDirsOnly);
        return chosen.isEmpty() ? QStringList() : QStringList {chosen};
    }
    switch (mode) {
    case QWebEnginePage::FileSelectOpenMultiple:
        return QFileDialog::getOpenFileNames(
            nullptr, title, start, joined, nullptr, QFileDialog::HideNameFilterDetails);
    case QWebEnginePage::FileSelectSave: {
        const QString chosen = QFileDialog::getSaveFileName(nullptr, title, start);
        return chosen.isEmpty() ? QStringList() : QStringList {chosen};
    }
    default: {
        const QString chosen
            = QFileDialog::getOpenFileName(nullptr, title, start, joined, nullptr, QFileDialog::HideNameFilterDetails);
        return chosen.isEmpty() ? QStringList() : QStringList {chosen};
    }
    }
}

} // namespace

WebEnginePage::WebEnginePage(LanguageUtilities* languageUtilities, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_languageUtilities(languageUtilities)
{ }

// Replaces the hook for all pages at once; an empty function brings the Qt dialogs back.
void WebEnginePage::setFileDialogHook(FileDialogHook hook)
{
    g_fileDialogHook = std::move(hook);
}

QStringList WebEnginePage::chooseFiles(
    FileSelectionMode mode, const QStringList& oldFiles, const QStringList& acceptedMimeTypes)
{
    const QStringList filters = nameFilters(acceptedMimeTypes);
    // Gives an empty string when the page suggests no file, so the dialog then starts in the
    // remembered folder alone.
    const QString suggested = oldFiles.value(0);
    QStringList chosen;
    switch (mode) {
    case FileSelectOpenMultiple:
        chosen = runFileDialog(mode, translated(m_languageUtilities, "SelectFiles", "选择多个文件"),
            Utilities::getOpenFilePath(), filters, false);
        break;
    case FileSelectUploadFolder:
        chosen = runFileDialog(mode, translated(m_languageUtilities, "SelectUploadDir", "选择上传文件夹"),
            Utilities::getOpenFilePath(), filters, true);
        break;
    case FileSelectSave:
        // Folder and suggested name are joined without a separator, so the folder has to bring its
        // own: "/docs/" and "a.txt" give "/docs/a.txt".
        chosen = runFileDialog(mode, translated(m_languageUtilities, "SaveFile", "保存文件"),
            Utilities::getSaveFilePath() + suggested, {}, false);
        break;
    default:
        chosen = runFileDialog(mode, translated(m_languageUtilities, "SelectIndividualFile", "选择单个文件"),
            Utilities::getOpenFilePath() + suggested, filters, false);
        break;
    }
    // After a cancelled dialog the page's script is not called; only the empty return value
    // reports it.
    if (!chosen.isEmpty()) {
        // The page's function receives one string holding a JSON array, such as ["/docs/a.txt"],
        // and has to parse it. A percent sign in a path is harmless, since a single arg() call
        // does not scan the text it inserts.
        const QString json
            = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(chosen)).toJson(QJsonDocument::Compact));
        runJavaScript(QStringLiteral("onFilePickerReturn(%1)").arg(javaScriptStringLiteral(json)));
    }
    return chosen;
}

void WebEnginePage::javaScriptAlert(const QUrl& securityOrigin, const QString& message)
{
    Q_UNUSED(securityOrigin)
    const QString heading = title().isEmpty() ? QStringLiteral("Javascript Alert") : title();
    CustomMessageBox::showCritical(m_languageUtilities, nullptr, heading, message.toHtmlEscaped(), QMessageBox::Ok);
}

bool WebEnginePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message)
{
    Q_UNUSED(securityOrigin)
    const QString heading = title().isEmpty() ? QStringLiteral("Javascript Prompt") : title();
    // Only Ok gives the script true; any other way of leaving the box counts as a refusal.
    return CustomMessageBox::showQuestion(m_languageUtilities, nullptr, heading, message.toHtmlEscaped(),
               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool WebEnginePage::javaScriptPrompt(
    const QUrl& securityOrigin, const QString& message, const QString& defaultValue, QString* result)
{
    Q_UNUSED(securityOrigin)
    if (!result)
        return false;
    auto* dialog = new QInputDialog(nullptr, Qt::WindowCloseButtonHint);
    dialog->setTextEchoMode(QLineEdit::Normal);
    dialog->setWindowTitle(title().isEmpty() ? QStringLiteral("Javascript Prompt") : title());
    dialog->setLabelText(message.toHtmlEscaped());
    dialog->setTextValue(defaultValue.toHtmlEscaped());
    dialog->setFixedSize(300, 150);
    // Blocks in a local event loop until the dialog closes. The text has to be copied out before
    // the dialog, which has no parent to free it, is deleted.
    const bool accepted = dialog->exec() == QDialog::Accepted;
    *result = dialog->textValue();
    delete dialog;
    return accepted;
}

// Maps the page's console levels to the matching Qt levels under one log category. noquote() keeps
// the message as the page wrote it, without added quotation marks or escapes.
void WebEnginePage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber, const QString& sourceID)
{
    Q_UNUSED(lineNumber)
    Q_UNUSED(sourceID)
    switch (level) {
    case InfoMessageLevel:
        qCInfo(jsLogCategory).noquote() << message;
        break;
    case WarningMessageLevel:
        qCWarning(jsLogCategory).noquote() << message;
        break;
    case ErrorMessageLevel:
        qCCritical(jsLogCategory).noquote() << message;
        break;
    }
}
