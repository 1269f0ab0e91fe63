#include "plugins/webenginemodule.h"

#include "appcore/languageutilities.h"
#include "appcore/programmodule.h"
#include "plugins/webengineglcontext.h"
#include "plugins/webviewfactory.h"
#include "plugins/webviewservices.h"

#include <QLabel>

namespace {

ProgramModule makeModule()
{
    ProgramModule made(QStringLiteral("vt_webengine"), QStringLiteral("The web engine module"),
        QStringLiteral("so no web page can be shown"), QStringLiteral("a web view factory"));
    // The web engine's library checks as it loads that contexts are shared; the shared one is made before its
    // first page.
    made.setLoadSteps(&WebEngineGLContext::allowSharing, &WebEngineGLContext::prepare);
    return made;
}

// Unloading the web engine while its threads and profiles live would crash the program: the module stays to the end.
ProgramModule& module()
{
    static ProgramModule loaded = makeModule();
    return loaded;
}

} // namespace

WebView* WebEngineModule::createView(const QString& softwareUUID, const QString& softwareName,
    const QString& extraString, WebView::Content content, QWidget* parent)
{
    auto* made = module().entry<WebViewFactory>();
    if (!made) {
        qWarning().noquote() << "No web view without the web engine module:" << module().error();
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
    return module().path();
}

void WebEngineModule::setModulePath(const QString& path)
{
    module().setPath(path);
}
