#pragma once

#include <QList>
#include <QObject>
#include <QString>

class DeviceViews;
class MediaPlayer;
class VTActionCanvasLabel;

// The soundboard's players: one main player, and the ones the overlap mode leaves playing beside it. A sound keeps
// playing across page, folder and scene switches; the playing soundboard key shows its second state, a silent one
// its first.
class SoundboardPlayers : public QObject
{
    Q_OBJECT
public:
    explicit SoundboardPlayers(const DeviceViews& views, QObject* parent = nullptr);
    ~SoundboardPlayers() override;

    // index -1 plays the tile's own sound, else the soundboard item of that index.
    void play(VTActionCanvasLabel* label, int index);
    // volume from 0 to 1; only the main player's sound follows it.
    void adjustVolume(VTActionCanvasLabel* label, const QString& actionID, double volume);
    // An empty identifier stops every sound.
    void stop(const QString& actionID);
    void showPlaying(const QString& actionID);
    void showStopped(const QString& actionID);
    // A soundboard tile shows its playing state only while the main player really plays its sound.
    void correctTileState(VTActionCanvasLabel* label);
    int overlappingPlayerCount() const { return static_cast<int>(m_extraPlayers.size()); }

private:
    void showSoundboardState(const QString& actionID, int state);
    // A fresh main player reporting here; the old one is the caller's to park or drop.
    void replaceMainPlayer();
    // Takes a parked player out of the list and deletes it later; it plays no more.
    void releaseParkedPlayer(MediaPlayer* player);

    const DeviceViews& m_views;
    MediaPlayer* m_mainPlayer = nullptr;
    // Players left playing by the overlap mode, oldest first; each is released when its sound ends.
    QList<MediaPlayer*> m_extraPlayers;
};
