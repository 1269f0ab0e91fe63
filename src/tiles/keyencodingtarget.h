#pragma once

#include <QString>

// What the bytes of a device picture depend on besides the picture itself.
struct KeyEncodingTarget
{
    QString modelKey;
    int limitBytes = 0;
    int rotation = 0;
    bool operator==(const KeyEncodingTarget& other) const
    {
        return limitBytes == other.limitBytes && rotation == other.rotation && modelKey == other.modelKey;
    }
};
