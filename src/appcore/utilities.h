#pragma once

// Utilities: the process-wide helper family of static functions every subsystem calls. Its implementation is split
// by area, one source file each:
//   appcore/utilities.cpp            paths of the data folders and the settings store
//   appcore/utilities_files.cpp      file and folder helpers, manifest and icon-list reading
//   appcore/utilities_system.cpp     opening URLs and files, background HTTP requests, random values, data URIs
//   appcore/utilities_language.cpp   language index and code helpers, translated file paths
//   appcore/utilities_cache.cpp      the cache database's displayed-profile lists, account storage
//   editions/utilities_catalogue.cpp everything known per device model, the JPEG ladder
//   profiles/utilities_records.cpp   action records to and from their manifest form
//   catalogue/utilities_categories.cpp the category names of plugins in the action catalogue
//   plugins/utilities_plugins.cpp    the launch information of a plugin

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

class ActionData;
class QLabel;

class Utilities
{
public:
    Utilities() = delete;

    // ---- paths and settings store (utilities.cpp) ----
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

    // Each getter and setter opens "VantorConfig.plist" anew; a getter never fails and gives the default when the
    // file or the key is missing or unreadable, a setter logs a warning when the file cannot be written.
    static QString getCurrentDevice();
    static void saveCurrentDevice(const QString& modelKey);
    // A stored index below 0 (or none) is replaced by one chosen from the system locale within the edition's
    // language list, saved, and returned; the result is always 0 or more.
    static int getLanguage(const QString& editionId);
    static void saveLanguage(int index);
    static bool isCopyDefaultProfile();
    static void alreadyCopyDefaultProfile();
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
    static int getDeviceBrightness(const QString& editionId, const QString& key);
    static void saveDeviceBrightness(const QString& key, int percent);
    static int getRotationAngle();
    static void saveRotationAngle(int angleDegrees);
    static bool useLargeIcon();
    static void saveUseLargeIconFlags(bool large);

    // ---- files (utilities_files.cpp) ----
    // With replace set the target is only replaced once the new copy is complete, so a failed copy keeps it.
    static bool copyFileToPath(const QString& sourcePath, const QString& targetPath, bool replace);
    static bool deleteFile(const QString& path);
    // True when the path existed and nothing of it stayed; a symbolic link is removed, never followed.
    static bool deleteFileOrFolder(const QString& path);
    // Refuses a destination that is the source folder or lies inside it.
    static bool copyDirectoryFiles(const QString& sourceFolder, const QString& targetFolder, bool replace);
    // Renames a file the program cannot use to "<name>.<label>-<date and time>" beside it, so that a new one can take
    // its place and nothing of the old one is lost; the new path, or empty when it could not be renamed.
    static QString keepFileAside(const QString& path, const QString& label);
    static QJsonObject getManifestJsonData(const QString& folderPath);
    static QJsonArray getIconsJsonData(const QString& folderPath);
    static QPixmap getApplicationIcon(const QString& path);
    static QString getApplicationFileName(const QString& path);
    static bool QLabelDisplaysTextAdaptively(QLabel* label);
    static QString getSoftwareDefaultFontFamily();

    // ---- system: opening, HTTP, random values, data URIs (utilities_system.cpp) ----
    // Each of these returns at once; the work runs on a short-lived thread that deletes itself.
    static void openWebUrl(const QString& address);
    static void openFileUrl(const QString& path);
    static void openFile(const QString& path, bool isCmd, const QList<QString>& arguments);
    // method: 1 POST, 3 PUT, 4 DELETE, anything else GET. The answer is ignored, failures are logged.
    static void sendHttpReqult(QString& address, int method);
    // What hands a URL to the desktop (the default uses the system's handlers); a test sets its own, nullptr
    // restores the default. Called on the short-lived thread.
    using UrlOpener = bool (*)(const QString& url);
    static void setUrlOpener(UrlOpener opener);

    static QString getRandomString(unsigned int length, bool upperCase, bool lowerCase);
    static int getsARandomServerPort();
    static QByteArray getImageFromDataURIScheme(const QString& dataUri);

    // ---- language (utilities_language.cpp) ----
    // The language codes an edition offers, in the order of its language menu, and the index used when the
    // stored one is out of range.
    static QStringList getLanguageCodes(const QString& editionId);
    static int getFallbackLanguageIndex(const QString& editionId);
    static QString getLanguageString(const QString& editionId);
    static QString getTranslatedFileName(const QString& editionId);
    static QString getTranslatedFilePath(const QString& editionId, const QString& folderPath);
    static QString getTranslatedFilePath(
        const QString& editionId, const QString& baseFolder, const QString& folderName);
    static QString getActionTranslatedText(const QString& jsonFile, const QString& objectName, const QString& field);
    static QString getPluginOrLocalizationTranslatedText(const QString& jsonFile, const QString& key);

    // ---- cache database and account storage (utilities_cache.cpp) ----
    // The display order of a model's scenes lives in "DataCache.db" of the configuration folder, one table per
    // model. displayProfileTableName is the table's name (unquoted): the model key, or the model key followed by
    // "Device" when it equals the edition identifier; start-up creates the same table through it.
    static QString getCacheDatabasePath();
    static QString displayProfileTableName(const QString& editionId, const QString& modelKey);
    static QStringList getDisplayProfileList(
        const QString& editionId, const QString& modelKey, const QStringList& seedList);
    static void updateDisplayProfileList(const QString& editionId, const QString& modelKey, const QStringList& list);
    // A cache database that is not a database or is damaged fails every statement, on every start: it is kept aside
    // (with a log line) and an empty one will be made in its place. False when it is damaged and could not be
    // moved; a file that merely cannot be read now (locked, no permission) is left as it is.
    static bool keepAsideDamagedCacheDatabase();

    // Account storage: the token in the keychain (false when it could not be kept there), the rest in files in
    // "<AppData>/space", each in the package envelope.
    static bool saveUserToken(const QString& token);
    static QString getUserToken();
    static bool saveLocalUserInfo(const QString& jsonText);
    static QString getLocalUserInfo();
    static bool saveLocalUserProductInfo(const QString& jsonText);
    static bool updateHistoricalDownloadRecords(const QString& category, const QJsonObject& item);

    // ---- model catalogue (editions/utilities_catalogue.cpp) ----
    // All of these read editions/modelcatalogue.h's table; model keys are compared whole and case-sensitively.
    // The hot-plug filter: every USB pair of a model the application handles, and the light-control device's pair.
    static bool isSoftwareSupportDevice(int vendorId, int productId);
    static bool isSoftwareSupportDevice(const QString& modelKey);
    static bool isLampControlDevice(int vendorId, int productId);
    // The tile location of the key that reports this hardware code; -1 when no key of the model reports it (knob and
    // touch-strip codes are not key codes).
    static int mapToSoftwareLocation(const QString& modelKey, int hardwareCode);
    // The device's key number for a layout's 0-based key index; -1 outside the model's layout.
    static int mapToDeviceLocation(const QString& modelKey, int index);
    // The location of the tile in that cell; -1 for an empty cell, an unknown model, or a coordinates key that is not
    // exactly two comma-separated integers.
    static int getLocationByCoordinates(const QString& modelKey, int column, int row);
    static int getLocationByCoordinates(const QString& modelKey, const QString& coordinates);
    // (column, row) of the tile at that location; (-1, -1) when the model has no such tile.
    static QPair<int, int> getCoordinatesByLocation(const QString& modelKey, int location);
    // The key image size for a controller ("Keypad", "Knob", "Information", "SecondaryScreen"); larger while the
    // large-icon setting is on, for the models that have a large size. The default for a model or controller
    // without a size.
    static QSize getDeviceSize(const QString& modelKey, const QString& controller, const QSize& defaultSize = QSize());
    // Device information objects, made once per run and cached under a lock (the multi-action worker calls them
    // from its thread); callers get copies. The vendor/product form is cached per serial number as well, so a second
    // device of the same pair never gets the first one's serial number and "id".
    static QJsonObject getDeviceInfo(const QString& modelKey);
    static QJsonObject getDeviceInfo(int vendorId, int productId, const QString& serialNumber);
    static QStringList getSupportAdjustBrightnessDevices();
    static bool isSupportDisplayLogoAfterUpload(const QString& modelKey);
    // The model's current main scene, under "<model key>DeviceConfig/vtProfileName" and ".../vtProfilePath". False,
    // and both left empty, for a model the application does not handle; saving for such a model stores nothing.
    static bool getDeviceConfig(const QString& modelKey, QString& profileName, QString& profilePath);
    static bool saveDeviceConfig(const QString& modelKey, const QString& profileName, const QString& profilePath);
    // The key image as JPEG: turned by the model's rotation (plus the stored rotation angle on the model that offers
    // a rotation choice), encoded at quality 100, 96, ... 4, 0 until the bytes fit the limit; when none fits, at the
    // encoder's default quality whatever the size. Empty for a null image.
    static QByteArray getImageByteArrayData(const QString& modelKey, const QImage& image, int limitBytes);
    // The angle in degrees getImageByteArrayData turns the model's key images by: the model's own rotation, plus the
    // stored rotation angle on the models that offer that choice.
    static int getKeyImageRotation(const QString& modelKey);

    // ---- plugin categories (catalogue/utilities_categories.cpp) ----
    // The display name of a plugin's category: the built-in plugin folders have fixed names (the edition's own
    // category for the scene, page and brightness folders); any other plugin its language file's "Category", else
    // its manifest's, else the translation of "Custom".
    static QString getPluginCategory(const QString& folderName, const QString& holderFolder,
        const QString& editionCategory, const QString& editionId);
    // The category of an action by the folder of its plugin ("<holder>/<folder name>"), as getPluginCategory names
    // it; the translation of "Custom" for an action whose plugin folder is unknown.
    static QString getActionCategory(
        const QString& pluginFolderPath, const QString& editionCategory, const QString& editionId);

    // ---- plugin launch (plugins/utilities_plugins.cpp) ----
    // The application's version as plugins are told it.
    static QString getApplicationVersion();
    // The launch information handed to a starting plugin (written compact, keys sorted): the application's font,
    // language, platform and version (the manifest's "Software" "MinimumVersion" when it names one), the colours,
    // the device pixel ratio, the current device's information object and the plugin's folder name and version.
    static QJsonObject prepareInfo(const QString& editionId, const QString& folderName, const QJsonObject& manifest);

    // ---- action records (profiles/utilities_records.cpp) ----
    // The manifest form of a placed action: "ActionID", "Actions" (multi-actions and knob groups only), "Name",
    // "Settings", "State", "States", "Controller", "UUID".
    static QJsonObject getActionDataObject(const ActionData& actionData);
    // Reads those eight keys of a stored action; absent keys keep the record's defaults.
    static ActionData QJsonObjectToActionData(const QJsonObject& object);
};
