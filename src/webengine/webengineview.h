#pragma once

#include "plugins/webview.h"

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWebEngineView>

class QWebEngineProfile;
class WebViewHost;

// The view every web page of the application runs in: hidden ones for HTML plugins, visible ones for property
// inspectors and the store and updater pages, on the edition's background colour. Plugin pages and inspectors run in
// a web profile of their own, apart from the store's; only they may reach remote addresses from local files and
// load insecure content. Without a host it shows the engine's default background and texts in their fallback form.
class WebEngineView : public QWebEngineView, public WebView
{
public:
    using Content = WebView::Content;

    WebEngineView(const QString& softwareUUID, const QString& softwareName, const QString& extraString,
        WebViewHost* host, QWidget* parent = nullptr, Content content = Content::WebPage);
    ~WebEngineView() override;

    QWidget* childWindow() const;
    static QWebEngineProfile* pluginProfile();

    QWidget* widget() override;
    void load(const QUrl& url) override;
    void reload() override;
    void stop() override;
    QUrl url() const override;
    void setBackgroundColor(const QColor& color) override;
    void setCachePath(const QString& path) override;
    void runJavaScript(const QString& script) override;
    void runJavaScript(
        const QString& script, QObject* context, std::function<void(const QVariant& result)> handler) override;
    void whenLoadStarted(QObject* context, std::function<void()> handler) override;
    void whenLoadFinished(QObject* context, std::function<void(bool ok)> handler) override;
    void refuseDownloads(QObject* context) override;

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    WebViewHost* m_host = nullptr;
    QString m_softwareUUID;
    QString m_softwareName;
    QString m_extraString;
    Content m_content = Content::WebPage;
    QPointer<QWidget> m_childWindow;
    QMutex m_childWindowMutex;
};
