#pragma once

#include <QJsonObject>

// The transform of a scene item, kept as the object OBS Studio gives; only whole-object access.
class OBSSceneItemTransformInfo
{
public:
    explicit OBSSceneItemTransformInfo(const QJsonObject& data = QJsonObject());

    QJsonObject getSceneItemTransformData() const { return m_data; }
    void setSceneItemTransformData(const QJsonObject& data) { m_data = data; }

private:
    QJsonObject m_data;
};
