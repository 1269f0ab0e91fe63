#pragma once

#include <QString>

class VTProfileManager;

// The profile store's scene archives: unpacking an imported archive into a new scene folder and registering it.
//
// Its packers have the store as parent and context, so their handlers run on the store's thread.
class ProfileArchives
{
public:
    explicit ProfileArchives(VTProfileManager& store);

    // Copies the archive beside the scenes and unpacks it there; true when unpacking has started.
    bool importProfile(const QString& archivePath);

private:
    void finishImport(const QString& folderName, const QString& archiveCopy);
    void failImport(const QString& folderName, const QString& archiveCopy, const QString& message);

    VTProfileManager& m_store;
};
