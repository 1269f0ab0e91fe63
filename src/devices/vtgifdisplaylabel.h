#pragma once

#include "platform/image/gifinfo.h"

#include <QLabel>
#include <QMutex>
#include <QString>

class QTimer;
class VTGIFTool;

// Previews a GIF: its first picture at once, then every frame in a loop at the file's frame delay once the frames
// have been decoded on a worker thread. The device view shows only its upload notes in it; playback is there for any
// owner that wants a preview.
class VTGifDisplayLabel : public QLabel
{
    Q_OBJECT
public:
    explicit VTGifDisplayLabel(QWidget* parent = nullptr);
    ~VTGifDisplayLabel() override;

    // False, with a log line and nothing changed, for a path that does not end in ".gif", does not read as an
    // animation or has no picture to show.
    bool setGifSource(const QString& path);
    // Replaces the frames to play; playback follows only with startDisplay.
    void setGifInfo(const GifInfo& info);
    // Plays from the first frame when there is a frame and a frame delay; otherwise nothing.
    void startDisplay();
    // Stops and shows no picture; the frames stay for a later startDisplay.
    void stopDisplay();

private:
    void onGifDecoded(const GifInfo& info);
    void showNextFrame();
    // Needs m_mutex held.
    void restartPlayback();

    VTGIFTool* m_decoder = nullptr;
    QTimer* m_frameTimer = nullptr;
    QMutex m_mutex;
    QString m_source;
    GifInfo m_info;
    int m_frameIndex = 0;
};
