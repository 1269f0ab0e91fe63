/*
 * Keeps one transition's JSON object and reads a field from it at each getter call, through the
 * OBSJsonReader function for that field's type. Construction checks nothing, so a default-made
 * object is simply one over empty JSON.
 */
#include "streaming/obs/obstransitionsettings.h"

#include "streaming/obs/obsjsonreader.h"

// Takes the transition's own object, not a whole message: OBSTransition::transitions() passes each
// list entry straight in.
OBSTransitionSettings::OBSTransitionSettings(const QJsonObject& data)
    : m_data(data)
{ }

QString OBSTransitionSettings::transitionName() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("transitionName"));
}

QString OBSTransitionSettings::transitionKind() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("transitionKind"));
}

int OBSTransitionSettings::transitionDuration() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("transitionDuration"));
}

bool OBSTransitionSettings::transitionFixed() const
{
    return OBSJsonReader::flag(m_data, QStringLiteral("transitionFixed"));
}

bool OBSTransitionSettings::transitionConfigurable() const
{
    return OBSJsonReader::flag(m_data, QStringLiteral("transitionConfigurable"));
}

QJsonObject OBSTransitionSettings::transitionSettings() const
{
    return OBSJsonReader::object(m_data, QStringLiteral("transitionSettings"));
}
