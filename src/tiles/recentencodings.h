#pragma once

#include "tiles/keyencodingtarget.h"
#include "tiles/keypicturecomposer.h"

#include <QByteArray>
#include <QList>

// The last JPEGs made of one key's pictures and what each was made from, newest first: a key whose plugin shows a
// few pictures in turn (a toggle's states, a blinking alert) finds each of them encoded already. A picture's source
// is known by its cache key only, so nothing kept here holds a decoded picture in memory.
class RecentEncodings
{
public:
    static constexpr qsizetype kKept = 4;

    // The bytes made from the recipe for the target, which become the newest; empty when none are kept.
    QByteArray find(const KeyPictureRecipe& recipe, const KeyEncodingTarget& target);
    void remember(const KeyPictureRecipe& recipe, const KeyEncodingTarget& target, const QByteArray& bytes);
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        qint64 sourceKey = 0;
        // The recipe without its source.
        KeyPictureRecipe rest;
        KeyEncodingTarget target;
        QByteArray bytes;
    };
    qsizetype indexOf(const KeyPictureRecipe& recipe, const KeyEncodingTarget& target) const;

    QList<Entry> m_entries;
};
