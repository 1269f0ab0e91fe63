#pragma once

#include "streaming/obs/obssceneitem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

// The scene list, the answer to GetSceneList read from the whole response message, together with the
// application's cache of the items each scene and group holds. The cache is an ordered list of (scene name, item)
// pairs with at most one pair per scene and source name; every lookup and update walks it from the first pair to
// the last and compares names exactly. Items leave the cache as copies: a changed item goes back in through
// insertSceneItem under its own sceneName.
class OBSScenes
{
public:
    explicit OBSScenes(const QString& message = QString());
    // From the "responseData" of a message already parsed.
    explicit OBSScenes(const QJsonObject& responseData);

    QJsonObject getScenesData() const { return m_data; }
    void setScenesData(const QJsonObject& data) { m_data = data; }

    QString currentProgramSceneName() const;
    void setCurrentProgramSceneName(const QString& name);
    QString currentPreviewSceneName() const;
    void setCurrentPreviewSceneName(const QString& name);
    QJsonArray scenes() const;
    void setScenes(const QJsonArray& scenes);

    // Replaces the scene's pair of the same source name in place, or appends; the item's sceneName becomes the scene.
    void insertSceneItem(const QString& sceneName, OBSSceneItem item);
    void removeSceneName(const QString& sceneName);
    // Removes the scene's pairs whose item has that source name or that group name.
    void removeSceneItem(const QString& sceneName, const QString& name);
    // Renames a scene or group: the pairs of the scene, and the items that show it as their source or group.
    void updateSceneName(const QString& oldName, const QString& newName);
    void updateInputName(const QString& oldName, const QString& newName);

    // The first match, or an item over an empty object.
    OBSSceneItem sceneItem(const QString& sceneName, const QString& sourceName) const;
    OBSSceneItem sceneItem(const QString& sceneName, int sceneItemId) const;
    QList<OBSSceneItem> sceneItemList(const QString& sceneName) const;
    QList<OBSSceneItem> groupSceneItemList(const QString& groupName) const;
    QList<OBSSceneItem> groupSceneItemList(const QString& groupName, int sceneItemId) const;

private:
    QJsonObject m_data;
    QList<QPair<QString, OBSSceneItem>> m_sceneItems;
};

Q_DECLARE_METATYPE(OBSScenes)
