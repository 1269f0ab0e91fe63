#pragma once

#include "platform/profileinformation.h"
#include "profiles/actiondata.h"
#include "profiles/manifeststore.h"
#include "profiles/profiledata.h"
#include "profiles/utilities.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;
class ProfileArchives;
class ProfileCache;
class SceneLists;
class UnsavedManifests;

// The profile store: every loaded profile (main scene, page, folder child, button profile) cached with its parsed
// manifest, the per-model scene lists, and the operations that create, change, import and delete profiles on disk.
// Manifest files, the cache, the scene lists and archives are each kept by a class of their own behind this front.
//
// Every manifest write goes through saveProfile(), which replaces the file as a whole and keeps the passwords of the
// password actions out of it (they live in the keychain under the action identifier); readProfile() puts them back
// into the document it returns, so callers see one complete action record.
class VTProfileManager : public QObject
{
    Q_OBJECT

public:
    // profilesFolder is the folder that holds the scene folders; instance() uses Utilities::getVantorProfilePath().
    explicit VTProfileManager(const QString& profilesFolder, QObject* parent = nullptr);
    ~VTProfileManager() override;

    static VTProfileManager* instance();
    static void release();

    QString getProfilesFolder() const { return m_profilesFolder; }

    // ---- the cache ----
    ProfileData getProfileData(const QString& profileName, const QString& profilePath);
    void addTemporaryProfileData(const ProfileData& profileData);
    // The cached profile of the scene at mainProfilePath whose folder key opens childProfileName.
    ProfileData getFolderProfileData(const QString& childProfileName, const QString& mainProfilePath);

    // ---- manifests ----
    // The manifest of the folder holding manifestPath: "manifest.loadingPackage" when the folder has one, else
    // "manifest.json". Legacy state keys are migrated in the returned document. An empty document on failure.
    QJsonDocument readProfile(const QString& manifestPath);
    // Indented JSON, or the package form for a ".loadingPackage" path or a folder whose manifest is in package form.
    // False (with the log line) when the file could not be written; the old file is then untouched. An edit of a
    // manifest already on disk that fails because nothing can be written there (full disk, read-only home) is kept
    // instead, answered by the readers here, and written again later: true then, with sigSavingStopped at the start
    // of the outage and sigSavingResumed once every kept edit is on disk.
    bool saveProfile(const QString& manifestPath, const QJsonDocument& document);
    bool saveProfile(const QString& manifestPath, const QJsonObject& object);

    // ---- creating and deleting profiles ----
    ProfileData createProfile(const QString& modelKey, const QString& serialNumber);
    ProfileData createPageProfile(const QString& modelKey, const QString& mainProfileName, const QJsonObject& actions);
    // The device's button profile "btn_<model key>" in the profiles folder, created on first use: name and path.
    QPair<QString, QString> createBtnProfile(const QString& modelKey, const QString& serialNumber);
    ProfileData createFolderActionProfile(const QString& modelKey, const QString& sceneName);
    bool deleteFolderActionProfile(const QString& childProfileName, const QString& sceneName);
    bool pasteFolderActionVTProfile(const QString& sourceMainProfilePath, const QString& childProfileName,
        const QString& targetMainProfilePath, const QString& newChildProfileName);
    bool deleteProfile(const QString& profileName);

    // ---- names and identifiers ----
    QString getNewVTProfileName(const QString& parentProfileName);
    // Safe to call from any thread.
    QString getTheUniqueActionID();
    QString getCustomImagesName(const QString& profileFolderPath, const QString& suffix);

    // ---- the current scene and its pages ----
    QString getCurrentMainVTProfileName();
    QString getCurrentMainVTProfilePath();
    QStringList getAllPageVTProfileNames();
    QStringList getAllPageVTProfilePaths();

    // ---- loading scenes ----
    QStringList getAllMainVTProfileNames();
    ProfileData loadProfile(const QString& profileName);
    ProfileData loadImportedProfile(const QString& folderName);
    QJsonDocument loadCurrentProfileData();
    ProfileData switchProfile(const QString& modelKey, QString& profileName, QString& profilePath);
    // Unpacks a copy of the archive in a working folder beside the scenes and moves the scene among them once it is
    // complete; true when unpacking has started. The outcome
    // arrives later: a registered scene (and sigImportProfile for the current device's model), or nothing left.
    bool importProfile(const QString& archivePath);
    // Clears what imports cut short by the end of an earlier run left behind; called at start, before any import.
    void removeInterruptedImports();
    // Installs the shipped default scenes of the edition and language once (two settings flags record it); returns
    // when every archive has been handled. Called once at start-up, after the scenes on disk are loaded.
    void importDefaultProfile();
    // Packs the scene folder into an archive at destinationPath; false when nothing was started. The outcome arrives
    // as sigExportProfile.
    bool exportProfile(const QString& folderPath, const QString& destinationPath);

    // ---- scene lists ----
    QHash<QString, QList<ProfileInformation>> getManifestProfileNameList() const;
    void insertManifestProfileName(const ProfileInformation& information);
    void saveProfileAppIdentifier(const ProfileInformation& information);
    void renameManifestProfileName(const ProfileInformation& information);
    void removeManifestProfileName(const ProfileInformation& information);
    void updateOrderdeviceUUIDManifestProfileNameList(const QString& modelKey, const QStringList& profileNames);
    bool existedProfileName(const ProfileInformation& information) const;
    QString getNewManifestProfileCopyName(const QString& modelKey, const QString& name) const;
    QList<ProfileInformation> getProfileInformationList(const QString& modelKey) const;

    // ---- pages object and theme fields of a main scene ----
    QJsonObject getProfilePages(const QString& profileName, const QString& profilePath);
    void saveProfilePages(const QJsonObject& pages, const QString& profileName, const QString& profilePath);
    void saveThemeBackground(const QString& background, const QString& profileName, const QString& profilePath);
    void saveThemeBackgroundCover(const QString& cover, const QString& profileName, const QString& profilePath);
    void saveThemeRotateAngle(int angle, const QString& profileName, const QString& profilePath);

    static bool isPasswordAction(const QString& uuid);
    // The password of a password action for running it: known once the keychain gave it (the cached manifests hold it
    // from then on), awaited while the keychain has not answered (a locked keychain waits for its unlock prompt), or
    // none, after which the keychain is asked again. Safe to call from any thread.
    ActionPasswordReads::State findActionPassword(const QString& actionID, QString& password);

Q_SIGNALS:
    void sigImportProfile(const QString& modelKey, const ProfileInformation& information);
    // The end of an export: false when packing or the copy to the destination failed (the log says why).
    void sigExportProfile(const QString& destinationPath, bool succeeded);
    // An import that started but gave no scene: the archive could not be unpacked safely or held no readable scene.
    // Nothing of it is left in the profiles folder.
    void sigImportProfileFailed(const QString& archivePath, const QString& reason);
    // Edits are kept in memory since the folder cannot be written, for the cause in the file system's words. Raised
    // on the thread of the failed write; once per outage.
    void sigSavingStopped(const QString& folderPath, const QString& cause);
    // Every edit kept during the outage is on disk now.
    void sigSavingResumed();
    // The keychain gave the password of the action after its manifest was read; the cached manifests hold it now.
    void sigActionPasswordAnswered(const QString& actionID);

public Q_SLOTS:
    // Each writing slot returns false when it changed nothing or the manifest could not be written; the cache is
    // only changed once the file holds the change.
    bool onInsertAction(
        const QString& tmpCurrentProfileName, const QString& tmpCurrentProfilePath, const ActionData& actionData);
    bool onRemoveAction(
        const QString& tmpCurrentProfileName, const QString& tmpCurrentProfilePath, int column, int row);
    ActionData onGetAction(const QString& tmpProfileName, const QString& tmpProfilePath, int column, int row);
    // Changes only the cached record (run-time title and picture), never the file.
    bool onUpdateActionTmpData(
        const QString& tmpCurrentProfileName, const QString& tmpCurrentProfilePath, const ActionData& actionData);

private:
    friend class ProfileArchives;

    QString profileFolderPath(const QString& profileName) const;
    QString createUniqueProfileFolder(const QString& parentFolder);
    QJsonDocument readManifestForCache(const QString& manifestPath);
    // The profile in the folder as the cache keeps it; empty when its manifest cannot be read.
    ProfileData readCachedProfile(const QString& folderPath);
    ProfileData profileFromManifest(const QString& folderPath, const QJsonDocument& document) const;
    ProfileData createChildProfile(
        const QString& modelKey, const QString& mainProfileName, const QJsonObject& actions, const char* operation);
    void loadChildProfiles(const QString& mainFolderPath);
    void renewActionIdentifiers(QJsonObject& manifest);
    void renewChildActionIdentifiers(const QString& mainFolderPath);
    void removeCachedProfilesUnder(const QString& folderPath);
    void forgetPasswordsOf(const QJsonObject& manifest);
    // Puts a password the keychain gave late into the cached manifests' actions that were read without it.
    void fillAnsweredPassword(const QString& actionID, const QString& password);
    void updateListEntry(const ProfileInformation& information, const QString& key, const QJsonValue& value);
    bool isStoredManifest(const QString& manifestPath) const;
    // The kept edit of the manifest's folder, else the file read as readManifestForCache reads it.
    QJsonDocument readKeptOrStored(const QString& manifestPath, ManifestStore::PasswordHandling passwords);
    void scheduleUnsavedWrite();
    void startUnsavedTimer();
    void writeUnsavedManifests();
    void announceSavingResumed();
    // Rewrites one top-level key of the profile's manifest and the cached copy.
    void saveManifestField(
        const QString& profileName, const QString& profilePath, const QString& key, const QJsonValue& value);

    QString m_profilesFolder;
    // Held across the read, change and save of a profile and its cache update, so that writers on other threads
    // (the multi-action worker, plugin requests) never lose each other's changes; it also serialises the manifest
    // store. Recursive, since the operations call each other. Taken before the cache's own lock, never inside it.
    mutable QRecursiveMutex m_profileMutex;
    std::unique_ptr<ManifestStore> m_manifests;
    // Guarded by the profile lock; its writes run on the store's thread. Before the archives, whose imports still
    // being prepared save through it while they are ended.
    std::unique_ptr<UnsavedManifests> m_unsaved;
    QTimer* m_unsavedTimer = nullptr;
    std::unique_ptr<ProfileCache> m_cache;
    // Used on the main thread only, like the views that show them.
    std::unique_ptr<SceneLists> m_sceneLists;
    std::unique_ptr<ProfileArchives> m_archives;
};
