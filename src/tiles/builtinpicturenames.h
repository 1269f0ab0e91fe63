#pragma once

#include <QString>

// The catalogue pictures of the built-in actions whose picture follows their settings, the controller and the
// model's picture set, by stored picture name.
class BuiltInPictureNames
{
public:
    BuiltInPictureNames() = delete;

    // By the multimedia action's "actionIdx"; "" for an index without a picture.
    static QString multimedia(int actionIndex, bool knob, const QString& pictureSet);
    // By the brightness action's "actionIdx" (0 brighter, 1 darker).
    static QString brightness(int actionIndex, bool knob, const QString& pictureSet);
    // page: the key's 1-based page in its scene (the touch-strip set draws pages 1 to 6), -1 when not known.
    static QString pageChange(const QString& pictureSet, int page);
};
