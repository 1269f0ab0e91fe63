#pragma once

// Utilities: the helper names the rest of the program calls as Utilities::x, kept as one thin facade over the classes
// that do the work, each in the folder of its floor (paths, settings store, files, languages, the model catalogue's
// per-model facts, action records). It adds no behaviour: each name is the class's own function, brought in with a
// using-declaration. It stands on the profiles floor, the highest of the classes it names, so code of appcore and
// editions calls those classes directly. Helpers of higher floors are called by their own class: PluginCategories
// and PluginLaunchInfo (plugins), ApplicationIcon and AdaptiveLabel (widgets).

#include "appcore/accountstorage.h"
#include "appcore/apppaths.h"
#include "appcore/datauri.h"
#include "appcore/desktoprequests.h"
#include "appcore/displayprofilecache.h"
#include "appcore/fileoperations.h"
#include "appcore/fontfallback.h"
#include "appcore/manifestfiles.h"
#include "appcore/randomvalues.h"
#include "appcore/settingsstore.h"
#include "appcore/translationfiles.h"
#include "editions/deviceinformation.h"
#include "editions/devicemainscene.h"
#include "editions/editionlanguage.h"
#include "editions/editionsettings.h"
#include "editions/keylocations.h"
#include "editions/keypictureformat.h"
#include "editions/modelsupport.h"
#include "profiles/actionrecordform.h"

class Utilities : private AppPaths,
                  private SettingsStore,
                  private FileOperations,
                  private ManifestFiles,
                  private FontFallback,
                  private DesktopRequests,
                  private RandomValues,
                  private DataUri,
                  private TranslationFiles,
                  private DisplayProfileCache,
                  private AccountStorage,
                  private ModelSupport,
                  private KeyLocations,
                  private KeyPictureFormat,
                  private DeviceInformation,
                  private DeviceMainScene,
                  private EditionSettings,
                  private EditionLanguage,
                  private ActionRecordForm
{
public:
    Utilities() = delete;

    // appcore/apppaths.h
    using AppPaths::getAppDataLocation;
    using AppPaths::getVantorAudioPath;
    using AppPaths::getVantorConfigFilePath;
    using AppPaths::getVantorConfigPath;
    using AppPaths::getVantorIconsPath;
    using AppPaths::getVantorPluginsPath;
    using AppPaths::getVantorProfilePath;
    using AppPaths::getVantorStoreCachePath;
    using AppPaths::getVantorUpdatePath;

    // appcore/settingsstore.h
    using SettingsStore::alreadyCopyDefaultProfile;
    using SettingsStore::getCurrentDevice;
    using SettingsStore::getOpenFilePath;
    using SettingsStore::getRotationAngle;
    using SettingsStore::getSaveFilePath;
    using SettingsStore::getScreenOffTime;
    using SettingsStore::getSelectAudioFilePath;
    using SettingsStore::getShowQueryDeleteActionDialogFlag;
    using SettingsStore::getShowQueryExitApplicationDialogFlag;
    using SettingsStore::getShowQueryReplaceActionDialogFlag;
    using SettingsStore::isCopyDefaultProfile;
    using SettingsStore::isResetData;
    using SettingsStore::saveCurrentDevice;
    using SettingsStore::saveLanguage;
    using SettingsStore::saveOpenFilePath;
    using SettingsStore::saveRotationAngle;
    using SettingsStore::saveSaveFilePath;
    using SettingsStore::saveSelectAudioFilePath;
    using SettingsStore::saveUseLargeIconFlags;
    using SettingsStore::setShowQueryDeleteActionDialogFlag;
    using SettingsStore::setShowQueryExitApplicationDialogFlag;
    using SettingsStore::setShowQueryReplaceActionDialogFlag;
    using SettingsStore::updateResetDataState;
    using SettingsStore::useLargeIcon;

    // editions/editionsettings.h
    using EditionSettings::getDeviceBrightness;
    using EditionSettings::getLanguage;

    // appcore/fileoperations.h
    using FileOperations::copyDirectoryFiles;
    using FileOperations::copyFileToPath;
    using FileOperations::deleteFile;
    using FileOperations::deleteFileOrFolder;
    using FileOperations::getApplicationFileName;

    // appcore/manifestfiles.h
    using ManifestFiles::getIconsJsonData;
    using ManifestFiles::getManifestJsonData;

    // appcore/fontfallback.h
    using FontFallback::getSoftwareDefaultFontFamily;

    // appcore/desktoprequests.h
    using DesktopRequests::openFile;
    using DesktopRequests::openFileUrl;
    using DesktopRequests::openWebUrl;
    using DesktopRequests::sendHttpReqult;

    // appcore/randomvalues.h
    using RandomValues::getRandomString;
    using RandomValues::getsARandomServerPort;

    // appcore/datauri.h
    using DataUri::getImageFromDataURIScheme;

    // editions/editionlanguage.h
    using EditionLanguage::getLanguageString;
    using EditionLanguage::getTranslatedFileName;
    using EditionLanguage::getTranslatedFilePath;

    // appcore/translationfiles.h
    using TranslationFiles::getActionTranslatedText;
    using TranslationFiles::getPluginOrLocalizationTranslatedText;

    // appcore/displayprofilecache.h
    using DisplayProfileCache::getDisplayProfileList;
    using DisplayProfileCache::updateDisplayProfileList;

    // appcore/accountstorage.h
    using AccountStorage::getLocalUserInfo;
    using AccountStorage::getUserToken;
    using AccountStorage::saveLocalUserInfo;
    using AccountStorage::saveLocalUserProductInfo;
    using AccountStorage::saveUserToken;
    using AccountStorage::updateHistoricalDownloadRecords;

    // editions/modelsupport.h
    using ModelSupport::getSupportAdjustBrightnessDevices;
    using ModelSupport::isLampControlDevice;
    using ModelSupport::isSoftwareSupportDevice;
    using ModelSupport::isSupportDisplayLogoAfterUpload;

    // editions/keylocations.h
    using KeyLocations::getCoordinatesByLocation;
    using KeyLocations::getLocationByCoordinates;
    using KeyLocations::mapToDeviceLocation;
    using KeyLocations::mapToSoftwareLocation;

    // editions/keypictureformat.h
    using KeyPictureFormat::getDeviceSize;
    using KeyPictureFormat::getImageByteArrayData;

    // editions/deviceinformation.h
    using DeviceInformation::getDeviceInfo;

    // editions/devicemainscene.h
    using DeviceMainScene::getDeviceConfig;
    using DeviceMainScene::saveDeviceConfig;

    // profiles/actionrecordform.h
    using ActionRecordForm::getActionDataObject;
    using ActionRecordForm::QJsonObjectToActionData;
};
