/*
 * Builds the JSON objects that describe devices and keeps each for the rest of the run, so
 * repeated requests return the same "id". Both getDeviceInfo forms pass a key and a builder
 * function to one shared cache. The cache runs the builder only for a key it does not hold yet,
 * and adds the identifier itself.
 */
#include "editions/deviceinformation.h"

#include "appcore/randomvalues.h"
#include "editions/modelcatalogue.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <functional>

namespace {

const ModelCatalogue::Model* catalogueModel(const QString& modelKey)
{
    return ModelCatalogue::instance().model(modelKey);
}

// Device information objects are made once per run; ids stay unique over every object made, whichever form made it.
class DeviceInfoCache
{
public:
    QJsonObject get(const QString& cacheKey, const std::function<QJsonObject()>& make)
    {
        // Held while the builder runs, so two threads asking for the same new key can't make two
        // objects with different ids. The mutex is not recursive: a builder that called the cache
        // again would deadlock.
        QMutexLocker locker(&m_mutex);
        const auto it = m_objects.constFind(cacheKey);
        if (it != m_objects.constEnd())
            return it.value();
        QJsonObject object = make();
        QString id;
        // Draws again on an empty string or an id already given out.
        do {
            id = RandomValues::getRandomString(32, true, false);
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
    // Built on first use; C++ guarantees that this happens once even when several threads arrive
    // together.
    static DeviceInfoCache cache;
    return cache;
}

QJsonObject gridSize(int columns, int rows)
{
    return QJsonObject {{"columns", columns}, {"rows", rows}};
}

} // namespace

QJsonObject DeviceInformation::getDeviceInfo(const QString& modelKey)
{
    return deviceInfoCache().get(modelKey, [&modelKey] {
        const ModelCatalogue::Model* model = catalogueModel(modelKey);
        // A key the catalogue does not know still gets an object, with a grid of 1 by 1.
        return QJsonObject {
            {"name", modelKey}, {"size", model ? gridSize(model->columns, model->rows) : gridSize(1, 1)}, {"type", 0}};
    });
}

QJsonObject DeviceInformation::getDeviceInfo(int vendorId, int productId, const QString& serialNumber)
{
    // The mask limits each number to four hex digits, padded with zeros: 1234 and 5 become
    // "04d2:0005". "hardwareInfo" below keeps the numbers as they were passed.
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
