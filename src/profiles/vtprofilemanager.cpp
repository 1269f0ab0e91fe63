/*
 * Keeps scene manifests in step between the files on disk, the copies in the cache, the edits
 * waiting in memory and the scene lists. A typical edit copies a cached profile, changes its JSON,
 * saves it and then puts it back in the cache, so a refused save leaves the cache as it was. A
 * recursive mutex spans such steps, which lets these methods call one another while holding it.
 * Writes the disk refuses for a shared cause are retried from a timer. Loading a scene also
 * registers its pages and folders with the cache, where profiles are found by name and folder
 * path.
 */
#include "profiles/vtprofilemanager.h"

#include "appcore/languageutilities.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/files/storagefailure.h"
#include "platform/pathcomponent.h"
#include "profiles/actionuuids.h"
#include "profiles/manifestactions.h"
#include "profiles/manifeststore.h"
#include "profiles/profilearchives.h"
#include "profiles/profilecache.h"
#include "profiles/profilefiles.h"
#include "profiles/scenelists.h"
#include "profiles/statesdata.h"
#include "profiles/unsavedmanifests.h"
#include "profiles/utilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace ProfileFiles;

namespace {

// Written as DeviceModel into the manifests created here, for main scenes, child profiles and
// button profiles alike. The model a scene belongs to stands in DeviceUUID, and that is the field
// switchProfile compares.
const QString kChildDeviceModel = QStringLiteral("20GBA9901");
// Bound by reference, so no copy is made at start-up that would depend on the order in which
// source files initialise their globals.
const QString& kOpenChildUUID = vt::actions::kOpenChild;
const QString& kBackToParentUUID = vt::actions::kBackToParent;
// Where a folder's back-to-parent key sits on every model: the first key.
const QString kBackToParentCoordinates = QStringLiteral("0,0");

// Guards the s_instance pointer alone; the profiles themselves are under m_profileMutex. It is not
// recursive, so nothing that takes it may be called while it is held, and that includes the
// destructor.
QMutex s_instanceMutex;
// Created by the first instance() call and owned here until release() deletes it. Callers get a
// plain pointer that they must not delete or use after release().
VTProfileManager* s_instance = nullptr;

// Asks for groups of 8, 4, 4, 4 and 12 characters, which with the four hyphens makes 36, and adds
// the profile suffix. Nothing here checks that the name is free; createUniqueProfileFolder does
// that.
QString randomProfileName()
{
    return QStringLiteral("%1-%2-%3-%4-%5")
               .arg(Utilities::getRandomString(8, true, false), Utilities::getRandomString(4, true, false),
                   Utilities::getRandomString(4, true, false), Utilities::getRandomString(4, true, false),
                   Utilities::getRandomString(12, true, false))
        + kProfileSuffix;
}

// The same grouping as a profile name, but with the two flags swapped and no suffix. It is passed
// to the cache as a generator rather than called directly, so that the cache hands out the
// identifiers.
QString randomActionID()
{
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(Utilities::getRandomString(8, false, true), Utilities::getRandomString(4, false, true),
            Utilities::getRandomString(4, false, true), Utilities::getRandomString(4, false, true),
            Utilities::getRandomString(12, false, true));
}

// The first field of a main scene's manifest whose type no reader of it expects, described; empty when there is
// none. Read as they stand, such fields turn into empty values: a scene of no model, listed nowhere.
QString wronglyTypedField(const QJsonObject& manifest)
{
    struct Field
    {
        QLatin1String key;
        QJsonValue::Type type;
        bool required;
    };
    // The order of the rows decides which problem is reported when a manifest has several, because
    // the search stops at the first.
    static const Field fields[] = {
        {QLatin1String("DeviceUUID"), QJsonValue::String, true},
        {QLatin1String("Actions"), QJsonValue::Object, false},
        {QLatin1String("Name"), QJsonValue::String, false},
        {QLatin1String("AppIdentifier"), QJsonValue::String, false},
        {QLatin1String("Pages"), QJsonValue::Object, false},
    };
    for (const Field& field : fields) {
        const QJsonValue value = manifest.value(field.key);
        // Missing is acceptable for an optional field, but a field that is present with a JSON
        // null is not undefined and fails the type test below. A manifest without DeviceUUID
        // gives: "DeviceUUID" is missing, not a text. One whose Name is the number 5 gives: "Name"
        // is of another type, not a text.
        if (value.isUndefined() && !field.required)
            continue;
        if (value.type() != field.type)
            return QStringLiteral("\"%1\" is %2, not %3")
                .arg(field.key, value.isUndefined() ? QStringLiteral("missing") : QStringLiteral("of another type"),
                    field.type == QJsonValue::String ? QStringLiteral("a text") : QStringLiteral("an object"));
    }
    return QString();
}

// False, with the log line, for a manifest that wronglyTypedField finds fault with.
bool isWellTypedScene(const QString& folderPath, const QJsonObject& manifest)
{
    const QString problem = wronglyTypedField(manifest);
    if (problem.isEmpty())
        return true;
    qCritical().noquote() << "Skipped the scene" << folderPath << "because its manifest cannot be used:" << problem;
    return false;
}

} // namespace

// Wires the helpers back to this object: the manifest store delivers passwords through
// fillAnsweredPassword, and the cache turns an unread entry into a parsed profile through
// readCachedProfile. The profiles folder is brought to its native form once, because
// loadCurrentProfileData and switchProfile later compare full paths built from it as plain
// strings.
VTProfileManager::VTProfileManager(const QString& profilesFolder, QObject* parent)
    : QObject(parent)
    , m_profilesFolder(nativePath(profilesFolder))
    , m_manifests(std::make_unique<ManifestStore>(
          this, [this](const QString& actionID, const QString& password) { fillAnsweredPassword(actionID, password); }))
    , m_unsaved(std::make_unique<UnsavedManifests>())
    , m_unsavedTimer(new QTimer(this))
    , m_cache(
          std::make_unique<ProfileCache>([this](const QString& folderPath) { return readCachedProfile(folderPath); }))
    , m_sceneLists(std::make_unique<SceneLists>())
    , m_archives(std::make_unique<ProfileArchives>(*this))
{
    // Registered so that both types can be arguments of signals that are delivered through a
    // queued connection, from one thread to another.
    qRegisterMetaType<ProfileInformation>();
    qRegisterMetaType<ActionData>();
    // Single shot, because the waits differ: startUnsavedTimer starts it anew with the next wait
    // of the backoff each time.
    m_unsavedTimer->setSingleShot(true);
    connect(m_unsavedTimer, &QTimer::timeout, this, &VTProfileManager::writeUnsavedManifests);
}

VTProfileManager::~VTProfileManager()
{
    {
        // The last chance for what the disk did not take; what it refuses now is lost, and said so.
        const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
        // The list returned by paths() is a copy. Dereferencing the result of find() without a
        // test relies on the kept documents and their order changing together, so a listed path
        // has a document. A path whose profile folder was deleted is passed over without a log
        // line, since no edit of a living scene is lost with it.
        for (const QString& path : m_unsaved->paths()) {
            if (isStoredManifest(path) && !m_manifests->write(path, *m_unsaved->find(path)))
                qCritical().noquote() << "Changes to" << path << "are lost: the file could not be written";
        }
    }
    // Taken after the profile lock has been released by the inner block, so the destructor never
    // holds both locks at once. The pointer is cleared only if it still names this object:
    // release() has set it to null already, and by now another store may stand there.
    QMutexLocker locker(&s_instanceMutex);
    if (s_instance == this)
        s_instance = nullptr;
}

// Builds the store on first use, and again on the next call after release(). The object belongs to
// the thread that makes this first call, so the retry timer and the queued writes run in that
// thread's event loop.
VTProfileManager* VTProfileManager::instance()
{
    QMutexLocker locker(&s_instanceMutex);
    if (!s_instance)
        s_instance = new VTProfileManager(Utilities::getVantorProfilePath());
    return s_instance;
}

void VTProfileManager::release()
{
    VTProfileManager* store = nullptr;
    {
        QMutexLocker locker(&s_instanceMutex);
        store = s_instance;
        s_instance = nullptr;
    }
    // Deleted after the mutex is released, because the destructor locks the same mutex and would
    // otherwise wait for itself forever. With the pointer already cleared, a concurrent instance()
    // call cannot hand out the object being destroyed.
    delete store;
}

bool VTProfileManager::isPasswordAction(const QString& uuid)
{
    return ManifestStore::isPasswordAction(uuid);
}

// Joins without checking the name. The methods that create or delete folders from a name check it
// themselves, with PathComponent::isPlain or isProfileFolderName, before they touch the disk.
QString VTProfileManager::profileFolderPath(const QString& profileName) const
{
    return joinPath(m_profilesFolder, profileName);
}

// ---- the cache ----

ProfileData VTProfileManager::getProfileData(const QString& profileName, const QString& profilePath)
{
    // Looks in the cache alone, so a profile that was never loaded or created in this run is not
    // found, even if its folder exists. The empty ProfileData returned then is what callers test
    // with isEmpty() or through its empty manifest document.
    if (const std::optional<ProfileData> profile = m_cache->find(profileName, profilePath))
        return *profile;
    qCritical().noquote() << "Can not find profile";
    return ProfileData();
}

// Changes memory only. Methods that mean to keep an edit call saveProfile first and this
// afterwards; onUpdateActionTmpData calls it without a save on purpose.
void VTProfileManager::addTemporaryProfileData(const ProfileData& profileData)
{
    m_cache->put(profileData);
}

ProfileData VTProfileManager::getFolderProfileData(const QString& childProfileName, const QString& mainProfilePath)
{
    if (!childProfileName.isEmpty()) {
        if (const std::optional<ProfileData> parent = m_cache->findParentOf(childProfileName, mainProfilePath))
            return *parent;
    }
    qCritical().noquote() << "Can not find profile";
    return ProfileData();
}

void VTProfileManager::removeCachedProfilesUnder(const QString& folderPath)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    // All the profiles leave the cache before the first password is considered. Were they still
    // cached, forgetPasswordsOf would count their own identifiers as in use and delete nothing.
    for (const ProfileData& profile : m_cache->takeUnder(folderPath))
        forgetPasswordsOf(profile.manifestDocument.object());
}

// ---- manifests ----

QJsonDocument VTProfileManager::readProfile(const QString& manifestPath)
{
    // Reveal lets the manifest store consult the keychain, so the document may carry passwords in
    // clear. Code that needs only names or links reads with Keep instead.
    return readKeptOrStored(manifestPath, ManifestStore::PasswordHandling::Reveal);
}

QJsonDocument VTProfileManager::readKeptOrStored(const QString& manifestPath, ManifestStore::PasswordHandling passwords)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    // A kept edit is newer than the file, so it comes first. It is returned as it was handed to
    // saveProfile, whichever password handling was asked for.
    if (const std::optional<QJsonDocument> kept = m_unsaved->find(manifestPath))
        return *kept;
    return m_manifests->read(manifestPath, passwords);
}

bool VTProfileManager::saveProfile(const QString& manifestPath, const QJsonObject& object)
{
    return saveProfile(manifestPath, QJsonDocument(object));
}

// True means that the edit is accepted, not that it is on disk: it may be waiting in memory for a
// retry. Callers can therefore update the cache on true and must leave it alone on false. False
// comes back for a new profile that could not be written, and for an edit whose failure has no
// cause StorageFailure recognises.
bool VTProfileManager::saveProfile(const QString& manifestPath, const QJsonDocument& document)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    // Asked before the write, which may leave a new file half made.
    const bool edit = isStoredManifest(manifestPath);
    if (m_manifests->write(manifestPath, document)) {
        // forget() answers true only when this path was the last one kept. With A and B kept, a
        // successful save of A leaves B, so the retry is queued and B's own write announces the
        // end. A save of some third manifest C also triggers the retry, since it shows that the
        // disk takes writes again. Queued, the retry runs in the store's own thread and not inside
        // this call.
        if (m_unsaved->forget(manifestPath))
            announceSavingResumed();
        else if (!m_unsaved->isEmpty())
            // Writing works again: the other kept edits need not wait for their turn.
            QMetaObject::invokeMethod(this, &VTProfileManager::writeUnsavedManifests, Qt::QueuedConnection);
        return true;
    }
    // A new profile that cannot be written is not made at all; only an edit of one on disk waits in memory.
    const QString cause = edit ? StorageFailure::causeAt(manifestPath) : QString();
    if (cause.isEmpty())
        return false;
    // Only the edit that begins an outage logs and signals; later ones are kept silently, so the
    // user hears of one disk problem once. The signal goes out while the profile lock is held, so
    // a directly connected slot runs under it. Such a slot may call back into this object from the
    // same thread, because the mutex is recursive.
    if (m_unsaved->keep(manifestPath, document)) {
        qCritical().noquote() << "Scene changes are kept in memory until" << QFileInfo(manifestPath).absolutePath()
                              << "can be written:" << cause;
        Q_EMIT sigSavingStopped(QFileInfo(manifestPath).absolutePath(), cause);
    }
    // Requested for every kept edit, not just the first. That is harmless, because
    // startUnsavedTimer leaves a running timer alone, and steady editing therefore cannot push the
    // retry further away.
    scheduleUnsavedWrite();
    return true;
}

// Either form of the manifest counts: callers pass the plain file name even where the folder holds
// the package form, so testing the given path alone would take such a profile for a new one and
// refuse to keep its edit.
bool VTProfileManager::isStoredManifest(const QString& manifestPath) const
{
    const QFileInfo file(manifestPath);
    return file.isFile() || QFileInfo(joinPath(file.absolutePath(), kPackageFile)).isFile();
}

void VTProfileManager::scheduleUnsavedWrite()
{
    // From any thread: the timer is the store's.
    QMetaObject::invokeMethod(this, &VTProfileManager::startUnsavedTimer, Qt::QueuedConnection);
}

void VTProfileManager::startUnsavedTimer()
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    // Both conditions are tested here, in the timer's own thread, since the outage may have ended
    // between the queued request and this call. The next wait is drawn only when the timer really
    // starts, so ten edits during one wait use up one step of the backoff. The waits are bounded
    // by 2000 ms and 300000 ms.
    if (!m_unsaved->isEmpty() && !m_unsavedTimer->isActive())
        m_unsavedTimer->start(m_unsaved->backoff().next());
}

void VTProfileManager::writeUnsavedManifests()
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    if (m_unsaved->isEmpty())
        return;
    // Runs over a copy of the list, so forget() may shorten the original inside the loop. The
    // oldest edit goes first.
    for (const QString& path : m_unsaved->paths()) {
        // A profile deleted meanwhile has nothing left to save its edit into.
        const bool written = !isStoredManifest(path) || m_manifests->write(path, *m_unsaved->find(path));
        // The disk's own cause is said once already; a retry that fails adds no line of its own.
        if (!written) {
            // Stops at the first refusal, because kept edits failed for a cause their files share
            // and the rest would most likely fail too. The refused edit and those after it stay
            // kept, in their order, for the next turn.
            scheduleUnsavedWrite();
            return;
        }
        // Also reached for a profile whose folder is gone: its edit is dropped, and if it was the
        // last one the outage ends with it.
        if (m_unsaved->forget(path))
            announceSavingResumed();
    }
}

void VTProfileManager::announceSavingResumed()
{
    qInfo().noquote() << "The scene changes kept in memory are saved now";
    Q_EMIT sigSavingResumed();
}

// Fills a profile from the document without reading the manifest again. Fields that are absent or
// of another type become empty texts or 0, so callers that must refuse such manifests check them
// first. The serial number is not part of a manifest and stays empty; createProfile and
// createBtnProfile set it themselves.
ProfileData VTProfileManager::profileFromManifest(const QString& folderPath, const QJsonDocument& document) const
{
    const QJsonObject manifest = document.object();
    ProfileData profile;
    profile.folderPath = nativePath(folderPath);
    profile.folderName = QFileInfo(profile.folderPath).fileName();
    // The package form wins when the folder holds it, and later saves that use manifestPath then
    // name that file.
    profile.manifestPath = joinPath(profile.folderPath,
        QFileInfo::exists(joinPath(profile.folderPath, kPackageFile)) ? kPackageFile : kManifestFile);
    profile.manifestDocument = document;
    profile.deviceModel = manifest.value(QLatin1String("DeviceModel")).toString();
    profile.deviceUUID = manifest.value(QLatin1String("DeviceUUID")).toString();
    profile.name = manifest.value(QLatin1String("Name")).toString();
    profile.version = manifest.value(QLatin1String("Version")).toString();
    profile.themeBackground = manifest.value(QLatin1String("ThemeBackground")).toString();
    profile.themeBackgroundCover = manifest.value(QLatin1String("ThemeBackgroundCover")).toString();
    profile.themeBackgroundRotateAngle = manifest.value(QLatin1String("ThemeBackgroundRotateAngle")).toInt(0);
    return profile;
}

// Deletes the keychain passwords of a manifest's actions, except those that some cached profile
// still uses. The cache must therefore show the new state before this is called: the manifest
// taken out, or its version without the action put in. Called earlier, it would find the
// identifiers in use and keep the passwords.
void VTProfileManager::forgetPasswordsOf(const QJsonObject& manifest)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    const QStringList forgotten = ManifestStore::passwordActionIDs(manifest);
    // Leaves before the identifiers of the whole cache are gathered, which is wasted work for a
    // manifest without password actions.
    if (forgotten.isEmpty())
        return;
    // An action that moved to another key or profile keeps its identifier, and with it its password.
    const QSet<QString> stillUsed = m_cache->actionIDsInUse();
    for (const QString& actionID : forgotten) {
        if (!stillUsed.contains(actionID))
            m_manifests->deletePassword(actionID);
    }
}

void VTProfileManager::fillAnsweredPassword(const QString& actionID, const QString& password)
{
    {
        const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
        // Goes through every cached profile and not just one, since copies of an action with this
        // identifier may sit in several. The inner callback returns true for an action it changed,
        // and a profile gets a new document only if one of its actions did. Only the cache is
        // filled; nothing is written to disk here.
        m_cache->updateEach([&actionID, &password](ProfileData& profile) {
            QJsonObject manifest = profile.manifestDocument.object();
            const bool filled = ManifestActions::forEach(manifest, [&actionID, &password](QJsonObject& action) {
                if (!isPasswordAction(action.value(QLatin1String("UUID")).toString())
                    || action.value(QLatin1String("ActionID")).toString() != actionID)
                    return false;
                QJsonObject settings = action.value(QLatin1String("Settings")).toObject();
                // A password typed in meanwhile is the one that counts.
                if (!settings.value(QLatin1String("pastedText")).toString().isEmpty())
                    return false;
                settings.insert(QStringLiteral("pastedText"), password);
                action.insert(QStringLiteral("Settings"), settings);
                return true;
            });
            if (filled)
                profile.manifestDocument = QJsonDocument(manifest);
        });
    }
    // Sent after the block has given up its lock, so that listeners need not run under it. It is
    // sent even when no action was filled, for instance because the user had typed a password
    // meanwhile.
    Q_EMIT sigActionPasswordAnswered(actionID);
}

ActionPasswordReads::State VTProfileManager::findActionPassword(const QString& actionID, QString& password)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    // The state returned is the one found before the keychain is asked again. A caller that gets
    // None therefore has no password yet; a later answer comes through fillAnsweredPassword and
    // its signal, not through the reference passed here.
    const ActionPasswordReads::State state = m_manifests->findPassword(actionID, password);
    if (state == ActionPasswordReads::State::None)
        m_manifests->askAgainForPassword(actionID);
    return state;
}

// ---- names and identifiers ----

QString VTProfileManager::createUniqueProfileFolder(const QString& parentFolder)
{
    // Makes the parent as well when it is missing, and succeeds when it exists. This is how the
    // child folder of a scene comes back if it was removed.
    QDir parent(parentFolder);
    if (!parent.mkpath(QStringLiteral("."))) {
        if (!StorageFailure::report(parentFolder, QStringLiteral("scenes")))
            qCritical().noquote() << "无法创建配置文件夹：" + parentFolder;
        return QString();
    }
    // A name drawn again and again is astronomically unlikely; the bound only guards against a folder that refuses
    // every new entry.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = randomProfileName();
        if (QFileInfo::exists(parent.filePath(name)))
            continue;
        // The folder is made and not just named, which reserves the name. mkdir also fails for a
        // folder that exists, so a name that appears between the check above and this line costs
        // one of the 16 attempts and is never shared. The result is the bare name; callers join it
        // to the parent themselves.
        if (parent.mkdir(name))
            return name;
    }
    if (!StorageFailure::report(parentFolder, QStringLiteral("scenes")))
        qCritical().noquote() << "无法创建配置文件夹：" + parentFolder;
    return QString();
}

QString VTProfileManager::getNewVTProfileName(const QString& parentProfileName)
{
    // An empty parent means a new main scene directly in the profiles folder; any other name means
    // a page or folder inside that scene's child folder. The folder exists on return, so a caller
    // that fails afterwards has to delete it.
    if (parentProfileName.isEmpty())
        return createUniqueProfileFolder(m_profilesFolder);
    const QString parentPath = profileFolderPath(parentProfileName);
    // The scene must exist already. Without this test, createUniqueProfileFolder would build the
    // whole missing path and leave a child profile under a scene that has no manifest.
    if (!PathComponent::isPlain(parentProfileName) || !QFileInfo(parentPath).isDir()) {
        qCritical().noquote() << "无法创建配置文件夹：" + joinPath(parentPath, kChildFolder);
        return QString();
    }
    return createUniqueProfileFolder(joinPath(parentPath, kChildFolder));
}

QString VTProfileManager::getTheUniqueActionID()
{
    return m_cache->issueActionID(randomActionID);
}

QString VTProfileManager::getCustomImagesName(const QString& profileFolderPath, const QString& suffix)
{
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9_+-]+$"));
    // The suffix comes without its dot: "png" passes, while ".png" and "a/b" are refused. Keeping
    // out separators and dots ensures that the result is a plain file name with a single dot in
    // it.
    if (!plainSuffix.match(suffix).hasMatch()) {
        qCritical().noquote() << "getCustomImagesName"
                              << "图片后缀无效：" + suffix;
        return QString();
    }
    const QDir images(joinPath(profileFolderPath, kImagesFolder));
    // Listed once, before the loop, and a missing images folder simply gives an empty list. The
    // file is not created here, so the name is free at this moment but not reserved.
    const QStringList entries
        = images.exists() ? images.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) : QStringList();
    // Compares stems, so that a new image never shares one with a file of another type. The stem
    // "abc" is taken by "abc" and by "abc.jpg", but not by "abcd.jpg".
    auto isTaken = [&entries](const QString& stem) {
        return std::any_of(entries.cbegin(), entries.cend(),
            [&stem](const QString& entry) { return entry == stem || entry.startsWith(stem + QLatin1Char('.')); });
    };
    QString stem;
    do {
        stem = Utilities::getRandomString(27, true, false);
    } while (isTaken(stem));
    return stem + QLatin1Char('.') + suffix;
}

// ---- creating and deleting profiles ----

ProfileData VTProfileManager::createProfile(const QString& modelKey, const QString& serialNumber)
{
    // Held from the choice of the name to its entry in the scene list, so that two calls at the
    // same time cannot both pick the same number.
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    const QString folderName = getNewVTProfileName(QString());
    if (folderName.isEmpty())
        return ProfileData();
    const QString folderPath = profileFolderPath(folderName);
    QDir folder(folderPath);
    // Both subfolders are made before the manifest. On failure the whole folder goes, because
    // getNewVTProfileName had already created it and an unfinished one would be met by the next
    // listing of the profiles folder.
    if (!folder.mkdir(kChildFolder) || !folder.mkdir(kImagesFolder)) {
        qCritical().noquote() << "无法创建配置文件夹：" + folderPath;
        Utilities::deleteFileOrFolder(folderPath);
        return ProfileData();
    }

    // A new scene is named "<Scene> n" with the first n that no scene of the model bears.
    const QString sceneWord
        = LanguageUtilities::instance()->getTranslation(QStringLiteral("Scene"), QStringLiteral("场景"));
    QString name;
    // Counting starts one above the number of listed scenes, not at 1. With two scenes named
    // "Scene 1" and "Scene 3" it begins at 3, finds that taken and settles on 4; the gap at 2 is
    // not filled.
    for (int n = m_sceneLists->count(modelKey) + 1;; ++n) {
        name = QStringLiteral("%1 %2").arg(sceneWord).arg(n);
        if (!existedProfileName(ProfileInformation(QString(), QString(), modelKey, name, QString())))
            break;
    }

    QJsonObject manifest {
        {QStringLiteral("Actions"), QJsonObject()},
        {QStringLiteral("DeviceModel"), kChildDeviceModel},
        {QStringLiteral("DeviceUUID"), modelKey},
        {QStringLiteral("Name"), name},
        {QStringLiteral("Version"), QStringLiteral("1.0")},
    };
    const ModelCatalogue::Model& model = ModelCatalogue::instance().modelOrBlank(modelKey);
    // A scene with pages is its own first page, so its folder name stands both in the list and as
    // the current page. Models without scene pages get no Pages object at all, and loadProfile
    // then has nothing to check.
    if (model.scenePages) {
        manifest.insert(QStringLiteral("Pages"),
            QJsonObject {{QStringLiteral("Current"), folderName}, {QStringLiteral("Pages"), QJsonArray {folderName}}});
    }
    if (model.themeBackground) {
        manifest.insert(QStringLiteral("ThemeBackground"), QString());
        manifest.insert(QStringLiteral("ThemeBackgroundCover"), QString());
        manifest.insert(QStringLiteral("ThemeBackgroundRotateAngle"), 0);
    }
    const QString manifestPath = joinPath(folderPath, kManifestFile);
    // The manifest is new, so a refused write is not kept in memory, and the folder can be deleted
    // without an edit waiting for it.
    if (!saveProfile(manifestPath, manifest)) {
        Utilities::deleteFileOrFolder(folderPath);
        return ProfileData();
    }
    ProfileData profile = profileFromManifest(folderPath, QJsonDocument(manifest));
    // Lives in the cached profile only. A profile that is read again from its manifest has an
    // empty serial number.
    profile.serialNumber = serialNumber;
    addTemporaryProfileData(profile);
    // Listed at once, so that every view that rebuilds from the scene lists shows the new scene.
    insertManifestProfileName(ProfileInformation(folderName, profile.folderPath, modelKey, name, QString()));
    return profile;
}

// Shared by pages and folder actions. Children lie side by side in the child folder of the main
// scene, however deep they are nested for the user; the nesting exists only in the ProfileUUID
// links of their keys. Nothing links to the new profile yet: the caller must add it to the Pages
// object or to a key. The operation text serves just to mark the log lines.
ProfileData VTProfileManager::createChildProfile(
    const QString& modelKey, const QString& mainProfileName, const QJsonObject& actions, const char* operation)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    if (mainProfileName.isEmpty()) {
        qCritical().noquote() << operation << "主配置文件名为空";
        return ProfileData();
    }
    if (!isProfileFolderName(mainProfileName)) {
        qCritical().noquote() << operation << "配置文件名无效：" + mainProfileName;
        return ProfileData();
    }
    if (!VTCoreConfiguration::isSupportThisDevice(modelKey)) {
        qCritical().noquote() << operation << "不支持的设备：" + modelKey;
        return ProfileData();
    }
    const QString folderName = getNewVTProfileName(mainProfileName);
    if (folderName.isEmpty())
        return ProfileData();
    // getNewVTProfileName returns a bare name, so the path is put together here in the same way as
    // there: scene folder, child folder, name.
    const QString folderPath = joinPath(joinPath(profileFolderPath(mainProfileName), kChildFolder), folderName);
    if (!QDir(folderPath).mkdir(kImagesFolder)) {
        qCritical().noquote() << operation << "无法创建配置文件夹：" + folderPath;
        Utilities::deleteFileOrFolder(folderPath);
        return ProfileData();
    }
    const QJsonObject manifest {
        {QStringLiteral("Actions"), actions},
        {QStringLiteral("DeviceModel"), kChildDeviceModel},
        {QStringLiteral("DeviceUUID"), modelKey},
        {QStringLiteral("Name"), QString()},
        {QStringLiteral("Version"), QStringLiteral("1.0")},
    };
    if (!saveProfile(joinPath(folderPath, kManifestFile), manifest)) {
        Utilities::deleteFileOrFolder(folderPath);
        return ProfileData();
    }
    const ProfileData profile = profileFromManifest(folderPath, QJsonDocument(manifest));
    addTemporaryProfileData(profile);
    return profile;
}

ProfileData VTProfileManager::createPageProfile(
    const QString& modelKey, const QString& mainProfileName, const QJsonObject& actions)
{
    return createChildProfile(modelKey, mainProfileName, actions, "createPageProfile");
}

// Returns the name and folder of the model's button profile, making it if needed, so it can be
// called repeatedly. The name is fixed, "btn_" followed by the model key, and not random, because
// onInsertAction finds the profile by that name. Both parts of the result are empty on failure.
QPair<QString, QString> VTProfileManager::createBtnProfile(const QString& modelKey, const QString& serialNumber)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    const QString name = QStringLiteral("btn_") + modelKey;
    if (modelKey.isEmpty() || !PathComponent::isPlain(name)) {
        qCritical().noquote() << "createBtnProfile"
                              << "设备型号无效：" + modelKey;
        return {};
    }
    const QString folderPath = profileFolderPath(name);
    const QString manifestPath = joinPath(folderPath, kManifestFile);
    // Already cached: returned as it stands, and the serial number passed in this time is not
    // applied.
    if (m_cache->contains(name, folderPath))
        return qMakePair(name, folderPath);
    QJsonDocument document;
    if (QFileInfo::exists(manifestPath) || QFileInfo::exists(joinPath(folderPath, kPackageFile)))
        document = readProfile(manifestPath);
    if (!document.isObject()) {
        const QJsonObject manifest {
            {QStringLiteral("Actions"), QJsonObject()},
            {QStringLiteral("DeviceModel"), kChildDeviceModel},
            {QStringLiteral("DeviceUUID"), modelKey},
            {QStringLiteral("Name"), QString()},
            {QStringLiteral("Version"), QStringLiteral("1.0")},
        };
        // mkpath makes the profile folder together with its images folder and succeeds if they
        // exist. A button profile gets no child folder, and it is not entered in the scene lists.
        if (!QDir(folderPath).mkpath(kImagesFolder) || !saveProfile(manifestPath, manifest)) {
            qCritical().noquote() << "无法创建配置文件夹：" + folderPath;
            return {};
        }
        document = QJsonDocument(manifest);
    }
    ProfileData profile = profileFromManifest(folderPath, document);
    profile.serialNumber = serialNumber;
    addTemporaryProfileData(profile);
    return qMakePair(name, folderPath);
}

ProfileData VTProfileManager::createFolderActionProfile(const QString& modelKey, const QString& sceneName)
{
    // The back-to-parent key looks like the catalogue's entry of that action when the built-in plugin is at hand.
    const QString pluginFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/plugins/")
        + kBackToParentUUID + QStringLiteral(".vtPlugin");
    ActionData back;
    for (const QJsonValue& entry : Utilities::getManifestJsonData(QDir::toNativeSeparators(pluginFolder))
                                       .value(QLatin1String("Actions"))
                                       .toArray()) {
        if (entry.toObject().value(QLatin1String("UUID")).toString() == kBackToParentUUID)
            back = ActionData(entry.toObject());
    }
    // Without the plugin's entry the key would have no state and so nothing to show; one default
    // state with the software's font stands in.
    if (back.states.isEmpty())
        back.states.append(StatesData::newState(Utilities::getSoftwareDefaultFontFamily()).toJsonObject());
    // Set after the catalogue entry has been taken over, because that assignment replaces the
    // whole record. The fresh identifier keeps this key apart from the other back-to-parent keys.
    back.uuid = kBackToParentUUID;
    back.actionID = getTheUniqueActionID();
    back.controller = QStringLiteral("Keypad");
    // The way back: the key's ProfileUUID names the main scene in whose child folder the new
    // profile is created.
    back.settings = QJsonObject {{QStringLiteral("ProfileUUID"), sceneName}};

    QJsonObject actions;
    actions.insert(kBackToParentCoordinates, Utilities::getActionDataObject(back));
    return createChildProfile(modelKey, sceneName, actions, "createFolderActionProfile");
}

// Deletes a folder profile together with those it opens, directly or through others. If F1 has a
// key that opens F2, the list starts as F1; reading F1 adds F2, F1 is deleted, then F2 is treated
// the same way. A folder that cannot be deleted makes the result false but does not stop the rest.
bool VTProfileManager::deleteFolderActionProfile(const QString& childProfileName, const QString& sceneName)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    if (!PathComponent::isPlain(childProfileName) || !isProfileFolderName(sceneName)) {
        qCritical().noquote() << "deleteFolderActionProfile"
                              << "配置文件名无效：" + childProfileName << sceneName;
        return false;
    }
    const QString childrenFolder = joinPath(profileFolderPath(sceneName), kChildFolder);
    QStringList pending {childProfileName};
    QSet<QString> visited;
    bool ok = true;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        // Folders may link to each other, or two keys may open the same one. Without this test, a
        // pair that open one another would keep the loop going for ever.
        if (visited.contains(name))
            continue;
        visited.insert(name);
        const QString path = joinPath(childrenFolder, name);
        QJsonObject manifest;
        // The manifest must be read before its folder is deleted, since it is the only place that
        // names the nested folders. The cached copy comes first; the file is read without the
        // keychain, as only links and identifiers are needed.
        if (const std::optional<ProfileData> cached = m_cache->find(name, path))
            manifest = cached->manifestDocument.object();
        if (manifest.isEmpty() && QFileInfo(path).isDir())
            manifest = m_manifests->read(joinPath(path, kManifestFile), ManifestStore::PasswordHandling::Keep).object();
        ManifestActions::forEachConst(manifest, [&pending](const QJsonObject& action) {
            if (action.value(QLatin1String("UUID")).toString() != kOpenChildUUID)
                return;
            const QString child
                = action.value(QLatin1String("Settings")).toObject().value(QLatin1String("ProfileUUID")).toString();
            // The name is joined to a path that will be deleted, so it has to be a single path
            // component. Anything else, an empty name included, is left out.
            if (PathComponent::isPlain(child))
                pending.append(child);
        });
        removeCachedProfilesUnder(path);
        // Needed in addition to the line above, which covers only profiles that were cached. This
        // one also handles a manifest that was read from its file just now.
        forgetPasswordsOf(manifest);
        // A folder that is already gone counts as deleted, so repeating an interrupted deletion
        // succeeds.
        if (QFileInfo::exists(path) && !Utilities::deleteFileOrFolder(path)) {
            qCritical().noquote() << "无法删除配置文件夹：" + path;
            ok = false;
        }
    }
    return ok;
}

// Copies a folder profile and the folders it opens into another scene, or into the same one,
// giving every copied action a new identifier and redirecting the links between the copies. The
// cache learns of the copies only after all of them are saved.
bool VTProfileManager::pasteFolderActionVTProfile(const QString& sourceMainProfilePath, const QString& childProfileName,
    const QString& targetMainProfilePath, const QString& newChildProfileName)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    if (!PathComponent::isPlain(childProfileName) || !PathComponent::isPlain(newChildProfileName)
        || sourceMainProfilePath.isEmpty() || targetMainProfilePath.isEmpty()) {
        qCritical().noquote() << "pasteFolderActionVTProfile"
                              << "配置文件名无效：" + childProfileName << newChildProfileName;
        return false;
    }
    const QString sourceChildren = joinPath(nativePath(sourceMainProfilePath), kChildFolder);
    const QString targetChildren = joinPath(nativePath(targetMainProfilePath), kChildFolder);

    QList<QPair<QString, QString>> pending {qMakePair(childProfileName, newChildProfileName)};
    // Maps each source folder to its copy. It is seeded with the first pair, so a link back to the
    // starting folder finds its copy, and a folder opened by two keys is copied once with both
    // keys pointing to that copy.
    QHash<QString, QString> renamed {{childProfileName, newChildProfileName}};
    QStringList createdFolders;
    QList<ProfileData> copies;
    bool ok = true;
    while (ok && !pending.isEmpty()) {
        const QPair<QString, QString> next = pending.takeFirst();
        const QString sourceName = next.first;
        const QString targetName = next.second;
        const QString sourcePath = joinPath(sourceChildren, sourceName);
        const QString targetPath = joinPath(targetChildren, targetName);
        // Notes only the folders made during this call. The top one is named by the caller and
        // stays in place on failure, so removing it is up to the caller.
        if (targetName != newChildProfileName)
            createdFolders.append(targetPath);
        if (!QFileInfo(sourcePath).isDir() || !Utilities::copyDirectoryFiles(sourcePath, targetPath, true)) {
            qCritical().noquote() << "无法复制配置文件夹：" + sourcePath;
            ok = false;
            break;
        }
        // Read from the copy with passwords revealed, while the actions still carry their old
        // identifiers, since a password is looked up by identifier. After the renewal below, the
        // old entry could no longer be found.
        QJsonObject manifest = readProfile(joinPath(targetPath, kManifestFile)).object();
        if (manifest.isEmpty()) {
            ok = false;
            break;
        }
        ManifestActions::forEach(manifest, [&](QJsonObject& action) {
            // Two actions with one identifier would share one keychain entry, and changing or
            // deleting the password of the copy would affect the original.
            action.insert(QStringLiteral("ActionID"), getTheUniqueActionID());
            const QString uuid = action.value(QLatin1String("UUID")).toString();
            QJsonObject settings = action.value(QLatin1String("Settings")).toObject();
            const QString linked = settings.value(QLatin1String("ProfileUUID")).toString();
            // A link whose source folder is missing is left as it is, rather than making the whole
            // paste fail.
            if (uuid == kOpenChildUUID && PathComponent::isPlain(linked)
                && QFileInfo(joinPath(sourceChildren, linked)).isDir()) {
                if (!renamed.contains(linked)) {
                    const QString fresh = createUniqueProfileFolder(targetChildren);
                    if (fresh.isEmpty()) {
                        // The walk goes on to the next action in spite of the failure; ok is
                        // tested right after it, so this half-changed manifest is never saved.
                        ok = false;
                        return true;
                    }
                    renamed.insert(linked, fresh);
                    pending.append(qMakePair(linked, fresh));
                }
                settings.insert(QStringLiteral("ProfileUUID"), renamed.value(linked));
            } else if (uuid == kBackToParentUUID && renamed.contains(linked)) {
                // Parents are copied before the folders they open, so the parent's new name is
                // known here. If A is pasted as A2 and opens B, which becomes B2, a key in B that
                // leads back to A is changed to A2. A link to something outside the copied set
                // keeps its value.
                settings.insert(QStringLiteral("ProfileUUID"), renamed.value(linked));
            }
            action.insert(QStringLiteral("Settings"), settings);
            return true;
        });
        if (!ok || !saveProfile(joinPath(targetPath, kManifestFile), manifest)) {
            ok = false;
            break;
        }
        copies.append(profileFromManifest(targetPath, QJsonDocument(manifest)));
    }
    // Files are removed, but the cache needs no repair, because the copies were collected apart
    // and none has been added yet.
    if (!ok) {
        for (const QString& folder : std::as_const(createdFolders))
            Utilities::deleteFileOrFolder(folder);
        return false;
    }
    for (const ProfileData& copy : std::as_const(copies))
        addTemporaryProfileData(copy);
    return true;
}

// Deletes the folder, the cached profiles under it and their passwords. The scene list is not
// touched here; removeManifestProfileName takes the entry out.
bool VTProfileManager::deleteProfile(const QString& profileName)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    if (!PathComponent::isPlain(profileName)) {
        qCritical().noquote() << "deleteProfile"
                              << "配置文件名无效：" + profileName;
        return false;
    }
    const QString folderPath = profileFolderPath(profileName);
    // Done before the folder check, so a scene whose folder has already vanished also leaves the
    // cache. An edit still waiting in memory needs no step here: the next retry finds no stored
    // manifest and drops it.
    removeCachedProfilesUnder(folderPath);
    if (!QFileInfo(folderPath).isDir()) {
        qCritical().noquote() << "文件不存在：" + folderPath;
        return false;
    }
    if (!Utilities::deleteFileOrFolder(folderPath)) {
        qCritical().noquote() << "无法删除配置文件夹：" + folderPath;
        return false;
    }
    return true;
}

// ---- the current scene and its pages ----

QString VTProfileManager::getCurrentMainVTProfileName()
{
    QString name;
    QString path;
    Utilities::getDeviceConfig(Utilities::getCurrentDevice(), name, path);
    return name;
}

QString VTProfileManager::getCurrentMainVTProfilePath()
{
    QString name;
    QString path;
    Utilities::getDeviceConfig(Utilities::getCurrentDevice(), name, path);
    return path;
}

QStringList VTProfileManager::getAllPageVTProfileNames()
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    const QString mainPath = getCurrentMainVTProfilePath();
    if (mainPath.isEmpty())
        return {};
    // Only the page names are wanted, so the manifest is read without asking the keychain for
    // passwords.
    return pageNamesOf(
        m_manifests->read(joinPath(mainPath, kManifestFile), ManifestStore::PasswordHandling::Keep).object());
}

QStringList VTProfileManager::getAllPageVTProfilePaths()
{
    const QString mainPath = nativePath(getCurrentMainVTProfilePath());
    const QStringList names = getAllPageVTProfileNames();
    QStringList paths;
    // The first page is the scene's own folder and the others lie in its child folder: the names S
    // and P give the scene's path and then P inside the child folder. This relies on the scene
    // standing first in its Pages list, as createProfile writes it. Without a current scene there
    // are no names, and the result is empty.
    for (int i = 0; i < names.size(); ++i)
        paths.append(i == 0 ? mainPath : joinPath(joinPath(mainPath, kChildFolder), names.at(i)));
    return paths;
}

// ---- loading scenes ----

QStringList VTProfileManager::getAllMainVTProfileNames()
{
    // Unsorted: the order is made below.
    QFileInfoList folders = QDir(m_profilesFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                      [](const QFileInfo& folder) { return !isProfileFolderName(folder.fileName()); }),
        folders.end());
    // Oldest first, so that scenes are listed in the order they were made. Each folder's time is taken once: made
    // for every comparison, the times (converted to local time each) were most of the sorting of a thousand scenes.
    struct Made
    {
        qint64 msecs;
        QString name;
    };
    std::vector<Made> made;
    made.reserve(size_t(folders.size()));
    for (const QFileInfo& folder : std::as_const(folders)) {
        // Not every file system records when a folder was made; the time of its last change is the
        // fallback there.
        const QDateTime born = folder.birthTime();
        made.push_back({(born.isValid() ? born : folder.lastModified()).toMSecsSinceEpoch(), folder.fileName()});
    }
    // Folders copied together can share a time. The name then decides, so the order is the same on
    // every start; std::sort alone promises nothing for equal elements.
    std::sort(made.begin(), made.end(),
        [](const Made& a, const Made& b) { return a.msecs != b.msecs ? a.msecs < b.msecs : a.name < b.name; });
    QStringList names;
    names.reserve(qsizetype(made.size()));
    for (const Made& folder : made)
        names.append(folder.name);
    return names;
}

QJsonDocument VTProfileManager::readManifestForCache(const QString& manifestPath)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    // An edit still waiting in memory is newer than the file and is used as it is. The move of
    // clear passwords below is skipped for it, because its writing belongs to the retry.
    if (const std::optional<QJsonDocument> kept = m_unsaved->find(manifestPath))
        return *kept;
    bool clearPassword = false;
    const QJsonDocument document
        = m_manifests->read(manifestPath, ManifestStore::PasswordHandling::Reveal, &clearPassword);
    // A password still in clear on disk moves to the keychain now, before anything can copy or export the folder;
    // while the keychain cannot take it the file stays as it is, so the password is not lost.
    if (clearPassword)
        m_manifests->write(manifestPath, document, true);
    return document;
}

void VTProfileManager::loadChildProfiles(const QString& mainFolderPath)
{
    for (const QFileInfo& child : childProfileFolders(mainFolderPath)) {
        // Pages and folders are parsed when first shown; start-up only reads them.
        QByteArray actionIDs;
        // The identifiers collected on the way go into the unread entry, so the cache knows them
        // before it has parsed the manifest.
        if (ManifestStore::canDeferReading(joinPath(child.filePath(), kManifestFile), actionIDs)) {
            m_cache->putUnread(child.fileName(), child.filePath(), actionIDs);
            continue;
        }
        // A manifest that cannot be deferred is read at once. One that gives no usable profile is
        // left out, and loading continues with the next child.
        const ProfileData profile = readCachedProfile(child.filePath());
        if (!profile.isEmpty())
            addTemporaryProfileData(profile);
    }
}

// Used both while loading children and as the cache's way to parse an unread entry later. It
// returns the profile without caching it, and an empty one when the file holds no JSON object.
ProfileData VTProfileManager::readCachedProfile(const QString& folderPath)
{
    const QJsonDocument document = readManifestForCache(joinPath(folderPath, kManifestFile));
    return document.isObject() ? profileFromManifest(folderPath, document) : ProfileData();
}

// Loads a main scene and its children into the cache and returns it parsed, even if the cache
// keeps it unread. The checks run from cheap to costly: the name, the place of the folder, the
// file, then its field types. The scene lists are not changed here.
ProfileData VTProfileManager::loadProfile(const QString& profileName)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    if (!isProfileFolderName(profileName)) {
        qCritical().noquote() << "无法识别当前配置文件";
        return ProfileData();
    }
    const QString folderPath = profileFolderPath(profileName);
    if (!staysInside(folderPath, m_profilesFolder))
        return ProfileData();
    const QJsonDocument document = readManifestForCache(joinPath(folderPath, kManifestFile));
    if (!document.isObject()) {
        qCritical().noquote() << "无法识别当前配置文件";
        return ProfileData();
    }
    QJsonObject manifest = document.object();
    if (!isWellTypedScene(folderPath, manifest))
        return ProfileData();
    QJsonObject pages = manifest.value(QLatin1String("Pages")).toObject();
    bool fileHoldsManifest = true;
    if (!pages.isEmpty()) {
        const QString current = pages.value(QLatin1String("Current")).toString();
        QJsonArray list = pages.value(QLatin1String("Pages")).toArray();
        // Repairs a page list whose current page is missing or unknown: this scene becomes the
        // first page and the current one. In a scene N with Current "X" and the pages "A" and "B",
        // Current becomes N and the list N, "B". Without it, the scene would open on a page that
        // does not exist.
        if (current.isEmpty() || !pageNamesOf(manifest).contains(current)) {
            pages.insert(QStringLiteral("Current"), profileName);
            if (list.isEmpty())
                list.append(profileName);
            else
                list.replace(0, profileName);
            pages.insert(QStringLiteral("Pages"), list);
            manifest.insert(QStringLiteral("Pages"), pages);
            // False when the repair was refused for good. The file then still holds the old list,
            // so the profile must stay parsed in the cache; as an unread entry it would come back
            // unrepaired. An edit kept in memory returns true, which is fine, because reading it
            // again finds the kept version.
            fileHoldsManifest = saveProfile(joinPath(folderPath, kManifestFile), manifest);
        }
    }
    const ProfileData profile = profileFromManifest(folderPath, QJsonDocument(manifest));
    // Parsed, a scene's keys take several times the size of its file, for every scene; they are parsed again when
    // first shown. A scene with a password action stays parsed, so that its keychain entries are read only once.
    if (fileHoldsManifest && !ManifestStore::hasPasswordAction(manifest))
        m_cache->putUnread(profile.folderName, profile.folderPath, ProfileCache::actionIDLines(manifest));
    else
        addTemporaryProfileData(profile);
    loadChildProfiles(folderPath);
    return profile;
}

// Takes a scene folder already unpacked into the profiles folder and makes it this machine's own.
// The identifiers of the scene and its children are replaced before anything enters the cache, so
// foreign identifiers never count as in use here.
ProfileData VTProfileManager::loadImportedProfile(const QString& folderName)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    const QString folderPath = profileFolderPath(folderName);
    // Read without the keychain: an archive's identifiers are strangers here, even when they match one of ours.
    const QJsonDocument document = isProfileFolderName(folderName)
        ? m_manifests->read(joinPath(folderPath, kManifestFile), ManifestStore::PasswordHandling::Keep)
        : QJsonDocument();
    if (!document.isObject()) {
        qCritical().noquote() << "无法识别当前配置文件";
        return ProfileData();
    }
    QJsonObject manifest = document.object();
    if (!isWellTypedScene(folderPath, manifest))
        return ProfileData();
    renewActionIdentifiers(manifest);
    // Rewrites the children's files, and so has to come before loadChildProfiles, which takes the
    // identifiers from those files.
    renewChildActionIdentifiers(folderPath);
    QJsonObject pages = manifest.value(QLatin1String("Pages")).toObject();
    QJsonArray list = pages.value(QLatin1String("Pages")).toArray();
    if (!list.isEmpty()) {
        // The archive's own folder name is gone: page 1 becomes this folder, and "Current" follows it unless it
        // named another page.
        const QString formerFirst = list.at(0).toString();
        // For an archive with the pages "OLD" and "P2", imported as NEW, the list becomes NEW,
        // "P2". Current follows to NEW if it was "OLD", empty or not in the list, and stays if it
        // was "P2". The former first name has to be read before this line overwrites it.
        list.replace(0, folderName);
        pages.insert(QStringLiteral("Pages"), list);
        const QString current = pages.value(QLatin1String("Current")).toString();
        if (current.isEmpty() || current == formerFirst || !list.contains(QJsonValue(current)))
            pages.insert(QStringLiteral("Current"), folderName);
        manifest.insert(QStringLiteral("Pages"), pages);
    }
    saveProfile(joinPath(folderPath, kManifestFile), manifest);
    const ProfileData profile = profileFromManifest(folderPath, QJsonDocument(manifest));
    addTemporaryProfileData(profile);
    loadChildProfiles(folderPath);
    return profile;
}

void VTProfileManager::renewActionIdentifiers(QJsonObject& manifest)
{
    // A shared scene carries the identifiers of the machine it came from; kept, they would tie its actions to the
    // keychain entries (the passwords) of actions already here, and an archive imported twice would share them.
    qsizetype count = 0;
    // Counted first, so that the new identifiers are issued in one batch instead of one request
    // for each action. Both walks must visit the same actions: the second takes one identifier per
    // visit, and an extra visit would read past the end of the list.
    ManifestActions::forEachConst(manifest, [&count](const QJsonObject&) { ++count; });
    const QStringList fresh = m_cache->issueActionIDs(count, randomActionID);
    qsizetype next = 0;
    ManifestActions::forEach(manifest, [&fresh, &next](QJsonObject& action) {
        action.insert(QStringLiteral("ActionID"), fresh.at(next++));
        return true;
    });
}

void VTProfileManager::renewChildActionIdentifiers(const QString& mainFolderPath)
{
    for (const QFileInfo& child : childProfileFolders(mainFolderPath)) {
        const QString manifestPath = joinPath(child.filePath(), kManifestFile);
        QJsonObject manifest = m_manifests->read(manifestPath, ManifestStore::PasswordHandling::Keep).object();
        if (manifest.isEmpty())
            continue;
        renewActionIdentifiers(manifest);
        // Written straight to the file, without the cache: these children are not cached yet and
        // are read from disk right afterwards.
        m_manifests->write(manifestPath, QJsonDocument(manifest), false);
    }
}

// Finds a scene to show for the current device in four steps: the configured one from the cache,
// the same from disk, the first in display order, and finally a new one. The outcome is stored as
// the device's scene, so the next start finds it at the first step. The document is empty only if
// even creating a scene failed.
QJsonDocument VTProfileManager::loadCurrentProfileData()
{
    const QString modelKey = Utilities::getCurrentDevice();
    QString name;
    QString path;
    Utilities::getDeviceConfig(modelKey, name, path);
    ProfileData profile;
    if (!name.isEmpty() && !path.isEmpty() && QFileInfo(path).isDir()) {
        if (const std::optional<ProfileData> cached = m_cache->find(name, path))
            profile = *cached;
        // loadProfile takes a name and looks in the profiles folder, so it may be used only if the
        // configured path is that very folder. For a path elsewhere it would load a different
        // scene with the same name.
        if (profile.isEmpty() && nativePath(path) == profileFolderPath(name))
            profile = loadProfile(name);
    }
    if (profile.isEmpty()) {
        const QList<ProfileInformation> scenes = getProfileInformationList(modelKey);
        if (!scenes.isEmpty())
            profile = getProfileData(scenes.first().profileID, scenes.first().folderPath);
    }
    if (profile.isEmpty())
        profile = createProfile(modelKey, QString());
    if (profile.isEmpty())
        return QJsonDocument();
    Utilities::saveDeviceConfig(modelKey, profile.folderName, profile.folderPath);
    return profile.manifestDocument;
}

// Name and path are both input and output: on success they hold the scene actually used, which may
// be a new one, and on failure they keep their values. Unlike loadCurrentProfileData, this does
// not fall back to the first listed scene; a scene that cannot be used leads directly to a new
// one.
ProfileData VTProfileManager::switchProfile(const QString& modelKey, QString& profileName, QString& profilePath)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    ProfileData profile;
    if (isProfileFolderName(profileName) && QFileInfo(profilePath).isDir()) {
        const QJsonObject manifest
            = m_manifests->read(joinPath(profilePath, kManifestFile), ManifestStore::PasswordHandling::Keep).object();
        // The model is checked in the manifest before the cache is asked, so a scene made for
        // another model is not put on this device, and neither is one whose file can no longer be
        // read.
        if (!manifest.isEmpty() && manifest.value(QLatin1String("DeviceUUID")).toString() == modelKey) {
            if (const std::optional<ProfileData> cached = m_cache->find(profileName, profilePath))
                profile = *cached;
            if (profile.isEmpty() && nativePath(profilePath) == profileFolderPath(profileName))
                profile = loadProfile(profileName);
        }
    }
    if (profile.isEmpty())
        profile = createProfile(modelKey, QString());
    if (profile.isEmpty())
        return ProfileData();
    profileName = profile.folderName;
    profilePath = profile.folderPath;
    Utilities::saveDeviceConfig(modelKey, profileName, profilePath);
    return profile;
}

// ---- importing ----

bool VTProfileManager::importProfile(const QString& archivePath)
{
    return m_archives->importProfile(archivePath);
}

void VTProfileManager::removeInterruptedImports()
{
    m_archives->removeInterruptedImports();
}

void VTProfileManager::importDefaultProfile()
{
    m_archives->importDefaultProfile();
}

bool VTProfileManager::exportProfile(const QString& folderPath, const QString& destinationPath)
{
    return m_archives->exportProfile(folderPath, destinationPath);
}

// ---- scene lists ----

QHash<QString, QList<ProfileInformation>> VTProfileManager::getManifestProfileNameList() const
{
    return m_sceneLists->all();
}

void VTProfileManager::insertManifestProfileName(const ProfileInformation& information)
{
    m_sceneLists->insert(information);
}

void VTProfileManager::updateListEntry(
    const ProfileInformation& information, const QString& key, const QJsonValue& value)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    // A scene that is not listed leaves its manifest alone. The list takes the whole information,
    // while the manifest gets just the one field named by the key.
    if (!m_sceneLists->replace(information))
        return;
    saveManifestField(information.profileID, information.folderPath, key, value);
}

void VTProfileManager::saveProfileAppIdentifier(const ProfileInformation& information)
{
    updateListEntry(information, QStringLiteral("AppIdentifier"), information.appIdentifier);
}

void VTProfileManager::renameManifestProfileName(const ProfileInformation& information)
{
    updateListEntry(information, QStringLiteral("Name"), information.name);
}

// Takes the scene out of the list only; its folder and its cached profile remain until
// deleteProfile is called.
void VTProfileManager::removeManifestProfileName(const ProfileInformation& information)
{
    m_sceneLists->remove(information);
}

void VTProfileManager::updateOrderdeviceUUIDManifestProfileNameList(
    const QString& modelKey, const QStringList& profileNames)
{
    m_sceneLists->reorder(modelKey, profileNames);
}

bool VTProfileManager::existedProfileName(const ProfileInformation& information) const
{
    // An empty name never counts as taken, and names are compared within one model, so scenes of
    // two models may bear the same name.
    return !information.name.isEmpty() && m_sceneLists->hasName(information.deviceUUID, information.name);
}

QString VTProfileManager::getNewManifestProfileCopyName(const QString& modelKey, const QString& name) const
{
    return m_sceneLists->copyName(modelKey, name);
}

QList<ProfileInformation> VTProfileManager::getProfileInformationList(const QString& modelKey) const
{
    return m_sceneLists->inDisplayOrder(modelKey);
}

// ---- pages object and theme fields ----

QJsonObject VTProfileManager::getProfilePages(const QString& profileName, const QString& profilePath)
{
    // Each step of this chain gives an empty value when there is nothing to find, so an unknown
    // profile and one without pages both give an empty object.
    return getProfileData(profileName, profilePath).manifestDocument.object().value(QLatin1String("Pages")).toObject();
}

void VTProfileManager::saveProfilePages(
    const QJsonObject& pages, const QString& profileName, const QString& profilePath)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    ProfileData profile = getProfileData(profileName, profilePath);
    if (profile.isEmpty())
        return;
    QJsonObject manifest = profile.manifestDocument.object();
    manifest.insert(QStringLiteral("Pages"), pages);
    // Saved before it is cached: if the save is refused, the cache still holds the pages the file
    // has.
    if (!saveProfile(profile.manifestPath, manifest))
        return;
    profile.manifestDocument = QJsonDocument(manifest);
    addTemporaryProfileData(profile);
}

void VTProfileManager::saveManifestField(
    const QString& profileName, const QString& profilePath, const QString& key, const QJsonValue& value)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    const QString manifestPath = joinPath(profilePath, kManifestFile);
    // Starts from the kept edit or the file and not from the cache, so the field can be saved for
    // a profile that is not cached.
    QJsonObject manifest = readProfile(manifestPath).object();
    // An unreadable manifest is not replaced by one that holds only this key.
    if (manifest.isEmpty())
        return;
    manifest.insert(key, value);
    if (!saveProfile(manifestPath, manifest))
        return;
    // These members are copies of manifest fields, made by profileFromManifest, and would go stale
    // if the document alone were replaced. A further member whose key is saved through this method
    // needs its line here as well.
    m_cache->update(profileName, profilePath, [&manifest](ProfileData& cached) {
        cached.manifestDocument = QJsonDocument(manifest);
        cached.name = manifest.value(QLatin1String("Name")).toString();
        cached.themeBackground = manifest.value(QLatin1String("ThemeBackground")).toString();
        cached.themeBackgroundCover = manifest.value(QLatin1String("ThemeBackgroundCover")).toString();
        cached.themeBackgroundRotateAngle = manifest.value(QLatin1String("ThemeBackgroundRotateAngle")).toInt(0);
    });
}

void VTProfileManager::saveThemeBackground(
    const QString& background, const QString& profileName, const QString& profilePath)
{
    saveManifestField(profileName, profilePath, QStringLiteral("ThemeBackground"), background);
}

void VTProfileManager::saveThemeBackgroundCover(
    const QString& cover, const QString& profileName, const QString& profilePath)
{
    saveManifestField(profileName, profilePath, QStringLiteral("ThemeBackgroundCover"), cover);
}

void VTProfileManager::saveThemeRotateAngle(int angle, const QString& profileName, const QString& profilePath)
{
    saveManifestField(profileName, profilePath, QStringLiteral("ThemeBackgroundRotateAngle"), angle);
}

// ---- action slots ----

bool VTProfileManager::onInsertAction(
    const QString& tmpCurrentProfileName, const QString& tmpCurrentProfilePath, const ActionData& actionData)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    QString name = tmpCurrentProfileName;
    QString path = tmpCurrentProfilePath;
    if (actionData.controller == QLatin1String("btn")) {
        // Hardware-button actions live in the device's button profile, named by the record's icon field.
        if (!PathComponent::isPlain(actionData.icon)) {
            qCritical().noquote() << "onInsertAction"
                                  << "配置文件名无效：" + actionData.icon;
            return false;
        }
        // The path is built as in createBtnProfile, which must have run before: the lookup below
        // searches the cache alone and would not find a button profile that exists only on disk.
        name = actionData.icon;
        path = profileFolderPath(name);
    }
    ProfileData profile = getProfileData(name, path);
    if (profile.manifestDocument.isEmpty()) {
        qCritical().noquote() << "onInsertAction"
                              << "配置文件数据为空的";
        return false;
    }
    QJsonObject manifest = profile.manifestDocument.object();
    if (!manifest.contains(QLatin1String("Actions")))
        return false;
    QJsonObject actions = manifest.value(QLatin1String("Actions")).toObject();
    // The coordinates are the key in the Actions object, so an action already at that place is
    // replaced.
    actions.insert(actionData.coordinates, Utilities::getActionDataObject(actionData));
    manifest.insert(QStringLiteral("Actions"), actions);
    if (!saveProfile(profile.manifestPath, manifest))
        return false;
    profile.manifestDocument = QJsonDocument(manifest);
    addTemporaryProfileData(profile);
    return true;
}

bool VTProfileManager::onRemoveAction(
    const QString& tmpCurrentProfileName, const QString& tmpCurrentProfilePath, int column, int row)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    ProfileData profile = getProfileData(tmpCurrentProfileName, tmpCurrentProfilePath);
    if (profile.manifestDocument.isEmpty()) {
        qCritical().noquote() << "配置文件数据为空的";
        return false;
    }
    QJsonObject manifest = profile.manifestDocument.object();
    QJsonObject actions = manifest.value(QLatin1String("Actions")).toObject();
    const QString key = ActionData::coordinatesKey(column, row);
    // An empty slot ends here with false, without rewriting the file.
    if (!actions.contains(key))
        return false;
    const QJsonObject removed = actions.take(key).toObject();
    manifest.insert(QStringLiteral("Actions"), actions);
    if (!saveProfile(profile.manifestPath, manifest))
        return false;
    profile.manifestDocument = QJsonDocument(manifest);
    addTemporaryProfileData(profile);
    // Comes last, when the cached manifest no longer holds the action; before that, its identifier
    // would count as in use. The action is wrapped in a small manifest of its own, because
    // forgetPasswordsOf reads the Actions object of whatever it is given.
    forgetPasswordsOf(QJsonObject {{QStringLiteral("Actions"), QJsonObject {{key, removed}}}});
    return true;
}

ActionData VTProfileManager::onGetAction(
    const QString& tmpProfileName, const QString& tmpProfilePath, int column, int row)
{
    const ProfileData profile = getProfileData(tmpProfileName, tmpProfilePath);
    if (profile.manifestDocument.isEmpty()) {
        qCritical().noquote() << "配置文件数据为空的";
        return ActionData();
    }
    const QString key = ActionData::coordinatesKey(column, row);
    const QJsonObject action
        = profile.manifestDocument.object().value(QLatin1String("Actions")).toObject().value(key).toObject();
    // The same keys as a stored action's reader, but never the child actions.
    ActionData actionData = Utilities::QJsonObjectToActionData(action);
    // Set for an empty slot as well. Its record comes from an empty object but carries the
    // coordinates, which tells it from the blank record returned when the profile is missing.
    actionData.coordinates = key;
    actionData.actions = QJsonArray();
    return actionData;
}

// Changes the cached manifest without writing it, for values that need not reach the disk at once.
// They are not lost to later edits: onInsertAction, onRemoveAction and saveProfilePages start from
// the cached manifest, so their next save writes these values too.
bool VTProfileManager::onUpdateActionTmpData(
    const QString& tmpCurrentProfileName, const QString& tmpCurrentProfilePath, const ActionData& actionData)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    ProfileData profile = getProfileData(tmpCurrentProfileName, tmpCurrentProfilePath);
    if (profile.manifestDocument.isEmpty()) {
        qCritical().noquote() << "onUpdateActionTmpData"
                              << "配置文件数据为空的";
        return false;
    }
    QJsonObject manifest = profile.manifestDocument.object();
    if (!manifest.contains(QLatin1String("Actions")))
        return false;
    QJsonObject action = Utilities::getActionDataObject(actionData);
    // Inserted after the conversion, so both fields hold the record's values whatever the
    // conversion produced.
    action.insert(QStringLiteral("setTitleString"), actionData.setTitleString);
    action.insert(QStringLiteral("setImageString"), actionData.setImageString);
    QJsonObject actions = manifest.value(QLatin1String("Actions")).toObject();
    actions.insert(actionData.coordinates, action);
    manifest.insert(QStringLiteral("Actions"), actions);
    profile.manifestDocument = QJsonDocument(manifest);
    addTemporaryProfileData(profile);
    return true;
}
