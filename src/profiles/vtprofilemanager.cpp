#include "profiles/vtprofilemanager.h"

#include "appcore/languageutilities.h"
#include "appcore/packageenvelope.h"
#include "appcore/utilities.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/files/atomicfile.h"
#include "platform/monitor/monitordisplayfrontapplicationtool.h"
#include "platform/pathcomponent.h"
#include "platform/zip/zipmanager.h"
#include "profiles/actionpasswordstore.h"
#include "profiles/actionuuids.h"
#include "profiles/statesdata.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

const QString kManifestFile = QStringLiteral("manifest.json");
const QString kPackageFile = QStringLiteral("manifest.loadingPackage");
const QString kPackageSuffix = QStringLiteral(".loadingPackage");
const QString kProfileSuffix = QStringLiteral(".vtProfile");
const QString kChildFolder = QStringLiteral("profiles");
const QString kImagesFolder = QStringLiteral("Images");
const QString kChildDeviceModel = QStringLiteral("20GBA9901");
const QString& kOpenChildUUID = vt::actions::kOpenChild;
const QString& kBackToParentUUID = vt::actions::kBackToParent;
// Where a folder's back-to-parent key sits on every model: the first key.
const QString kBackToParentCoordinates = QStringLiteral("0,0");

QMutex s_instanceMutex;
VTProfileManager* s_instance = nullptr;

bool isProfileFolderName(const QString& name)
{
    return PathComponent::isPlain(name) && name.endsWith(kProfileSuffix) && name.size() > kProfileSuffix.size();
}

QString nativePath(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(path));
}

QString joinPath(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

QString cacheKey(const QString& name, const QString& path)
{
    return name + QLatin1Char('\n') + nativePath(path);
}

QString randomProfileName()
{
    return QStringLiteral("%1-%2-%3-%4-%5")
               .arg(Utilities::getRandomString(8, true, false), Utilities::getRandomString(4, true, false),
                   Utilities::getRandomString(4, true, false), Utilities::getRandomString(4, true, false),
                   Utilities::getRandomString(12, true, false))
        + kProfileSuffix;
}

QString randomActionID()
{
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(Utilities::getRandomString(8, false, true), Utilities::getRandomString(4, false, true),
            Utilities::getRandomString(4, false, true), Utilities::getRandomString(4, false, true),
            Utilities::getRandomString(12, false, true));
}

// Calls visit for every action object of a manifest's "Actions" and for every item nested in their "Actions"
// arrays, at any depth. visit returns true when it changed the object; only then is it written back, so a pass that
// changes nothing leaves the manifest's data shared.
using ActionVisitor = std::function<bool(QJsonObject&)>;

// One action and, below it, its items.
bool visitAction(QJsonObject& action, const ActionVisitor& visit)
{
    bool changed = visit(action);
    if (!action.value(QLatin1String("Actions")).isArray())
        return changed;
    QJsonArray items = action.value(QLatin1String("Actions")).toArray();
    bool itemsChanged = false;
    for (int i = 0; i < items.size(); ++i) {
        if (!items.at(i).isObject())
            continue;
        QJsonObject item = items.at(i).toObject();
        if (visitAction(item, visit)) {
            items.replace(i, item);
            itemsChanged = true;
        }
    }
    if (itemsChanged)
        action.insert(QStringLiteral("Actions"), items);
    return changed || itemsChanged;
}

bool forEachAction(QJsonObject& manifest, const ActionVisitor& visit)
{
    if (!manifest.value(QLatin1String("Actions")).isObject())
        return false;
    QJsonObject actions = manifest.value(QLatin1String("Actions")).toObject();
    bool anyChanged = false;
    for (const QString& key : actions.keys()) {
        if (!actions.value(key).isObject())
            continue;
        QJsonObject action = actions.value(key).toObject();
        if (visitAction(action, visit)) {
            actions.insert(key, action);
            anyChanged = true;
        }
    }
    if (anyChanged)
        manifest.insert(QStringLiteral("Actions"), actions);
    return anyChanged;
}

void visitActionConst(const QJsonObject& action, const std::function<void(const QJsonObject&)>& visit)
{
    visit(action);
    for (const QJsonValue& item : action.value(QLatin1String("Actions")).toArray())
        visitActionConst(item.toObject(), visit);
}

void forEachActionConst(const QJsonObject& manifest, const std::function<void(const QJsonObject&)>& visit)
{
    for (const QJsonValue& action : manifest.value(QLatin1String("Actions")).toObject())
        visitActionConst(action.toObject(), visit);
}

// Older states carried their title style under shorter keys; the readers know only the current ones.
bool migrateLegacyStates(QJsonObject& action)
{
    if (!action.value(QLatin1String("States")).isArray())
        return false;
    bool changed = false;
    QJsonArray states = action.value(QLatin1String("States")).toArray();
    for (int i = 0; i < states.size(); ++i) {
        QJsonObject state = states.at(i).toObject();
        bool stateChanged = false;
        auto move
            = [&](const char* legacyKey, const char* key, const std::function<QJsonValue(const QJsonValue&)>& convert) {
                  const QString legacy = QLatin1String(legacyKey);
                  if (!state.contains(legacy))
                      return;
                  state.insert(QLatin1String(key), convert(state.value(legacy)));
                  state.remove(legacy);
                  stateChanged = true;
              };
        auto asBool = [](const QJsonValue& v) { return QJsonValue(v.toBool()); };
        auto asText = [](const QJsonValue& v) { return QJsonValue(v.toString()); };
        move("TitleShow", "ShowTitle", asBool);
        move("FFamily", "FontFamily", asText);
        move("FStyle", "FontStyle", asText);
        move("FSize", "FontSize", [](const QJsonValue& v) {
            if (v.isString())
                return QJsonValue(v.toString().toInt());
            return QJsonValue(v.toInt());
        });
        move("FUnderline", "FontUnderline", asBool);
        if (stateChanged) {
            states.replace(i, state);
            changed = true;
        }
    }
    if (changed)
        action.insert(QStringLiteral("States"), states);
    return changed;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!AtomicFile::write(path, bytes, &error)) {
        qCritical().noquote() << "无法写入文件：" + path << error;
        return false;
    }
    return true;
}

QStringList pageNamesOf(const QJsonObject& manifest)
{
    QStringList names;
    const QJsonArray pages = manifest.value(QLatin1String("Pages")).toObject().value(QLatin1String("Pages")).toArray();
    for (const QJsonValue& page : pages)
        names.append(page.toString());
    return names;
}

// The page and folder profiles of a main scene, by name.
QFileInfoList childProfileFolders(const QString& mainFolderPath)
{
    QFileInfoList folders
        = QDir(joinPath(mainFolderPath, kChildFolder)).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                      [](const QFileInfo& folder) { return !isProfileFolderName(folder.fileName()); }),
        folders.end());
    return folders;
}

} // namespace

VTProfileManager::VTProfileManager(const QString& profilesFolder, QObject* parent)
    : QObject(parent)
    , m_profilesFolder(nativePath(profilesFolder))
    , m_passwordStore(std::make_unique<ActionPasswordStore>())
{
    qRegisterMetaType<ProfileInformation>();
    qRegisterMetaType<ActionData>();
}

VTProfileManager::~VTProfileManager()
{
    QMutexLocker locker(&s_instanceMutex);
    if (s_instance == this)
        s_instance = nullptr;
}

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
    delete store;
}

bool VTProfileManager::isPasswordAction(const QString& uuid)
{
    return uuid == QLatin1String("com.corvel.vantor.system.password")
        || uuid == QLatin1String("com.corvel.vantor.hardware.system.password");
}

QString VTProfileManager::profileFolderPath(const QString& profileName) const
{
    return joinPath(m_profilesFolder, profileName);
}

// ---- the cache ----

ProfileData VTProfileManager::getProfileData(const QString& profileName, const QString& profilePath)
{
    {
        QMutexLocker locker(&m_cacheMutex);
        const auto it = m_profileIndex.constFind(cacheKey(profileName, profilePath));
        if (it != m_profileIndex.constEnd())
            return m_profiles.at(*it);
    }
    qCritical().noquote() << "Can not find profile";
    return ProfileData();
}

void VTProfileManager::addTemporaryProfileData(const ProfileData& profileData)
{
    QMutexLocker locker(&m_cacheMutex);
    const QString key = cacheKey(profileData.folderName, profileData.folderPath);
    const auto it = m_profileIndex.constFind(key);
    if (it != m_profileIndex.constEnd()) {
        m_profiles[*it] = profileData;
        return;
    }
    m_profileIndex.insert(key, static_cast<int>(m_profiles.size()));
    m_profiles.append(profileData);
}

ProfileData VTProfileManager::getFolderProfileData(const QString& childProfileName, const QString& mainProfilePath)
{
    if (!childProfileName.isEmpty()) {
        const QString mainPath = nativePath(mainProfilePath);
        const QString childrenPrefix = joinPath(mainPath, kChildFolder) + QDir::separator();
        QMutexLocker locker(&m_cacheMutex);
        for (const ProfileData& profile : std::as_const(m_profiles)) {
            const QString path = nativePath(profile.folderPath);
            if (path != mainPath && !path.startsWith(childrenPrefix))
                continue;
            const QJsonObject actions = profile.manifestDocument.object().value(QLatin1String("Actions")).toObject();
            for (auto it = actions.constBegin(); it != actions.constEnd(); ++it) {
                const QJsonObject action = it->toObject();
                if (action.value(QLatin1String("UUID")).toString() == kOpenChildUUID
                    && action.value(QLatin1String("Settings")).toObject().value(QLatin1String("ProfileUUID")).toString()
                        == childProfileName)
                    return profile;
            }
        }
    }
    qCritical().noquote() << "Can not find profile";
    return ProfileData();
}

void VTProfileManager::removeCachedProfilesUnder(const QString& folderPath)
{
    const QString root = nativePath(folderPath);
    const QString prefix = root + QDir::separator();
    QList<ProfileData> removed;
    {
        QMutexLocker locker(&m_cacheMutex);
        QList<ProfileData> kept;
        for (const ProfileData& profile : std::as_const(m_profiles)) {
            const QString path = nativePath(profile.folderPath);
            if (path == root || path.startsWith(prefix))
                removed.append(profile);
            else
                kept.append(profile);
        }
        m_profiles = kept;
        m_profileIndex.clear();
        for (int i = 0; i < m_profiles.size(); ++i)
            m_profileIndex.insert(cacheKey(m_profiles.at(i).folderName, m_profiles.at(i).folderPath), i);
    }
    for (const ProfileData& profile : std::as_const(removed))
        forgetPasswordsOf(profile.manifestDocument.object());
}

// ---- manifests ----

QJsonDocument VTProfileManager::readProfile(const QString& manifestPath)
{
    return readManifest(manifestPath, PasswordHandling::Reveal);
}

QJsonDocument VTProfileManager::readManifest(
    const QString& manifestPath, PasswordHandling passwords, bool* clearPasswordOnDisk)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    const QString folder = QFileInfo(manifestPath).absolutePath();
    const QString packagePath = joinPath(folder, kPackageFile);
    const QString plainPath = joinPath(folder, kManifestFile);
    QByteArray bytes;
    QString readPath;
    if (QFileInfo::exists(packagePath)) {
        readPath = packagePath;
        bytes = PackageEnvelope::readFile(packagePath);
        if (bytes.isEmpty()) {
            qCritical().noquote() << "无法打开文件：" + packagePath;
            return QJsonDocument();
        }
    } else {
        readPath = plainPath;
        QFile file(plainPath);
        if (!file.exists()) {
            qCritical().noquote() << "文件不存在：" + plainPath;
            return QJsonDocument();
        }
        if (!file.open(QIODevice::ReadOnly)) {
            qCritical().noquote() << "无法打开文件：" + plainPath;
            return QJsonDocument();
        }
        bytes = file.readAll();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCritical().noquote() << "配置文件格式错误：" + readPath << error.errorString();
        return QJsonDocument();
    }
    QJsonObject manifest = document.object();
    forEachAction(manifest, [](QJsonObject& action) { return migrateLegacyStates(action); });
    if (passwords == PasswordHandling::Reveal) {
        const bool clearPassword = revealPasswords(manifest);
        if (clearPasswordOnDisk)
            *clearPasswordOnDisk = clearPassword;
    }
    return QJsonDocument(manifest);
}

bool VTProfileManager::saveProfile(const QString& manifestPath, const QJsonObject& object)
{
    return saveProfile(manifestPath, QJsonDocument(object));
}

bool VTProfileManager::saveProfile(const QString& manifestPath, const QJsonDocument& document)
{
    return writeManifest(manifestPath, document, false);
}

bool VTProfileManager::writeManifest(
    const QString& manifestPath, const QJsonDocument& document, bool onlyWhenPasswordsStored)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    QJsonDocument toWrite = document;
    if (document.isObject()) {
        QJsonObject manifest = document.object();
        if (!protectPasswords(manifest) && onlyWhenPasswordsStored)
            return false;
        toWrite = QJsonDocument(manifest);
    }
    const QByteArray bytes = toWrite.toJson(QJsonDocument::Indented);

    QString packagePath;
    if (manifestPath.endsWith(kPackageSuffix)) {
        packagePath = manifestPath;
    } else if (QFileInfo(manifestPath).fileName() == kManifestFile) {
        // A scene kept in package form stays in it: a plain manifest beside the envelope would never be read.
        const QString sibling = joinPath(QFileInfo(manifestPath).absolutePath(), kPackageFile);
        if (QFileInfo::exists(sibling))
            packagePath = sibling;
    }
    if (packagePath.isEmpty())
        return writeFileAtomically(manifestPath, bytes);
    if (!PackageEnvelope::writeFile(packagePath, bytes)) {
        qCritical().noquote() << "无法打开文件：" + packagePath;
        return false;
    }
    return true;
}

ProfileData VTProfileManager::profileFromManifest(const QString& folderPath, const QJsonDocument& document) const
{
    const QJsonObject manifest = document.object();
    ProfileData profile;
    profile.folderPath = nativePath(folderPath);
    profile.folderName = QFileInfo(profile.folderPath).fileName();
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

// ---- passwords ----

namespace {

void setPastedText(QJsonObject& action, const QString& text)
{
    QJsonObject settings = action.value(QLatin1String("Settings")).toObject();
    settings.insert(QStringLiteral("pastedText"), text);
    action.insert(QStringLiteral("Settings"), settings);
}

QString pastedTextOf(const QJsonObject& action)
{
    return action.value(QLatin1String("Settings")).toObject().value(QLatin1String("pastedText")).toString();
}

} // namespace

bool VTProfileManager::protectPasswords(QJsonObject& manifest)
{
    bool allStored = true;
    forEachAction(manifest, [this, &allStored](QJsonObject& action) {
        if (!isPasswordAction(action.value(QLatin1String("UUID")).toString()))
            return false;
        const QString password = pastedTextOf(action);
        if (password.isEmpty())
            return false;
        const QString actionID = action.value(QLatin1String("ActionID")).toString();
        if (actionID.isEmpty()) {
            qCritical().noquote() << "密码动作没有标识，密码未保存";
            allStored = false;
        } else if (m_storedPasswords.value(actionID) != password) {
            if (m_passwordStore->writePassword(actionID, password)) {
                m_storedPasswords.insert(actionID, password);
            } else {
                qCritical().noquote() << "无法把密码保存到钥匙串：" + actionID;
                allStored = false;
            }
        }
        setPastedText(action, QString());
        return true;
    });
    return allStored;
}

bool VTProfileManager::revealPasswords(QJsonObject& manifest)
{
    bool clearPassword = false;
    forEachAction(manifest, [this, &clearPassword](QJsonObject& action) {
        if (!isPasswordAction(action.value(QLatin1String("UUID")).toString()))
            return false;
        const QString actionID = action.value(QLatin1String("ActionID")).toString();
        // A password still in clear (an older profile) is kept as it is; the caller has it moved to the keychain.
        if (!pastedTextOf(action).isEmpty()) {
            clearPassword = true;
            return false;
        }
        if (actionID.isEmpty())
            return false;
        QString password = m_storedPasswords.value(actionID);
        if (password.isEmpty()) {
            if (!m_passwordStore->readPassword(actionID, password) || password.isEmpty())
                return false;
            m_storedPasswords.insert(actionID, password);
        }
        setPastedText(action, password);
        return true;
    });
    return clearPassword;
}

void VTProfileManager::forgetPasswordsOf(const QJsonObject& manifest)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    QStringList forgotten;
    forEachActionConst(manifest, [&forgotten](const QJsonObject& action) {
        const QString actionID = action.value(QLatin1String("ActionID")).toString();
        if (isPasswordAction(action.value(QLatin1String("UUID")).toString()) && !actionID.isEmpty())
            forgotten.append(actionID);
    });
    if (forgotten.isEmpty())
        return;
    // An action that moved to another key or profile keeps its identifier, and with it its password.
    QSet<QString> stillUsed;
    {
        QMutexLocker locker(&m_cacheMutex);
        for (const ProfileData& profile : std::as_const(m_profiles)) {
            forEachActionConst(profile.manifestDocument.object(), [&stillUsed](const QJsonObject& action) {
                stillUsed.insert(action.value(QLatin1String("ActionID")).toString());
            });
        }
    }
    for (const QString& actionID : std::as_const(forgotten)) {
        if (stillUsed.contains(actionID))
            continue;
        m_storedPasswords.remove(actionID);
        m_passwordStore->deletePassword(actionID);
    }
}

// ---- names and identifiers ----

QString VTProfileManager::createUniqueProfileFolder(const QString& parentFolder)
{
    QDir parent(parentFolder);
    if (!parent.mkpath(QStringLiteral("."))) {
        qCritical().noquote() << "无法创建配置文件夹：" + parentFolder;
        return QString();
    }
    // A name drawn again and again is astronomically unlikely; the bound only guards against a folder that refuses
    // every new entry.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = randomProfileName();
        if (QFileInfo::exists(parent.filePath(name)))
            continue;
        if (parent.mkdir(name))
            return name;
    }
    qCritical().noquote() << "无法创建配置文件夹：" + parentFolder;
    return QString();
}

QString VTProfileManager::getNewVTProfileName(const QString& parentProfileName)
{
    if (parentProfileName.isEmpty())
        return createUniqueProfileFolder(m_profilesFolder);
    const QString parentPath = profileFolderPath(parentProfileName);
    if (!PathComponent::isPlain(parentProfileName) || !QFileInfo(parentPath).isDir()) {
        qCritical().noquote() << "无法创建配置文件夹：" + joinPath(parentPath, kChildFolder);
        return QString();
    }
    return createUniqueProfileFolder(joinPath(parentPath, kChildFolder));
}

QString VTProfileManager::getTheUniqueActionID()
{
    QMutexLocker locker(&m_cacheMutex);
    QSet<QString> used = m_issuedActionIDs;
    for (const ProfileData& profile : std::as_const(m_profiles)) {
        forEachActionConst(profile.manifestDocument.object(), [&used](const QJsonObject& action) {
            const QString id = action.value(QLatin1String("ActionID")).toString();
            if (!id.isEmpty())
                used.insert(id);
        });
    }
    QString id;
    do {
        id = randomActionID();
    } while (used.contains(id));
    // Remembered so that two callers never get the same identifier before either has saved it.
    m_issuedActionIDs.insert(id);
    return id;
}

QString VTProfileManager::getCustomImagesName(const QString& profileFolderPath, const QString& suffix)
{
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9_+-]+$"));
    if (!plainSuffix.match(suffix).hasMatch()) {
        qCritical().noquote() << "getCustomImagesName"
                              << "图片后缀无效：" + suffix;
        return QString();
    }
    const QDir images(joinPath(profileFolderPath, kImagesFolder));
    const QStringList entries
        = images.exists() ? images.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) : QStringList();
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
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    const QString folderName = getNewVTProfileName(QString());
    if (folderName.isEmpty())
        return ProfileData();
    const QString folderPath = profileFolderPath(folderName);
    QDir folder(folderPath);
    if (!folder.mkdir(kChildFolder) || !folder.mkdir(kImagesFolder)) {
        qCritical().noquote() << "无法创建配置文件夹：" + folderPath;
        Utilities::deleteFileOrFolder(folderPath);
        return ProfileData();
    }

    // A new scene is named "<Scene> n" with the first n that no scene of the model bears.
    const QString sceneWord
        = LanguageUtilities::instance()->getTranslation(QStringLiteral("Scene"), QStringLiteral("场景"));
    QString name;
    for (int n = static_cast<int>(m_manifestProfileNameList.value(modelKey).size()) + 1;; ++n) {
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
    if (modelKey == QLatin1String("Vantor-L760")) {
        manifest.insert(QStringLiteral("Pages"),
            QJsonObject {{QStringLiteral("Current"), folderName}, {QStringLiteral("Pages"), QJsonArray {folderName}}});
    }
    if (modelKey == QLatin1String("Vantor[L717]") || modelKey == QLatin1String("OPTERAX_HOME")) {
        manifest.insert(QStringLiteral("ThemeBackground"), QString());
        manifest.insert(QStringLiteral("ThemeBackgroundCover"), QString());
        manifest.insert(QStringLiteral("ThemeBackgroundRotateAngle"), 0);
    }
    const QString manifestPath = joinPath(folderPath, kManifestFile);
    if (!saveProfile(manifestPath, manifest)) {
        Utilities::deleteFileOrFolder(folderPath);
        return ProfileData();
    }
    ProfileData profile = profileFromManifest(folderPath, QJsonDocument(manifest));
    profile.serialNumber = serialNumber;
    addTemporaryProfileData(profile);
    // Listed at once, so that every view that rebuilds from the scene lists shows the new scene.
    insertManifestProfileName(ProfileInformation(folderName, profile.folderPath, modelKey, name, QString()));
    return profile;
}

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
    {
        QMutexLocker locker(&m_cacheMutex);
        if (m_profileIndex.contains(cacheKey(name, folderPath)))
            return qMakePair(name, folderPath);
    }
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
    if (back.states.isEmpty())
        back.states.append(StatesData::newState(Utilities::getSoftwareDefaultFontFamily()).toJsonObject());
    back.uuid = kBackToParentUUID;
    back.actionID = getTheUniqueActionID();
    back.controller = QStringLiteral("Keypad");
    back.settings = QJsonObject {{QStringLiteral("ProfileUUID"), sceneName}};

    QJsonObject actions;
    actions.insert(kBackToParentCoordinates, Utilities::getActionDataObject(back));
    return createChildProfile(modelKey, sceneName, actions, "createFolderActionProfile");
}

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
        if (visited.contains(name))
            continue;
        visited.insert(name);
        const QString path = joinPath(childrenFolder, name);
        QJsonObject manifest;
        {
            QMutexLocker locker(&m_cacheMutex);
            const auto it = m_profileIndex.constFind(cacheKey(name, path));
            if (it != m_profileIndex.constEnd())
                manifest = m_profiles.at(*it).manifestDocument.object();
        }
        if (manifest.isEmpty() && QFileInfo(path).isDir())
            manifest = readManifest(joinPath(path, kManifestFile), PasswordHandling::Keep).object();
        forEachActionConst(manifest, [&pending](const QJsonObject& action) {
            if (action.value(QLatin1String("UUID")).toString() != kOpenChildUUID)
                return;
            const QString child
                = action.value(QLatin1String("Settings")).toObject().value(QLatin1String("ProfileUUID")).toString();
            if (PathComponent::isPlain(child))
                pending.append(child);
        });
        removeCachedProfilesUnder(path);
        forgetPasswordsOf(manifest);
        if (QFileInfo::exists(path) && !Utilities::deleteFileOrFolder(path)) {
            qCritical().noquote() << "无法删除配置文件夹：" + path;
            ok = false;
        }
    }
    return ok;
}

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
        if (targetName != newChildProfileName)
            createdFolders.append(targetPath);
        if (!QFileInfo(sourcePath).isDir() || !Utilities::copyDirectoryFiles(sourcePath, targetPath, true)) {
            qCritical().noquote() << "无法复制配置文件夹：" + sourcePath;
            ok = false;
            break;
        }
        QJsonObject manifest = readProfile(joinPath(targetPath, kManifestFile)).object();
        if (manifest.isEmpty()) {
            ok = false;
            break;
        }
        forEachAction(manifest, [&](QJsonObject& action) {
            action.insert(QStringLiteral("ActionID"), getTheUniqueActionID());
            const QString uuid = action.value(QLatin1String("UUID")).toString();
            QJsonObject settings = action.value(QLatin1String("Settings")).toObject();
            const QString linked = settings.value(QLatin1String("ProfileUUID")).toString();
            if (uuid == kOpenChildUUID && PathComponent::isPlain(linked)
                && QFileInfo(joinPath(sourceChildren, linked)).isDir()) {
                if (!renamed.contains(linked)) {
                    const QString fresh = createUniqueProfileFolder(targetChildren);
                    if (fresh.isEmpty()) {
                        ok = false;
                        return true;
                    }
                    renamed.insert(linked, fresh);
                    pending.append(qMakePair(linked, fresh));
                }
                settings.insert(QStringLiteral("ProfileUUID"), renamed.value(linked));
            } else if (uuid == kBackToParentUUID && renamed.contains(linked)) {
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
    if (!ok) {
        for (const QString& folder : std::as_const(createdFolders))
            Utilities::deleteFileOrFolder(folder);
        return false;
    }
    for (const ProfileData& copy : std::as_const(copies))
        addTemporaryProfileData(copy);
    return true;
}

bool VTProfileManager::deleteProfile(const QString& profileName)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    if (!PathComponent::isPlain(profileName)) {
        qCritical().noquote() << "deleteProfile"
                              << "配置文件名无效：" + profileName;
        return false;
    }
    const QString folderPath = profileFolderPath(profileName);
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
    const QString mainPath = getCurrentMainVTProfilePath();
    if (mainPath.isEmpty())
        return {};
    return pageNamesOf(readManifest(joinPath(mainPath, kManifestFile), PasswordHandling::Keep).object());
}

QStringList VTProfileManager::getAllPageVTProfilePaths()
{
    const QString mainPath = nativePath(getCurrentMainVTProfilePath());
    const QStringList names = getAllPageVTProfileNames();
    QStringList paths;
    for (int i = 0; i < names.size(); ++i)
        paths.append(i == 0 ? mainPath : joinPath(joinPath(mainPath, kChildFolder), names.at(i)));
    return paths;
}

// ---- loading scenes ----

QStringList VTProfileManager::getAllMainVTProfileNames()
{
    QFileInfoList folders = QDir(m_profilesFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                      [](const QFileInfo& folder) { return !isProfileFolderName(folder.fileName()); }),
        folders.end());
    // Oldest first, so that scenes are listed in the order they were made.
    auto fileTime = [](const QFileInfo& folder) {
        const QDateTime born = folder.birthTime();
        return born.isValid() ? born : folder.lastModified();
    };
    std::stable_sort(folders.begin(), folders.end(), [&fileTime](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = fileTime(a);
        const QDateTime tb = fileTime(b);
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    QStringList names;
    for (const QFileInfo& folder : std::as_const(folders))
        names.append(folder.fileName());
    return names;
}

QJsonDocument VTProfileManager::readManifestForCache(const QString& manifestPath)
{
    bool clearPassword = false;
    const QJsonDocument document = readManifest(manifestPath, PasswordHandling::Reveal, &clearPassword);
    // A password still in clear on disk moves to the keychain now, before anything can copy or export the folder;
    // while the keychain cannot take it the file stays as it is, so the password is not lost.
    if (clearPassword)
        writeManifest(manifestPath, document, true);
    return document;
}

void VTProfileManager::loadChildProfiles(const QString& mainFolderPath)
{
    for (const QFileInfo& child : childProfileFolders(mainFolderPath)) {
        const QJsonDocument document = readManifestForCache(joinPath(child.filePath(), kManifestFile));
        if (!document.isObject())
            continue;
        addTemporaryProfileData(profileFromManifest(child.filePath(), document));
    }
}

ProfileData VTProfileManager::loadProfile(const QString& profileName)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    if (!isProfileFolderName(profileName)) {
        qCritical().noquote() << "无法识别当前配置文件";
        return ProfileData();
    }
    const QString folderPath = profileFolderPath(profileName);
    const QJsonDocument document = readManifestForCache(joinPath(folderPath, kManifestFile));
    if (!document.isObject()) {
        qCritical().noquote() << "无法识别当前配置文件";
        return ProfileData();
    }
    QJsonObject manifest = document.object();
    QJsonObject pages = manifest.value(QLatin1String("Pages")).toObject();
    if (!pages.isEmpty()) {
        const QString current = pages.value(QLatin1String("Current")).toString();
        QJsonArray list = pages.value(QLatin1String("Pages")).toArray();
        if (current.isEmpty() || !pageNamesOf(manifest).contains(current)) {
            pages.insert(QStringLiteral("Current"), profileName);
            if (list.isEmpty())
                list.append(profileName);
            else
                list.replace(0, profileName);
            pages.insert(QStringLiteral("Pages"), list);
            manifest.insert(QStringLiteral("Pages"), pages);
            saveProfile(joinPath(folderPath, kManifestFile), manifest);
        }
    }
    const ProfileData profile = profileFromManifest(folderPath, QJsonDocument(manifest));
    addTemporaryProfileData(profile);
    loadChildProfiles(folderPath);
    return profile;
}

ProfileData VTProfileManager::loadImportedProfile(const QString& folderName)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    const QString folderPath = profileFolderPath(folderName);
    // Read without the keychain: an archive's identifiers are strangers here, even when they match one of ours.
    const QJsonDocument document = isProfileFolderName(folderName)
        ? readManifest(joinPath(folderPath, kManifestFile), PasswordHandling::Keep)
        : QJsonDocument();
    if (!document.isObject()) {
        qCritical().noquote() << "无法识别当前配置文件";
        return ProfileData();
    }
    QJsonObject manifest = document.object();
    renewActionIdentifiers(manifest);
    renewChildActionIdentifiers(folderPath);
    QJsonObject pages = manifest.value(QLatin1String("Pages")).toObject();
    QJsonArray list = pages.value(QLatin1String("Pages")).toArray();
    if (!list.isEmpty()) {
        // The archive's own folder name is gone: page 1 becomes this folder, and "Current" follows it unless it
        // named another page.
        const QString formerFirst = list.at(0).toString();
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
    forEachAction(manifest, [this](QJsonObject& action) {
        action.insert(QStringLiteral("ActionID"), getTheUniqueActionID());
        return true;
    });
}

void VTProfileManager::renewChildActionIdentifiers(const QString& mainFolderPath)
{
    for (const QFileInfo& child : childProfileFolders(mainFolderPath)) {
        const QString manifestPath = joinPath(child.filePath(), kManifestFile);
        QJsonObject manifest = readManifest(manifestPath, PasswordHandling::Keep).object();
        if (manifest.isEmpty())
            continue;
        renewActionIdentifiers(manifest);
        writeManifest(manifestPath, QJsonDocument(manifest), false);
    }
}

QJsonDocument VTProfileManager::loadCurrentProfileData()
{
    const QString modelKey = Utilities::getCurrentDevice();
    QString name;
    QString path;
    Utilities::getDeviceConfig(modelKey, name, path);
    ProfileData profile;
    if (!name.isEmpty() && !path.isEmpty() && QFileInfo(path).isDir()) {
        {
            QMutexLocker locker(&m_cacheMutex);
            const auto it = m_profileIndex.constFind(cacheKey(name, path));
            if (it != m_profileIndex.constEnd())
                profile = m_profiles.at(*it);
        }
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

ProfileData VTProfileManager::switchProfile(const QString& modelKey, QString& profileName, QString& profilePath)
{
    ProfileData profile;
    if (isProfileFolderName(profileName) && QFileInfo(profilePath).isDir()) {
        const QJsonObject manifest
            = readManifest(joinPath(profilePath, kManifestFile), PasswordHandling::Keep).object();
        if (!manifest.isEmpty() && manifest.value(QLatin1String("DeviceUUID")).toString() == modelKey) {
            {
                QMutexLocker locker(&m_cacheMutex);
                const auto it = m_profileIndex.constFind(cacheKey(profileName, profilePath));
                if (it != m_profileIndex.constEnd())
                    profile = m_profiles.at(*it);
            }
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

bool VTProfileManager::importProfile(const QString& archivePath)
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
    const QString folderName = getNewVTProfileName(QString());
    if (folderName.isEmpty())
        return false;
    const QString folderPath = profileFolderPath(folderName);
    const QString archiveCopy = folderPath + QStringLiteral(".zip");
    if (!Utilities::copyFileToPath(archivePath, archiveCopy, true)) {
        qCritical().noquote() << "无法复制文件：" + archivePath;
        Utilities::deleteFileOrFolder(folderPath);
        return false;
    }
    auto* packer = new ZipManager(this);
    connect(packer, &ZipManager::unPackageFinish, this, [this, packer, folderName, archiveCopy] {
        finishImport(folderName, archiveCopy);
        packer->deleteLater();
    });
    connect(packer, &ZipManager::unPackageError, this, [this, packer, folderName, archiveCopy](const QString& message) {
        failImport(folderName, archiveCopy, message);
        packer->deleteLater();
    });
    packer->unPackage(archiveCopy, folderPath, QString(), true);
    return true;
}

void VTProfileManager::failImport(const QString& folderName, const QString& archiveCopy, const QString& message)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    qCritical().noquote() << "importProfile"
                          << "解压失败：" + message;
    Utilities::deleteFileOrFolder(profileFolderPath(folderName));
    Utilities::deleteFile(archiveCopy);
}

void VTProfileManager::finishImport(const QString& folderName, const QString& archiveCopy)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    Utilities::deleteFile(archiveCopy);
    ProfileData profile = loadImportedProfile(folderName);
    if (profile.isEmpty()) {
        removeCachedProfilesUnder(profileFolderPath(folderName));
        Utilities::deleteFileOrFolder(profileFolderPath(folderName));
        return;
    }
    const ProfileInformation entry(profile.folderName, profile.folderPath, profile.deviceUUID,
        getNewManifestProfileCopyName(profile.deviceUUID, profile.name), QString());
    // An imported scene is never bound to an application, whatever the archive said.
    QJsonObject manifest = profile.manifestDocument.object();
    manifest.insert(QStringLiteral("AppIdentifier"), QString());
    manifest.insert(QStringLiteral("Name"), entry.name);
    if (!saveProfile(profile.manifestPath, manifest)) {
        removeCachedProfilesUnder(profile.folderPath);
        Utilities::deleteFileOrFolder(profile.folderPath);
        return;
    }
    profile.name = entry.name;
    profile.manifestDocument = QJsonDocument(manifest);
    addTemporaryProfileData(profile);
    insertManifestProfileName(entry);
    if (entry.deviceUUID == Utilities::getCurrentDevice())
        Q_EMIT sigImportProfile(entry.deviceUUID, entry);
}

// ---- scene lists ----

QHash<QString, QList<ProfileInformation>> VTProfileManager::getManifestProfileNameList() const
{
    return m_manifestProfileNameList;
}

void VTProfileManager::insertManifestProfileName(const ProfileInformation& information)
{
    QList<ProfileInformation>& list = m_manifestProfileNameList[information.deviceUUID];
    for (const ProfileInformation& entry : std::as_const(list)) {
        if (entry.isSameProfile(information)) {
            qCritical().noquote() << "insertManifestProfileName"
                                  << "已存在相同配置文件";
            return;
        }
    }
    list.append(information);
    if (information.hasApplicationBinding())
        MonitorDisplayFrontApplicationTool::instance()->addMonitorApplication(information);
}

void VTProfileManager::updateListEntry(
    const ProfileInformation& information, const QString& key, const QJsonValue& value)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    // The entry's own model is searched first, then every other model: a scene of a device that is not the current
    // one is renamed and bound as well.
    QStringList models {information.deviceUUID};
    for (auto it = m_manifestProfileNameList.constBegin(); it != m_manifestProfileNameList.constEnd(); ++it) {
        if (it.key() != information.deviceUUID)
            models.append(it.key());
    }
    for (const QString& model : std::as_const(models)) {
        auto listIt = m_manifestProfileNameList.find(model);
        if (listIt == m_manifestProfileNameList.end())
            continue;
        for (ProfileInformation& entry : *listIt) {
            if (!entry.isSameProfile(information))
                continue;
            const ProfileInformation old = entry;
            entry = information;

            const QString manifestPath = joinPath(information.folderPath, kManifestFile);
            QJsonObject manifest = readProfile(manifestPath).object();
            // An unreadable manifest is not replaced by one that holds only this key.
            if (!manifest.isEmpty()) {
                manifest.insert(key, value);
                if (saveProfile(manifestPath, manifest)) {
                    QMutexLocker locker(&m_cacheMutex);
                    const auto it = m_profileIndex.constFind(cacheKey(information.profileID, information.folderPath));
                    if (it != m_profileIndex.constEnd()) {
                        ProfileData& cached = m_profiles[*it];
                        cached.manifestDocument = QJsonDocument(manifest);
                        cached.name = manifest.value(QLatin1String("Name")).toString();
                    }
                }
            }
            if (old.hasApplicationBinding())
                MonitorDisplayFrontApplicationTool::instance()->removeMonitorApplication(old);
            if (information.hasApplicationBinding())
                MonitorDisplayFrontApplicationTool::instance()->addMonitorApplication(information);
            return;
        }
    }
}

void VTProfileManager::saveProfileAppIdentifier(const ProfileInformation& information)
{
    updateListEntry(information, QStringLiteral("AppIdentifier"), information.appIdentifier);
}

void VTProfileManager::renameManifestProfileName(const ProfileInformation& information)
{
    updateListEntry(information, QStringLiteral("Name"), information.name);
}

void VTProfileManager::removeManifestProfileName(const ProfileInformation& information)
{
    auto listIt = m_manifestProfileNameList.find(information.deviceUUID);
    if (listIt == m_manifestProfileNameList.end())
        return;
    for (int i = 0; i < listIt->size(); ++i) {
        if (listIt->at(i).isSameProfile(information)) {
            listIt->removeAt(i);
            if (information.hasApplicationBinding())
                MonitorDisplayFrontApplicationTool::instance()->removeMonitorApplication(information);
            return;
        }
    }
}

void VTProfileManager::updateOrderdeviceUUIDManifestProfileNameList(
    const QString& modelKey, const QStringList& profileNames)
{
    const QList<ProfileInformation> current = m_manifestProfileNameList.value(modelKey);
    QList<ProfileInformation> ordered;
    for (const QString& name : profileNames) {
        for (const ProfileInformation& entry : current) {
            if (entry.profileID == name)
                ordered.append(entry);
        }
    }
    m_manifestProfileNameList.insert(modelKey, ordered);
}

bool VTProfileManager::existedProfileName(const ProfileInformation& information) const
{
    if (information.name.isEmpty())
        return false;
    const QList<ProfileInformation> list = m_manifestProfileNameList.value(information.deviceUUID);
    return std::any_of(list.cbegin(), list.cend(),
        [&information](const ProfileInformation& entry) { return entry.name == information.name; });
}

QString VTProfileManager::getNewManifestProfileCopyName(const QString& modelKey, const QString& name) const
{
    const QList<ProfileInformation> list = m_manifestProfileNameList.value(modelKey);
    auto isFree = [&list](const QString& candidate) {
        return std::none_of(list.cbegin(), list.cend(),
            [&candidate](const ProfileInformation& entry) { return entry.name == candidate; });
    };
    if (isFree(name))
        return name;
    const QString copyOf
        = LanguageUtilities::instance()->getTranslation(QStringLiteral("ACopyOf"), QStringLiteral(" 的副本"));
    QString candidate = name + copyOf;
    for (int n = 1; !isFree(candidate); ++n)
        candidate = QStringLiteral("%1%2 %3").arg(name, copyOf).arg(n);
    return candidate;
}

QList<ProfileInformation> VTProfileManager::getProfileInformationList(const QString& modelKey) const
{
    const QList<ProfileInformation> list = m_manifestProfileNameList.value(modelKey);
    QStringList identifiers;
    for (const ProfileInformation& entry : list)
        identifiers.append(entry.profileID);
    QStringList order = Utilities::getDisplayProfileList(VTCoreConfiguration::getSoftwareUUID(), modelKey, identifiers);
    for (const QString& identifier : std::as_const(identifiers)) {
        if (!order.contains(identifier))
            order.append(identifier);
    }
    QList<ProfileInformation> result;
    for (const QString& identifier : std::as_const(order)) {
        const auto it = std::find_if(list.cbegin(), list.cend(),
            [&identifier](const ProfileInformation& entry) { return entry.profileID == identifier; });
        if (it != list.cend())
            result.append(*it);
    }
    return result;
}

// ---- pages object and theme fields ----

QJsonObject VTProfileManager::getProfilePages(const QString& profileName, const QString& profilePath)
{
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
    if (!saveProfile(profile.manifestPath, manifest))
        return;
    profile.manifestDocument = QJsonDocument(manifest);
    addTemporaryProfileData(profile);
}

void VTProfileManager::updateThemeField(
    const QString& key, const QJsonValue& value, const QString& profileName, const QString& profilePath)
{
    const QMutexLocker<QRecursiveMutex> profileLock(&m_profileMutex);
    const QString manifestPath = joinPath(profilePath, kManifestFile);
    QJsonObject manifest = readProfile(manifestPath).object();
    if (manifest.isEmpty())
        return;
    manifest.insert(key, value);
    if (!saveProfile(manifestPath, manifest))
        return;
    QMutexLocker locker(&m_cacheMutex);
    const auto it = m_profileIndex.constFind(cacheKey(profileName, profilePath));
    if (it == m_profileIndex.constEnd())
        return;
    ProfileData& cached = m_profiles[*it];
    cached.manifestDocument = QJsonDocument(manifest);
    cached.themeBackground = manifest.value(QLatin1String("ThemeBackground")).toString();
    cached.themeBackgroundCover = manifest.value(QLatin1String("ThemeBackgroundCover")).toString();
    cached.themeBackgroundRotateAngle = manifest.value(QLatin1String("ThemeBackgroundRotateAngle")).toInt(0);
}

void VTProfileManager::saveThemeBackground(
    const QString& background, const QString& profileName, const QString& profilePath)
{
    updateThemeField(QStringLiteral("ThemeBackground"), background, profileName, profilePath);
}

void VTProfileManager::saveThemeBackgroundCover(
    const QString& cover, const QString& profileName, const QString& profilePath)
{
    updateThemeField(QStringLiteral("ThemeBackgroundCover"), cover, profileName, profilePath);
}

void VTProfileManager::saveThemeRotateAngle(int angle, const QString& profileName, const QString& profilePath)
{
    updateThemeField(QStringLiteral("ThemeBackgroundRotateAngle"), angle, profileName, profilePath);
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
    if (!actions.contains(key))
        return false;
    const QJsonObject removed = actions.take(key).toObject();
    manifest.insert(QStringLiteral("Actions"), actions);
    if (!saveProfile(profile.manifestPath, manifest))
        return false;
    profile.manifestDocument = QJsonDocument(manifest);
    addTemporaryProfileData(profile);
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
    actionData.coordinates = key;
    actionData.actions = QJsonArray();
    return actionData;
}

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
    action.insert(QStringLiteral("setTitleString"), actionData.setTitleString);
    action.insert(QStringLiteral("setImageString"), actionData.setImageString);
    QJsonObject actions = manifest.value(QLatin1String("Actions")).toObject();
    actions.insert(actionData.coordinates, action);
    manifest.insert(QStringLiteral("Actions"), actions);
    profile.manifestDocument = QJsonDocument(manifest);
    addTemporaryProfileData(profile);
    return true;
}
