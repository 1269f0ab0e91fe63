/*
 * Passes each request on to a new WebEngineView, which belongs to the given parent, if any.
 */
#include "webengine/webenginefactory.h"

#include "webengine/webengineview.h"

WebView* WebEngineFactory::create(const QString& softwareUUID, const QString& softwareName, const QString& extraString,
    WebView::Content content, WebViewHost* host, QWidget* parent)
{
    return new WebEngineView(softwareUUID, softwareName, extraString, host, parent, content);
}
