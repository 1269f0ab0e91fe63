#include "profiles/profilearchives.h"

#include "appcore/utilities.h"
#include "platform/zip/zipmanager.h"
#include "profiles/vtprofilemanager.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>

ProfileArchives::ProfileArchives(VTProfileManager& store)
    : m_store(store)
{ }

bool ProfileArchives::importProfile(const QString& archivePath)
{
    if (archivePath.isEmpty()) {
        qCritical().noquote() << "需要导入的配置文件路径为空";
        return false;
    }
    const QFileInfo archive(archivePath);
    if (!archive.isFile()) {
        qCritical().noquote() << "文件不存在：" + archivePath;
        return false;
    }
    if (archive.suffix() != QLatin1String("vantorProfile") && archive.suffix() != QLatin1String("derozereveProfile")) {
        qCritical().noquote() << "importProfile"
                              << "不支持的文件类型：" + archivePath;
        return false;
    }
    const QString folderName = m_store.getNewVTProfileName(QString());
    if (folderName.isEmpty())
        return false;
    const QString folderPath = m_store.profileFolderPath(folderName);
    const QString archiveCopy = folderPath + QStringLiteral(".zip");
    if (!Utilities::copyFileToPath(archivePath, archiveCopy, true)) {
        qCritical().noquote() << "无法复制文件：" + archivePath;
        Utilities::deleteFileOrFolder(folderPath);
        return false;
    }
    auto* packer = new ZipManager(&m_store);
    QObject::connect(packer, &ZipManager::unPackageFinish, &m_store, [this, packer, folderName, archiveCopy] {
        finishImport(folderName, archiveCopy);
        packer->deleteLater();
    });
    QObject::connect(
        packer, &ZipManager::unPackageError, &m_store, [this, packer, folderName, archiveCopy](const QString& message) {
            failImport(folderName, archiveCopy, message);
            packer->deleteLater();
        });
    packer->unPackage(archiveCopy, folderPath, QString(), true);
    return true;
}

void ProfileArchives::failImport(const QString& folderName, const QString& archiveCopy, const QString& message)
{
    qCritical().noquote() << "importProfile"
                          << "解压失败：" + message;
    Utilities::deleteFileOrFolder(m_store.profileFolderPath(folderName));
    Utilities::deleteFile(archiveCopy);
}

void ProfileArchives::finishImport(const QString& folderName, const QString& archiveCopy)
{
    Utilities::deleteFile(archiveCopy);
    ProfileData profile = m_store.loadImportedProfile(folderName);
    if (profile.isEmpty()) {
        m_store.removeCachedProfilesUnder(m_store.profileFolderPath(folderName));
        Utilities::deleteFileOrFolder(m_store.profileFolderPath(folderName));
        return;
    }
    const ProfileInformation entry(profile.folderName, profile.folderPath, profile.deviceUUID,
        m_store.getNewManifestProfileCopyName(profile.deviceUUID, profile.name), QString());
    // An imported scene is never bound to an application, whatever the archive said.
    QJsonObject manifest = profile.manifestDocument.object();
    manifest.insert(QStringLiteral("AppIdentifier"), QString());
    manifest.insert(QStringLiteral("Name"), entry.name);
    if (!m_store.saveProfile(profile.manifestPath, manifest)) {
        m_store.removeCachedProfilesUnder(profile.folderPath);
        Utilities::deleteFileOrFolder(profile.folderPath);
        return;
    }
    profile.name = entry.name;
    profile.manifestDocument = QJsonDocument(manifest);
    m_store.addTemporaryProfileData(profile);
    m_store.insertManifestProfileName(entry);
    if (entry.deviceUUID == Utilities::getCurrentDevice())
        Q_EMIT m_store.sigImportProfile(entry.deviceUUID, entry);
}
