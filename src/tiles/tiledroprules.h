#pragma once

#include "profiles/actiondata.h"
#include "profiles/fileinformation.h"

#include <QJsonObject>
#include <QString>

class QMimeData;

// What a drop onto a key tile makes of what it carries, without the tile: which drags a tile of a controller
// takes, the record a catalogue action or a dropped file becomes, and the stored files a move between keys touches.
class TileDropRules
{
public:
    TileDropRules() = delete;

    // The local path a drag from the desktop carries (a URI list, or a "file:///" text); *isFileDrop tells whether
    // the drag is a file drag at all.
    static QString droppedFilePath(const QMimeData* data, bool* isFileDrop);
    // A catalogue action lists the controllers it is for; one that lists none is for keypad keys.
    static bool takesCatalogueAction(const ActionData& action, const QString& controller);
    // The catalogue's states with the current key names; knobPictureSet: the picture set of a touch-strip knob,
    // which shows its own pictures for the microphone and the hotkey (empty for every other tile).
    static void prepareCatalogueStates(ActionData& action, const QString& knobPictureSet);
    // The "open" action a dropped file or folder becomes. base: the key's record (identifier, place); image: the
    // picture name of its one state; link: a symbolic link, opened itself as a command.
    static ActionData fileAction(
        ActionData base, const FileInformation& file, bool link, const QString& image, int titleFontSize);
    // Old-layout pictures ("state0.png" under the cell's "CustomImages") moved into the page's "Images" folder under
    // new names.
    static void moveOldKeyPictures(ActionData& record, const QString& profilePath, int column, int row);
    // A page-change knob stands on every page: an exchange with it is made on each page of the scene. On each page
    // the record at (fromColumn, fromRow) takes other's cell and moving is written; targetHolds (the drop's target
    // held the page change) writes moving first.
    static void exchangeOnEveryPage(
        const ActionData& moving, const ActionData& other, int fromColumn, int fromRow, bool targetHolds);
};
