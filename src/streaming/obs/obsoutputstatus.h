#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// The status of the stream or the recording, the answer to GetStreamStatus or GetRecordStatus, read from the whole
// response message.
class OBSOutputStatus
{
public:
    explicit OBSOutputStatus(const QString& message = QString());
    // From the "responseData" of a message already parsed.
    explicit OBSOutputStatus(const QJsonObject& responseData);

    void setOutputStatus(const QJsonObject& status) { m_data = status; }

    bool outputActive() const;
    void setOutputActive(bool active);
    bool outputPaused() const;
    void setOutputPaused(bool paused);
    bool outputReconnecting() const;
    void setOutputReconnecting(bool reconnecting);
    QString outputPath() const;
    void setOutputPath(const QString& path);
    QString outputTimecode() const;
    void setOutputTimecode(const QString& timecode);
    int outputDuration() const;
    void setOutputDuration(int duration);
    double outputCongestion() const;
    void setOutputCongestion(double congestion);
    int outputBytes() const;
    void setOutputBytes(int bytes);
    int outputSkippedFrames() const;
    void setOutputSkippedFrames(int frames);
    int outputTotalFrames() const;
    void setOutputTotalFrames(int frames);

private:
    QJsonObject m_data;
};

Q_DECLARE_METATYPE(OBSOutputStatus)
