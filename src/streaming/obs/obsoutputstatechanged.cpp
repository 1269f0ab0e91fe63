/*
 * Parses the message once, in the constructor, and keeps its "responseData" object; each getter
 * looks its field up there by name, in an empty object when there was none.
 */
#include "streaming/obs/obsoutputstatechanged.h"

#include "streaming/obs/obsjsonreader.h"
#include "streaming/obs/obsmessagereaders.h"

OBSOutputStateChanged::OBSOutputStateChanged(const QString& message)
    : m_data(getResponseData(message))
{ }

bool OBSOutputStateChanged::outputActive() const
{
    return OBSJsonReader::flag(m_data, QStringLiteral("outputActive"));
}

QString OBSOutputStateChanged::outputPath() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("outputPath"));
}

QString OBSOutputStateChanged::outputState() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("outputState"));
}
