/*
 * Shows the store's page in a web view and connects it to the application through StoreBridge. The
 * constructor starts the bridge and loadStore creates the view, so the two become ready in either
 * order; each reports to connectPageToBridge, which acts once both are ready and hands the page
 * the port and token. greeting collects what the page needs to know about device, edition and
 * language, along with its cached data. releaseWebView takes the old view down before each load
 * and in the destructor, so m_webView can be null and is tested before use.
 */
#include "online/vtstore.h"

#include "appcore/filedownload.h"
#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "online/storebridge.h"
#include "plugins/pluginlaunchinfo.h"
#include "plugins/webenginemodule.h"
#include "profiles/utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A text put into the page's script, as a JavaScript string literal.
QString scriptString(const QString& text)
{
    // JSON escapes quotes and backslashes, but the document needs an array around the text: 8080
    // becomes ["8080"], and cutting the first and last character leaves "8080" with its quotes.
    return QString::fromUtf8(QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

// The size limit is widened to qint64 before it is multiplied: 2048 MiB is 2147483648 bytes, one
// more than a 32-bit int can hold.
VTStore::VTStore(QWidget* parent)
    : QWidget(parent)
    , m_stallTimeoutMs(FileDownload::kDefaultStallTimeoutMs)
    , m_downloadSizeLimit(qint64(EditionCatalogue::instance().number(
                              VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("downloadSizeLimitMiB")))
          * 1024 * 1024)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint);
    setMinimumSize(1080, 720);
    setWindowTitle(LanguageUtilities::instance()->getTranslation(
        QStringLiteral("Store"), QString::fromUtf8("\xE5\x95\x86\xE5\xBA\x97")));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_bridge = new StoreBridge(this);
    m_bridge->setGreetingBuilder([this] { return greeting(); });
    connect(m_bridge, &StoreBridge::pageEvent, this, &VTStore::onPageEvent);
    connect(m_bridge, &StoreBridge::listening, this, &VTStore::connectPageToBridge);
    // Comes last, so the greeting builder and both connections are in place before the bridge can
    // report anything.
    m_bridge->startListen(StoreBridge::kDefaultPort);
}

VTStore::~VTStore()
{
    // The downloads still running go with their children of this window, and their partial files with them.
    m_pendingDownloads.clear();
    // A subclass is gone by now: this class's own release is the one that runs.
    VTStore::releaseWebView();
}

quint16 VTStore::getServerPort() const
{
    return m_bridge->serverPort();
}

QString VTStore::catalogueUrl()
{
    const QString local = qEnvironmentVariable("VT_STORE_CATALOGUE_URL");
    return local.isEmpty() ? VTCoreConfiguration::getStoreCatalogueUrl() : local;
}

void VTStore::sendMessage(const QJsonObject& message)
{
    m_bridge->sendMessage(message);
}

QJsonObject VTStore::greeting() const
{
    const QString editionId = VTCoreConfiguration::getSoftwareUUID();
    const QString device = Utilities::getCurrentDevice();
    const QString cachePath = Utilities::getVantorStoreCachePath() + QStringLiteral("/StoreCache.json");
    QString cacheData;
    QFile cache(cachePath);
    if (cache.open(QIODevice::ReadOnly)) {
        // Parsing and writing the cache again reduces it to compact JSON. A file that is missing
        // or does not parse leaves cacheData empty, while its path is sent in either case.
        const QJsonDocument document = QJsonDocument::fromJson(cache.readAll());
        if (!document.isNull()) {
            cacheData = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
        }
    }
    // Devices in the englishStoreModels list get English whatever language is set. platformVersion
    // carries the kernel's version, not the product's.
    return QJsonObject {
        {QStringLiteral("device"), device},
        {QStringLiteral("softwareUUID"), editionId},
        {QStringLiteral("version"), PluginLaunchInfo::getApplicationVersion()},
        {QStringLiteral("language"),
            ModelCatalogue::instance().isInModelList(QStringLiteral("englishStoreModels"), device)
                ? QStringLiteral("en")
                : Utilities::getTranslatedFileName(editionId)},
        {QStringLiteral("discoverCustomParameter"), VTCoreConfiguration::getStoreDiscoverCustomParameter()},
        {QStringLiteral("defaultDisplay"), m_entryParameter},
        {QStringLiteral("platform"), QSysInfo::productType()},
        {QStringLiteral("platformVersion"), QSysInfo::kernelVersion()},
        {QStringLiteral("vantorStoreCachePath"), cachePath},
        {QStringLiteral("vantorStoreCacheData"), cacheData},
        {QStringLiteral("catalogueUrl"), catalogueUrl()},
    };
}

void VTStore::loadStore(const QString& parameter)
{
    releaseWebView();
    // Until the new page has finished loading, a listening signal from the bridge must not run a
    // script in it. The parameter is kept for greeting and for reloadStore.
    m_pageLoaded = false;
    m_entryParameter = parameter;
    const QString page = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/store/page"))
                             .absoluteFilePath(QStringLiteral("index.html"));
    const QString icon = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()
        + QStringLiteral("/../Resources/") + VTCoreConfiguration::getSoftwareIcon());
    m_webView = WebEngineModule::createView(VTCoreConfiguration::getSoftwareUUID(),
        VTCoreConfiguration::getSoftwareName(), icon, WebView::Content::WebPage, this);
    if (!m_webView) {
        // The notice is made once and reused, so repeated attempts without a web view do not stack
        // up copies.
        if (!m_unavailableNotice) {
            m_unavailableNotice = WebEngineModule::unavailableNotice(this);
            m_layout->addWidget(m_unavailableNotice);
        }
        show();
        activateWindow();
        raise();
        return;
    }
    QWidget* shown = m_webView->widget();
    shown->setObjectName(QStringLiteral("VantorStorWebEngineView"));
    m_webView->setBackgroundColor(QColor(26, 26, 26));
    shown->setContextMenuPolicy(Qt::NoContextMenu);
    m_webView->setCachePath(QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/AppStore")));
    m_layout->addWidget(shown);

    m_webView->whenLoadStarted(this, [this] {
        // A reload leaves the window where it is. The flag covers one load start only, so the next
        // ordinary load brings the window to the front again.
        if (m_reload) {
            m_reload = false;
            return;
        }
        show();
        activateWindow();
        // Clears the minimized bit alone, so a maximized window comes back maximized.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        raise();
    });
    m_webView->whenLoadFinished(this, [this](bool) {
        m_pageLoaded = true;
        connectPageToBridge();
    });
    // The store fetches its items itself, under its limits: a download the page would start is not one of them.
    m_webView->refuseDownloads(this);
    // Loading starts after the callbacks are registered, so its start and finish cannot be missed.
    m_webView->load(QUrl::fromLocalFile(page));
}

void VTStore::connectPageToBridge()
{
    // Called both when the page has loaded and when the bridge starts listening. The earlier call
    // returns here and the later one goes through.
    if (!m_pageLoaded || !m_bridge->isListening() || !m_webView || m_webView->url().isEmpty()) {
        return;
    }
    m_webView->runJavaScript(QStringLiteral("connectSocket(%1, %2)")
                                 .arg(scriptString(QString::number(getServerPort())), scriptString(m_bridge->token())));
}

void VTStore::reloadStore()
{
    // Must be set before loadStore, whose load-start callback reads it.
    m_reload = true;
    loadStore(m_entryParameter);
}

void VTStore::releaseWebView()
{
    if (!m_webView) {
        return;
    }
    QWidget* shown = m_webView->widget();
    // Cuts the widget's connections to this window first, so stopping and closing it below sends
    // nothing back through them.
    disconnect(shown, nullptr, this, nullptr);
    if (!m_webView->url().isEmpty()) {
        m_webView->stop();
    }
    shown->close();
    delete m_webView;
    // Makes a second call return at once, as happens when the destructor runs after an earlier
    // release.
    m_webView = nullptr;
}
