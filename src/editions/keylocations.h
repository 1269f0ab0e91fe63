#pragma once

#include <QPair>
#include <QString>

// Key numbers, tile locations and grid cells of a model, mapped through the model catalogue.
class KeyLocations
{
public:
    KeyLocations() = delete;

    // The tile location of the key that reports this hardware code; -1 when no key of the model reports it (knob and
    // touch-strip codes are not key codes).
    static int mapToSoftwareLocation(const QString& modelKey, int hardwareCode);
    // The device's key number for a layout's 0-based key index; -1 outside the model's layout.
    static int mapToDeviceLocation(const QString& modelKey, int index);
    // The location of the tile in that cell; -1 for an empty cell, an unknown model, or a coordinates key that is not
    // exactly two comma-separated integers.
    static int getLocationByCoordinates(const QString& modelKey, int column, int row);
    static int getLocationByCoordinates(const QString& modelKey, const QString& coordinates);
    // (column, row) of the tile at that location; (-1, -1) when the model has no such tile.
    static QPair<int, int> getCoordinatesByLocation(const QString& modelKey, int location);
};
