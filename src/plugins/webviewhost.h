#pragma once

#include <QColor>
#include <QString>

// What the web engine module asks of the application: texts in the user's language, the folders the file dialogs
// start in, the application's own message boxes and the edition's page background. The module links nothing of the
// application but this interface, so it loads into any program of the project (WebViewServices implements it).
class WebViewHost
{
public:
    virtual ~WebViewHost() = default;

    virtual QString translation(const QString& key, const QString& fallback) const = 0;
    virtual QString openFileFolder() const = 0;
    virtual QString saveFileFolder() const = 0;
    virtual QColor backgroundColor(const QString& softwareUUID) const = 0;
    virtual void showAlert(const QString& title, const QString& text) = 0;
    virtual bool confirm(const QString& title, const QString& text) = 0;
};
