#pragma once

#include <QJsonObject>
#include <QString>

class QMimeData;

// The "vtAction" drag record: what travels when an action is dragged from the action catalogue onto a key tile or
// into the multi-action item list. It is a QMimeData known by its object name, with its content in four dynamic
// properties and no MIME formats, so it means something only inside the application. The catalogue is its only
// writer; readers copy what they need during the drop, as the record dies with its drag.
class VTActionDragRecord
{
public:
    VTActionDragRecord() = delete;

    static constexpr const char* objectName = "vtAction";
    // The action's entry of its plugin manifest "Actions" array, unchanged (QJsonObject).
    static constexpr const char* actionDataProperty = "vtActionData";
    // The whole manifest of the plugin that owns the action (QJsonObject).
    static constexpr const char* pluginDataProperty = "vtPluginData";
    // The folder that holds the plugin's folder: the user plugins folder, or the built-in plugins folder (QString).
    static constexpr const char* pluginDirPathProperty = "vtPluginDirPath";
    // The plugin's folder name, ending ".vtPlugin" (QString).
    static constexpr const char* pluginNameProperty = "vtPluginName";

    // A new record (the caller owns it until it hands it to a QDrag); the properties are set in the order above.
    static QMimeData* create(const QJsonObject& actionData, const QJsonObject& pluginData, const QString& pluginDirPath,
        const QString& pluginName);

    static bool isRecord(const QMimeData* mimeData);
    // Empty values for a record that is not a "vtAction" record.
    static QJsonObject actionData(const QMimeData* mimeData);
    static QJsonObject pluginData(const QMimeData* mimeData);
    static QString pluginDirPath(const QMimeData* mimeData);
    static QString pluginName(const QMimeData* mimeData);
};
