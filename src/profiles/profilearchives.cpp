#include "profiles/profilearchives.h"

#include "appcore/utilities.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/zip/zipmanager.h"
#include "profiles/vtprofilemanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>

namespace {

// How long one default scene may take to unpack before start-up goes on without it.
constexpr int kDefaultSceneWaitMs = 10000;

} // namespace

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
    QObject::connect(
        packer, &ZipManager::unPackageFinish, &m_store, [this, packer, archivePath, folderName, archiveCopy] {
            finishImport(archivePath, folderName, archiveCopy);
            packer->deleteLater();
        });
    QObject::connect(packer, &ZipManager::unPackageError, &m_store,
        [this, packer, archivePath, folderName, archiveCopy](const QString& message) {
            failImport(archivePath, folderName, archiveCopy, message);
            packer->deleteLater();
        });
    packer->unPackage(archiveCopy, folderPath, QString(), true);
    return true;
}

void ProfileArchives::failImport(
    const QString& archivePath, const QString& folderName, const QString& archiveCopy, const QString& message)
{
    qCritical().noquote() << "importProfile"
                          << "解压失败：" + message;
    Utilities::deleteFileOrFolder(m_store.profileFolderPath(folderName));
    Utilities::deleteFile(archiveCopy);
    Q_EMIT m_store.sigImportProfileFailed(archivePath, message);
}

void ProfileArchives::finishImport(const QString& archivePath, const QString& folderName, const QString& archiveCopy)
{
    Utilities::deleteFile(archiveCopy);
    ProfileData profile = m_store.loadImportedProfile(folderName);
    if (profile.isEmpty()) {
        m_store.removeCachedProfilesUnder(m_store.profileFolderPath(folderName));
        Utilities::deleteFileOrFolder(m_store.profileFolderPath(folderName));
        qCritical().noquote() << "importProfile: no readable scene in " + archivePath;
        Q_EMIT m_store.sigImportProfileFailed(archivePath, QStringLiteral("no readable scene"));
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
        Q_EMIT m_store.sigImportProfileFailed(archivePath, QStringLiteral("the scene could not be written"));
        return;
    }
    profile.name = entry.name;
    profile.manifestDocument = QJsonDocument(manifest);
    m_store.addTemporaryProfileData(profile);
    m_store.insertManifestProfileName(entry);
    if (entry.deviceUUID == Utilities::getCurrentDevice())
        Q_EMIT m_store.sigImportProfile(entry.deviceUUID, entry);
}

// ---- default scenes ----

QString ProfileArchives::defaultScenesFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"))
        + QStringLiteral("/defaultData/defaultProfiles/");
}

void ProfileArchives::importDefaultProfile()
{
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    if (!Utilities::isCopyDefaultProfile()) {
        installDefaultScenes(edition, Utilities::getLanguage(edition), DefaultSceneTable::Run::FirstInstallation);
        Utilities::alreadyCopyDefaultProfile();
    } else if (!Utilities::isCopyDefaultRV50Profile()) {
        installDefaultScenes(edition, Utilities::getLanguage(edition), DefaultSceneTable::Run::RV50);
        Utilities::alreadyCopyDefaultRV50Profile();
    }
}

int ProfileArchives::installDefaultScenes(const QString& edition, int languageIndex, DefaultSceneTable::Run run)
{
    const QStringList names = DefaultSceneTable::archiveNames(edition, run);
    const QStringList laterRunFolders = run == DefaultSceneTable::Run::FirstInstallation
        ? DefaultSceneTable::folders(edition, languageIndex, DefaultSceneTable::Run::RV50)
        : QStringList();
    int installed = 0;
    for (const QString& folder : DefaultSceneTable::folders(edition, languageIndex, run)) {
        const QString folderPath = QDir::toNativeSeparators(defaultScenesFolder() + folder + QLatin1Char('/'));
        // Reached once, the RV50 scenes are never offered again by the later run.
        if (laterRunFolders.contains(folder))
            Utilities::alreadyCopyDefaultRV50Profile();
        for (const QString& name : names) {
            const QString archivePath = folderPath + name;
            if (QFileInfo(archivePath).isFile() && installDefaultScene(archivePath))
                ++installed;
        }
    }
    return installed;
}

bool ProfileArchives::installDefaultScene(const QString& archivePath)
{
    const QString folderName = m_store.getNewVTProfileName(QString());
    if (folderName.isEmpty())
        return false;
    const QString destination = m_store.profileFolderPath(folderName);
    const QString archiveCopy = destination + QStringLiteral(".zip");
    if (!Utilities::copyFileToPath(archivePath, archiveCopy, true)) {
        qCritical().noquote() << "importDefaultProfile"
                              << "无法复制文件：" + archivePath;
        // The scene folder was made before the copy; left empty, it would be listed as a broken scene.
        Utilities::deleteFileOrFolder(destination);
        return false;
    }

    bool registered = false;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kDefaultSceneWaitMs);
    auto* packer = new ZipManager();
    const auto quit = [&loop] {
        if (loop.isRunning())
            loop.quit();
    };
    QObject::connect(&timer, &QTimer::timeout, &m_store, quit);
    QObject::connect(packer, &ZipManager::unPackageError, &m_store, [quit](const QString& message) {
        qCritical().noquote() << "importDefaultProfile"
                              << "解压失败：" + message;
        quit();
    });
    QObject::connect(packer, &ZipManager::unPackageFinish, &m_store, [this, &registered, folderName, quit] {
        registered = registerDefaultScene(folderName);
        quit();
    });
    packer->unPackage(archiveCopy, destination, QString(), false);
    timer.start();
    loop.exec();
    timer.stop();
    // Stops an unpacking that ran out of time; it takes away what it had written.
    delete packer;
    Utilities::deleteFile(archiveCopy);
    if (!registered) {
        m_store.removeCachedProfilesUnder(destination);
        Utilities::deleteFileOrFolder(destination);
    }
    return registered;
}

bool ProfileArchives::registerDefaultScene(const QString& folderName)
{
    ProfileData profile = m_store.loadImportedProfile(folderName);
    if (profile.folderName.isEmpty() || profile.folderPath.isEmpty())
        return false;
    QJsonObject manifest = profile.manifestDocument.object();
    const ProfileInformation entry(profile.folderName, profile.folderPath, profile.deviceUUID,
        m_store.getNewManifestProfileCopyName(profile.deviceUUID, profile.name),
        manifest.value(QLatin1String("AppIdentifier")).toString());
    if (entry.name != profile.name) {
        profile.name = entry.name;
        manifest.insert(QStringLiteral("AppIdentifier"), entry.appIdentifier);
        manifest.insert(QStringLiteral("Name"), entry.name);
        profile.manifestDocument = QJsonDocument(manifest);
        if (!m_store.saveProfile(profile.manifestPath, manifest))
            return false;
        m_store.addTemporaryProfileData(profile);
    }
    m_store.insertManifestProfileName(entry);
    return true;
}

// ---- export ----

bool ProfileArchives::exportProfile(const QString& folderPath, const QString& destinationPath)
{
    if (!QFileInfo::exists(folderPath) || destinationPath.isEmpty()) {
        qCritical().noquote() << "exportProfile"
                              << "文件不存在：" + folderPath << destinationPath;
        return false;
    }
    auto* packer = new ZipManager(&m_store);
    QObject::connect(
        packer, &ZipManager::packageInfo, &m_store, [](const QString& text) { qInfo().noquote() << text; });
    QObject::connect(
        packer, &ZipManager::packageFinish, &m_store, [this, packer, destinationPath](const QString& archivePath) {
            finishExport(archivePath, destinationPath);
            packer->deleteLater();
        });
    QObject::connect(packer, &ZipManager::packageError, &m_store, [this, packer, destinationPath](const QString& text) {
        qInfo().noquote() << text;
        packer->deleteLater();
        Q_EMIT m_store.sigExportProfile(destinationPath, false);
    });
    // Links are left out like other special entries: followed, they would carry files from elsewhere.
    const QFileInfoList entries = QDir(folderPath)
                                      .entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                          QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            packer->addDir(entry.absoluteFilePath());
        else if (entry.isFile())
            packer->addFile(entry.absoluteFilePath());
    }
    const QString archivePath = destinationPath + QStringLiteral(".zip");
    Utilities::deleteFile(archivePath);
    packer->package(archivePath, QString(), 9);
    return true;
}

void ProfileArchives::finishExport(const QString& archivePath, const QString& destinationPath)
{
    if (!Utilities::copyFileToPath(archivePath, destinationPath, true)) {
        // Nothing half-done stays beside the user's files: the failure is told, and exporting again packs anew.
        qCritical().noquote() << "exportProfile"
                              << "无法复制文件：" + archivePath << destinationPath;
        Utilities::deleteFile(archivePath);
        Q_EMIT m_store.sigExportProfile(destinationPath, false);
        return;
    }
    Utilities::deleteFile(archivePath);
    Q_EMIT m_store.sigExportProfile(destinationPath, true);
}
