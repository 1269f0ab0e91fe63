#pragma once

#include "profiles/defaultscenetable.h"
#include "profiles/profiledata.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class VTProfileManager;
struct ProfileInformation;

// The profile store's scene archives: the import of an archive into a new scene folder, the installation of the
// shipped default scenes, and the export of a scene folder into an archive.
//
// Its packers have the store as context, so that their handlers run on the store's thread. An imported scene is
// read, given new identifiers and written on a thread of the global pool (a scene of many keys takes seconds), and
// only registered on the store's thread; one with password actions stays on the store's thread throughout, since
// the keychain's jobs may only be made there.
class ProfileArchives
{
public:
    // The default scenes are looked for in defaultScenesFolder (the bundle's, unless a test gives another).
    explicit ProfileArchives(
        VTProfileManager& store, QString defaultScenesFolder = ProfileArchives::defaultScenesFolder());
    // Waits for the imports still being prepared: they work on the store.
    ~ProfileArchives();

    // Copies the archive into a working folder beside the scenes, unpacks it there and moves the scene folder among
    // the scenes once it is complete; true when unpacking has started.
    bool importProfile(const QString& archivePath);
    // Removes what imports interrupted by the end of the program left (the working folder, and the working copies
    // that earlier versions kept beside the scenes with the scene folders they had begun); the entries removed. For
    // the start, before any import begins.
    int removeInterruptedImports();

    // The first installation, or the RV50 run, as the two settings flags say; waits for every archive. A run that
    // was to find scenes and installed none (the bundle lacks them, or none could be unpacked) is not recorded as
    // done, so that a later start installs them.
    void importDefaultProfile();
    // One run over the default-scene folders of the edition and language index; the number of scenes registered.
    // Sets no flag but the RV50 one, which a first installation that installed scenes sets when it covered the RV50
    // folder.
    int installDefaultScenes(const QString& edition, int languageIndex, DefaultSceneTable::Run run);

    // Packs the scene folder's entries (hidden ones left out) into "<destination>.zip" and copies that to the
    // destination; true when packing has started. The store's sigExportProfile tells the outcome.
    bool exportProfile(const QString& folderPath, const QString& destinationPath);

    static QString defaultScenesFolder();

private:
    QString importWorkFolder() const;
    bool moveIntoPlace(const QString& folderName);
    void releaseWorkFolder();
    void prepareImport(const QString& folderName);
    void nameImport(const QString& folderName, ProfileData profile, bool away);
    void registerImport(const ProfileInformation& entry, const ProfileData& profile, bool saved);
    // Both take the scene folder away and tell, by the archive's own path, that the import gave no scene.
    void discardImport(const QString& folderPath, const QString& reason);
    void failImport(const QString& folderName, const QString& archiveCopy, const QString& message);
    // With away, runs work on a thread of the global pool, then done with its result on the store's thread;
    // without, both at once.
    template<typename Result>
    void run(bool away, std::function<Result()> work, std::function<void(const Result&)> done);
    bool installDefaultScene(const QString& archivePath);
    bool registerDefaultScene(const QString& folderName);
    void finishExport(const QString& archivePath, const QString& destinationPath);
    // The archive each running import was made from, by scene folder name.
    QString takeImportSource(const QString& folderName);

    // True when the run is recorded as done: it installed a scene, or the edition has no scenes to look for.
    bool finishDefaultSceneRun(const QString& edition, int languageIndex, DefaultSceneTable::Run run, int installed);

    QHash<QString, QString> m_importSources;
    QString m_defaultScenesFolder;

    VTProfileManager& m_store;
    QList<QFuture<void>> m_running;
};
