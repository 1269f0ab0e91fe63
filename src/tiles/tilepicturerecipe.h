#pragma once

#include "tiles/keypicturecomposer.h"
#include "tiles/tilemodel.h"
#include "tiles/tilepicturecache.h"

#include <QImage>
#include <QSize>
#include <QString>

// What a key tile's picture is made of, read from its model: the sources in order of precedence (a removed
// plugin's placeholder, the run-time pictures, a knob group's item, the state's picture through its lookup chain),
// the title and the level bar. KeyPictureComposer makes the picture from it. Application thread only: it reads the
// catalogue, the profile store and the picture cache.
class TilePictureRecipe
{
public:
    // What the lookup needs of the tile beyond its model.
    class Host
    {
    public:
        virtual ~Host() = default;
        // Saves the record after the lookup repaired a state or a picture name in it.
        virtual void saveRepairedRecord() = 0;
        // A knob group shows its item's still picture: the key's own animation stops.
        virtual void stopOwnAnimation() = 0;
        // The file a stored picture name is read from; an old-layout picture is moved into place first.
        virtual QString picturePathToRead(const QString& name) = 0;
    };
    // Where the tile stands: its keypad's model, the device's key size for it, the tile's own size on screen.
    struct Place
    {
        QString modelKey;
        QSize keySize;
        QSize tileSize;
    };

    TilePictureRecipe(TileModel& model, Host& host, Place place);

    // A null source when nothing gives a picture.
    KeyPictureRecipe recipe(bool forDevice);
    // The picture of a state by its lookup chain, at size; *runTime is set when a run-time top picture is the
    // outcome (sized and titled as a run-time picture). The screen's twin has no top pictures, no page-change picture
    // and no knob overrides.
    QImage statePicture(int state, bool twin, const QSize& size, bool* runTime);
    // The size a state picture is shown at on the device, and the files the current state's picture is looked for in
    // first (for reading a page of pictures ahead).
    QSize statePictureSize() const;
    TilePictureCache::Request statePictureFiles();
    // Item index's picture at size ("" item: null); a knob group's item shows its own states.
    QImage itemPicture(int index, const QSize& size);
    // A run-time picture (plugin image, placeholder, animation frame) sized to the key, with the title.
    KeyPictureRecipe runTimeRecipe(const QImage& source, bool largeKeySize) const;
    // The title the device (or the screen, which adds a plugin's title on a line of its own) shows.
    QString titleText(bool forDevice) const;
    KeyTitle title(const QString& text) const;
    // Whether the picture carries the level bar, and its level.
    bool levelBarLevel(int* level) const;
    bool isLargeKey() const { return isLargeKey(m_model, m_place.modelKey); }
    // The large key of some models, whose picture and title are drawn at twice the size.
    static bool isLargeKey(const TileModel& model, const QString& modelKey);
    int titleFontSize() const;

    // The pictures of the built-in actions that follow their settings.
    static QString multimediaImage(const TileModel& model, const QString& modelKey, int actionIndex);
    static QString brightnessImage(const TileModel& model, const QString& modelKey, int actionIndex);
    static QString pageChangeImage(const TileModel& model, const QString& modelKey);
    // 1-based page of the tile within its scene; -1 when its profile is no page of the scene (a folder's child).
    static int pageOf(const TileModel& model);
    static const QImage& pluginRemovedPicture();
    // Where the level bar reads the system volumes; a reader gives 0 to 100, or a negative value when the volume
    // cannot be read. Without one both read as unreadable.
    using VolumeReader = int (*)(bool microphone);
    static void setVolumeReader(VolumeReader reader);

private:
    TileModel& m_model;
    Host& m_host;
    Place m_place;
};
