#include "appcore/settingsstore.h"

#include "appcore/apppaths.h"
#include "appcore/fileoperations.h"
#include "platform/files/storagefailure.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QVariant>
#include <algorithm>

namespace {

// Why the text is not one of the INI files the store writes (UTF-8 lines of sections, comments and "key=value"),
// or empty when it is one.
QString settingsTextProblem(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return QStringLiteral("it is not UTF-8 text");
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool continued = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const bool continuation = continued;
        continued = line.endsWith(QLatin1Char('\\'));
        if (std::any_of(line.cbegin(), line.cend(),
                [](QChar c) { return c.category() == QChar::Other_Control && c != QLatin1Char('\t'); }))
            return QStringLiteral("line %1 holds control characters").arg(i + 1);
        if (continuation || line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) ? !line.endsWith(QLatin1Char(']')) : !line.contains(QLatin1Char('=')))
            return QStringLiteral("line %1 is neither a section, a setting nor a comment").arg(i + 1);
    }
    return QString();
}

// The settings file as it stood when looked at: a file that another program (or a second instance) rewrote has
// another size or time.
struct FileStamp
{
    QString path;
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;

    bool operator==(const FileStamp& other) const
    {
        return path == other.path && exists == other.exists && size == other.size && modified == other.modified;
    }
};

FileStamp stampOf(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? FileStamp {path, true, info.size(), info.lastModified()} : FileStamp {path};
}

// Read, a settings file that is not one the store wrote gives only defaults, and the next write replaces it by
// those: every setting would be lost, and the default scenes installed again. Such a file is kept aside, once, with
// a log line, and the store starts again from an empty file. Files once found sound are not read again until they
// change. Returns the file as it stands after the check.
FileStamp keepAsideUnreadableSettings(const QString& path)
{
    static QMutex mutex;
    static qint64 checkedSize = -1;
    static QDateTime checkedTime;
    const QMutexLocker locker(&mutex);
    const FileStamp stamp = stampOf(path);
    if (!stamp.exists || (stamp.size == checkedSize && stamp.modified == checkedTime))
        return stamp;
    QFile file(path);
    // One that cannot be opened is reported by the write that fails.
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    const QString problem = settingsTextProblem(file.readAll());
    file.close();
    checkedSize = stamp.size;
    checkedTime = stamp.modified;
    if (problem.isEmpty())
        return stamp;
    const QString aside = FileOperations::keepFileAside(path, QStringLiteral("unreadable"));
    if (aside.isEmpty()) {
        qCritical().noquote() << "The settings file" << path
                              << "cannot be read (" + problem
                + ") and cannot be moved aside: the settings are their defaults";
        return stamp;
    }
    qCritical().noquote() << "The settings file" << path << "cannot be read (" + problem + "); it was kept as" << aside
                          << "and the settings start again from their defaults";
    return stampOf(path);
}

// The settings read since the file last changed, so that a setting asked for on every message (the current device,
// by every plugin's title) is read from memory: a QSettings per call stats and may parse the file again.
struct ReadSettings
{
    struct Value
    {
        bool stored = false;
        QVariant value;
    };

    QMutex mutex;
    FileStamp stamp;
    QHash<QString, Value> values;
};

ReadSettings& readSettings()
{
    static ReadSettings cache;
    return cache;
}

QVariant readSetting(const QString& key, const QVariant& defaultValue)
{
    const QString path = AppPaths::getVantorConfigFilePath();
    const FileStamp stamp = keepAsideUnreadableSettings(path);
    ReadSettings& cache = readSettings();
    {
        const QMutexLocker locker(&cache.mutex);
        if (cache.stamp == stamp) {
            const auto it = cache.values.constFind(key);
            if (it != cache.values.cend())
                return it->stored ? it->value : defaultValue;
        } else {
            cache.stamp = stamp;
            cache.values.clear();
        }
    }
    const QSettings settings(path, QSettings::IniFormat);
    const ReadSettings::Value read {settings.contains(key), settings.value(key)};
    {
        const QMutexLocker locker(&cache.mutex);
        if (cache.stamp == stamp)
            cache.values.insert(key, read);
    }
    return read.stored ? read.value : defaultValue;
}

void writeSetting(const QString& key, const QVariant& value)
{
    keepAsideUnreadableSettings(AppPaths::getVantorConfigFilePath());
    QSettings settings(AppPaths::getVantorConfigFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    {
        // Read afresh after a write, whatever time the file system gives it.
        ReadSettings& cache = readSettings();
        const QMutexLocker locker(&cache.mutex);
        cache.stamp = FileStamp();
        cache.values.clear();
    }
    // A format error is about what was read (a hand-written comment, a byte order mark): the write itself went through.
    if (settings.status() == QSettings::AccessError
        && !StorageFailure::report(settings.fileName(), QStringLiteral("the settings"))) {
        qWarning() << "Utilities: cannot write the settings file" << settings.fileName() << "key" << key;
    }
}

bool readBool(const QString& key, bool defaultValue)
{
    return readSetting(key, defaultValue).toBool();
}

int readInt(const QString& key, int defaultValue)
{
    bool ok = false;
    const int value = readSetting(key, defaultValue).toInt(&ok);
    return ok ? value : defaultValue;
}

qint64 readInt64(const QString& key, qint64 defaultValue)
{
    bool ok = false;
    const qint64 value = readSetting(key, defaultValue).toLongLong(&ok);
    return ok ? value : defaultValue;
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// The stored folder, or the desktop while none is stored, ending with exactly one separator.
QString folderWithSeparator(const QString& key)
{
    QString folder = readSetting(key, QString()).toString();
    if (folder.isEmpty()) {
        folder = desktopFolder();
    }
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator())) {
        folder += QDir::separator();
    }
    return folder;
}

// Index into the language codes for the default locale: the exact code first, then the same language.
int languageIndexForLocale(const QStringList& codes, int fallbackIndex)
{
    const QString localeName = QLocale().name();
    const int exact = codes.indexOf(localeName);
    if (exact >= 0) {
        return exact;
    }
    const QString language = localeName.section(QLatin1Char('_'), 0, 0);
    for (int i = 0; i < codes.size(); ++i) {
        if (codes.at(i).section(QLatin1Char('_'), 0, 0) == language) {
            return i;
        }
    }
    return fallbackIndex;
}

} // namespace

QString SettingsStore::getCurrentDevice()
{
    return readSetting(QStringLiteral("VantorCurrentDevice/Device"), QStringLiteral("UnknownDevice")).toString();
}

void SettingsStore::saveCurrentDevice(const QString& modelKey)
{
    writeSetting(QStringLiteral("VantorCurrentDevice/Device"), modelKey);
}

int SettingsStore::getLanguageIndex(const QStringList& codes, int fallbackIndex)
{
    const int stored = readInt(QStringLiteral("VantorLanguage/language"), -1);
    if (stored >= 0) {
        return stored;
    }
    const int chosen = languageIndexForLocale(codes, fallbackIndex);
    saveLanguage(chosen);
    return chosen;
}

void SettingsStore::saveLanguage(int index)
{
    writeSetting(QStringLiteral("VantorLanguage/language"), index);
}

bool SettingsStore::isCopyDefaultProfile()
{
    return readBool(QStringLiteral("DefaultProfileCopyState/copyState"), false);
}

void SettingsStore::alreadyCopyDefaultProfile()
{
    writeSetting(QStringLiteral("DefaultProfileCopyState/copyState"), true);
}

void SettingsStore::noteDefaultProfileNotCopied()
{
    writeSetting(QStringLiteral("DefaultProfileCopyState/copyState"), false);
}

bool SettingsStore::wasDefaultProfileCopyMissed()
{
    const QVariant stored = readSetting(QStringLiteral("DefaultProfileCopyState/copyState"), QVariant());
    return stored.isValid() && !stored.toBool();
}

bool SettingsStore::isCopyDefaultRV50Profile()
{
    return readBool(QStringLiteral("DefaultRV50ProfileCopyState/copyState"), false);
}

void SettingsStore::alreadyCopyDefaultRV50Profile()
{
    writeSetting(QStringLiteral("DefaultRV50ProfileCopyState/copyState"), true);
}

bool SettingsStore::getShowQueryReplaceActionDialogFlag()
{
    return readBool(QStringLiteral("ShowQueryDialog/queryReplaceAction"), true);
}

void SettingsStore::setShowQueryReplaceActionDialogFlag(bool ask)
{
    writeSetting(QStringLiteral("ShowQueryDialog/queryReplaceAction"), ask);
}

bool SettingsStore::getShowQueryDeleteActionDialogFlag()
{
    return readBool(QStringLiteral("ShowQueryDialog/queryDeleteAction"), true);
}

void SettingsStore::setShowQueryDeleteActionDialogFlag(bool ask)
{
    writeSetting(QStringLiteral("ShowQueryDialog/queryDeleteAction"), ask);
}

bool SettingsStore::getShowQueryExitApplicationDialogFlag()
{
    return readBool(QStringLiteral("ShowQueryDialog/queryExitApplication"), true);
}

void SettingsStore::setShowQueryExitApplicationDialogFlag(bool ask)
{
    writeSetting(QStringLiteral("ShowQueryDialog/queryExitApplication"), ask);
}

bool SettingsStore::isResetData()
{
    return readBool(QStringLiteral("ResetDataState/resetData"), false);
}

void SettingsStore::updateResetDataState(bool resetPending)
{
    writeSetting(QStringLiteral("ResetDataState/resetData"), resetPending);
}

QString SettingsStore::getOpenFilePath()
{
    return folderWithSeparator(QStringLiteral("OpenFilePath/filePath"));
}

void SettingsStore::saveOpenFilePath(const QString& folder)
{
    if (!folder.isEmpty()) {
        writeSetting(QStringLiteral("OpenFilePath/filePath"), folder);
    }
}

QString SettingsStore::getSaveFilePath()
{
    return folderWithSeparator(QStringLiteral("SaveFilePath/filePath"));
}

void SettingsStore::saveSaveFilePath(const QString& folder)
{
    if (!folder.isEmpty()) {
        writeSetting(QStringLiteral("SaveFilePath/filePath"), folder);
    }
}

QString SettingsStore::getSelectAudioFilePath()
{
    const QString folder = readSetting(QStringLiteral("SelectAudioFilePath/filePath"), QString()).toString();
    return folder.isEmpty() ? AppPaths::getVantorAudioPath() : QDir::toNativeSeparators(folder);
}

void SettingsStore::saveSelectAudioFilePath(const QString& folder)
{
    if (!folder.isEmpty()) {
        writeSetting(QStringLiteral("SelectAudioFilePath/filePath"), folder);
    }
}

qint64 SettingsStore::getScreenOffTime(const QString& key)
{
    const qint64 time = readInt64(QStringLiteral("ScreenOffTime/") + key, -1);
    if (time != -1) {
        return time;
    }
    return readInt64(QStringLiteral("ScreenOffTime/time"), -10087);
}

void SettingsStore::saveScreenOffTime(const QString& key, qint64 milliseconds)
{
    writeSetting(QStringLiteral("ScreenOffTime/") + key, milliseconds);
}

void SettingsStore::saveDeviceBrightness(const QString& key, int percent)
{
    writeSetting(QStringLiteral("DeviceBrightness/") + key, percent);
}

int SettingsStore::getDeviceBrightness(const QString& key, int defaultPercent)
{
    return readInt(QStringLiteral("DeviceBrightness/") + key, defaultPercent);
}

int SettingsStore::getRotationAngle()
{
    return readInt(QStringLiteral("RotationAngle/angle"), 0);
}

void SettingsStore::saveRotationAngle(int angleDegrees)
{
    writeSetting(QStringLiteral("RotationAngle/angle"), angleDegrees);
}

bool SettingsStore::useLargeIcon()
{
    return readBool(QStringLiteral("VantorIconMode/LargeIcon"), false);
}

void SettingsStore::saveUseLargeIconFlags(bool large)
{
    writeSetting(QStringLiteral("VantorIconMode/LargeIcon"), large);
}
