/*
 * Keeps a status as the JSON object it arrived in, with no field unpacked. Getters and setters of
 * a field share one key in m_data, so a value that was set is read back the same way as one that
 * was received. Both constructors end in the same object, either cut out of a whole message or
 * handed over directly.
 */
#include "streaming/obs/obsoutputstatus.h"

#include "streaming/obs/obsjsonreader.h"
#include "streaming/obs/obsmessagereaders.h"

// Delegates to the constructor below, so a text without "responseData" gives a status with no
// fields, as the default argument does.
OBSOutputStatus::OBSOutputStatus(const QString& message)
    : OBSOutputStatus(getResponseData(message))
{ }

OBSOutputStatus::OBSOutputStatus(const QJsonObject& responseData)
    : m_data(responseData)
{ }

bool OBSOutputStatus::outputActive() const
{
    return OBSJsonReader::flag(m_data, QStringLiteral("outputActive"));
}

// As in the other setters, insert() adds the field or replaces its value and leaves the rest of
// the answer alone, so one field can be changed on a received status.
void OBSOutputStatus::setOutputActive(bool active)
{
    m_data.insert(QStringLiteral("outputActive"), active);
}

bool OBSOutputStatus::outputPaused() const
{
    return OBSJsonReader::flag(m_data, QStringLiteral("outputPaused"));
}

void OBSOutputStatus::setOutputPaused(bool paused)
{
    m_data.insert(QStringLiteral("outputPaused"), paused);
}

bool OBSOutputStatus::outputReconnecting() const
{
    return OBSJsonReader::flag(m_data, QStringLiteral("outputReconnecting"));
}

void OBSOutputStatus::setOutputReconnecting(bool reconnecting)
{
    m_data.insert(QStringLiteral("outputReconnecting"), reconnecting);
}

QString OBSOutputStatus::outputPath() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("outputPath"));
}

void OBSOutputStatus::setOutputPath(const QString& path)
{
    m_data.insert(QStringLiteral("outputPath"), path);
}

QString OBSOutputStatus::outputTimecode() const
{
    return OBSJsonReader::text(m_data, QStringLiteral("outputTimecode"));
}

void OBSOutputStatus::setOutputTimecode(const QString& timecode)
{
    m_data.insert(QStringLiteral("outputTimecode"), timecode);
}

int OBSOutputStatus::outputDuration() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("outputDuration"));
}

// An int is held exactly by a JSON number, so the whole-number fields are not rounded on the way
// in.
void OBSOutputStatus::setOutputDuration(int duration)
{
    m_data.insert(QStringLiteral("outputDuration"), duration);
}

double OBSOutputStatus::outputCongestion() const
{
    return OBSJsonReader::realNumber(m_data, QStringLiteral("outputCongestion"));
}

void OBSOutputStatus::setOutputCongestion(double congestion)
{
    m_data.insert(QStringLiteral("outputCongestion"), congestion);
}

int OBSOutputStatus::outputBytes() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("outputBytes"));
}

void OBSOutputStatus::setOutputBytes(int bytes)
{
    m_data.insert(QStringLiteral("outputBytes"), bytes);
}

int OBSOutputStatus::outputSkippedFrames() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("outputSkippedFrames"));
}

void OBSOutputStatus::setOutputSkippedFrames(int frames)
{
    m_data.insert(QStringLiteral("outputSkippedFrames"), frames);
}

int OBSOutputStatus::outputTotalFrames() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("outputTotalFrames"));
}

void OBSOutputStatus::setOutputTotalFrames(int frames)
{
    m_data.insert(QStringLiteral("outputTotalFrames"), frames);
}
