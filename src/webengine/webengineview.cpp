/*
 * Wraps Qt's web view behind the WebView interface. The constructor picks a profile by content,
 * puts a WebEnginePage on it and then sets the page's options; later calls mostly pass straight to
 * the view or its page. Profiles are shared between views, so whatever is set or connected on one
 * reaches beyond the view that did it. A page that opens a window gets a second view of the same
 * kind in a top-level window, which this view owns.
 */
#include "webengine/webengineview.h"

#include "plugins/webviewhost.h"
#include "webengine/webenginepage.h"

#include <QMainWindow>
#include <QMutexLocker>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

WebEngineView::WebEngineView(const QString& softwareUUID, const QString& softwareName, const QString& extraString,
    WebViewHost* host, QWidget* parent, Content content)
    : QWebEngineView(parent)
    , m_host(host)
    , m_softwareUUID(softwareUUID)
    , m_softwareName(softwareName)
    , m_extraString(extraString)
    , m_content(content)
{
    const bool plugin = content == Content::PluginPage;
    auto* page = new WebEnginePage(host, plugin ? pluginProfile() : QWebEngineProfile::defaultProfile(), this);
    if (host)
        page->setBackgroundColor(host->backgroundColor(softwareUUID));
    // The page must be in place before settings() is called, since that returns the settings of
    // the current page.
    setPage(page);
    QWebEngineSettings* web = settings();
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, plugin);
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    web->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, plugin);
    web->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    web->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, true);
    // Lets media start without a click from the user.
    web->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

// A page's window goes with the view that opened it.
WebEngineView::~WebEngineView()
{
    // If the window is already gone the QPointer is null, and deleting null does nothing.
    delete m_childWindow.data();
}

QWebEngineProfile* WebEngineView::pluginProfile()
{
    // Made at the first call, then shared by all plugin pages. It has no parent and is not deleted
    // here, so it outlives the views using it.
    static QWebEngineProfile* profile = [] {
        auto* made = new QWebEngineProfile(QStringLiteral("VantorPlugins"));
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return made;
    }();
    return profile;
}

QWidget* WebEngineView::widget()
{
    return this;
}

void WebEngineView::load(const QUrl& url)
{
    QWebEngineView::load(url);
}

void WebEngineView::reload()
{
    QWebEngineView::reload();
}

void WebEngineView::stop()
{
    QWebEngineView::stop();
}

QUrl WebEngineView::url() const
{
    return QWebEngineView::url();
}

void WebEngineView::setBackgroundColor(const QColor& color)
{
    page()->setBackgroundColor(color);
}

void WebEngineView::setCachePath(const QString& path)
{
    if (path.isEmpty())
        return;
    // The profile may be shared, so the new path and cookie policy apply to its other views too.
    // For a plugin page this replaces the NoPersistentCookies set in pluginProfile().
    QWebEngineProfile* profile = page()->profile();
    profile->setCachePath(path);
    profile->setPersistentStoragePath(path);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
}

void WebEngineView::runJavaScript(const QString& script)
{
    page()->runJavaScript(script);
}

void WebEngineView::runJavaScript(
    const QString& script, QObject* context, std::function<void(const QVariant& result)> handler)
{
    // The result arrives later, when the context may be gone; the QPointer then reads null and the
    // handler is skipped. A null context therefore never gets a result.
    page()->runJavaScript(script, [guard = QPointer<QObject>(context), handler](const QVariant& result) {
        if (guard)
            handler(result);
    });
}

void WebEngineView::whenLoadStarted(QObject* context, std::function<void()> handler)
{
    // Runs at every load, not just the next one, until this view or the context is destroyed.
    connect(this, &QWebEngineView::loadStarted, context, std::move(handler));
}

void WebEngineView::whenLoadFinished(QObject* context, std::function<void(bool ok)> handler)
{
    connect(this, &QWebEngineView::loadFinished, context, std::move(handler));
}

// The profile outlives its views: the hook goes with this view or with the context, whichever goes first.
void WebEngineView::refuseDownloads(QObject* context)
{
    // The signal is the profile's, so downloads from other views on that profile reach this
    // handler as well while the connection lasts.
    const QMetaObject::Connection hook = connect(
        page()->profile(), &QWebEngineProfile::downloadRequested, context, [](QWebEngineDownloadRequest* request) {
            qWarning() << "Cancelled a download the page started:" << request->url().toString();
            request->cancel();
        });
    connect(this, &QObject::destroyed, context, [hook] { disconnect(hook); });
}

QWidget* WebEngineView::childWindow() const
{
    return m_childWindow;
}

QWebEngineView* WebEngineView::createWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type)
    QMutexLocker locker(&m_childWindowMutex);
    // There is one child window at a time: a second request destroys the first window along with
    // its view.
    delete m_childWindow.data();
    auto* window = new QMainWindow;
    window->resize(500, 680);
    window->setWindowTitle(m_softwareName);
    // The same content kind keeps the new view on the same profile and options. The window is its
    // parent, so deleting the window deletes the view.
    auto* view = new WebEngineView(m_softwareUUID, m_softwareName, m_extraString, m_host, window, m_content);
    window->setCentralWidget(view);
    window->show();
    window->activateWindow();
    // Clears only the minimized bit and keeps the others, so a maximized window stays maximized.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    m_childWindow = window;
    // Brings the window forward once more after 100 ms. With this as the context the timer is
    // dropped if the view dies first, and the check inside covers a window destroyed meanwhile.
    QTimer::singleShot(100, this, [this] {
        if (m_childWindow) {
            m_childWindow->activateWindow();
            m_childWindow->raise();
        }
    });
    // The engine loads the requested page into the returned view, so no URL is set here.
    return view;
}
