#pragma once

#include <QStringList>
#include <QWebEnginePage>

#include <functional>

class WebViewHost;

// A page whose file chooser, JavaScript dialogs and console output are the application's own: the file dialog
// starts in the remembered folders and hands the choice to the page's onFilePickerReturn as well, the dialogs show
// the page's text escaped, and console output goes to the "js" log category. The host gives the texts, folders and
// message boxes; without one the texts are the fallbacks and the dialogs start anywhere.
class WebEnginePage : public QWebEnginePage
{
public:
    WebEnginePage(WebViewHost* host, QWebEngineProfile* profile, QObject* parent);

    // Tests answer the file dialog: mode, title, start location and filters in; the chosen paths out.
    using FileDialogHook = std::function<QStringList(
        FileSelectionMode mode, const QString& title, const QString& startLocation, const QStringList& filters)>;
    static void setFileDialogHook(FileDialogHook hook);

protected:
    QStringList chooseFiles(
        FileSelectionMode mode, const QStringList& oldFiles, const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(
        const QUrl& securityOrigin, const QString& message, const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber, const QString& sourceID) override;

private:
    WebViewHost* m_host = nullptr;
};
