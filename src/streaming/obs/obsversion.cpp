/*
 * Keeps the response data of a version answer as JSON and converts a field only when its getter is
 * called. Both constructors end in the one that stores the object.
 */
#include "streaming/obs/obsversion.h"

#include "streaming/obs/obsjsonreader.h"
#include "streaming/obs/obsmessagereaders.h"

OBSVersion::OBSVersion(const QString& message)
    : OBSVersion(getResponseData(message))
{ }

OBSVersion::OBSVersion(const QJsonObject& responseData)
    : m_data(responseData)
{ }

QString OBSVersion::pluginVersion() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("obsWebSocketVersion"));
}

QString OBSVersion::obsVersion() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("obsVersion"));
}

double OBSVersion::rpcVersion() const
{
    // Read as a real number here, while the client's handshake reads the server's rpcVersion as a
    // whole number.
    return OBSJsonReader::realNumber(m_data, QStringLiteral("rpcVersion"));
}

QList<QString> OBSVersion::availableRequests() const
{
    // The list is read from the JSON again on each call, so keep the result when checking many
    // request types.
    return OBSJsonReader::texts(m_data, QStringLiteral("availableRequests"));
}

QList<QString> OBSVersion::supportedImageFormats() const
{
    return OBSJsonReader::texts(m_data, QStringLiteral("supportedImageFormats"));
}

QString OBSVersion::platform() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("platform"));
}

QString OBSVersion::platformDescription() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("platformDescription"));
}
