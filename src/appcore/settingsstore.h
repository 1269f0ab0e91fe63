#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The settings store: the values of "VantorConfig.plist" in the configuration folder, an INI file read and written
// anew by every getter and setter.
class SettingsStore
{
public:
    SettingsStore() = delete;

    // Each getter and setter opens "VantorConfig.plist" anew; a getter never fails and gives the default when the
    // file or the key is missing or unreadable, a setter logs a warning when the file cannot be written.
    static QString getCurrentDevice();
    static void saveCurrentDevice(const QString& modelKey);
    // The stored language index; while none is stored (or one below 0), the index chosen from the system locale
    // within the language codes (the exact code first, then the same language, else fallbackIndex), saved, and
    // returned.
    static int getLanguageIndex(const QStringList& codes, int fallbackIndex);
    static void saveLanguage(int index);
    static bool isCopyDefaultProfile();
    static void alreadyCopyDefaultProfile();
    // "DefaultProfileCopyState/copyState" stored as false: an earlier start looked for the default scenes and copied
    // none (the bundle lacked them), so scenes found beside them are the user's, not an earlier installation's.
    static void noteDefaultProfileNotCopied();
    static bool wasDefaultProfileCopyMissed();
    // "DefaultRV50ProfileCopyState/copyState": the RV50 keypad's default scenes have been offered.
    static bool isCopyDefaultRV50Profile();
    static void alreadyCopyDefaultRV50Profile();
    static bool getShowQueryReplaceActionDialogFlag();
    static void setShowQueryReplaceActionDialogFlag(bool ask);
    static bool getShowQueryDeleteActionDialogFlag();
    static void setShowQueryDeleteActionDialogFlag(bool ask);
    static bool getShowQueryExitApplicationDialogFlag();
    static void setShowQueryExitApplicationDialogFlag(bool ask);
    static bool isResetData();
    static void updateResetDataState(bool resetPending);
    // The open and save folders end with a separator, because callers join a file name to them directly.
    static QString getOpenFilePath();
    static void saveOpenFilePath(const QString& folder);
    static QString getSaveFilePath();
    static void saveSaveFilePath(const QString& folder);
    static QString getSelectAudioFilePath();
    static void saveSelectAudioFilePath(const QString& folder);
    // Milliseconds; -10087 means that no screen-off time is set.
    static qint64 getScreenOffTime(const QString& key);
    // The user's last choice for a model, which the settings window shows again ("ScreenOffTime/<key>").
    static void saveScreenOffTime(const QString& key, qint64 milliseconds);
    // The stored brightness of a model in percent, or defaultPercent while none is stored.
    static int getDeviceBrightness(const QString& key, int defaultPercent);
    static void saveDeviceBrightness(const QString& key, int percent);
    static int getRotationAngle();
    static void saveRotationAngle(int angleDegrees);
    static bool useLargeIcon();
    static void saveUseLargeIconFlags(bool large);
};
