/*
 * Turns scene archives into registered scene folders, and scene folders back into archives. Both
 * an import and a default scene are unpacked in a hidden working folder, moved among the scenes by
 * a rename, then loaded, named and entered in the store's lists. An import goes on from signal
 * handlers and, where it may, on pool threads, with m_importSources linking the folder name to the
 * archive until the outcome is known. The default scenes take the same path but block in a local
 * event loop, one archive after the other. An export packs beside the destination first and copies
 * the finished archive over it.
 */
#include "profiles/profilearchives.h"

#include "appcore/settingsstore.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/zip/zipmanager.h"
#include "profiles/manifeststore.h"
#include "profiles/profilefiles.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// The hidden folder beside the scenes where imports are unpacked; no scene folder name begins with a dot.
const QString kImportWorkFolder = QStringLiteral(".importing");

// How long one default scene may take to unpack before start-up goes on without it.
constexpr int kDefaultSceneWaitMs = 10000;

// True when a manifest of the scene folder or of its pages may hold a password action (or cannot be told without
// parsing it), found by a scan of the files.
bool holdsPasswordActions(const QString& folderPath)
{
    // Checks the scene's own manifest and those of its child profile folders, stopping at the
    // first that cannot be deferred. A manifest in package form counts as one too, so in doubt the
    // answer is true and the import stays on the store's thread. The collected identifiers are not
    // used here; the buffer merely satisfies the call.
    QStringList manifests {ProfileFiles::joinPath(folderPath, ProfileFiles::kManifestFile)};
    for (const QFileInfo& child : ProfileFiles::childProfileFolders(folderPath))
        manifests.append(ProfileFiles::joinPath(child.filePath(), ProfileFiles::kManifestFile));
    QByteArray actionIDs;
    return std::any_of(manifests.cbegin(), manifests.cend(),
        [&actionIDs](const QString& manifest) { return !ManifestStore::canDeferReading(manifest, actionIDs); });
}

// The bytes of a file, or of the files below a folder (links not followed).
qint64 bytesUnder(const QFileInfo& entry)
{
    if (!entry.isDir() || entry.isSymLink())
        return entry.size();
    qint64 bytes = 0;
    // Hidden is needed to count dot files and also to descend into dot folders, such as the
    // working folder's own contents may hold.
    QDirIterator it(entry.filePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

} // namespace

ProfileArchives::ProfileArchives(VTProfileManager& store, QString defaultScenesFolder)
    : m_defaultScenesFolder(std::move(defaultScenesFolder))
    , m_store(store)
{ }

ProfileArchives::~ProfileArchives()
{
    for (QFuture<void>& running : m_running)
        running.waitForFinished();
}

template<typename Result>
void ProfileArchives::run(bool away, std::function<Result()> work, std::function<void(const Result&)> done)
{
    // Here done has finished before run returns. An import kept on the store's thread therefore
    // goes through prepareImport, nameImport and registerImport in one nested call.
    if (!away) {
        done(work());
        return;
    }
    // Finished futures are dropped whenever a new one starts, so the list the destructor waits on
    // does not grow with the number of imports.
    m_running.removeIf([](const QFuture<void>& running) { return running.isFinished(); });
    auto* watcher = new QFutureWatcher<Result>(&m_store);
    // Connected before setFuture, as QFutureWatcher asks: work that ends at once could otherwise
    // finish unnoticed and done would not run. The store as context brings done back to the
    // store's thread.
    QObject::connect(watcher, &QFutureWatcherBase::finished, &m_store, [watcher, done] {
        done(watcher->result());
        watcher->deleteLater();
    });
    const QFuture<Result> future = QtConcurrent::run(std::move(work));
    m_running.append(QFuture<void>(future));
    watcher->setFuture(future);
}

bool ProfileArchives::importProfile(const QString& archivePath)
{
    // The refusals below are told by the return value alone. Once true has been returned, a
    // failure arrives through sigImportProfileFailed instead, so a caller has to handle both ways.
    if (archivePath.isEmpty()) {
        qCritical().noquote() << "需要导入的配置文件路径为空";
        return false;
    }
    const QFileInfo archive(archivePath);
    if (!archive.isFile()) {
        qCritical().noquote() << "文件不存在：" + archivePath;
        return false;
    }
    // suffix() is the part after the last dot and the comparison is case-sensitive:
    // "my.scene.vantorProfile" is accepted, "scene.VANTORPROFILE" is not.
    if (archive.suffix() != QLatin1String("vantorProfile") && archive.suffix() != QLatin1String("derozereveProfile")) {
        qCritical().noquote() << "importProfile"
                              << "不支持的文件类型：" + archivePath;
        return false;
    }
    // Unpacked away from the scenes and moved among them only once complete: a kill part way leaves nothing a start
    // would take for a scene, only the working folder, which the next start clears.
    const QString workFolder = importWorkFolder();
    const QString folderName = m_store.createUniqueProfileFolder(workFolder);
    if (folderName.isEmpty())
        return false;
    const QString unpackPath = ProfileFiles::joinPath(workFolder, folderName);
    // The copy is named after the scene folder and lies beside it, so the one unique name keeps
    // both apart from other imports running at the same time.
    const QString archiveCopy = unpackPath + QStringLiteral(".zip");
    if (!Utilities::copyFileToPath(archivePath, archiveCopy, true)) {
        qCritical().noquote() << "无法复制文件：" + archivePath;
        Utilities::deleteFileOrFolder(unpackPath);
        Utilities::deleteFile(archiveCopy);
        releaseWorkFolder();
        return false;
    }
    // Recorded before unpacking starts, so that either handler can find it. The key is the folder
    // name because that stays the same when the folder moves from the working folder to the
    // scenes.
    m_importSources.insert(folderName, archivePath);
    auto* packer = new ZipManager(&m_store);
    QObject::connect(packer, &ZipManager::unPackageFinish, &m_store, [this, packer, folderName, archiveCopy] {
        // The copy has to go before moveIntoPlace, which ends by removing the working folder:
        // rmdir fails as long as anything is left inside.
        Utilities::deleteFile(archiveCopy);
        if (moveIntoPlace(folderName))
            prepareImport(folderName);
        else
            failImport(
                folderName, archiveCopy, QStringLiteral("the unpacked scene could not be moved among the scenes"));
        // Deleted later rather than at once, because this handler is running inside a signal of
        // the packer itself.
        packer->deleteLater();
    });
    QObject::connect(
        packer, &ZipManager::unPackageError, &m_store, [this, packer, folderName, archiveCopy](const QString& message) {
            failImport(folderName, archiveCopy, message);
            packer->deleteLater();
        });
    packer->unPackage(archiveCopy, unpackPath, QString(), true);
    return true;
}

QString ProfileArchives::importWorkFolder() const
{
    return ProfileFiles::joinPath(m_store.getProfilesFolder(), kImportWorkFolder);
}

bool ProfileArchives::moveIntoPlace(const QString& folderName)
{
    const QString target = m_store.profileFolderPath(folderName);
    // Names are drawn at random; one taken meanwhile among the scenes is not replaced.
    if (QFileInfo::exists(target))
        return false;
    // A rename makes the scene appear under its final path in one step, already complete. When it
    // fails the unpacked folder stays where it was, and clearing it away is the caller's part:
    // failImport does it for an import, installDefaultScene for a default scene.
    if (!QDir().rename(ProfileFiles::joinPath(importWorkFolder(), folderName), target))
        return false;
    releaseWorkFolder();
    return true;
}

void ProfileArchives::releaseWorkFolder()
{
    // Only once empty: another import may still be unpacking there.
    QDir().rmdir(importWorkFolder());
}

int ProfileArchives::removeInterruptedImports()
{
    // Counts top-level entries, not files: a working folder of 5 MB, one old copy of 2 MB and its
    // unfinished scene folder of 1 MB give 3 entries and 8 MB. The size is taken before the
    // deletion, since it cannot be read afterwards.
    int removed = 0;
    qint64 bytes = 0;
    const auto remove = [&removed, &bytes](const QFileInfo& entry) {
        bytes += bytesUnder(entry);
        if (Utilities::deleteFileOrFolder(entry.filePath()))
            ++removed;
    };
    const QFileInfo work(importWorkFolder());
    if (work.isDir() && !work.isSymLink())
        remove(work);
    // The working copies of earlier versions lay beside the scenes, each with the scene folder it was unpacked into.
    const QDir profiles(m_store.getProfilesFolder());
    const QFileInfoList copies = profiles.entryInfoList(
        {QStringLiteral("*") + ProfileFiles::kProfileSuffix + QStringLiteral(".zip")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& copy : copies) {
        // completeBaseName() cuts off the last suffix only, so "A.b.zip" leads to the folder
        // "A.b"; baseName() would give "A" and miss it.
        const QFileInfo scene(profiles.filePath(copy.completeBaseName()));
        remove(copy);
        // A folder with a manifest in either form is taken for a usable scene: its leftover copy
        // is removed but the folder stays. Both forms must be tested, or a scene stored as a
        // package would be deleted.
        const bool hasManifest
            = QFileInfo::exists(ProfileFiles::joinPath(scene.filePath(), ProfileFiles::kManifestFile))
            || QFileInfo::exists(ProfileFiles::joinPath(scene.filePath(), ProfileFiles::kPackageFile));
        if (scene.isDir() && !scene.isSymLink() && !hasManifest)
            remove(scene);
    }
    if (removed > 0)
        qWarning().noquote() << QStringLiteral(
            "Removed what an interrupted scene import left in %1: %2 entries, %3 bytes")
                                    .arg(m_store.getProfilesFolder())
                                    .arg(removed)
                                    .arg(bytes);
    return removed;
}

void ProfileArchives::failImport(const QString& folderName, const QString& archiveCopy, const QString& message)
{
    // For failures while the scene is still in the working folder; discardImport handles those
    // after the move. The copy may already be gone by now. Both deletions come before the working
    // folder is released, because that succeeds only when it is empty.
    qCritical().noquote() << "importProfile"
                          << "解压失败：" + message;
    Utilities::deleteFileOrFolder(ProfileFiles::joinPath(importWorkFolder(), folderName));
    Utilities::deleteFile(archiveCopy);
    releaseWorkFolder();
    Q_EMIT m_store.sigImportProfileFailed(takeImportSource(folderName), message);
}

QString ProfileArchives::takeImportSource(const QString& folderName)
{
    // Takes the entry out as well as returning it, so a failed import leaves nothing behind in the
    // table. An unknown folder name gives an empty string.
    return m_importSources.take(folderName);
}

void ProfileArchives::prepareImport(const QString& folderName)
{
    // Decided once, after the move, and handed on to nameImport, so that loading and saving the
    // scene follow the same choice of thread.
    const bool away = !holdsPasswordActions(m_store.profileFolderPath(folderName));
    run<ProfileData>(
        away, [this, folderName] { return m_store.loadImportedProfile(folderName); },
        [this, folderName, away](const ProfileData& profile) { nameImport(folderName, profile, away); });
}

void ProfileArchives::nameImport(const QString& folderName, ProfileData profile, bool away)
{
    if (profile.isEmpty()) {
        // The path is built from the folder name, since an empty profile cannot be relied on to
        // carry one.
        discardImport(m_store.profileFolderPath(folderName), QStringLiteral("no readable scene"));
        return;
    }
    // Named here, on the thread of the scene lists.
    const ProfileInformation entry(profile.folderName, profile.folderPath, profile.deviceUUID,
        m_store.getNewManifestProfileCopyName(profile.deviceUUID, profile.name), QString());
    // An imported scene is never bound to an application, whatever the archive said.
    QJsonObject manifest = profile.manifestDocument.object();
    manifest.insert(QStringLiteral("AppIdentifier"), QString());
    manifest.insert(QStringLiteral("Name"), entry.name);
    // The new name now stands in the list entry, the manifest and the profile data. These go
    // separately to the store's list, the file and the store's loaded data, and have to agree.
    profile.name = entry.name;
    profile.manifestDocument = QJsonDocument(manifest);
    // The functions hold copies of the profile and the entry: with away, this method returns while
    // the worker may still be saving.
    run<bool>(
        away, [this, profile] { return m_store.saveProfile(profile.manifestPath, profile.manifestDocument); },
        [this, entry, profile](const bool& saved) { registerImport(entry, profile, saved); });
}

void ProfileArchives::registerImport(const ProfileInformation& entry, const ProfileData& profile, bool saved)
{
    if (!saved) {
        discardImport(profile.folderPath, QStringLiteral("the scene could not be written"));
        return;
    }
    // From here on the import has succeeded, so its source is forgotten. The profile data goes to
    // the store before the list entry, and the signal comes last, so that a receiver finds the
    // scene registered.
    m_importSources.remove(profile.folderName);
    m_store.addTemporaryProfileData(profile);
    m_store.insertManifestProfileName(entry);
    // A scene for another device than the current one is registered all the same, but without this
    // signal.
    if (entry.deviceUUID == Utilities::getCurrentDevice())
        Q_EMIT m_store.sigImportProfile(entry.deviceUUID, entry);
}

void ProfileArchives::discardImport(const QString& folderPath, const QString& reason)
{
    // The store lets go of its cached profiles under this path before the folder disappears, so
    // that none refers to a deleted scene. The last part of the path is the folder name, which is
    // the key of the import's source.
    m_store.removeCachedProfilesUnder(folderPath);
    Utilities::deleteFileOrFolder(folderPath);
    const QString archivePath = takeImportSource(QFileInfo(folderPath).fileName());
    qCritical().noquote() << "importProfile: " + reason + ": " + archivePath;
    Q_EMIT m_store.sigImportProfileFailed(archivePath, reason);
}

// ---- default scenes ----

QString ProfileArchives::defaultScenesFolder()
{
    // In an application bundle, ".../Contents/MacOS" becomes
    // ".../Contents/Resources/defaultData/defaultProfiles/". The ending is added after
    // cleanPath(), which would strip the final slash that installDefaultScenes relies on.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"))
        + QStringLiteral("/defaultData/defaultProfiles/");
}

void ProfileArchives::importDefaultProfile()
{
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    // A start that found no default scenes said so in the settings; the scenes made since then are the user's own.
    if (!Utilities::isCopyDefaultProfile() && !SettingsStore::wasDefaultProfileCopyMissed()
        && !m_store.getAllMainVTProfileNames().isEmpty()) {
        // Scenes are there, but the settings that record the installation are not (a settings file kept aside as
        // unreadable, or deleted): installed again, every default scene would stand twice, the second as a copy.
        qWarning().noquote() << "The default scenes are not installed again: the settings do not record them, but"
                             << m_store.getProfilesFolder() << "holds scenes already";
        // Both runs are marked as done; with the first flag alone, the next start would go on to
        // the RV50 run and add its scenes.
        Utilities::alreadyCopyDefaultProfile();
        SettingsStore::alreadyCopyDefaultRV50Profile();
        return;
    }
    const int language = Utilities::getLanguage(edition);
    // At most one run is made per start. If the first installation did not cover the RV50 folder,
    // the second flag stays unset and the following start takes the other branch.
    if (!Utilities::isCopyDefaultProfile()) {
        const int installed = installDefaultScenes(edition, language, DefaultSceneTable::Run::FirstInstallation);
        if (finishDefaultSceneRun(edition, language, DefaultSceneTable::Run::FirstInstallation, installed))
            Utilities::alreadyCopyDefaultProfile();
        else
            SettingsStore::noteDefaultProfileNotCopied();
    } else if (!SettingsStore::isCopyDefaultRV50Profile()) {
        const int installed = installDefaultScenes(edition, language, DefaultSceneTable::Run::RV50);
        if (finishDefaultSceneRun(edition, language, DefaultSceneTable::Run::RV50, installed))
            SettingsStore::alreadyCopyDefaultRV50Profile();
    }
}

bool ProfileArchives::finishDefaultSceneRun(
    const QString& edition, int languageIndex, DefaultSceneTable::Run run, int installed)
{
    // One scene is enough: with 1 of 5 archives installed the run counts as done and the other 4
    // are not tried again. An edition without folders counts as done too, or it would be searched
    // and logged at every start.
    const QStringList folders = DefaultSceneTable::folders(edition, languageIndex, run);
    if (installed > 0 || folders.isEmpty())
        return true;
    qWarning().noquote() << QStringLiteral("No default scene was installed from %1 (looked in %2): the program was "
                                           "built without its default scenes, or none could be unpacked; the next "
                                           "start looks again")
                                .arg(QDir::toNativeSeparators(m_defaultScenesFolder),
                                    folders.join(QStringLiteral(", ")));
    return false;
}

int ProfileArchives::installDefaultScenes(const QString& edition, int languageIndex, DefaultSceneTable::Run run)
{
    const QStringList names = DefaultSceneTable::archiveNames(edition, run);
    // Left empty in the RV50 run itself, so the flag is not set at the end of this method;
    // importDefaultProfile sets it after judging the result.
    const QStringList laterRunFolders = run == DefaultSceneTable::Run::FirstInstallation
        ? DefaultSceneTable::folders(edition, languageIndex, DefaultSceneTable::Run::RV50)
        : QStringList();
    int installed = 0;
    bool reachedLaterRunFolder = false;
    for (const QString& folder : DefaultSceneTable::folders(edition, languageIndex, run)) {
        // The folder name is appended directly, so m_defaultScenesFolder has to end with a slash,
        // also when it was given to the constructor.
        const QString folderPath = QDir::toNativeSeparators(m_defaultScenesFolder + folder + QLatin1Char('/'));
        reachedLaterRunFolder = reachedLaterRunFolder || laterRunFolders.contains(folder);
        // Every name is tried in each folder: 2 folders and 3 names make 6 candidates. Those that
        // do not exist are passed over silently, and the rest count only once registered.
        for (const QString& name : names) {
            const QString archivePath = folderPath + name;
            if (QFileInfo(archivePath).isFile() && installDefaultScene(archivePath))
                ++installed;
        }
    }
    // Offered once, the RV50 scenes are never offered again by the later run; a run that installed nothing offered
    // nothing.
    if (reachedLaterRunFolder && installed > 0)
        SettingsStore::alreadyCopyDefaultRV50Profile();
    return installed;
}

bool ProfileArchives::installDefaultScene(const QString& archivePath)
{
    // Unpacked in the working folder like an import, so that a start cut short leaves no half-made scene.
    const QString workFolder = importWorkFolder();
    const QString folderName = m_store.createUniqueProfileFolder(workFolder);
    if (folderName.isEmpty())
        return false;
    const QString unpackPath = ProfileFiles::joinPath(workFolder, folderName);
    const QString destination = m_store.profileFolderPath(folderName);
    const QString archiveCopy = unpackPath + QStringLiteral(".zip");
    if (!Utilities::copyFileToPath(archivePath, archiveCopy, true)) {
        qCritical().noquote() << "importDefaultProfile"
                              << "无法复制文件：" + archivePath;
        Utilities::deleteFileOrFolder(unpackPath);
        Utilities::deleteFile(archiveCopy);
        releaseWorkFolder();
        return false;
    }

    // Two flags, because they decide the cleanup: a scene that was moved but not registered has to
    // be removed from among the scenes, one that was not moved from the working folder. The
    // handlers write to these locals by reference, so the packer must be gone before this method
    // returns.
    bool moved = false;
    bool registered = false;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kDefaultSceneWaitMs);
    // Has no parent, unlike the packer of an import, because it is deleted by hand below.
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
    QObject::connect(packer, &ZipManager::unPackageFinish, &m_store, [this, &moved, &registered, folderName, quit] {
        moved = moveIntoPlace(folderName);
        registered = moved && registerDefaultScene(folderName);
        quit();
    });
    packer->unPackage(archiveCopy, unpackPath, QString(), false);
    timer.start();
    // Blocks until the archive is registered, has failed or has used up its time. The thread's
    // other events are still handled meanwhile, so code of the store can run in between.
    loop.exec();
    timer.stop();
    // Stops an unpacking that ran out of time; it takes away what it had written.
    delete packer;
    // Deleted after the packer, which may have been reading it until then. As the copy was still
    // there during moveIntoPlace, the working folder could not be removed at that point; the
    // release at the end does it.
    Utilities::deleteFile(archiveCopy);
    if (moved && !registered) {
        m_store.removeCachedProfilesUnder(destination);
        Utilities::deleteFileOrFolder(destination);
    }
    if (!moved)
        Utilities::deleteFileOrFolder(unpackPath);
    releaseWorkFolder();
    return registered;
}

bool ProfileArchives::registerDefaultScene(const QString& folderName)
{
    ProfileData profile = m_store.loadImportedProfile(folderName);
    if (profile.folderName.isEmpty() || profile.folderPath.isEmpty())
        return false;
    QJsonObject manifest = profile.manifestDocument.object();
    // Unlike an import, a default scene keeps the application binding its manifest names.
    const ProfileInformation entry(profile.folderName, profile.folderPath, profile.deviceUUID,
        m_store.getNewManifestProfileCopyName(profile.deviceUUID, profile.name),
        manifest.value(QLatin1String("AppIdentifier")).toString());
    // With the name still free, the file is left as loading left it. Otherwise the scene is
    // written again under its new name, and a failed save returns false, on which the caller
    // removes the folder.
    if (entry.name != profile.name) {
        profile.name = entry.name;
        // Writes the value just read, which also makes the key present, as an empty string, when
        // the manifest lacked it.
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
    // This refusal sends no signal. After true has been returned, sigExportProfile tells whether
    // the export succeeded.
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
    // Packing "A.vantorProfile" goes through "A.vantorProfile.zip", so an existing file at the
    // destination is not touched until the new archive is complete. A file already bearing the
    // temporary name is deleted first, so that its contents do not mix with the new archive.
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
    // The temporary archive is removed before the signal, as in the failure branch, so a receiver
    // finds just the destination file.
    Utilities::deleteFile(archivePath);
    Q_EMIT m_store.sigExportProfile(destinationPath, true);
}
