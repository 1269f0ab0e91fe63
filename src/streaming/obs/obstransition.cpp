/*
 * Keeps the response data of one transition list as JSON and looks a field up only when its getter
 * is called. The text constructor delegates to the object one, so m_data is filled in one place.
 */
#include "streaming/obs/obstransition.h"

#include "streaming/obs/obsjsonreader.h"
#include "streaming/obs/obsmessagereaders.h"

OBSTransition::OBSTransition(const QString& message)
    : OBSTransition(getResponseData(message))
{ }

OBSTransition::OBSTransition(const QJsonObject& responseData)
    : m_data(responseData)
{ }

QString OBSTransition::currentSceneTransitionName() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("currentSceneTransitionName"));
}

QString OBSTransition::currentSceneTransitionKind() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("currentSceneTransitionKind"));
}

QList<OBSTransitionSettings> OBSTransition::transitions() const
{
    QList<OBSTransitionSettings> result;
    // Entries are wrapped afresh on every call, in the order objects() yields them.
    for (const QJsonObject& transition : OBSJsonReader::objects(m_data, QStringLiteral("transitions")))
        result.append(OBSTransitionSettings(transition));
    return result;
}
