/*
 * Answers questions about device models from the shared ModelCatalogue: which devices are
 * supported, how codes, indexes, cells and locations translate into one another, and what size and
 * rotation a key picture needs. The mapping functions turn an unknown model or position into -1.
 * Device information objects come from a mutex-guarded cache kept until the program ends, so a
 * repeated request gets the same id. Profile names and paths are stored in an INI file under a
 * group derived from the model key.
 */
#include "appcore/utilities.h"

#include "editions/jpegladder.h"
#include "editions/modelcatalogue.h"
#include "platform/files/storagefailure.h"

#include <QDebug>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>

#include <functional>

namespace {

const ModelCatalogue::Model* catalogueModel(const QString& modelKey)
{
    return ModelCatalogue::instance().model(modelKey);
}

bool isHandledModel(const ModelCatalogue::Model* model)
{
    return model && (model->hasUsbIds() || model->network);
}

// Device information objects are made once per run; ids stay unique over every object made, whichever form made it.
class DeviceInfoCache
{
public:
    // The lock stays held while make() runs, so two threads asking for the same key cannot both
    // create an object. QMutex is not recursive, so make() must not call back into get().
    QJsonObject get(const QString& cacheKey, const std::function<QJsonObject()>& make)
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_objects.constFind(cacheKey);
        if (it != m_objects.constEnd())
            return it.value();
        QJsonObject object = make();
        QString id;
        // Drawing again until the id is unused is what makes it unique; a random string alone
        // could repeat.
        do {
            id = Utilities::getRandomString(32, true, false);
        } while (id.isEmpty() || m_ids.contains(id));
        m_ids.insert(id);
        object.insert("id", id);
        m_objects.insert(cacheKey, object);
        return object;
    }

private:
    QMutex m_mutex;
    QHash<QString, QJsonObject> m_objects;
    QSet<QString> m_ids;
};

DeviceInfoCache& deviceInfoCache()
{
    static DeviceInfoCache cache;
    return cache;
}

QJsonObject gridSize(int columns, int rows)
{
    return QJsonObject {{"columns", columns}, {"rows", rows}};
}

// For a model key K and the field vtProfileName this gives KDeviceConfig/vtProfileName; QSettings
// takes the part before the slash as the group.
QString profileKey(const QString& modelKey, const char* field)
{
    return QStringLiteral("%1DeviceConfig/%2").arg(modelKey, QLatin1String(field));
}

} // namespace

bool Utilities::isSoftwareSupportDevice(int vendorId, int productId)
{
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    if (catalogue.isLampDevice(vendorId, productId))
        return true;
    // Network models are refused here, although the overload that takes a model key accepts them.
    const ModelCatalogue::Model* model = catalogue.model(catalogue.modelKeyByVidPid(vendorId, productId));
    return model && !model->network;
}

bool Utilities::isSoftwareSupportDevice(const QString& modelKey)
{
    return isHandledModel(catalogueModel(modelKey));
}

bool Utilities::isLampControlDevice(int vendorId, int productId)
{
    return ModelCatalogue::instance().isLampDevice(vendorId, productId);
}

int Utilities::mapToSoftwareLocation(const QString& modelKey, int hardwareCode)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    // An unknown model and an unknown code both end as -1, so a caller cannot tell them apart.
    const ModelCatalogue::Tile* tile = model ? model->tileWithCode(hardwareCode) : nullptr;
    return tile ? tile->location : -1;
}

int Utilities::mapToDeviceLocation(const QString& modelKey, int index)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    // With 15 entries in mapped, indexes 0 to 14 are accepted and 15 gives -1.
    if (!model || index < 0 || index >= model->mapped.size())
        return -1;
    return model->mapped.at(index);
}

int Utilities::getLocationByCoordinates(const QString& modelKey, int column, int row)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    const ModelCatalogue::Tile* tile = model ? model->tileAtCell(column, row) : nullptr;
    return tile ? tile->location : -1;
}

int Utilities::getLocationByCoordinates(const QString& modelKey, const QString& coordinates)
{
    const QStringList parts = coordinates.split(QLatin1Char(','));
    // Two whole numbers are needed: "2,1" means column 2 and row 1, while "2", "2,1,0" and "a,1"
    // give -1.
    if (parts.size() != 2)
        return -1;
    bool columnOk = false;
    bool rowOk = false;
    const int column = parts.at(0).toInt(&columnOk);
    const int row = parts.at(1).toInt(&rowOk);
    if (!columnOk || !rowOk)
        return -1;
    return getLocationByCoordinates(modelKey, column, row);
}

QPair<int, int> Utilities::getCoordinatesByLocation(const QString& modelKey, int location)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    const ModelCatalogue::Tile* tile = model ? model->tileAtLocation(location) : nullptr;
    return tile ? qMakePair(tile->column, tile->row) : qMakePair(-1, -1);
}

QSize Utilities::getDeviceSize(const QString& modelKey, const QString& controller, const QSize& defaultSize)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    if (!model)
        return defaultSize;
    // The large size needs both an entry for this controller and useLargeIcon(); otherwise the
    // ordinary size applies, with defaultSize for a controller that has none.
    if (model->largeKeySizes.contains(controller) && useLargeIcon())
        return model->largeKeySizes.value(controller);
    return model->keySizes.value(controller, defaultSize);
}

QJsonObject Utilities::getDeviceInfo(const QString& modelKey)
{
    // The lambda runs when the key is not cached yet, so the size stays as it was at that moment.
    // An unknown model still gets an object, with a grid of 1 by 1.
    return deviceInfoCache().get(modelKey, [&modelKey] {
        const ModelCatalogue::Model* model = catalogueModel(modelKey);
        return QJsonObject {
            {"name", modelKey}, {"size", model ? gridSize(model->columns, model->rows) : gridSize(1, 1)}, {"type", 0}};
    });
}

QJsonObject Utilities::getDeviceInfo(int vendorId, int productId, const QString& serialNumber)
{
    // Masking to 16 bits keeps both halves at four hex digits: 4660 and 22 give 1234:0016, and -1
    // gives ffff.
    const QString name = QStringLiteral("%1:%2")
                             .arg(vendorId & 0xFFFF, 4, 16, QLatin1Char('0'))
                             .arg(productId & 0xFFFF, 4, 16, QLatin1Char('0'));
    // A separator no model key holds keeps the two forms of the cache apart.
    const QString cacheKey = QLatin1Char('\x01') + name + QLatin1Char('\x01') + serialNumber;
    return deviceInfoCache().get(cacheKey, [&] {
        return QJsonObject {{"name", name}, {"size", gridSize(1, 1)}, {"type", 0},
            {"hardwareInfo", QJsonObject {{"vid", vendorId}, {"pid", productId}, {"serialNumber", serialNumber}}}};
    });
}

QStringList Utilities::getSupportAdjustBrightnessDevices()
{
    return ModelCatalogue::instance().brightnessDevices();
}

bool Utilities::isSupportDisplayLogoAfterUpload(const QString& modelKey)
{
    return ModelCatalogue::instance().isLogoAfterUploadDevice(modelKey);
}

bool Utilities::getDeviceConfig(const QString& modelKey, QString& profileName, QString& profilePath)
{
    // Cleared first so that a false return does not leave the caller's earlier values in place. A
    // true return means the model is handled, not that a profile was stored: missing entries read
    // as empty strings.
    profileName.clear();
    profilePath.clear();
    if (!isSoftwareSupportDevice(modelKey))
        return false;
    QSettings settings(getVantorConfigFilePath(), QSettings::IniFormat);
    profileName = settings.value(profileKey(modelKey, "vtProfileName")).toString();
    profilePath = settings.value(profileKey(modelKey, "vtProfilePath")).toString();
    return true;
}

bool Utilities::saveDeviceConfig(const QString& modelKey, const QString& profileName, const QString& profilePath)
{
    if (!isSoftwareSupportDevice(modelKey)) {
        qWarning() << "saveDeviceConfig: no settings group for the model" << modelKey;
        return false;
    }
    QSettings settings(getVantorConfigFilePath(), QSettings::IniFormat);
    settings.setValue(profileKey(modelKey, "vtProfileName"), profileName);
    settings.setValue(profileKey(modelKey, "vtProfilePath"), profilePath);
    settings.setValue(profileKey(modelKey, "vtDeviceUUID"), modelKey);
    // setValue() changes the copy in memory, so sync() has to come before status() for a failed
    // write to show here.
    settings.sync();
    if (settings.status() == QSettings::AccessError) {
        if (!StorageFailure::report(settings.fileName(), QStringLiteral("the settings")))
            qWarning() << "saveDeviceConfig: can not write" << settings.fileName();
        return false;
    }
    return true;
}

int Utilities::getKeyImageRotation(const QString& modelKey)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    int angle = model ? model->keyRotation : 0;
    // The sum is not brought back under 360: a fixed 270 with a user angle of 180 gives 450.
    if (model && model->userRotation)
        angle += getRotationAngle();
    return angle;
}

QByteArray Utilities::getImageByteArrayData(const QString& modelKey, const QImage& image, int limitBytes)
{
    return JpegLadder::encode(image, getKeyImageRotation(modelKey), limitBytes);
}
