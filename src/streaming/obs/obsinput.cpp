/*
 * Gives typed access to one JSON object that holds an OBS Studio input. Getters go through
 * OBSJsonReader and setters insert into the same object, so members without an accessor here
 * survive in m_data and come back from getInputData.
 */
#include "streaming/obs/obsinput.h"

#include "streaming/obs/obsjsonreader.h"

OBSInput::OBSInput(const QJsonObject& data)
    : m_data(data)
{ }

QString OBSInput::inputName() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("inputName"));
}

void OBSInput::setInputName(const QString& name)
{
    m_data.insert(QStringLiteral("inputName"), name);
}

QString OBSInput::inputKind() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("inputKind"));
}

// Only this member changes; the unversioned kind is stored separately and must be set on its own.
void OBSInput::setInputKind(const QString& kind)
{
    m_data.insert(QStringLiteral("inputKind"), kind);
}

QString OBSInput::unversionedInputKind() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("unversionedInputKind"));
}

void OBSInput::setUnversionedInputKind(const QString& kind)
{
    m_data.insert(QStringLiteral("unversionedInputKind"), kind);
}

// The result is a copy, so a changed object has to go back through setInputSettings.
QJsonObject OBSInput::inputSettings() const
{
    return OBSJsonReader::object(m_data, QStringLiteral("inputSettings"));
}

void OBSInput::setInputSettings(const QJsonObject& settings)
{
    m_data.insert(QStringLiteral("inputSettings"), settings);
}

QJsonObject OBSInput::defaultInputSettings() const
{
    return OBSJsonReader::object(m_data, QStringLiteral("defaultInputSettings"));
}

void OBSInput::setDefaultInputSettings(const QJsonObject& settings)
{
    m_data.insert(QStringLiteral("defaultInputSettings"), settings);
}

// An input whose mute state has not been set yet reads as not muted.
bool OBSInput::inputMuted() const
{
    return OBSJsonReader::flag(m_data, QStringLiteral("inputMuted"));
}

void OBSInput::setInputMuted(bool muted)
{
    m_data.insert(QStringLiteral("inputMuted"), muted);
}
