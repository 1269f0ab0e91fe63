/*
 * Answers the web engine module's requests by passing each to the application's own lookups,
 * folders and message boxes. Nothing is stored here, so each call reads the current values.
 * WebEngineModule::createView hands the single instance to the view factory as its host.
 */
#include "plugins/webviewservices.h"

#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"

WebViewServices& WebViewServices::instance()
{
    static WebViewServices services;
    return services;
}

QString WebViewServices::translation(const QString& key, const QString& fallback) const
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

QString WebViewServices::openFileFolder() const
{
    return Utilities::getOpenFilePath();
}

QString WebViewServices::saveFileFolder() const
{
    return Utilities::getSaveFilePath();
}

QColor WebViewServices::backgroundColor(const QString& softwareUUID) const
{
    return QColor::fromString(EditionCatalogue::instance().text(softwareUUID, QStringLiteral("webViewBackground")));
}

// Title and text are passed on unchanged, so any escaping of page text is up to the caller.
void WebViewServices::showAlert(const QString& title, const QString& text)
{
    CustomMessageBox::showCritical(LanguageUtilities::instance(), nullptr, title, text, QMessageBox::Ok);
}

// True only for Ok.
bool WebViewServices::confirm(const QString& title, const QString& text)
{
    return CustomMessageBox::showQuestion(LanguageUtilities::instance(), nullptr, title, text,
               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}
