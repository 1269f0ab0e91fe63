#pragma once

#include "profiles/defaultscenetable.h"

#include <QString>

class VTProfileManager;

// The profile store's scene archives: the import of an archive into a new scene folder, the installation of the
// shipped default scenes, and the export of a scene folder into an archive.
//
// Its packers have the store as context, so that their handlers run on the store's thread.
class ProfileArchives
{
public:
    explicit ProfileArchives(VTProfileManager& store);

    // Copies the archive beside the scenes and unpacks it there; true when unpacking has started.
    bool importProfile(const QString& archivePath);

    // The first installation, or the RV50 run, as the two settings flags say; waits for every archive.
    void importDefaultProfile();
    // One run over the default-scene folders of the edition and language index; the number of scenes registered.
    // Sets no flag but the RV50 one, which the first installation sets once it reaches the RV50 folder.
    int installDefaultScenes(const QString& edition, int languageIndex, DefaultSceneTable::Run run);

    // Packs the scene folder's entries (hidden ones left out) into "<destination>.zip" and copies that to the
    // destination; true when packing has started. The store's sigExportProfile tells the outcome.
    bool exportProfile(const QString& folderPath, const QString& destinationPath);

    static QString defaultScenesFolder();

private:
    void finishImport(const QString& archivePath, const QString& folderName, const QString& archiveCopy);
    void failImport(
        const QString& archivePath, const QString& folderName, const QString& archiveCopy, const QString& message);
    bool installDefaultScene(const QString& archivePath);
    bool registerDefaultScene(const QString& folderName);
    void finishExport(const QString& archivePath, const QString& destinationPath);

    VTProfileManager& m_store;
};
