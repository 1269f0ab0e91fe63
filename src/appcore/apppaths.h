#pragma once

#include <QString>

// The folders of the user's data under the application data location.
class AppPaths
{
public:
    AppPaths() = delete;

    // Every folder is in native separators without a trailing separator; none of them is created here.
    static QString getAppDataLocation();
    static QString getVantorConfigPath();
    static QString getVantorConfigFilePath();
    static QString getVantorProfilePath();
    static QString getVantorPluginsPath();
    static QString getVantorStoreCachePath();
    static QString getVantorIconsPath();
    static QString getVantorAudioPath();
    static QString getVantorUpdatePath();
};
