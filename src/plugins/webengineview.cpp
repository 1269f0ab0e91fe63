/*
 * Builds a web view with a page and settings that fit its kind of content, and opens the windows
 * its page asks for. The content kind picks the profile: plugin pages share one named profile,
 * other pages use the default one. A window made by createWindow holds another view with the same
 * identity and content kind, so it stays on that profile. Each view keeps at most one such window.
 */
#include "plugins/webengineview.h"

#include "editions/editioncatalogue.h"
#include "plugins/webenginepage.h"

#include <QMainWindow>
#include <QMutexLocker>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

WebEngineView::WebEngineView(const QString& softwareUUID, const QString& softwareName, const QString& extraString,
    LanguageUtilities* languageUtilities, QWidget* parent, Content content)
    : QWebEngineView(parent)
    , m_languageUtilities(languageUtilities)
    , m_softwareUUID(softwareUUID)
    , m_softwareName(softwareName)
    , m_extraString(extraString)
    , m_content(content)
{
    const bool plugin = content == Content::PluginPage;
    auto* page
        = new WebEnginePage(languageUtilities, plugin ? pluginProfile() : QWebEngineProfile::defaultProfile(), this);
    page->setBackgroundColor(QColor::fromString(defaultBackgroundColor(softwareUUID)));
    // The page has to be in place before settings() is called: the settings belong to the current
    // page, so attributes set earlier would stay with the page replaced here.
    setPage(page);
    QWebEngineSettings* web = settings();
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, plugin);
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    web->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, plugin);
    web->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    web->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, true);
    // Lets a page start sound or video without a click, which a hidden plugin page could never
    // receive.
    web->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

// A page's window goes with the view that opened it.
WebEngineView::~WebEngineView()
{
    // The guarded pointer is null once the window has been deleted elsewhere, and deleting null
    // does nothing.
    delete m_childWindow.data();
}

QString WebEngineView::defaultBackgroundColor(const QString& softwareUUID)
{
    return EditionCatalogue::instance().text(softwareUUID, QStringLiteral("webViewBackground"));
}

QWebEngineProfile* WebEngineView::pluginProfile()
{
    // Made once, at the first plugin view, and without a parent, so that no view takes the profile
    // down while others still use it.
    static QWebEngineProfile* profile = [] {
        auto* made = new QWebEngineProfile(QStringLiteral("VantorPlugins"));
        // Cookies stay in memory until setCachePath changes the policy.
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return made;
    }();
    return profile;
}

void WebEngineView::setBackgroundColor(const QColor& color)
{
    page()->setBackgroundColor(color);
}

// Acts on the profile, not on this view alone: every view sharing it is affected, and the last
// path set wins.
void WebEngineView::setCachePath(const QString& path)
{
    if (path.isEmpty())
        return;
    QWebEngineProfile* profile = page()->profile();
    profile->setCachePath(path);
    profile->setPersistentStoragePath(path);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
}

QWidget* WebEngineView::childWindow() const
{
    return m_childWindow;
}

QWebEngineView* WebEngineView::createWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type)
    QMutexLocker locker(&m_childWindowMutex);
    delete m_childWindow.data();
    auto* window = new QMainWindow;
    window->resize(500, 680);
    window->setWindowTitle(m_softwareName);
    auto* view
        = new WebEngineView(m_softwareUUID, m_softwareName, m_extraString, m_languageUtilities, window, m_content);
    window->setCentralWidget(view);
    window->show();
    window->activateWindow();
    // Clears only the minimized bit, so a maximized window stays maximized.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    m_childWindow = window;
    // Raises the window again after 100 ms. The timer is dropped if this view is gone by then, and
    // the pointer is checked because the window may have been deleted meanwhile.
    QTimer::singleShot(100, this, [this] {
        if (m_childWindow) {
            m_childWindow->activateWindow();
            m_childWindow->raise();
        }
    });
    // The web engine loads the requested page into the view returned here.
    return view;
}
