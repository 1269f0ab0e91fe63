/*
 * Extracts the response data once at construction, then reads the two volume figures from it
 * separately; neither is computed from the other.
 */
#include "streaming/obs/obsvolumeinfo.h"

#include "streaming/obs/obsjsonreader.h"
#include "streaming/obs/obsmessagereaders.h"

OBSVolumeInfo::OBSVolumeInfo(const QString& message)
    : m_data(getResponseData(message))
{ }

double OBSVolumeInfo::inputVolumeMul() const
{
    return OBSJsonReader::realNumber(m_data, QStringLiteral("inputVolumeMul"));
}

double OBSVolumeInfo::inputVolumeDb() const
{
    return OBSJsonReader::realNumber(m_data, QStringLiteral("inputVolumeDb"));
}
