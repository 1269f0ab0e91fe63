/*
 * Keeps the "responseData" of one message, parsed in the constructor, and reads the profile names
 * from it on each call.
 */
#include "streaming/obs/obsprofile.h"

#include "streaming/obs/obsjsonreader.h"
#include "streaming/obs/obsmessagereaders.h"

OBSProfile::OBSProfile(const QString& message)
    : m_data(getResponseData(message))
{ }

QString OBSProfile::currentProfileName() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("currentProfileName"));
}

QList<QString> OBSProfile::profiles() const
{
    return OBSJsonReader::texts(m_data, QStringLiteral("profiles"));
}
