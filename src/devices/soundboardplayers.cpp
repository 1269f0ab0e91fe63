/*
 * Plays the sound of a pressed soundboard key through one main player, with earlier players parked
 * beside it when presses overlap. play reads the sound from the tile, decides whether the main
 * player is reused, replaced or parked, then loads and starts it. The main player's signals come
 * back through showPlaying and showStopped, which set the key's state to 1 or 0. A player is
 * disconnected before it is stopped or parked, so that its late signals cannot change a key that a
 * newer player now speaks for.
 */
#include "devices/soundboardplayers.h"

#include "actions/actionregistry.h"
#include "actions/mediaplayer.h"
#include "devices/deviceviews.h"
#include "profiles/actionuuids.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Pressing an overlapping sound again and again must not pile up players without end: past this many the oldest
// one still sounding is stopped.
constexpr int kMaxOverlappingPlayers = 8;

// The numbers are those stored as "actionType" in the settings, so they must keep their values.
enum PlayMode
{
    PlayOrStop = 0,
    PlayOrOverlap = 1,
    PlayOrReplay = 2,
    LoopOrStop = 3
};

// One sound as play needs it, whether it comes from a key or from an item of a group. The volume
// is in percent.
struct Sound
{
    QString actionID;
    QString path;
    int volume = 50;
    QString outputType;
    int mode = PlayOrStop;
};

bool holdsSoundboardItems(const QString& uuid)
{
    return uuid == vt::actions::kMultiActionRoutine || uuid == vt::actions::kMultiActionRandom
        || uuid == vt::actions::kKnobOperatingGroup;
}

// Fills the sound from the tile itself or, for actions that hold items, from the item at index. A
// false result leaves the sound untouched; with three items, -1 and 3 both fail.
bool readSound(const VTActionCanvasLabel* tile, int index, Sound* sound)
{
    const QString uuid = tile->getActionData().uuid;
    if (uuid == vt::actions::kSoundboardPlayAudio) {
        sound->actionID = tile->getActionID();
        sound->path = tile->getSoundboardActionFileUrl();
        sound->volume = tile->getSoundboardActionVolume();
        sound->outputType = tile->getSoundboardActionOutputType();
        sound->mode = tile->getSoundboardActionType();
        return true;
    }
    if (!holdsSoundboardItems(uuid))
        return false;
    const QJsonArray items = tile->getMultiActionData();
    if (index < 0 || index >= items.size())
        return false;
    const QJsonObject item = items.at(index).toObject();
    if (item.value(QLatin1String("UUID")).toString() != vt::actions::kSoundboardPlayAudio)
        return false;
    const QJsonObject settings = item.value(QLatin1String("Settings")).toObject();
    sound->actionID = item.value(QLatin1String("ActionID")).toString();
    sound->path = settings.value(QLatin1String("path")).toString();
    sound->volume = settings.value(QLatin1String("volume")).toInt(50);
    sound->outputType = settings.value(QLatin1String("outputType")).toString();
    sound->mode = settings.value(QLatin1String("actionType")).toInt(PlayOrStop);
    return true;
}

} // namespace

SoundboardPlayers::SoundboardPlayers(const DeviceViews& views, QObject* parent)
    : QObject(parent)
    , m_views(views)
{
    // From here on there is a main player, which the other methods use without a null test.
    replaceMainPlayer();
}

SoundboardPlayers::~SoundboardPlayers()
{
    delete m_mainPlayer;
    // Each player leaves the list before it is deleted, so the list never holds a dead pointer.
    while (!m_extraPlayers.isEmpty())
        delete m_extraPlayers.takeFirst();
}

// Resets a key that still shows playing although its sound has ended. Keys in another state than 1
// are left alone.
void SoundboardPlayers::correctTileState(VTActionCanvasLabel* label)
{
    if (!label)
        return;
    if (!vt::actions::isKind(label->getActionData().uuid, vt::actions::ActionKind::PlayAudio) || label->getState() != 1)
        return;
    const QString playing = m_mainPlayer->getActionID();
    // A main player without an action ID counts for any key; otherwise the IDs must agree.
    const bool stillPlaying = (playing.isEmpty() || playing == label->getActionID()) && m_mainPlayer->isPlaying();
    label->setState(stillPlaying ? 1 : 0);
    label->updateThisPixmap();
}

// Overwrites the pointer without touching the former player, so the caller must have parked it or
// arranged its deletion.
void SoundboardPlayers::replaceMainPlayer()
{
    m_mainPlayer = new MediaPlayer;
    connect(m_mainPlayer, &MediaPlayer::sigStartPlaying, this, &SoundboardPlayers::showPlaying);
    connect(m_mainPlayer, &MediaPlayer::sigStopPlaying, this, &SoundboardPlayers::showStopped);
}

void SoundboardPlayers::releaseParkedPlayer(MediaPlayer* player)
{
    // A player that was released already is no longer in the list, so a second call does nothing.
    if (!m_extraPlayers.removeOne(player))
        return;
    disconnect(player, nullptr, this, nullptr);
    player->stop();
    // This can run inside the player's own sigPlaybackEnded, so it is deleted only once control is
    // back in the event loop.
    player->deleteLater();
}

void SoundboardPlayers::play(VTActionCanvasLabel* label, int index)
{
    if (!label)
        return;
    Sound sound;
    if (!readSound(label, index, &sound))
        return;
    const AudioOutputDevice output = MediaPlayer::outputDeviceNamed(sound.outputType);
    const float volume = static_cast<float>(sound.volume / 100.0);
    if (sound.actionID.isEmpty() || sound.path.isEmpty())
        return;

    const QString current = m_mainPlayer->getActionID();
    // A different sound replaces the player, and the same sound in overlap mode parks it. In the
    // other cases the same player is used again, which lets a second press stop or replay it.
    if (!current.isEmpty() && current != sound.actionID) {
        MediaPlayer* old = m_mainPlayer;
        disconnect(old, nullptr, this, nullptr);
        old->stop();
        old->deleteLater();
        replaceMainPlayer();
        // The old key goes back to its silent picture whether or not its player still reports the stop.
        showStopped(current);
    } else if (!current.isEmpty() && sound.mode == PlayOrOverlap) {
        MediaPlayer* parked = m_mainPlayer;
        disconnect(parked, nullptr, this, nullptr);
        parked->setOverlap(true);
        replaceMainPlayer();
        // A player that has already finished may send no further end signal, so it is deleted
        // instead of parked.
        if (!parked->isPlaying()) {
            parked->deleteLater();
        } else {
            m_extraPlayers.append(parked);
            connect(parked, &MediaPlayer::sigPlaybackEnded, this, [this, parked] { releaseParkedPlayer(parked); });
            // The ninth parked player pushes out the first in the list, the oldest, and eight
            // remain.
            if (m_extraPlayers.size() > kMaxOverlappingPlayers)
                releaseParkedPlayer(m_extraPlayers.first());
        }
    }

    m_mainPlayer->setActionID(sound.actionID);
    m_mainPlayer->setLoops(1);
    m_mainPlayer->setSource(sound.path);
    m_mainPlayer->setVolume(volume);
    m_mainPlayer->setAudioDevice(output);
    m_mainPlayer->setAudioActionType(sound.mode);

    // Asked after the replacement above: pressing B while A sounds meets a new player and starts B
    // instead of stopping.
    const bool playing = m_mainPlayer->isPlaying();
    switch (sound.mode) {
    case LoopOrStop:
        // -1 repeats without end and overrides the single pass set above; starting and stopping
        // are then shared with PlayOrStop.
        m_mainPlayer->setLoops(-1);
        [[fallthrough]];
    case PlayOrStop:
        if (playing)
            m_mainPlayer->stop();
        else
            m_mainPlayer->play();
        break;
    case PlayOrOverlap:
        m_mainPlayer->play();
        break;
    case PlayOrReplay:
        m_mainPlayer->replay();
        break;
    default:
        break;
    }
}

// Reaches only the main player. The value is passed on without play's division by 100, so 0.5 here
// matches a stored volume of 50.
void SoundboardPlayers::adjustVolume(VTActionCanvasLabel* label, const QString& actionID, double volume)
{
    if (!label || actionID != m_mainPlayer->getActionID())
        return;
    m_mainPlayer->setVolume(static_cast<float>(volume));
}

// An empty ID stops whatever is playing; another ID must be that of the main player.
void SoundboardPlayers::stop(const QString& actionID)
{
    if (!actionID.isEmpty() && actionID != m_mainPlayer->getActionID())
        return;
    m_mainPlayer->stop();
    // Each release takes its player out of the list, which is what ends the loop.
    while (!m_extraPlayers.isEmpty())
        releaseParkedPlayer(m_extraPlayers.first());
}

// Sets the first soundboard key with this action ID. Sounds inside groups have no key of their own
// here, and an unchanged state is not redrawn.
void SoundboardPlayers::showSoundboardState(const QString& actionID, int state)
{
    if (actionID.isEmpty())
        return;
    const QList<VTActionCanvasLabel*> tiles = m_views.allTiles();
    for (VTActionCanvasLabel* tile : tiles) {
        if (tile->getActionData().uuid != vt::actions::kSoundboardPlayAudio || tile->getActionID() != actionID)
            continue;
        if (tile->getState() != state) {
            tile->setState(state);
            m_views.redrawAndSend(tile);
        }
        return;
    }
}

void SoundboardPlayers::showPlaying(const QString& actionID)
{
    showSoundboardState(actionID, 1);
}

void SoundboardPlayers::showStopped(const QString& actionID)
{
    showSoundboardState(actionID, 0);
}
