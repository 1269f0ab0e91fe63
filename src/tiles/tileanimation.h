#pragma once

#include "tiles/keypicturecomposer.h"
#include "tiles/tilepicturesender.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QMovie;
class QTemporaryFile;
class TileModel;
class VTActionCanvasLabel;

// A key tile's animation: a GIF or WebP picture played frame by frame on the device, while the tile on screen keeps
// its still picture. Owns the player, the temporary file of a data-URI animation and the JPEGs of the frames shown.
// A child of its tile.
class TileAnimation : public QObject
{
    Q_OBJECT

public:
    TileAnimation(VTActionCanvasLabel& tile, TileModel& model, TilePictureSender& sender);
    ~TileAnimation() override;

    // Plays the current state's picture, or the named one, when the device shows animations and the name is an
    // animation's; a picture that cannot be played is shown still.
    void start();
    void start(const QString& image);
    void stop();

private:
    // The file the player reads for an animated picture name ("" when there is none), a GIF data URI written to
    // the temporary file first; shownName receives the name a log line gives.
    QString fileOf(const QString& image, QString* shownName);
    void onFrame();
    // The animation ends and the key shows its still picture, with a log line saying why.
    void fallBackToStillPicture(const QString& shownName, const QString& reason);
    // The JPEG of the current frame (empty when the tile sends nothing now); false when the frame is not what the
    // key shows (a picture of higher precedence, a held key), for the ordinary send to handle. Called with the
    // key-image lock held.
    bool frameBytes(QByteArray* bytes);
    // Sends the frames of every tile that got one in this pass of the event loop: the keys' timers run together, so
    // each device gets their pictures in one write with one finish command.
    static void sendPendingFrames();

    VTActionCanvasLabel& m_tile;
    TileModel& m_model;
    TilePictureSender& m_sender;
    QMovie* m_movie = nullptr;
    QTemporaryFile* m_file = nullptr;
    // A looping animation shows the same frames round after round: each frame's JPEG is kept for the title, size
    // and encoding it was made for, and queued again as it is.
    struct Frames
    {
        KeyPictureRecipe shape;
        TilePictureSender::EncodingTarget target;
        QHash<int, QByteArray> bytes;
        int quality = 100;
    };
    Frames m_frames;
};
