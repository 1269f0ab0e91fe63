#include "plugins/webenginemodule.h"

#include "appcore/languageutilities.h"
#include "plugins/webengineglcontext.h"
#include "plugins/webviewfactory.h"
#include "plugins/webviewservices.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPluginLoader>

namespace {

struct ModuleState
{
    QString path;
    bool tried = false;
    WebViewFactory* factory = nullptr;
    QString error;
};

ModuleState& state()
{
    static ModuleState loaded;
    return loaded;
}

// Loads the module once; a module that failed is not tried again, so the reason is logged once.
WebViewFactory* factory()
{
    ModuleState& module = state();
    if (module.tried)
        return module.factory;
    module.tried = true;
    WebEngineGLContext::allowSharing();
    // Unloading the web engine while its threads and profiles live would crash the program: it stays to the end.
    auto* loader = new QPluginLoader(WebEngineModule::modulePath(), QCoreApplication::instance());
    loader->setLoadHints(QLibrary::PreventUnloadHint);
    if (loader->load())
        WebEngineGLContext::prepare();
    QObject* instance = loader->instance();
    module.factory = qobject_cast<WebViewFactory*>(instance);
    if (!module.factory) {
        module.error = instance ? QStringLiteral("it is not a web view factory") : loader->errorString();
        qCritical().noquote() << "The web engine module" << WebEngineModule::modulePath()
                              << "could not be loaded, so no web page can be shown:" << module.error;
    }
    return module.factory;
}

} // namespace

WebView* WebEngineModule::createView(const QString& softwareUUID, const QString& softwareName,
    const QString& extraString, WebView::Content content, QWidget* parent)
{
    WebViewFactory* made = factory();
    if (!made) {
        qWarning().noquote() << "No web view without the web engine module:" << state().error;
        return nullptr;
    }
    return made->create(softwareUUID, softwareName, extraString, content, &WebViewServices::instance(), parent);
}

QWidget* WebEngineModule::unavailableNotice(QWidget* parent)
{
    auto* notice = new QLabel(LanguageUtilities::instance()->getTranslation(QStringLiteral("WebEngineUnavailable"),
                                  QStringLiteral("This page cannot be shown: the web engine could not be loaded.")),
        parent);
    notice->setObjectName(QStringLiteral("WebEngineUnavailableNotice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    return notice;
}

QString WebEngineModule::modulePath()
{
    const ModuleState& module = state();
    return module.path.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/vt_webengine")
                                 : module.path;
}

void WebEngineModule::setModulePath(const QString& path)
{
    ModuleState& module = state();
    module.path = path;
    if (!module.factory)
        module.tried = false;
}
