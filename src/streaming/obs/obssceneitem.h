#pragma once

#include "streaming/obs/obssceneitemtransforminfo.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One item of an OBS Studio scene or group, an entry of a "sceneItems" array. Beside what OBS Studio gives, the
// application writes "sceneName" (the scene the item belongs to) and "groupName" (the group, when it is in one).
class OBSSceneItem
{
public:
    explicit OBSSceneItem(const QJsonObject& data = QJsonObject());

    QJsonObject getSceneItemData() const { return m_data; }
    void setSceneItemData(const QJsonObject& data) { m_data = data; }

    QString sourceName() const;
    void setSourceName(const QString& name);
    QString sourceType() const;
    void setSourceType(const QString& type);
    QString inputKind() const;
    void setInputKind(const QString& kind);
    bool isGroup() const;
    void setIsGroup(bool isGroup);
    int sceneItemId() const;
    void setSceneItemId(int id);
    int sceneItemIndex() const;
    void setSceneItemIndex(int index);
    bool sceneItemEnabled() const;
    void setSceneItemEnabled(bool enabled);
    bool sceneItemLocked() const;
    void setSceneItemLocked(bool locked);
    QString sceneItemBlendMode() const;
    void setSceneItemBlendMode(const QString& blendMode);
    OBSSceneItemTransformInfo sceneItemTransform() const;
    void setSceneItemTransform(const OBSSceneItemTransformInfo& transform);
    QString sceneName() const;
    void setSceneName(const QString& name);
    QString groupName() const;
    void setGroupName(const QString& name);

private:
    QJsonObject m_data;
};

Q_DECLARE_METATYPE(OBSSceneItem)
