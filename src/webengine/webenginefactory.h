#pragma once

#include "plugins/webviewfactory.h"

#include <QObject>

// The web engine module's entry point, found by QPluginLoader: it makes WebEngineViews.
class WebEngineFactory : public QObject, public WebViewFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VT_WEB_VIEW_FACTORY_IID)
    Q_INTERFACES(WebViewFactory)

public:
    WebView* create(const QString& softwareUUID, const QString& softwareName, const QString& extraString,
        WebView::Content content, WebViewHost* host, QWidget* parent) override;
};
