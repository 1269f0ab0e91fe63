/*
 * Shows a plugin's settings page in a web view and starts it once loaded. The address from
 * pluginInspectorUrl goes to load, which drops the previous view and creates a new one; when
 * loading finishes, start issues an identifier, gives it to the tile and runs the entry script in
 * the page. The view, the widget shown and the identifier belong together, and release clears all
 * three.
 */
#include "inspector/pluginsettingspage.h"

#include "editions/vtcoreconfiguration.h"
#include "inspector/editedkey.h"
#include "inspector/plugininspectorlink.h"
#include "inspector/plugininspectorscript.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/webenginemodule.h"
#include "profiles/utilities.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutexLocker>
#include <QUrl>
#include <QVBoxLayout>

PluginSettingsPage::PluginSettingsPage(EditedKey& key, QWidget* parent)
    : QObject(parent)
    , m_key(key)
    , m_page(new QWidget(parent))
{
    auto* layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
}

PluginSettingsPage::~PluginSettingsPage()
{
    release();
}

WebView* PluginSettingsPage::webView() const
{
    // The view counts only while its widget exists. Behind the notice shown without a web engine
    // this is null as well.
    return m_shown ? m_webView : nullptr;
}

// The action's own page comes first, then the one the manifest names for the whole plugin. An
// empty result means there is no page to load.
QString PluginSettingsPage::pluginInspectorUrl(
    const QString& pluginFolder, const QJsonObject& manifest, const QString& uuid)
{
    if (pluginFolder.isEmpty() || manifest.isEmpty())
        return QString();
    QString inspectorPath;
    const QJsonArray actions = manifest.value(QLatin1String("Actions")).toArray();
    for (const QJsonValue& action : actions) {
        const QJsonObject entry = action.toObject();
        if (entry.value(QLatin1String("UUID")).toString() == uuid) {
            inspectorPath = entry.value(QLatin1String("PropertyInspectorPath")).toString();
            // The first entry with this UUID decides; if it names no page, later duplicates are
            // not searched and the manifest's own path is used.
            break;
        }
    }
    if (inspectorPath.isEmpty())
        inspectorPath = manifest.value(QLatin1String("PropertyInspectorPath")).toString();
    if (inspectorPath.isEmpty())
        return QString();
    const QString file = QDir::toNativeSeparators(pluginFolder + QLatin1Char('/') + inspectorPath);
    // The ending is compared case-sensitively, so "index.HTML" gives no page.
    if (!file.endsWith(QLatin1String(".html")) || !QFile::exists(file))
        return QString();
    // The manifest comes with the plugin: its path may not lead out of the plugin's own folder.
    const QString canonicalFolder = QFileInfo(pluginFolder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(file).canonicalFilePath();
    // Canonical paths have ".." and symbolic links resolved, and are empty for something that does
    // not exist. The added slash makes the match end at a folder name: with the folder
    // "/plugins/clock", "/plugins/clock/ui/index.html" passes but "/plugins/clock2/index.html"
    // does not.
    if (canonicalFolder.isEmpty() || !canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'))) {
        qWarning().noquote() << "Plugin settings page outside its plugin folder refused:" << inspectorPath;
        return QString();
    }
    return QStringLiteral("file:///") + QFileInfo(file).absoluteFilePath();
}

void PluginSettingsPage::load(const QString& url)
{
    // Must come first: it removes the old widget from the layout and revokes its identifier before
    // the members are overwritten.
    release();
    const QString iconPath = QDir::toNativeSeparators(
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + VTCoreConfiguration::getSoftwareIcon());
    m_webView = WebEngineModule::createView(VTCoreConfiguration::getSoftwareUUID(),
        VTCoreConfiguration::getSoftwareName(), iconPath, WebView::Content::PluginPage);
    if (!m_webView) {
        // The notice is kept in m_shown like a web view's widget, so the next release removes it
        // the same way.
        m_shown = WebEngineModule::unavailableNotice(m_page);
        m_page->layout()->addWidget(m_shown);
        m_page->show();
        return;
    }
    m_shown = m_webView->widget();
    m_shown->setObjectName(QStringLiteral("PropertyInspectorWebView"));
    m_shown->setMinimumHeight(150);
    m_shown->setContextMenuPolicy(Qt::NoContextMenu);
    m_page->layout()->addWidget(m_shown);
    // Connected before loading begins, so the end of the load cannot be missed. The success flag
    // is ignored: start also runs after a failed load.
    m_webView->whenLoadFinished(this, [this](bool) { start(); });
    m_webView->load(QUrl(url, QUrl::TolerantMode));
}

QJsonObject PluginSettingsPage::actionInformation(VTActionCanvasLabel* tile)
{
    const QString model = tile->getCurrentDeviceUUID();
    QString device = Utilities::getDeviceInfo(model).value(QLatin1String("id")).toString();
    // A device without a stored id is reported by the value that was used to look it up.
    if (device.isEmpty())
        device = model;
    const QPair<int, int> place
        = Utilities::getCoordinatesByLocation(Utilities::getCurrentDevice(), tile->model().location);
    const QJsonObject payload {{QStringLiteral("controller"), tile->model().controller},
        {QStringLiteral("coordinates"),
            QJsonObject {{QStringLiteral("column"), place.first}, {QStringLiteral("row"), place.second}}},
        {QStringLiteral("isInMultiAction"), !tile->model().record.actions.isEmpty()},
        {QStringLiteral("settings"), tile->model().settings()}, {QStringLiteral("state"), tile->model().state()}};
    return {{QStringLiteral("action"), tile->model().actionUUID()}, {QStringLiteral("context"), tile->getContext()},
        {QStringLiteral("device"), device}, {QStringLiteral("payload"), payload}};
}

void PluginSettingsPage::start()
{
    m_page->show();
    m_page->raise();
    // The page is already visible at this point, so without a tile or view it stays shown but no
    // script runs.
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile || !webView())
        return;
    PluginInspectorLink* link = PluginInspectorLink::instance();
    // A reload registers anew under a new identifier; the one handed out before is no longer needed.
    if (!m_identifier.isEmpty())
        link->revokeInspectorIdentifier(m_identifier);
    m_identifier = link->issueInspectorIdentifier();
    const QString uuid = tile->model().actionUUID();
    const QString folder = VTPluginManager::instance()->findPluginPathByUUID(uuid);
    PluginInspectorScript::Arguments arguments;
    arguments.port = link->serverPort();
    arguments.identifier = m_identifier;
    arguments.pluginInfo = link->pluginInfo(VTCoreConfiguration::getSoftwareUUID(), folder);
    arguments.actionInfo = actionInformation(tile);
    const QString script = PluginInspectorScript::build(
        PluginInspectorScript::entryPoint(Utilities::getManifestJsonData(folder), uuid), arguments);
    // The tile gets the identifier before the script runs, so it is already known when the page
    // registers with it.
    tile->setPropertyInspectorContext(m_identifier);
    m_webView->runJavaScript(script);
}

void PluginSettingsPage::release()
{
    QMutexLocker locker(&m_webViewLock);
    // Fetched before m_webView is cleared, since the old view is still needed below to stop its
    // loading.
    WebView* view = webView();
    m_webView = nullptr;
    // Nothing is shown before the first load or after an earlier release, so repeated calls end
    // here.
    if (!m_shown)
        return;
    disconnect(m_shown, nullptr, this, nullptr);
    if (view && !view->url().isEmpty())
        view->stop();
    m_shown->close();
    // Deleted at once rather than later, so the layout is free of it when load adds the next
    // widget.
    delete m_shown.data();
    if (!m_identifier.isEmpty()) {
        PluginInspectorLink::instance()->revokeInspectorIdentifier(m_identifier);
        // Cleared so that neither a second release nor the next start revokes the same identifier
        // again.
        m_identifier.clear();
    }
}
