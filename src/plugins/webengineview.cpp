#include "plugins/webengineview.h"

WebEngineView::WebEngineView(const QString& softwareUUID, const QString& softwareName, const QString& extraString,
    LanguageUtilities* languageUtilities, QWidget* parent)
    : QWebEngineView(parent)
    , m_languageUtilities(languageUtilities)
    , m_softwareUUID(softwareUUID)
    , m_softwareName(softwareName)
    , m_extraString(extraString)
{ }
