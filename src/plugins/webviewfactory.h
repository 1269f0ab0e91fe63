#pragma once

#include "plugins/webview.h"

#include <QtPlugin>

class QWidget;
class WebViewHost;

// The entry point of the web engine module: it makes the views. The icon path (extraString) and the application's
// name go to the windows a page opens.
class WebViewFactory
{
public:
    virtual ~WebViewFactory() = default;

    virtual WebView* create(const QString& softwareUUID, const QString& softwareName, const QString& extraString,
        WebView::Content content, WebViewHost* host, QWidget* parent)
        = 0;
};

#define VT_WEB_VIEW_FACTORY_IID "Vantor.WebViewFactory/1.0"
Q_DECLARE_INTERFACE(WebViewFactory, VT_WEB_VIEW_FACTORY_IID)
