#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

namespace vt::test {

// Frames that a GIF holds without loss: every pixel one of the 216 web-safe colours. Frame i has its own background
// colour and a bright block at its own place, so any two frames differ over most of their area.
QList<QImage> webSafeFrames(int count, const QSize& size);

// An animated GIF89a of the frames (all of one size), each shown for delayMs (rounded to hundredths of a second),
// looping for ever when loops is 0. Colours outside the web-safe set are taken to the nearest web-safe colour.
QByteArray gifAnimation(const QList<QImage>& frames, int delayMs, int loops = 0);

// An animated WebP of the frames, each encoded losslessly by Qt's WebP writer and wrapped in the animation
// container, each shown for delayMs, looping for ever. Empty when Qt cannot write WebP.
QByteArray webpAnimation(const QList<QImage>& frames, int delayMs);

bool writeBytes(const QString& path, const QByteArray& bytes);

} // namespace vt::test
