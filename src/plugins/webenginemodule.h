#pragma once

#include "plugins/webview.h"

#include <QString>

class QWidget;

// The web engine, loaded the first time a page is shown: its module (libvt_webengine, beside the program) is the
// only part of the program that links Qt WebEngine and the Qt Quick, Qml, WebChannel and Positioning libraries it
// brings, about 18 MB of pages a start without a page no longer maps. The OpenGL context the web engine shares with
// Qt is made just before the module is loaded (WebEngineGLContext).
class WebEngineModule
{
public:
    WebEngineModule() = delete;

    // A new view, made by the module, which is loaded at the first call; nullptr, with a log line saying why, when
    // the module cannot be loaded (the caller shows unavailableNotice or does without the page).
    static WebView* createView(const QString& softwareUUID, const QString& softwareName, const QString& extraString,
        WebView::Content content, QWidget* parent = nullptr);
    // What stands where a page cannot be shown.
    static QWidget* unavailableNotice(QWidget* parent);

    // The module's file without its suffix: "vt_webengine" in the program's folder unless a test names another
    // before the first view.
    static QString modulePath();
    static void setModulePath(const QString& path);
};
