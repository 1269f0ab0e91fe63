#pragma once

#include "profiles/actiondata.h"

#include <QJsonArray>
#include <QString>

#include <optional>

// The clipboard record of a copied key action: known by its object name, its content in dynamic properties and no
// MIME formats, so only this application reads it.
class TileClipboard
{
public:
    TileClipboard() = delete;

    struct Entry
    {
        ActionData action;
        // The scene the action was copied from, whose folder pages a pasted folder action copies.
        QString mainProfilePath;
        // The key's own picture file, copied along with the action ("" for none).
        QString customImageFile;
    };

    static void put(const Entry& entry);
    // The record on the clipboard, if it holds one.
    static std::optional<Entry> read();
    static void clear();
    // Whether a tile of this controller can take the record's action: same controller, and no action that only
    // lives inside multi-actions.
    static bool fitsController(const Entry& entry, const QString& controller);
    // A new identifier for every item of a multi-action or knob group, so no two keys share a plugin context.
    static QJsonArray withNewItemIdentifiers(QJsonArray items);
    // The picture of the copied state gets the name of its copy in the new page.
    static void renameStatePicture(ActionData& action, const QString& newName);
};
