#pragma once

#include <QString>

// The stored settings whose defaults the edition decides: the language index and the keypads' brightness.
class EditionSettings
{
public:
    EditionSettings() = delete;

    // A stored index below 0 (or none) is replaced by one chosen from the system locale within the edition's
    // language list, saved, and returned; the result is always 0 or more.
    static int getLanguage(const QString& editionId);
    // The stored brightness of the model in percent, or the edition's "defaultBrightness" while none is stored.
    static int getDeviceBrightness(const QString& editionId, const QString& key);
};
