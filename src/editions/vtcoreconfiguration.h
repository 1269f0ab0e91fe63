#pragma once

#include <QString>
#include <QStringList>

// The edition configuration compiled into this build: ":/CoreConfiguration/<edition>/VTCoreConfiguration.json", where
// <edition> is the build's edition token (CMake cache variable VANTOR_EDITION). Every getter reads the file anew and
// never fails: a key the edition does not set reads as the empty text.
//
// Besides the named texts the file holds "SupportedDevices" (display names, the first being the edition's default
// device), "HiddenDevices" (display names the edition handles without offering them in the device chooser) and
// "SplashImage" (resource path of the start-up picture). Per-model facts live in the model catalogue
// (editions/modelcatalogue.h); this class only adds what the edition decides about them. What every edition decides
// beyond its configuration file (languages, looks, default scenes, toolbar buttons) is in the edition table
// (editions/editioncatalogue.h).
class VTCoreConfiguration
{
public:
    VTCoreConfiguration() = delete;

    static QString getSoftwareUUID();
    static QString getSoftwareName();
    // A path relative to the application's resources folder, e.g. "./CoreConfiguration/App-logo.png".
    static QString getSoftwareIcon();
    static QString getCategory();
    static QString getStoreDiscoverCustomParameter();
    // The store page reads its catalogue (a JSON list of items with their archives' digests) from this address.
    static QString getStoreCatalogueUrl();
    static QString getUpdateInformationUrl_Mac();
    static QString getSplashImage();

    static QString getSupportedDefaultDevice();
    // True for a display name of the supported or the hidden list, and for a model key whose display name in this
    // edition is on one of them (the folder drop passes a model key read from a scene).
    static bool isSupportThisDevice(const QString& name);
    // The model's display name as this edition names it (the first of the model's names on the edition's lists);
    // empty for a model the edition does not list.
    static QString getDeviceInfoName(const QString& modelKey);
    // The model key of a display name; empty when the catalogue has no such name.
    static QString getDeviceByDeviceInfoName(const QString& displayName);
    // "UnknownDevice" when the pair is not in the catalogue or the edition does not list the model.
    static QString getDeviceByVidPid(int vendorId, int productId);

    // The display names of the scene panel's device chooser, kept in "DataCache.db" in the table named after the
    // edition identifier (column "Device"): rows the edition no longer supports are dropped, an empty list is seeded
    // with the supported devices, and the current device is added.
    static QStringList getDisplayDeviceList();
    // Adds the name unless it is already listed. False when the database cannot be written.
    static bool updateDisplayDeviceList(const QString& displayName);

    // For tests: read the configuration of another edition folder instead of the build's token; an empty text
    // returns to the build's own edition. Not meant for product code.
    static void setEditionFolderOverride(const QString& editionFolder);
    static QString editionFolder();
};
