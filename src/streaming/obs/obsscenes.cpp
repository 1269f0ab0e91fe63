/*
 * Keeps two separate stores: the JSON of the scene list and the cache of scene items. The
 * constructors fill only the JSON, so a new object has no items until insertSceneItem() adds them.
 * Renaming or removing in the cache leaves the JSON as it was, so scenes() still gives the old
 * names until setScenes() or setScenesData() replaces them.
 */
#include "streaming/obs/obsscenes.h"

#include "streaming/obs/obsjsonreader.h"
#include "streaming/obs/obsmessagereaders.h"

OBSScenes::OBSScenes(const QString& message)
    : OBSScenes(getResponseData(message))
{ }

OBSScenes::OBSScenes(const QJsonObject& responseData)
    : m_data(responseData)
{ }

QString OBSScenes::currentProgramSceneName() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("currentProgramSceneName"));
}

void OBSScenes::setCurrentProgramSceneName(const QString& name)
{
    m_data.insert(QStringLiteral("currentProgramSceneName"), name);
}

QString OBSScenes::currentPreviewSceneName() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("currentPreviewSceneName"));
}

void OBSScenes::setCurrentPreviewSceneName(const QString& name)
{
    m_data.insert(QStringLiteral("currentPreviewSceneName"), name);
}

QJsonArray OBSScenes::scenes() const
{
    return OBSJsonReader::array(m_data, QStringLiteral("scenes"));
}

void OBSScenes::setScenes(const QJsonArray& scenes)
{
    m_data.insert(QStringLiteral("scenes"), scenes);
}

// The item is taken by value, so setting its scene name does not touch the caller's. Inserting Cam
// into Main twice leaves one pair, in its first position and with the newer data.
void OBSScenes::insertSceneItem(const QString& sceneName, OBSSceneItem item)
{
    item.setSceneName(sceneName);
    for (QPair<QString, OBSSceneItem>& pair : m_sceneItems) {
        if (pair.first == sceneName && pair.second.sourceName() == item.sourceName()) {
            pair.second = item;
            return;
        }
    }
    m_sceneItems.append({sceneName, item});
}

void OBSScenes::removeSceneName(const QString& sceneName)
{
    m_sceneItems.removeIf([&](const QPair<QString, OBSSceneItem>& pair) { return pair.first == sceneName; });
}

// Matching the group name as well means that removing group G from a scene also removes the
// members cached under that scene. Pairs of other scenes stay.
void OBSScenes::removeSceneItem(const QString& sceneName, const QString& name)
{
    m_sceneItems.removeIf([&](const QPair<QString, OBSSceneItem>& pair) {
        return pair.first == sceneName && (pair.second.sourceName() == name || pair.second.groupName() == name);
    });
}

// Each pair takes at most one branch. Renaming A to B turns the pair (A, Cam) into (B, Cam) with
// its item's scene name updated, while in scene Main an item with source A gets source B, and an
// item in group A gets group B.
void OBSScenes::updateSceneName(const QString& oldName, const QString& newName)
{
    for (QPair<QString, OBSSceneItem>& pair : m_sceneItems) {
        if (pair.first == oldName) {
            pair.first = newName;
            pair.second.setSceneName(newName);
        } else if (pair.second.sourceName() == oldName) {
            pair.second.setSourceName(newName);
        } else if (pair.second.groupName() == oldName) {
            pair.second.setGroupName(newName);
        }
    }
}

// Walks the pairs of every scene, because one input can be shown in several.
void OBSScenes::updateInputName(const QString& oldName, const QString& newName)
{
    for (QPair<QString, OBSSceneItem>& pair : m_sceneItems) {
        if (pair.second.sourceName() == oldName)
            pair.second.setSourceName(newName);
    }
}

OBSSceneItem OBSScenes::sceneItem(const QString& sceneName, const QString& sourceName) const
{
    for (const QPair<QString, OBSSceneItem>& pair : m_sceneItems) {
        if (pair.first == sceneName && pair.second.sourceName() == sourceName)
            return pair.second;
    }
    return OBSSceneItem();
}

OBSSceneItem OBSScenes::sceneItem(const QString& sceneName, int sceneItemId) const
{
    for (const QPair<QString, OBSSceneItem>& pair : m_sceneItems) {
        if (pair.first == sceneName && pair.second.sceneItemId() == sceneItemId)
            return pair.second;
    }
    return OBSSceneItem();
}

QList<OBSSceneItem> OBSScenes::sceneItemList(const QString& sceneName) const
{
    QList<OBSSceneItem> result;
    for (const QPair<QString, OBSSceneItem>& pair : m_sceneItems) {
        if (pair.first == sceneName)
            result.append(pair.second);
    }
    return result;
}

// Searches across all scenes, so a group whose members are cached under two scenes yields the
// members from both.
QList<OBSSceneItem> OBSScenes::groupSceneItemList(const QString& groupName) const
{
    QList<OBSSceneItem> result;
    for (const QPair<QString, OBSSceneItem>& pair : m_sceneItems) {
        if (pair.second.groupName() == groupName)
            result.append(pair.second);
    }
    return result;
}

QList<OBSSceneItem> OBSScenes::groupSceneItemList(const QString& groupName, int sceneItemId) const
{
    QList<OBSSceneItem> result;
    for (const QPair<QString, OBSSceneItem>& pair : m_sceneItems) {
        if (pair.second.groupName() == groupName && pair.second.sceneItemId() == sceneItemId)
            result.append(pair.second);
    }
    return result;
}
