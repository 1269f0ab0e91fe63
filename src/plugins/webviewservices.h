#pragma once

#include "plugins/webviewhost.h"

// The application's side of the web views: translations from the language lookup, the remembered file dialog
// folders, the application's message boxes and the edition table's page background.
class WebViewServices : public WebViewHost
{
public:
    static WebViewServices& instance();

    QString translation(const QString& key, const QString& fallback) const override;
    QString openFileFolder() const override;
    QString saveFileFolder() const override;
    QColor backgroundColor(const QString& softwareUUID) const override;
    void showAlert(const QString& title, const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;
};
