/*
 * Reads and writes a scene item's fields straight in one JSON object, with no decoded copies to
 * keep in step. A setter replaces the value of its own key and leaves the others, so fields
 * without an accessor survive until the whole object is read back. The getter and setter of a
 * field must therefore use the same key text.
 */
#include "streaming/obs/obssceneitem.h"

#include "streaming/obs/obsjsonreader.h"

OBSSceneItem::OBSSceneItem(const QJsonObject& data)
    : m_data(data)
{ }

QString OBSSceneItem::sourceName() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("sourceName"));
}

// OBSScenes finds cached items by this name, but hands them out as copies. Renaming such a copy
// does not rename the cached item.
void OBSSceneItem::setSourceName(const QString& name)
{
    m_data.insert(QStringLiteral("sourceName"), name);
}

QString OBSSceneItem::sourceType() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("sourceType"));
}

void OBSSceneItem::setSourceType(const QString& type)
{
    m_data.insert(QStringLiteral("sourceType"), type);
}

QString OBSSceneItem::inputKind() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("inputKind"));
}

void OBSSceneItem::setInputKind(const QString& kind)
{
    m_data.insert(QStringLiteral("inputKind"), kind);
}

bool OBSSceneItem::isGroup() const
{
    return OBSJsonReader::flag(m_data, QStringLiteral("isGroup"));
}

void OBSSceneItem::setIsGroup(bool isGroup)
{
    m_data.insert(QStringLiteral("isGroup"), isGroup);
}

int OBSSceneItem::sceneItemId() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("sceneItemId"));
}

void OBSSceneItem::setSceneItemId(int id)
{
    m_data.insert(QStringLiteral("sceneItemId"), id);
}

int OBSSceneItem::sceneItemIndex() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("sceneItemIndex"));
}

void OBSSceneItem::setSceneItemIndex(int index)
{
    m_data.insert(QStringLiteral("sceneItemIndex"), index);
}

bool OBSSceneItem::sceneItemEnabled() const
{
    return OBSJsonReader::flag(m_data, QStringLiteral("sceneItemEnabled"));
}

void OBSSceneItem::setSceneItemEnabled(bool enabled)
{
    m_data.insert(QStringLiteral("sceneItemEnabled"), enabled);
}

bool OBSSceneItem::sceneItemLocked() const
{
    return OBSJsonReader::flag(m_data, QStringLiteral("sceneItemLocked"));
}

void OBSSceneItem::setSceneItemLocked(bool locked)
{
    m_data.insert(QStringLiteral("sceneItemLocked"), locked);
}

QString OBSSceneItem::sceneItemBlendMode() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("sceneItemBlendMode"));
}

void OBSSceneItem::setSceneItemBlendMode(const QString& blendMode)
{
    m_data.insert(QStringLiteral("sceneItemBlendMode"), blendMode);
}

// Returns a separate copy of the nested object. A change to it reaches the item only through
// setSceneItemTransform(), which replaces the nested object as a whole.
OBSSceneItemTransformInfo OBSSceneItem::sceneItemTransform() const
{
    return OBSSceneItemTransformInfo(OBSJsonReader::object(m_data, QStringLiteral("sceneItemTransform")));
}

void OBSSceneItem::setSceneItemTransform(const OBSSceneItemTransformInfo& transform)
{
    m_data.insert(QStringLiteral("sceneItemTransform"), transform.getSceneItemTransformData());
}

// OBSScenes looks items up by the scene name of the pair, not by this field, and writes both when
// it inserts an item or renames a scene.
QString OBSSceneItem::sceneName() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("sceneName"));
}

void OBSSceneItem::setSceneName(const QString& name)
{
    m_data.insert(QStringLiteral("sceneName"), name);
}

// The settings page takes an empty name to mean that the item is in no group, and otherwise
// matches it against the group's source name.
QString OBSSceneItem::groupName() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("groupName"));
}

void OBSSceneItem::setGroupName(const QString& name)
{
    m_data.insert(QStringLiteral("groupName"), name);
}
