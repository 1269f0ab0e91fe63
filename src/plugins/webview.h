#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QColor;
class QObject;
class QWidget;

// One web page in a widget, as the plugin host, the property inspector and the store drive it. The web engine
// implements it in a module of its own (WebEngineModule loads it on first use), so that nothing else links the web
// engine. A handler runs with a context object and is dropped when that object is gone, as a connection is.
class WebView
{
public:
    // Plugin pages and property inspectors run in a web profile of their own, apart from the store's; only they may
    // reach remote addresses from local files and load insecure content.
    enum class Content
    {
        WebPage,
        PluginPage,
    };

    virtual ~WebView() = default;

    // The widget that shows the page; deleting it deletes the view.
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual QUrl url() const = 0;
    virtual void setBackgroundColor(const QColor& color) = 0;
    // Cache and storage of this view's profile in that folder (nothing for an empty path).
    virtual void setCachePath(const QString& path) = 0;
    virtual void runJavaScript(const QString& script) = 0;
    // The script's result goes to the handler unless the context is gone by then.
    virtual void runJavaScript(
        const QString& script, QObject* context, std::function<void(const QVariant& result)> handler)
        = 0;
    virtual void whenLoadStarted(QObject* context, std::function<void()> handler) = 0;
    virtual void whenLoadFinished(QObject* context, std::function<void(bool ok)> handler) = 0;
    // Every download the page starts is cancelled while the context lives: the program fetches what it needs itself.
    virtual void refuseDownloads(QObject* context) = 0;
};
