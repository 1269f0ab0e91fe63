#pragma once

// Stand-in until the plugin host is built: every event sender records its call through CallRecorder
// (appcore/callrecorder.h) and sends nothing. The request signals are the real ones; nothing raises them yet, so
// tests raise them themselves.

#include <QJsonObject>
#include <QObject>
#include <QString>

class QWebSocket;

class VTPluginServer : public QObject
{
    Q_OBJECT

public:
    static VTPluginServer* instance();
    unsigned short getServerPort() const;
    void removeWebsocketDisconnection(QWebSocket* socket);

    void deviceDidConnect(const QString& modelKey, const QString& displayName);
    void deviceDidConnect(int vendorId, int productId, const QString& serialNumber);
    void deviceDidConnect(const QString& identifier, const QString& modelKey, const QString& displayName);
    void deviceDidConnect(const QString& identifier, int vendorId, int productId, const QString& serialNumber);
    void deviceDidDisconnect(const QString& modelKey);
    void deviceDidDisconnect(int vendorId, int productId, const QString& serialNumber);
    void willAppear(const QString& actionUUID, const QString& context, const QString& modelKey,
        const QJsonObject& settings, int column, int row, int state, bool isInMultiAction);
    void willDisappear(const QString& actionUUID, const QString& context, const QString& modelKey,
        const QJsonObject& settings, int column, int row, int state, bool isInMultiAction);
    void titleParametersDidChange(const QString& actionUUID, const QString& context, const QString& modelKey,
        const QJsonObject& settings, int column, int row, int state, const QString& title, const QString& fontFamily,
        int fontSize, bool italic, bool bold, bool underline, bool showTitle, const QString& titleAlignment,
        const QString& titleColor);
    void didReceiveSettings(const QString& targetIdentifier, const QString& actionUUID, const QString& context,
        const QString& modelKey, const QJsonObject& settings, int column, int row, int state, bool isInMultiAction);
    void didReceiveGlobalSettings(const QString& identifier, const QJsonObject& settings);
    void applicationDidLaunch(const QString& identifier, const QString& application);
    void keyDown(const QString& actionUUID, const QString& context, const QString& modelKey, const QString& controller,
        const QJsonObject& settings, int column, int row, int state, bool isInMultiAction);
    void keyUp(const QString& actionUUID, const QString& context, const QString& modelKey, const QString& controller,
        const QJsonObject& settings, int column, int row, int state, bool isInMultiAction);
    void dialDown(const QString& actionUUID, const QString& context, const QString& modelKey, const QString& controller,
        const QJsonObject& settings, int column, int row);
    void dialUp(const QString& actionUUID, const QString& context, const QString& modelKey, const QString& controller,
        const QJsonObject& settings, int column, int row);
    void dialRotate(const QString& actionUUID, const QString& context, const QString& modelKey,
        const QJsonObject& settings, int column, int row, int ticks, bool pressed);
    void propertyInspectorDidAppear(const QString& actionUUID, const QString& context, const QString& modelKey);
    void propertyInspectorDidDisappear(const QString& actionUUID, const QString& context, const QString& modelKey);
    void sendToPlugin(const QString& actionUUID, const QString& context, const QString& message);
    void sendToPropertyInspector(const QString& identifier, const QString& context, const QString& message);

Q_SIGNALS:
    void sigRegisterPlugin(const QString& identifier);
    void sigRegisterPropertyInspector(const QString& identifier);
    void sigPropertyInspectorDidDisappear(const QString& identifier);
    void sigSetTitle(const QString& context, const QString& title, int target, int state);
    void sigSetImage(const QString& context, const QString& image, int target, int state);
    void sigShowAlert(const QString& context);
    void sigShowOk(const QString& context);
    void sigGetSettings(const QString& context);
    void sigSetSettings(const QString& context, const QJsonObject& settings);
    void sigGetGlobalSettings(const QString& context);
    void sigSetGlobalSettings(const QString& context, const QJsonObject& settings);
    void sigSetState(const QString& context, int state);
    void sigSwitchToProfile(
        const QString& context, const QString& actionUUID, const QString& device, const QString& profile);
    void sigSendToPropertyInspector(const QString& context, const QString& message, const QString& actionUUID);
    void sigSendToPlugin(
        const QString& context, const QString& message, const QString& actionUUID, const QJsonObject& payload);
    void sigSendToDevice(const QString& context, const QString& actionUUID, const QJsonObject& payload);

private:
    explicit VTPluginServer(QObject* parent = nullptr);
};
