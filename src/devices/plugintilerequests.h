#pragma once

#include "plugins/pluginglobalsettings.h"

#include <QByteArray>
#include <QCache>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class DeviceViews;
class VTActionCanvasLabel;

// The requests of plugins and their property inspectors on keys, each naming a key by its context: titles, pictures,
// states and settings routed to the tile, the plugins' global settings, and the keys' notice of installed and removed
// plugins. A request that comes over a plugin's connection acts only on keys of the sender's own plugin (an
// inspector's only on the key it belongs to), so a plugin cannot change or read another plugin's keys.
class PluginTileRequests : public QObject
{
    Q_OBJECT
public:
    explicit PluginTileRequests(const DeviceViews& views, QObject* parent = nullptr);

    // A plugin that registers hears of the keypads that are connected, and its keys appear to it.
    void registerPlugin(const QString& identifier);
    void registerPropertyInspector(const QString& identifier);
    void propertyInspectorDidDisappear(const QString& identifier);
    void setTitle(const QString& context, const QString& title, int target, int state);
    // A data URI is checked and decoded first (size, pixel count, no outside references in a drawing).
    void setImage(const QString& context, const QString& image, int target, int state);
    void getSettings(const QString& context);
    void setSettings(const QString& context, const QJsonObject& settings);
    void setPrivatePluginActionSettings(const QString& context, const QJsonObject& settings);
    void setState(const QString& context, int state);
    void sendToPropertyInspector(const QString& context, const QString& message, const QString& actionUUID);
    void sendToPlugin(
        const QString& context, const QString& message, const QString& actionUUID, const QJsonObject& payload);
    void sendToDevice(const QString& context, const QString& actionUUID, const QJsonObject& payload);
    void privatePluginActionWillAppear();
    void getGlobalSettings(const QString& context);
    void setGlobalSettings(const QString& context, const QJsonObject& settings);
    // After a plugin was installed, removed or came back (or only redraws, without a plugin): the keys of its actions
    // tell it and show whether it is there for their model.
    void pluginsChanged(const QString& modelKey, const QString& pluginName, const QString& pluginsFolder);

    // Memory held by the pictures already checked, in bytes of their text and picture.
    static constexpr qsizetype kCheckedPicturesBudgetBytes = 16 * 1024 * 1024;

private:
    // The picture of a data URI once checked and decoded (see setImage); empty bytes and the reason when refused.
    QByteArray checkedPicture(const QString& dataUri, QString* refusal);
    // The first placed tile of all views that passes the test and belongs to the request's sender.
    VTActionCanvasLabel* findPluginTile(const std::function<bool(VTActionCanvasLabel*)>& test) const;

    const DeviceViews& m_views;
    // The plugins' global settings, kept in the keychain without waiting for it.
    PluginGlobalSettings m_globalSettings;
    // A plugin shows the same few pictures again and again (a toggle's states, a blinking alert): each data URI is
    // checked and decoded once, the bytes kept by its text.
    QCache<QString, QByteArray> m_checkedPictures;
};
