#pragma once

#include "profiles/utilities.h"

#include <QDir>
#include <QString>

// The notices left for the user: "<AppData>/data/application_cache.json", native separators. The account client
// writes them, the notification popup reads and empties the list.
inline QString notificationCacheFilePath()
{
    return QDir::toNativeSeparators(Utilities::getAppDataLocation() + QStringLiteral("/data/application_cache.json"));
}
