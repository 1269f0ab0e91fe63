/*
 * Prepares the data folder at start, with check running the steps in a fixed order. It remembers
 * the language and device, carries out a requested reset, recreates the folders, writes the
 * remembered values back, creates the cache tables and finally copies missing default plugins.
 * Later steps write into folders made by earlier ones, so the order must stay.
 */
#include "mainwindow/runtimeenvironment.h"

#include "appcore/displayprofilecache.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/sql/qtsqlite.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

QStringList RuntimeEnvironment::dataFolderNames()
{
    return {QStringLiteral("audio"), QStringLiteral("config"), QStringLiteral("data"), QStringLiteral("icons"),
        QStringLiteral("images"), QStringLiteral("logs"), QStringLiteral("plugins"), QStringLiteral("profiles"),
        QStringLiteral("space"), QStringLiteral("storecache"), QStringLiteral("update")};
}

// The executable's folder is known only once the QCoreApplication object exists, so this must not
// be called earlier.
QString RuntimeEnvironment::defaultResourceFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
}

// With edition "A", model "A" gives "ADevice" and model "B" gives "B". Without the suffix both
// tables would be named "A", and the second CREATE TABLE IF NOT EXISTS would be skipped, leaving a
// table with a Device column but no Profile column.
QString RuntimeEnvironment::sceneTableName(const QString& editionId, const QString& modelKey)
{
    return modelKey == editionId ? modelKey + QStringLiteral("Device") : modelKey;
}

bool RuntimeEnvironment::isDefaultPluginsEdition(const QString& editionId)
{
    return EditionCatalogue::instance().flag(editionId, QStringLiteral("defaultPlugins"));
}

void RuntimeEnvironment::check(const QString& resourceFolder)
{
    // These values are read before the deletion below, because a reset that removes the data
    // folder must not lose the language and the chosen device.
    const QString editionId = VTCoreConfiguration::getSoftwareUUID();
    const int language = Utilities::getLanguage(editionId);
    const QString currentDevice = Utilities::getCurrentDevice();
    const QString appData = Utilities::getAppDataLocation();

    const bool reset = Utilities::isResetData();
    // Deletion is attempted only when a reset was asked for. A failure is logged and the start
    // goes on with whatever files are left.
    if (reset && !Utilities::deleteFileOrFolder(appData)) {
        qCritical() << "数据文件夹中存在被占用的文件，无法完全删除！";
    }

    // mkpath also succeeds for a folder that already exists, so an ordinary start changes nothing
    // here, while a start after a reset gets the whole set again.
    for (const QString& name : dataFolderNames()) {
        QDir().mkpath(QDir::toNativeSeparators(appData + QLatin1Char('/') + name));
    }

    if (reset) {
        Utilities::saveLanguage(language);
        Utilities::saveCurrentDevice(currentDevice);
    }

    createCacheTables(editionId, currentDevice);

    bool install = false;
    if (Utilities::isCopyDefaultProfile()) {
        const QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
        // A missing copyState reads as false and therefore installs; once it is true, later starts
        // skip the copy. In the other branch the edition's flag alone decides.
        install = !settings.value(QStringLiteral("DefaultRV50ProfileCopyState/copyState"), false).toBool();
    } else {
        install = isDefaultPluginsEdition(editionId);
    }
    if (install) {
        installDefaultPlugins(QDir::toNativeSeparators(resourceFolder + QStringLiteral("/defaultData")));
    }
}

void RuntimeEnvironment::createCacheTables(const QString& editionId, const QString& modelKey)
{
    // This has to come before the first statement below opens the database file.
    DisplayProfileCache::keepAsideDamagedCacheDatabase();
    const QByteArray database
        = QDir::toNativeSeparators(Utilities::getVantorConfigPath() + QStringLiteral("/DataCache.db")).toUtf8();
    QtSQLite sql;
    const QString deviceTable
        = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Device TEXT)").arg(QtSQLite::quoteIdentifier(editionId));
    sql.executeSqlCmdBySetup(database.constData(), deviceTable.toUtf8().constData());
    const QString sceneTable = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Profile TEXT)")
                                   .arg(QtSQLite::quoteIdentifier(sceneTableName(editionId, modelKey)));
    sql.executeSqlCmdBySetup(database.constData(), sceneTable.toUtf8().constData());
}

void RuntimeEnvironment::installDefaultPlugins(const QString& defaultDataFolder)
{
    const QDir defaultPlugins(QDir::toNativeSeparators(defaultDataFolder + QStringLiteral("/defaultPlugins")));
    if (!defaultPlugins.exists()) {
        return;
    }
    // A default plugin already in the plugins folder may have been updated by the user from the store since it was
    // installed: only the missing ones are copied, so an update is never taken back by a later start.
    const QString pluginsFolder = Utilities::getVantorPluginsPath();
    // Stays true when there is nothing to copy, so an empty folder or a complete set counts as
    // success.
    bool copied = true;
    const QFileInfoList entries = defaultPlugins.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir::toNativeSeparators(pluginsFolder + QLatin1Char('/') + entry.fileName());
        if (QFileInfo::exists(target)) {
            continue;
        }
        // The copy stands to the left of the && so that it runs even after an earlier failure. If
        // the first entry fails and the second succeeds, true && false keeps the result false, yet
        // the second plugin is in place.
        copied = (entry.isDir() ? Utilities::copyDirectoryFiles(entry.absoluteFilePath(), target, true)
                                : Utilities::copyFileToPath(entry.absoluteFilePath(), target, true))
            && copied;
    }
    if (copied) {
        qInfo() << "已设置默认插件数据！";
    } else {
        qWarning() << "无法设置默认插件数据！";
    }
    // The cache entries are merged even when a copy failed or every plugin was already there; only
    // a missing defaultPlugins folder skips this.
    VTStoreCacheHandler::mergeStoreCacheData(
        QDir::toNativeSeparators(defaultDataFolder + QStringLiteral("/defaultPluginsCache.json")));
}
