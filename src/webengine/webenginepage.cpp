/*
 * Replaces the engine's file chooser, script dialogs and console output with the application's
 * own. chooseFiles() turns the accepted types into filters, picks title and start folder by mode,
 * and runs the dialog through runFileDialog(), where a test hook can answer instead. The choice
 * then goes two ways: to the page's script and back to the engine. Alerts and confirmations go
 * through the host, while prompts use a dialog made here; the host may be null, so each use of it
 * is guarded.
 */
#include "webengine/webenginepage.h"

#include "plugins/javascriptliteral.h"
#include "plugins/webviewhost.h"
#include "webengine/namefilters.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace {

// The application's own "js" category, of the same name and default level: its log handler and filter rules treat
// both alike, and this module needs nothing of the application to log.
Q_LOGGING_CATEGORY(pageConsoleLog, "js", QtWarningMsg)

WebEnginePage::FileDialogHook g_fileDialogHook;

// The fallbacks are UTF-8 literals with Chinese text, hence fromUtf8(); the keys are plain
// Latin-1.
QString translated(const WebViewHost* host, const char* key, const char* fallback)
{
    const QString fallbackText = QString::fromUtf8(fallback);
    return host ? host->translation(QString::fromLatin1(key), fallbackText) : fallbackText;
}

QString openFileFolder(const WebViewHost* host)
{
    return host ? host->openFileFolder() : QString();
}

QString saveFileFolder(const WebViewHost* host)
{
    return host ? host->saveFileFolder() : QString();
}

QStringList runFileDialog(WebEnginePage::FileSelectionMode mode, const QString& title, const QString& start,
    const QStringList& filters, bool folder)
{
    // The hook comes before any dialog, so a test never blocks on a window. It gets the mode but
    // not the folder flag.
    if (g_fileDialogHook)
        return g_fileDialogHook(mode, title, start, filters);
    // Qt's static dialog functions expect ";;" between filters.
    const QString joined = filters.join(QStringLiteral(";;"));
    if (folder) {
        const QString chosen = QFileDialog::getExistingDirectory(nullptr, title, start, QFileDialog::ShowDirsOnly);
        // Cancelling gives an empty string, which must become an empty list and not a list holding
        // one empty path; chooseFiles() tests isEmpty() to see whether anything was chosen.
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

WebEnginePage::WebEnginePage(WebViewHost* host, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_host(host)
{ }

// One hook serves all pages; set an empty function to bring the real dialogs back.
void WebEnginePage::setFileDialogHook(FileDialogHook hook)
{
    g_fileDialogHook = std::move(hook);
}

QStringList WebEnginePage::chooseFiles(
    FileSelectionMode mode, const QStringList& oldFiles, const QStringList& acceptedMimeTypes)
{
    const QStringList filters = nameFilters(acceptedMimeTypes);
    // value(0) gives an empty string when the engine suggests no file, where at(0) would be out of
    // range.
    const QString suggested = oldFiles.value(0);
    QStringList chosen;
    switch (mode) {
    case FileSelectOpenMultiple:
        chosen = runFileDialog(
            mode, translated(m_host, "SelectFiles", "选择多个文件"), openFileFolder(m_host), filters, false);
        break;
    case FileSelectUploadFolder:
        chosen = runFileDialog(
            mode, translated(m_host, "SelectUploadDir", "选择上传文件夹"), openFileFolder(m_host), filters, true);
        break;
    case FileSelectSave:
        // Folder and name are simply joined, so the folder has to end in a separator: "docs/" and
        // "a.txt" give "docs/a.txt". No filters are passed for saving.
        chosen = runFileDialog(
            mode, translated(m_host, "SaveFile", "保存文件"), saveFileFolder(m_host) + suggested, {}, false);
        break;
    default:
        chosen = runFileDialog(mode, translated(m_host, "SelectIndividualFile", "选择单个文件"),
            openFileFolder(m_host) + suggested, filters, false);
        break;
    }
    // After a cancel the page's function is not called, and the engine gets the empty list.
    if (!chosen.isEmpty()) {
        // The page receives a single string holding JSON, such as ["/tmp/a.txt"], and not an
        // array. runJavaScript() does not wait, so the paths may be returned before the function
        // has run.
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
    // Without a host the alert is dropped and the script carries on.
    if (m_host)
        m_host->showAlert(heading, message.toHtmlEscaped());
}

bool WebEnginePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message)
{
    Q_UNUSED(securityOrigin)
    const QString heading = title().isEmpty() ? QStringLiteral("Javascript Prompt") : title();
    // Without a host the answer is false, the same as a refusal.
    return m_host && m_host->confirm(heading, message.toHtmlEscaped());
}

bool WebEnginePage::javaScriptPrompt(
    const QUrl& securityOrigin, const QString& message, const QString& defaultValue, QString* result)
{
    Q_UNUSED(securityOrigin)
    if (!result)
        return false;
    // The dialog has no parent to free it, so it is deleted below after its text has been read.
    auto* dialog = new QInputDialog(nullptr, Qt::WindowCloseButtonHint);
    dialog->setTextEchoMode(QLineEdit::Normal);
    dialog->setWindowTitle(title().isEmpty() ? QStringLiteral("Javascript Prompt") : title());
    dialog->setLabelText(message.toHtmlEscaped());
    dialog->setTextValue(defaultValue.toHtmlEscaped());
    dialog->setFixedSize(300, 150);
    // exec() blocks in its own event loop until the dialog closes. The text is copied to result
    // even after a cancel; the return value tells the two apart.
    const bool accepted = dialog->exec() == QDialog::Accepted;
    *result = dialog->textValue();
    delete dialog;
    return accepted;
}

void WebEnginePage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber, const QString& sourceID)
{
    Q_UNUSED(lineNumber)
    Q_UNUSED(sourceID)
    switch (level) {
    case InfoMessageLevel:
        // Info lies below the category's default warning level, so these messages appear only when
        // a filter rule turns them on.
        qCInfo(pageConsoleLog).noquote() << message;
        break;
    case WarningMessageLevel:
        qCWarning(pageConsoleLog).noquote() << message;
        break;
    case ErrorMessageLevel:
        qCCritical(pageConsoleLog).noquote() << message;
        break;
    }
}
