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

    // Where a download the page starts is saved: false when nothing asked for it, so it is cancelled.
    using DownloadTarget = std::function<bool(const QString& url, QString* folder, QString* fileName)>;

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
    // Downloads the page starts go where the target says; completed is told of each one that finished.
    virtual void whenDownloadRequested(
        QObject* context, DownloadTarget target, std::function<void(const QString& url)> completed)
        = 0;
    // Starts a download for the page, as if the page had started it.
    virtual void download(const QUrl& url, const QString& fileName) = 0;
};
