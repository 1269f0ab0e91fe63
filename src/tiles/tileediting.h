#pragma once

#include "profiles/actiondata.h"
#include "profiles/fileinformation.h"

#include <QString>

class TileModel;
class TilePictureSender;
class TileRecordWriter;

// Copy, paste, delete and the drops onto a key tile (an action from the catalogue, a file from the desktop, another
// tile's action): what replaces, moves or removes the tile's action, and what the profile store, the page's picture
// files and the clipboard get. The tile hosts what only it can do.
class TileEditing
{
public:
    class Host
    {
    public:
        virtual QString modelKey() const = 0;
        // Installs the record, draws it and announces it to its plugin (neither saves).
        virtual void installAction(const ActionData& action) = 0;
        // The blank record, drawn.
        virtual void clearAction() = 0;
        // Stops the action's run and its held input.
        virtual void stopRun() = 0;
        // The disappear events of the action and all its items.
        virtual void announceActionGone() = 0;
        // Closes the action's property inspector, telling its plugin.
        virtual void closeInspector() = 0;
        virtual void selectTile() = 0;
        // The tile's signals: its inspector, the empty-selection hint, the add-an-action hint.
        virtual void announceInspectorWanted() = 0;
        virtual void showSelectionHint() = 0;
        virtual void showAddActionHint() = 0;

    protected:
        ~Host() = default;
    };

    TileEditing(Host& host, TileModel& model, TileRecordWriter& writer, TilePictureSender& sender);

    // The file a desktop drag carries; a link keeps its own path as the target.
    FileInformation file;

    // Puts the tile's action on the clipboard as the "vtCopyAction" record.
    void copy();
    // Whether the clipboard holds an action this tile can take.
    bool canPaste() const;
    void paste();
    // Deletes the action (the folder's pages and the custom pictures with it) and shows the add-an-action hint.
    void deleteAction();

    // A desktop drag over the tile: true (and the file noted) for an existing file, folder or link.
    bool takesDroppedPath(const QString& path);
    // Another tile's drag over the tile, carrying the text of its record.
    void noteTileDrag(const QString& text);
    // Forgets the file of an earlier drag.
    void startDrag() { m_droppedFile = false; }
    bool isFileDrag() const { return m_droppedFile; }

    // Each drop gives whether the drop event is accepted.
    bool dropCatalogueAction(ActionData action);
    bool dropFile();
    // Exchanges the actions of this tile and the dragged one.
    bool dropTile(TileEditing& source);
    // The run-time display data (a plugin's title and picture, and its target) of two tiles, exchanged.
    static void exchangeDisplays(TileModel& first, TileModel& second);

private:
    // Folder actions refused here: the model keeps folders on the first page of a scene.
    bool foldersRefusedHere() const;
    bool standsOnEveryPage(const QString& uuid) const;
    // Stops the action's run, drops what plugins showed on the key, and announces the action gone.
    void retireCurrentAction();
    // Before a drop replaces the key's action: the confirmation, then the old action's retirement. False when the
    // user declines (the drop ends, accepted).
    bool replaceCurrentAction(bool removeImages);
    // Selects the tile; the drop is accepted.
    bool finishDrop();
    void exchangeOnEveryPage(TileEditing& source);

    Host& m_host;
    TileModel& m_model;
    TileRecordWriter& m_writer;
    TilePictureSender& m_sender;
    bool m_droppedFile = false;
    bool m_droppedLink = false;
};
