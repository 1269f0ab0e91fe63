/*
 * Reads the edition's JSON configuration afresh for each question and combines it with the model
 * catalogue, which supplies model keys, USB pairs and display names. The edition's supported and
 * hidden lists decide which of a model's names count. The device chooser's list is kept in a
 * database table named by the edition's identifier, and reading that list also repairs it. The
 * only state held in memory is the folder override, guarded by a mutex.
 */
#include "editions/vtcoreconfiguration.h"

#include "appcore/displayprofilecache.h"
#include "appcore/settingsstore.h"
#include "editions/jsontable.h"
#include "editions/modelcatalogue.h"
#include "platform/sql/qtsqlite.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

const char* const kUnknownDevice = "UnknownDevice";

QMutex& overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

// Hands out a reference to the shared text, so a caller must hold overrideMutex for as long as it
// uses it.
QString& editionOverride()
{
    static QString folder;
    return folder;
}

// Takes overrideMutex through editionFolder. The mutex is not recursive, so calling this while
// holding it would deadlock.
QJsonObject readConfiguration()
{
    const QString path
        = QStringLiteral(":/CoreConfiguration/%1/VTCoreConfiguration.json").arg(VTCoreConfiguration::editionFolder());
    return readJsonTable(path, "edition configuration");
}

// A missing key and a value that is not a string both give the empty text.
QString text(const char* key)
{
    return readConfiguration().value(QLatin1String(key)).toString();
}

QStringList names(const QJsonObject& configuration, const char* key)
{
    return jsonStringList(configuration.value(QLatin1String(key)));
}

// One reading of the configuration answers every question of one call.
struct EditionDevices
{
    QStringList supported;
    QStringList hidden;

    EditionDevices()
    {
        const QJsonObject configuration = readConfiguration();
        supported = names(configuration, "SupportedDevices");
        hidden = names(configuration, "HiddenDevices");
    }

    bool lists(const QString& displayName) const
    {
        // The empty name is refused first, so an empty entry in either list can never match.
        return !displayName.isEmpty() && (supported.contains(displayName) || hidden.contains(displayName));
    }

    QString nameOf(const QString& modelKey) const
    {
        const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
        if (!model)
            return {};
        // The order of the model's names decides, not the order of the edition's lists: with names
        // A, B, C and an edition listing C and B, the result is B.
        for (const QString& name : model->names) {
            if (lists(name))
                return name;
        }
        return {};
    }

    // Takes the text as a display name first and then as a model key, so callers may pass either.
    bool supports(const QString& name) const { return lists(name) || !nameOf(name).isEmpty(); }
};

// The cache database and the edition's quoted table name; the configuration folder is made when it is missing.
struct DeviceTable
{
    QString database = DisplayProfileCache::getCacheDatabasePath();
    // A table name cannot be bound as a parameter, so it is quoted before it goes into the SQL
    // text. Each identifier has its own table in the shared database.
    QString table = QtSQLite::quoteIdentifier(VTCoreConfiguration::getSoftwareUUID());

    DeviceTable() { QDir().mkpath(QFileInfo(database).absolutePath()); }
};

// Creates the table when needed, so a first run reads as an empty list with ok true. Callers must
// check ok to tell that from a failure. Repeated names keep their first place.
QStringList storedDevices(QtSQLite& sql, const QString& database, const QString& table, bool* ok)
{
    QStringList list;
    *ok = sql.execute(database, QStringLiteral("CREATE TABLE IF NOT EXISTS %1(Device TEXT)").arg(table));
    if (!*ok)
        return list;
    const QJsonArray rows
        = sql.selectRows(database, QStringLiteral("SELECT Device FROM %1 ORDER BY rowid").arg(table), {}, ok);
    for (const QJsonValue& row : rows) {
        const QString name = row.toObject().value(QStringLiteral("Device")).toString();
        if (!list.contains(name))
            list.append(name);
    }
    return list;
}

} // namespace

void VTCoreConfiguration::setEditionFolderOverride(const QString& editionFolder)
{
    QMutexLocker locker(&overrideMutex());
    editionOverride() = editionFolder;
}

QString VTCoreConfiguration::editionFolder()
{
    QMutexLocker locker(&overrideMutex());
    return editionOverride().isEmpty() ? QStringLiteral(VT_EDITION_TOKEN) : editionOverride();
}

QString VTCoreConfiguration::getSoftwareUUID()
{
    return text("SoftwareUUID");
}

QString VTCoreConfiguration::getSoftwareName()
{
    return text("SoftwareName");
}

QString VTCoreConfiguration::getSoftwareIcon()
{
    return text("SoftwareIcon");
}

QString VTCoreConfiguration::getCategory()
{
    return text("Category");
}

QString VTCoreConfiguration::getStoreDiscoverCustomParameter()
{
    return text("StoreDiscoverCustomParameter");
}

QString VTCoreConfiguration::getStoreCatalogueUrl()
{
    return text("StoreCatalogueUrl");
}

QString VTCoreConfiguration::getUpdateInformationUrl_Mac()
{
    return text("UpdateInformationUrl_Mac");
}

QString VTCoreConfiguration::getSplashImage()
{
    return text("SplashImage");
}

QString VTCoreConfiguration::getSupportedDefaultDevice()
{
    // Gives the empty text when the edition lists no supported device.
    return EditionDevices().supported.value(0);
}

bool VTCoreConfiguration::isSupportThisDevice(const QString& name)
{
    return EditionDevices().supports(name);
}

QString VTCoreConfiguration::getDeviceInfoName(const QString& modelKey)
{
    return EditionDevices().nameOf(modelKey);
}

QString VTCoreConfiguration::getDeviceByDeviceInfoName(const QString& displayName)
{
    return ModelCatalogue::instance().modelKeyByName(displayName);
}

QString VTCoreConfiguration::getDeviceByVidPid(int vendorId, int productId)
{
    const QString modelKey = ModelCatalogue::instance().modelKeyByVidPid(vendorId, productId);
    // A pair the catalogue knows is still unknown here when none of the model's names is on the
    // edition's lists.
    if (modelKey.isEmpty() || EditionDevices().nameOf(modelKey).isEmpty())
        return QString::fromLatin1(kUnknownDevice);
    return modelKey;
}

QStringList VTCoreConfiguration::getDisplayDeviceList()
{
    const EditionDevices devices;
    const DeviceTable where;
    const QString& database = where.database;
    const QString& table = where.table;

    QtSQLite sql;
    bool ok = false;
    const QStringList stored = storedDevices(sql, database, table, &ok);
    if (!ok)
        qCritical() << "getDisplayDeviceList: can not read the device table" << table << sql.lastError();

    QStringList list;
    // Hidden devices pass this filter too, so a stored hidden name stays in the list, although
    // seeding uses supported names only.
    for (const QString& name : stored) {
        if (devices.lists(name))
            list.append(name);
    }
    if (list.isEmpty())
        list = devices.supported;
    // The setting holds a model key while the list holds display names, so it is translated first.
    // A model the edition does not list gives an empty name and is not added.
    const QString current = devices.nameOf(SettingsStore::getCurrentDevice());
    if (!current.isEmpty() && !list.contains(current))
        list.append(current);

    // Writes only after a successful read, so a failed read returns a usable list without
    // replacing the stored rows. For example, stored A, X with X unlisted and B current becomes A,
    // B and is written back; an unchanged list costs no write.
    if (ok && list != stored) {
        // The old rows go first, then the names are inserted in list order, because reading sorts
        // by rowid.
        QList<QtSQLite::Command> commands {{QStringLiteral("DELETE FROM %1").arg(table), {}}};
        for (const QString& name : std::as_const(list))
            commands.append({QStringLiteral("INSERT INTO %1(Device) VALUES(?)").arg(table), {name}});
        if (!sql.executeAll(database, commands))
            qCritical() << "getDisplayDeviceList: can not store the device table" << table << sql.lastError();
    }
    return list;
}

// Does not check the name against the edition's lists; getDisplayDeviceList drops an unlisted one
// when it next reads the table.
bool VTCoreConfiguration::updateDisplayDeviceList(const QString& displayName)
{
    if (displayName.isEmpty())
        return false;
    const DeviceTable where;
    const QString& database = where.database;
    const QString& table = where.table;

    QtSQLite sql;
    bool ok = false;
    const QStringList stored = storedDevices(sql, database, table, &ok);
    if (!ok) {
        qCritical() << "updateDisplayDeviceList: can not read the device table" << table << sql.lastError();
        return false;
    }
    // A name already stored counts as success and keeps its place.
    if (stored.contains(displayName))
        return true;
    if (!sql.execute(database, QStringLiteral("INSERT INTO %1(Device) VALUES(?)").arg(table), {displayName})) {
        qCritical() << "updateDisplayDeviceList: can not add" << displayName << sql.lastError();
        return false;
    }
    return true;
}
