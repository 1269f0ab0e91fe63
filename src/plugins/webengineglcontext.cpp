#include "plugins/webengineglcontext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Exported by Qt Gui (and what Qt itself calls for Qt::AA_ShareOpenGLContexts); its header is among Qt's private ones.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

QtMessageHandler handlerBeforeSharing = nullptr;

void withoutLateAttributeWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("Attribute Qt::AA_ShareOpenGLContexts must be set before")))
        handlerBeforeSharing(type, context, message);
}

} // namespace

void WebEngineGLContext::allowSharing()
{
    // Qt warns that the attribute comes after the application object, since then it no longer makes the context
    // itself; prepare() makes it, so the warning would only mislead whoever reads the log.
    handlerBeforeSharing = qInstallMessageHandler(withoutLateAttributeWarning);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(handlerBeforeSharing);
}

void WebEngineGLContext::prepare()
{
    if (QOpenGLContext::globalShareContext())
        return;
    // Kept to the end of the process, as Qt keeps the one it makes: the web engine's threads draw with it until then.
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    // Installed even when it cannot be made, as Qt does: with the attribute set the web engine reads the shared
    // context without asking whether there is one, and it draws without OpenGL when the context is not valid.
    if (!context->create())
        qWarning() << "No OpenGL context could be made for the web engine: its pages are drawn without the graphics "
                      "processor";
    qt_gl_set_global_share_context(context);
}
