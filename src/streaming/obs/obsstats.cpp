/*
 * Holds the figures of one GetStats answer. The constructor extracts the response data once, and
 * each getter then looks up its own key in that stored object. There are no setters, so newer
 * figures need a new object built from a newer message.
 */
#include "streaming/obs/obsstats.h"

#include "streaming/obs/obsjsonreader.h"
#include "streaming/obs/obsmessagereaders.h"

OBSStats::OBSStats(const QString& message)
    : m_data(getResponseData(message))
{ }

double OBSStats::cpuUsage() const
{
    return OBSJsonReader::realNumber(m_data, QStringLiteral("cpuUsage"));
}

double OBSStats::memoryUsage() const
{
    return OBSJsonReader::realNumber(m_data, QStringLiteral("memoryUsage"));
}

double OBSStats::availableDiskSpace() const
{
    return OBSJsonReader::realNumber(m_data, QStringLiteral("availableDiskSpace"));
}

double OBSStats::activeFps() const
{
    return OBSJsonReader::realNumber(m_data, QStringLiteral("activeFps"));
}

double OBSStats::averageFrameRenderTime() const
{
    return OBSJsonReader::realNumber(m_data, QStringLiteral("averageFrameRenderTime"));
}

// The skipped and total counters are passed on as separate numbers, and a caller works out the
// share itself: 5 skipped of 1000 total is 0.5 percent.
int OBSStats::renderSkippedFrames() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("renderSkippedFrames"));
}

int OBSStats::renderTotalFrames() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("renderTotalFrames"));
}

int OBSStats::outputSkippedFrames() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("outputSkippedFrames"));
}

int OBSStats::outputTotalFrames() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("outputTotalFrames"));
}

int OBSStats::webSocketSessionIncomingMessages() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("webSocketSessionIncomingMessages"));
}

int OBSStats::webSocketSessionOutgoingMessages() const
{
    return OBSJsonReader::wholeNumber(m_data, QStringLiteral("webSocketSessionOutgoingMessages"));
}
