#pragma once

#include "platform/device/imagestruct.h"
#include "tiles/keyencodingtarget.h"
#include "tiles/keypicturecomposer.h"
#include "tiles/recentencodings.h"
#include "tiles/tilepicturecache.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QMutex;
class TileModel;
class VTDevice;

// Makes and queues a key tile's device picture: the JPEG of its picture for the tile's device, kept with what it was
// made from so that an unchanged picture is neither composed nor encoded again, and the batches of several tiles'
// pictures, made across the cores and queued per device with one finish command.
class TilePictureSender
{
public:
    // What the sender asks of its tile.
    class Host
    {
    public:
        virtual VTDevice* sendingDevice() const = 0;
        // False while the tile is told to send nothing.
        virtual bool sendsPictures() const = 0;
        // A held key is sent shrunk.
        virtual bool isKeyHeld() const = 0;
        virtual QSize deviceKeySize() const = 0;
        virtual KeyPictureRecipe devicePictureRecipe() = 0;
        virtual TilePictureCache::Request devicePictureFiles() = 0;
        virtual QImage devicePicture() = 0;
        virtual void logSending(const QSize& size) = 0;
        // A picture was queued for a key (empty bytes: the key was cleared).
        virtual void pictureQueued(
            const QString& actionID, int location, int column, int row, const QByteArray& jpegBytes)
            = 0;

    protected:
        ~Host() = default;
    };

    using EncodingTarget = KeyEncodingTarget;

    TilePictureSender(Host& host, const TileModel& model);

    // Serialises the building, queueing and announcing of key images across every tile.
    static QMutex& imageLock();

    // The JPEG record of the device picture (or of the given one); empty bytes for a null picture.
    ImageStruct record();
    ImageStruct record(const QImage& image);
    // The device picture at 80 % on black, for a held key.
    ImageStruct scaledRecord();
    // The records of several tiles, in their order; a "btn" tile's record has empty bytes.
    static QList<ImageStruct> records(const QList<TilePictureSender*>& senders);
    void send();
    void send(const QImage& image);
    // Queues the pictures of several tiles of one device in their order, followed by one finish command (none for
    // "SecondaryScreen" tiles), and announces each; tiles with nothing to show are left out.
    static void send(const QList<TilePictureSender*>& senders);
    // Both pictures of an exchange as one batch to this tile's device, nothing of another key between them; this
    // tile announces both.
    void sendExchanged(TilePictureSender& other);
    void clear();

    // Queues records of several tiles per open device, one finish command each (none for "SecondaryScreen"
    // tiles), and announces every record with bytes. Empty records are left out.
    static void queue(const QList<TilePictureSender*>& senders, const QList<ImageStruct>& records);

    EncodingTarget encodingTarget() const;
    ImageStruct recordFor(const QByteArray& bytes) const;
    void logSend(const QSize& size) { m_host.logSending(size); }
    // The last picture composed for the screen or the device, and its recipe, kept until the other one uses it.
    void keepComposedPicture(KeyPictureRecipe recipe, const QImage& picture);
    // That picture, taken, when it was composed from this recipe; null otherwise.
    QImage takeComposedPicture(const KeyPictureRecipe& recipe);
    // What names the picture's files may have changed (the record, the page, the plugin, the device).
    void noteFilesChanged() { m_pictureFilesChanged = true; }

private:
    ImageStruct imageStructFor(const QImage& image);
    void queueRecord(const ImageStruct& record);
    bool isButton() const;
    bool isSecondaryScreen() const;
    QString modelKey() const;

    Host& m_host;
    const TileModel& m_model;
    // The last JPEGs made from this tile's picture, and what they were made from. The quality the last one ended on
    // is where the next encoding starts.
    RecentEncodings m_plainEncodings;
    KeyPictureRecipe m_composedRecipe;
    QImage m_composedPicture;
    // Set whenever what names the picture's files may have changed; cleared, with the picture cache's generation
    // noted, by a panel refresh. A tile neither changed nor outlived by its cached picture is left out of the next
    // panel's read-ahead. It spares the read-ahead only: a picture is always made from the current record.
    bool m_pictureFilesChanged = true;
    quint64 m_pictureFilesGeneration = 0;
    int m_encodedQuality = 100;
    // The last picture given to send as it is (not made from the tile's recipe), and its JPEG.
    qint64 m_imageKey = 0;
    EncodingTarget m_imageTarget;
    QByteArray m_imageBytes;
    // The last held looks made, and what they were made from: every press of an unchanged key shows the same one,
    // and making it does not cost the key's plain picture its encoding.
    RecentEncodings m_heldEncodings;
    int m_heldQuality = 100;
    QImage m_heldCanvas;
};
