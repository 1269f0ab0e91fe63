#include "plugins/vtpluginserver.h"

#include "appcore/callrecorder.h"

VTPluginServer::VTPluginServer(QObject* parent)
    : QObject(parent)
{ }

VTPluginServer* VTPluginServer::instance()
{
    static VTPluginServer* server = new VTPluginServer;
    return server;
}

unsigned short VTPluginServer::getServerPort() const
{
    return 18618;
}

void VTPluginServer::removeWebsocketDisconnection(QWebSocket* socket)
{
    Q_UNUSED(socket)
}

void VTPluginServer::deviceDidConnect(const QString& modelKey, const QString& displayName)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::deviceDidConnect"), {modelKey, displayName});
}

void VTPluginServer::deviceDidConnect(int vendorId, int productId, const QString& serialNumber)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::deviceDidConnect"), {vendorId, productId, serialNumber});
}

void VTPluginServer::deviceDidConnect(const QString& identifier, const QString& modelKey, const QString& displayName)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::deviceDidConnect"), {identifier, modelKey, displayName});
}

void VTPluginServer::deviceDidConnect(
    const QString& identifier, int vendorId, int productId, const QString& serialNumber)
{
    CallRecorder::record(
        QStringLiteral("VTPluginServer::deviceDidConnect"), {identifier, vendorId, productId, serialNumber});
}

void VTPluginServer::deviceDidDisconnect(const QString& modelKey)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::deviceDidDisconnect"), {modelKey});
}

void VTPluginServer::deviceDidDisconnect(int vendorId, int productId, const QString& serialNumber)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::deviceDidDisconnect"), {vendorId, productId, serialNumber});
}

void VTPluginServer::willAppear(const QString& actionUUID, const QString& context, const QString& modelKey,
    const QJsonObject& settings, int column, int row, int state, bool isInMultiAction)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::willAppear"),
        {actionUUID, context, modelKey, settings, column, row, state, isInMultiAction});
}

void VTPluginServer::willDisappear(const QString& actionUUID, const QString& context, const QString& modelKey,
    const QJsonObject& settings, int column, int row, int state, bool isInMultiAction)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::willDisappear"),
        {actionUUID, context, modelKey, settings, column, row, state, isInMultiAction});
}

void VTPluginServer::titleParametersDidChange(const QString& actionUUID, const QString& context,
    const QString& modelKey, const QJsonObject& settings, int column, int row, int state, const QString& title,
    const QString& fontFamily, int fontSize, bool italic, bool bold, bool underline, bool showTitle,
    const QString& titleAlignment, const QString& titleColor)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::titleParametersDidChange"),
        {actionUUID, context, modelKey, settings, column, row, state, title, fontFamily, fontSize, italic, bold,
            underline, showTitle, titleAlignment, titleColor});
}

void VTPluginServer::didReceiveSettings(const QString& targetIdentifier, const QString& actionUUID,
    const QString& context, const QString& modelKey, const QJsonObject& settings, int column, int row, int state,
    bool isInMultiAction)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::didReceiveSettings"),
        {targetIdentifier, actionUUID, context, modelKey, settings, column, row, state, isInMultiAction});
}

void VTPluginServer::didReceiveGlobalSettings(const QString& identifier, const QJsonObject& settings)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::didReceiveGlobalSettings"), {identifier, settings});
}

void VTPluginServer::applicationDidLaunch(const QString& identifier, const QString& application)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::applicationDidLaunch"), {identifier, application});
}

void VTPluginServer::keyDown(const QString& actionUUID, const QString& context, const QString& modelKey,
    const QString& controller, const QJsonObject& settings, int column, int row, int state, bool isInMultiAction)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::keyDown"),
        {actionUUID, context, modelKey, controller, settings, column, row, state, isInMultiAction});
}

void VTPluginServer::keyUp(const QString& actionUUID, const QString& context, const QString& modelKey,
    const QString& controller, const QJsonObject& settings, int column, int row, int state, bool isInMultiAction)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::keyUp"),
        {actionUUID, context, modelKey, controller, settings, column, row, state, isInMultiAction});
}

void VTPluginServer::dialDown(const QString& actionUUID, const QString& context, const QString& modelKey,
    const QString& controller, const QJsonObject& settings, int column, int row)
{
    CallRecorder::record(
        QStringLiteral("VTPluginServer::dialDown"), {actionUUID, context, modelKey, controller, settings, column, row});
}

void VTPluginServer::dialUp(const QString& actionUUID, const QString& context, const QString& modelKey,
    const QString& controller, const QJsonObject& settings, int column, int row)
{
    CallRecorder::record(
        QStringLiteral("VTPluginServer::dialUp"), {actionUUID, context, modelKey, controller, settings, column, row});
}

void VTPluginServer::dialRotate(const QString& actionUUID, const QString& context, const QString& modelKey,
    const QJsonObject& settings, int column, int row, int ticks, bool pressed)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::dialRotate"),
        {actionUUID, context, modelKey, settings, column, row, ticks, pressed});
}

void VTPluginServer::propertyInspectorDidAppear(
    const QString& actionUUID, const QString& context, const QString& modelKey)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::propertyInspectorDidAppear"), {actionUUID, context, modelKey});
}

void VTPluginServer::propertyInspectorDidDisappear(
    const QString& actionUUID, const QString& context, const QString& modelKey)
{
    CallRecorder::record(
        QStringLiteral("VTPluginServer::propertyInspectorDidDisappear"), {actionUUID, context, modelKey});
}

void VTPluginServer::sendToPlugin(const QString& actionUUID, const QString& context, const QString& message)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::sendToPlugin"), {actionUUID, context, message});
}

void VTPluginServer::sendToPropertyInspector(const QString& identifier, const QString& context, const QString& message)
{
    CallRecorder::record(QStringLiteral("VTPluginServer::sendToPropertyInspector"), {identifier, context, message});
}
