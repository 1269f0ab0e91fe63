#pragma once

#include "tiles/tilemodel.h"

#include <QList>
#include <QString>

// The plugin events of a key tile's action and of its items ("willAppear", "willDisappear",
// "titleParametersDidChange"), made from the model and sent through the plugin server.
class TilePluginEvents
{
public:
    // modelKey: the model of the tile's keypad.
    TilePluginEvents(const TileModel& model, QString modelKey);

    // The action's own events, or the selected item's; context: the action's, made by the tile (a missing
    // identifier is given and saved there). titleFontSize: the size the title is drawn at.
    void willAppear(const QString& context) const;
    void willDisappear(const QString& context) const;
    void titleParametersDidChange(const QString& context, int titleFontSize) const;
    // The items' events. An empty list stands for every item; a non-empty one applies to multi-actions and knob
    // groups only.
    void itemsWillAppear(const QList<QString>& actionUUIDs) const;
    void itemsWillDisappear(const QList<QString>& actionUUIDs) const;
    void itemTitleParametersDidChange(const QList<QString>& actionUUIDs) const;

    // The plugin context of an action identifier: the identifier without hyphens.
    static QString contextOf(QString actionID);

private:
    void sendItemEvents(bool appear, const QList<QString>& actionUUIDs) const;
    // Calls visit with every item (and its UUID) that an item event for actionUUIDs concerns.
    template<typename Visit> void forEachEventItem(const QList<QString>& actionUUIDs, Visit visit) const;

    const TileModel& m_model;
    QString m_modelKey;
};
