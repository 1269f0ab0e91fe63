/*
 * Translates between hardware codes, key indexes, tile locations and grid cells by looking the
 * model up in the shared catalogue and searching its tiles or its mapped list. An unknown model
 * yields a null pointer that each lookup tests before use, so it ends in -1 just like a failed
 * search.
 */
#include "editions/keylocations.h"

#include "editions/modelcatalogue.h"

#include <QStringList>

namespace {

const ModelCatalogue::Model* catalogueModel(const QString& modelKey)
{
    return ModelCatalogue::instance().model(modelKey);
}

} // namespace

int KeyLocations::mapToSoftwareLocation(const QString& modelKey, int hardwareCode)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    const ModelCatalogue::Tile* tile = model ? model->tileWithCode(hardwareCode) : nullptr;
    return tile ? tile->location : -1;
}

int KeyLocations::mapToDeviceLocation(const QString& modelKey, int index)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    // The list's own length sets the range: with 15 entries, indexes 0 to 14 are valid and 15
    // gives -1.
    if (!model || index < 0 || index >= model->mapped.size())
        return -1;
    return model->mapped.at(index);
}

int KeyLocations::getLocationByCoordinates(const QString& modelKey, int column, int row)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    const ModelCatalogue::Tile* tile = model ? model->tileAtCell(column, row) : nullptr;
    return tile ? tile->location : -1;
}

int KeyLocations::getLocationByCoordinates(const QString& modelKey, const QString& coordinates)
{
    const QStringList parts = coordinates.split(QLatin1Char(','));
    if (parts.size() != 2)
        return -1;
    bool columnOk = false;
    bool rowOk = false;
    const int column = parts.at(0).toInt(&columnOk);
    const int row = parts.at(1).toInt(&rowOk);
    // toInt() returns 0 for text it cannot read, so without the flags "a,2" would be taken for
    // column 0, row 2.
    if (!columnOk || !rowOk)
        return -1;
    return getLocationByCoordinates(modelKey, column, row);
}

QPair<int, int> KeyLocations::getCoordinatesByLocation(const QString& modelKey, int location)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    const ModelCatalogue::Tile* tile = model ? model->tileAtLocation(location) : nullptr;
    return tile ? qMakePair(tile->column, tile->row) : qMakePair(-1, -1);
}
