#pragma once

#include <QString>
#include <QWebEngineView>

class LanguageUtilities;

// The view every web page of the application runs in: hidden ones for HTML plugins, visible ones for inspectors and
// store pages.
class WebEngineView : public QWebEngineView
{
public:
    WebEngineView(const QString& softwareUUID, const QString& softwareName, const QString& extraString,
        LanguageUtilities* languageUtilities, QWidget* parent = nullptr);

private:
    LanguageUtilities* m_languageUtilities = nullptr;
    QString m_softwareUUID;
    QString m_softwareName;
    QString m_extraString;
};
