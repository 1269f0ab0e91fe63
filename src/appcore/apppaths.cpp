/*
 * Derives every path from the application data location that QStandardPaths gives. Nothing is
 * cached: each call asks again, so the application's and organization's names must be set before
 * the first path is used, or earlier and later callers would get different folders.
 */
#include "appcore/apppaths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString appDataChild(const QString& name)
{
    return QDir::toNativeSeparators(AppPaths::getAppDataLocation() + QLatin1Char('/') + name);
}

} // namespace

QString AppPaths::getAppDataLocation()
{
    QString path = QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // Removes repeated separators too, so "/a/b//" becomes "/a/b"; the length test keeps a bare
    // root "/" from becoming empty.
    while (path.size() > 1 && path.endsWith(QDir::separator())) {
        path.chop(1);
    }
    return path;
}

QString AppPaths::getVantorConfigPath()
{
    return appDataChild(QStringLiteral("config"));
}

QString AppPaths::getVantorConfigFilePath()
{
    return QDir::toNativeSeparators(getVantorConfigPath() + QStringLiteral("/VantorConfig.plist"));
}

QString AppPaths::getVantorProfilePath()
{
    return appDataChild(QStringLiteral("profiles"));
}

QString AppPaths::getVantorPluginsPath()
{
    return appDataChild(QStringLiteral("plugins"));
}

QString AppPaths::getVantorStoreCachePath()
{
    return appDataChild(QStringLiteral("storecache"));
}

QString AppPaths::getVantorIconsPath()
{
    return appDataChild(QStringLiteral("icons"));
}

QString AppPaths::getVantorAudioPath()
{
    return appDataChild(QStringLiteral("audio"));
}

QString AppPaths::getVantorUpdatePath()
{
    return appDataChild(QStringLiteral("update"));
}
