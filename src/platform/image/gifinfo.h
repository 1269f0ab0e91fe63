#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>

// A decoded animation: its frames in order and the delay between frames in milliseconds. Empty (no frames, all
// numbers zero) when nothing was decoded.
struct GifInfo
{
    QList<QImage> frames;
    int delay = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return frames.isEmpty(); }
};

Q_DECLARE_METATYPE(GifInfo)
