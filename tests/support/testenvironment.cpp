/*
 * Redirects the process's home and standard folders into one temporary folder.
 */
#include "support/testenvironment.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace vt::test {

QString prepareTestEnvironment()
{
    // Static, so later calls return the same folder and it is removed at exit.
    static QTemporaryDir home;
    QStandardPaths::setTestModeEnabled(true);
    const QString path = home.path();
    qputenv("HOME", QFile::encodeName(path));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path + QStringLiteral("/.cache")));
    // Needs the variables above, or the path would resolve elsewhere.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return path;
}

} // namespace vt::test
