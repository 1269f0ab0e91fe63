/*
 * Stores the transform's JSON whole, without reading or checking its fields.
 */
#include "streaming/obs/obssceneitemtransforminfo.h"

OBSSceneItemTransformInfo::OBSSceneItemTransformInfo(const QJsonObject& data)
    : m_data(data)
{ }
