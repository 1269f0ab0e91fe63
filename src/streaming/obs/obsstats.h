#pragma once

#include <QJsonObject>
#include <QString>

// OBS Studio's performance figures, the answer to GetStats, read from the whole response message.
class OBSStats
{
public:
    explicit OBSStats(const QString& message = QString());

    double cpuUsage() const;
    double memoryUsage() const;
    double availableDiskSpace() const;
    double activeFps() const;
    double averageFrameRenderTime() const;
    int renderSkippedFrames() const;
    int renderTotalFrames() const;
    int outputSkippedFrames() const;
    int outputTotalFrames() const;
    int webSocketSessionIncomingMessages() const;
    int webSocketSessionOutgoingMessages() const;

private:
    QJsonObject m_data;
};
