/*
 * Reads plugin manifests into two catalogues, resolves an action's UUID to its plugin's manifest
 * entry and folder, and keeps a mutex-guarded registry of running plugins and inspectors. A lookup
 * searches the catalogues as they stand and loads nothing, so loadPrivatePlugins and
 * loadThirdPartyPlugins must have run before it can find anything. On the manager's own thread the
 * results are kept in actionEntries, and isPluginRemoved builds its answer on them; other threads
 * search anew each time. Registry entries leave by a lost socket, by folder name or by
 * uninstalling, and only the first of these can lead to a restart.
 */
#include "plugins/vtpluginmanager.h"

#include "editions/modelcatalogue.h"
#include "plugins/pluginhostservices.h"
#include "plugins/vtpluginserver.h"
#include "plugins/webview.h"
#include "profiles/plugindata.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWidget>

#include <memory>

namespace {

const QString kPluginSuffix = QStringLiteral(".vtPlugin");
// The one plugin with a private API that isPluginRemoved can hide for particular device models.
const QString kObsStudioFolder = QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin");

// The built-in folders, in the order their names are tested.
const QStringList& builtInFolderNames()
{
    static const QStringList names {
        QStringLiteral("com.corvel.vantor.profile.backtoparent.vtPlugin"),
        QStringLiteral("com.corvel.vantor.profile.openchild.vtPlugin"),
        QStringLiteral("com.corvel.vantor.profile.rotate.vtPlugin"),
        QStringLiteral("com.corvel.vantor.page.vtPlugin"),
        QStringLiteral("com.corvel.vantor.device.brightness.vtPlugin"),
        QStringLiteral("com.corvel.vantor.quickcontrol.vtPlugin"),
        QStringLiteral("com.corvel.vantor.quicktool.vtPlugin"),
        QStringLiteral("com.corvel.vantor.browser.vtPlugin"),
        QStringLiteral("com.corvel.vantor.soundboard.vtPlugin"),
        QStringLiteral("com.corvel.vantor.system.hotkey.vtPlugin"),
        QStringLiteral("com.corvel.vantor.system.KnobOperatingGroup.vtPlugin"),
        QStringLiteral("com.corvel.vantor.system.hotkeySwitch.vtPlugin"),
        QStringLiteral("com.corvel.vantor.system.multimedia.vtPlugin"),
        QStringLiteral("com.corvel.vantor.system.open.vtPlugin"),
        QStringLiteral("com.corvel.vantor.system.password.vtPlugin"),
        QStringLiteral("com.corvel.vantor.system.text.vtPlugin"),
        QStringLiteral("com.corvel.vantor.system.website.vtPlugin"),
        QStringLiteral("com.corvel.vantor.mouse.event.vtPlugin"),
        QStringLiteral("com.corvel.vantor.multiactions.vtPlugin"),
        QStringLiteral("com.corvel.vantor.touchbar.vtPlugin"),
        QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin"),
        QStringLiteral("com.corvel.vantor.vmix.vtPlugin"),
        QStringLiteral("com.corvel.vantor.youtube.vtPlugin"),
        QStringLiteral("com.corvel.vantor.network.vtPlugin"),
        QStringLiteral("com.corvel.vantor.plain.text.vtPlugin"),
    };
    return names;
}

// Gives the direct subfolders sorted by name without regard to case; a missing root gives an empty
// list.
QFileInfoList pluginFolders(const QString& root)
{
    return QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// Writes *action only on a match, so the pointer must not be null and keeps its old value when
// false is returned. Entries that are not objects, or whose "UUID" is not a string, are passed
// over.
bool listsAction(const QJsonObject& manifest, const QString& actionUUID, QJsonObject* action)
{
    const QJsonArray actions = manifest.value(QLatin1String("Actions")).toArray();
    for (const QJsonValue& value : actions) {
        const QJsonValue uuid = value.toObject().value(QLatin1String("UUID"));
        if (uuid.isString() && uuid.toString() == actionUUID) {
            *action = value.toObject();
            return true;
        }
    }
    return false;
}

// Joins by plain concatenation, so root must end with a separator, as both plugin roots do. The
// result is absolute and carries no trailing separator.
QString folderOf(const QString& root, const QString& folderName)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(root + folderName).absoluteFilePath()));
}

// True when the path lies inside the folder, comparing whole path components.
bool liesInside(const QString& path, const QString& folder)
{
    // An empty folder would become a lone separator below and match every absolute path.
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString nativePath = QDir::toNativeSeparators(path);
    QString prefix = QDir::toNativeSeparators(folder);
    if (nativePath == prefix)
        return true;
    // Without the closing separator a longer sibling name would match: for the folder
    // "/p/x.vtPlugin" the path "/p/x.vtPlugin2/main.js" starts with the same text, but not with
    // "/p/x.vtPlugin/".
    if (!prefix.endsWith(QDir::separator()))
        prefix += QDir::separator();
    return nativePath.startsWith(prefix);
}

} // namespace

// Not recursive: a method that holds it must not call another registry method of this class, or
// the thread waits for itself.
QMutex VTPluginManager::releaseMutex;
VTPluginManager* VTPluginManager::instancePointer = nullptr;
// Tells two null states of instancePointer apart: false means not created yet, so instance() may
// create; true means released, so it may not.
bool VTPluginManager::instancePointerRelease = false;

VTPluginManager::VTPluginManager(LanguageUtilities* languageUtilities, QObject* parent)
    : QObject(parent)
    , languageUtilities(languageUtilities)
{
    const QString exeParent
        = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absoluteFilePath();
    // With the executable in "/A/Contents/MacOS" this gives "/A/Contents/Resources/plugins/". The
    // path is cleaned before the tail is added because cleaning strips a trailing slash, which
    // folderOf needs in order to append a folder name.
    privatePluginsPath = QDir::toNativeSeparators(QDir::cleanPath(exeParent) + QStringLiteral("/Resources/plugins/"));
    thirdPartyPluginsPath = QDir::toNativeSeparators(Utilities::getAppDataLocation() + QStringLiteral("/plugins/"));
}

VTPluginManager::~VTPluginManager()
{
    QMutexLocker locker(&releaseMutex);
    // From here on a lost connection drops its entry in removePluginCode instead of scheduling a
    // restart.
    isShuttingDown = true;
    // The keys are copied first because the loop takes entries out of the hash it would otherwise
    // be walking.
    const QStringList identifiers = pluginCodes.keys();
    for (const QString& identifier : identifiers) {
        const PluginCode pluginCode = pluginCodes.take(identifier);
        disposePluginCode(pluginCode);
        delete pluginCode.webSocket;
    }
}

VTPluginManager* VTPluginManager::instance(LanguageUtilities* languageUtilities, QObject* parent)
{
    // The arguments count only in the call that creates the manager; later calls ignore them.
    if (!instancePointer && !instancePointerRelease)
        instancePointer = new VTPluginManager(languageUtilities, parent);
    return instancePointer;
}

void VTPluginManager::release()
{
    if (instancePointerRelease)
        return;
    instancePointerRelease = true;
    // The pointer is cleared before the destructor runs, and the flag is already set, so code that
    // calls instance() during teardown gets null rather than a half-destroyed manager or a new
    // one.
    delete std::exchange(instancePointer, nullptr);
}

bool VTPluginManager::isInstancePointerRelease()
{
    return instancePointerRelease;
}

void VTPluginManager::reviveAfterRelease()
{
    if (!instancePointer)
        instancePointerRelease = false;
}

void VTPluginManager::setSoftwareUUID(const QString& uuid)
{
    softwareUUID = uuid;
}

QString VTPluginManager::getSoftwareUUID() const
{
    return softwareUUID;
}

void VTPluginManager::setSoftwareCategory(const QString& category)
{
    softwareCategory = category;
}

LanguageUtilities* VTPluginManager::getLanguageUtilities() const
{
    return languageUtilities;
}

QString VTPluginManager::getPrivatePluginsPath() const
{
    return privatePluginsPath;
}

QString VTPluginManager::getThirdPartyPluginsPath() const
{
    return thirdPartyPluginsPath;
}

bool VTPluginManager::isPrivatePluginFolderName(const QString& folderName)
{
    if (!folderName.endsWith(kPluginSuffix))
        return false;
    // Every listed name carries the suffix itself, so extra text in front is accepted:
    // "x.com.corvel.vantor.page.vtPlugin" counts as built-in, while
    // "com.corvel.vantor.page2.vtPlugin" does not.
    for (const QString& builtIn : builtInFolderNames()) {
        if (folderName.contains(builtIn))
            return true;
    }
    return false;
}

QHash<QString, QJsonObject> VTPluginManager::getPrivatePluginsData()
{
    loadPrivatePlugins();
    return privatePluginsData;
}

QList<QPair<QString, QJsonObject>> VTPluginManager::getThirdPartyPluginsData()
{
    loadThirdPartyPlugins();
    return thirdPartyPluginsData;
}

void VTPluginManager::loadPrivatePlugins()
{
    if (isPrivatePluginsLoaded)
        return;
    // Set before reading, so a folder whose manifest fails to open or parse is left out for good
    // and not tried again on the next call.
    isPrivatePluginsLoaded = true;
    for (const QFileInfo& folder : pluginFolders(privatePluginsPath)) {
        const QString name = folder.fileName();
        if (!isPrivatePluginFolderName(name))
            continue;
        QFile file(QDir::toNativeSeparators(folder.absoluteFilePath() + QStringLiteral("/manifest.json")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (!document.isNull() && !document.isEmpty())
            privatePluginsData.insert(name, document.object());
    }
    // Lookups made before the catalogue was filled may have stored "not found" for actions that
    // are listed now.
    actionEntries.clear();
}

void VTPluginManager::loadThirdPartyPlugins()
{
    if (isThirdPartyPluginsLoaded)
        return;
    isThirdPartyPluginsLoaded = true;
    QFileInfoList folders = pluginFolders(thirdPartyPluginsPath);
    // Oldest first; folders created at the same time keep their name order.
    std::stable_sort(folders.begin(), folders.end(),
        [](const QFileInfo& a, const QFileInfo& b) { return a.birthTime() < b.birthTime(); });
    for (const QFileInfo& folder : std::as_const(folders)) {
        if (folder.absoluteFilePath().endsWith(kPluginSuffix))
            loadPlugin(folder.absoluteFilePath());
    }
}

// The shared way into the catalogues for all action lookups. An unlisted UUID is stored too, as an
// empty entry, so repeated asks for it do not search again until actionEntries is cleared.
QJsonObject VTPluginManager::findActionEntry(const QString& actionUUID, QString* folderPath)
{
    if (actionUUID.isEmpty())
        return {};
    // The catalogues belong to the application's thread; only there is what they give kept.
    if (QThread::currentThread() != thread())
        return searchActionEntry(actionUUID, folderPath);
    auto known = actionEntries.constFind(actionUUID);
    if (known == actionEntries.cend()) {
        ActionEntry found;
        // The path is recorded even when this caller did not ask for it, because a later caller
        // served from the stored entry may.
        found.entry = searchActionEntry(actionUUID, &found.folderPath);
        known = actionEntries.insert(actionUUID, found);
    }
    if (folderPath)
        *folderPath = known->folderPath;
    return known->entry;
}

// Searches without storing anything. *folderPath is written only on a match and may be null when
// the caller needs just the entry.
QJsonObject VTPluginManager::searchActionEntry(const QString& actionUUID, QString* folderPath)
{
    QJsonObject action;
    for (auto it = privatePluginsData.cbegin(); it != privatePluginsData.cend(); ++it) {
        if (listsAction(it.value(), actionUUID, &action)) {
            if (folderPath)
                *folderPath = folderOf(privatePluginsPath, it.key());
            return action;
        }
    }
    for (const auto& plugin : std::as_const(thirdPartyPluginsData)) {
        if (listsAction(plugin.second, actionUUID, &action)) {
            if (folderPath)
                *folderPath = folderOf(thirdPartyPluginsPath, plugin.first);
            return action;
        }
    }
    return {};
}

QString VTPluginManager::findPluginPathByUUID(const QString& actionUUID)
{
    // Stays empty when no plugin lists the action, which callers use as the "not found" answer.
    QString path;
    findActionEntry(actionUUID, &path);
    return path;
}

QJsonObject VTPluginManager::findActionDataFromPluginByUUID(const QString& actionUUID)
{
    return findActionEntry(actionUUID, nullptr);
}

QJsonObject VTPluginManager::findActionDataAndPluginPath(const QString& actionUUID, QString* folderPath)
{
    return findActionEntry(actionUUID, folderPath);
}

QJsonObject VTPluginManager::getThirdPartyPluginData(const QString& folderName)
{
    for (const auto& plugin : std::as_const(thirdPartyPluginsData)) {
        if (plugin.first == folderName)
            return plugin.second;
    }
    return {};
}

QJsonObject VTPluginManager::getPrivatePluginData(const QString& folderName)
{
    return privatePluginsData.value(folderName);
}

VTPluginManager::ActionPlugin VTPluginManager::actionPlugin(const QString& actionUUID)
{
    // The catalogues belong to the application's thread; only there is what they give kept.
    const bool keeping = QThread::currentThread() == thread();
    if (keeping) {
        // An entry without a plugin value means the action was looked up before but its
        // availability was not yet worked out.
        const auto known = actionEntries.constFind(actionUUID);
        if (known != actionEntries.cend() && known->plugin)
            return *known->plugin;
    }
    ActionPlugin resolved;
    const QString path = findPluginPathByUUID(actionUUID);
    if (!path.isEmpty()) {
        // The manifests are keyed by folder name, so only the last component of the path is needed
        // from here on.
        resolved.folderName = QFileInfo(path).fileName();
        QJsonObject manifest = getThirdPartyPluginData(resolved.folderName);
        if (manifest.isEmpty())
            manifest = getPrivatePluginData(resolved.folderName);
        const PluginData plugin(manifest);
        resolved.listsActions = !plugin.actions.isEmpty();
        resolved.privateAPI = plugin.privateAPI;
    }
    // The lookup of the plugin's folder above made the action's entry.
    if (keeping) {
        // An empty UUID gets no entry from the lookup, hence the search for one instead of an
        // insertion. An unlisted action does have an entry, and its empty folderName is kept as
        // the answer.
        if (const auto entry = actionEntries.find(actionUUID); entry != actionEntries.end())
            entry->plugin = resolved;
    }
    return resolved;
}

bool VTPluginManager::isInstalledFolderPresent(const QString& folderName)
{
    // Asked for every key picture made: the plugins folder's path (the standard paths looked up anew) is made only
    // when the file system must be asked, not for an answer already known.
    const auto onDisk = [&folderName] {
        return QFileInfo::exists(Utilities::getVantorPluginsPath() + QLatin1Char('/') + folderName);
    };
    if (QThread::currentThread() != thread())
        return onDisk();
    if (!installedFoldersWatch.isCurrent()) {
        // Answers gathered under the previous watch may be outdated, so all are dropped before the
        // folder is watched again. If watching fails, the disk is asked and nothing is stored,
        // since no change would be reported to invalidate it.
        installedFolderPresence.clear();
        // The plugins folder tells of folders added, removed or renamed in it.
        if (!installedFoldersWatch.watch({Utilities::getVantorPluginsPath()}))
            return onDisk();
    }
    const auto known = installedFolderPresence.constFind(folderName);
    if (known != installedFolderPresence.cend())
        return *known;
    const bool present = onDisk();
    installedFolderPresence.insert(folderName, present);
    return present;
}

void VTPluginManager::forgetPluginAvailability()
{
    // Presence answers are not cleared here; isInstalledFolderPresent drops them on its next call,
    // when it finds the watch no longer current.
    actionEntries.clear();
    installedFoldersWatch.invalidate();
}

bool VTPluginManager::isPluginRemoved(const QString& modelKey, const QString& actionUUID)
{
    // Tested before instance() is called, which returns null after release. This also makes every
    // action count as removed then, even an empty UUID.
    if (instancePointerRelease)
        return true;
    VTPluginManager* manager = instance();
    if (actionUUID.isEmpty())
        return false;
    const ActionPlugin plugin = manager->actionPlugin(actionUUID);
    // No plugin lists the action, or its plugin was given up after its restarts; neither depends
    // on the device model.
    if (plugin.folderName.isEmpty() || manager->givenUpFolders.contains(plugin.folderName))
        return true;
    // A plugin whose parsed manifest yields no actions is not judged by model or by disk.
    if (!plugin.listsActions)
        return false;
    // Three conditions must hold together for a private-API plugin to count as removed: it is the
    // OBS folder, the model is in the hidden list, and the store's device list does not name the
    // model. Any other private-API plugin that got this far is available.
    if (plugin.privateAPI)
        return plugin.folderName == kObsStudioFolder
            && ModelCatalogue::instance().isInModelList(QStringLiteral("obsStudioHiddenModels"), modelKey)
            && !VTStoreCacheHandler::getDeviceArrayByPluginName(plugin.folderName).contains(modelKey);
    // A non-empty device list settles the matter without asking the disk: with devices "A" and
    // "B", model "A" has the plugin and model "C" does not. Only an empty list falls through to
    // whether the folder exists.
    const QStringList devices = VTStoreCacheHandler::getDeviceArrayByPluginName(plugin.folderName);
    if (!devices.isEmpty())
        return !devices.contains(modelKey);
    return !manager->isInstalledFolderPresent(plugin.folderName);
}

bool VTPluginManager::isGivenUp(const QString& folderName) const
{
    return givenUpFolders.contains(folderName);
}

// Draws again until the identifier is in neither set. It reserves nothing: the identifier counts
// as taken only once the caller registers or issues it.
QString VTPluginManager::getPluginUUID()
{
    const QList<QString> taken = pluginCodes.keys();
    QString identifier;
    do {
        identifier = Utilities::getRandomString(32, true, false);
    } while (taken.contains(identifier) || issuedPropertyInspectorUUIDs.contains(identifier));
    return identifier;
}

QString VTPluginManager::issuePropertyInspectorUUID()
{
    const QString identifier = getPluginUUID();
    issuedPropertyInspectorUUIDs.insert(identifier);
    return identifier;
}

bool VTPluginManager::isIssuedPropertyInspectorUUID(const QString& identifier) const
{
    return !identifier.isEmpty() && issuedPropertyInspectorUUIDs.contains(identifier);
}

// Stops further registrations only; an inspector already connected keeps its registry entry. An
// unknown identifier is ignored.
void VTPluginManager::revokePropertyInspectorUUID(const QString& identifier)
{
    issuedPropertyInspectorUUIDs.remove(identifier);
}

// ---- registry ----

void VTPluginManager::disposePluginCode(const PluginCode& pluginCode)
{
    if (pluginCode.process) {
        // Ending a running process reports a crash at once; nothing may handle that while the registry is locked.
        QObject::disconnect(pluginCode.process, nullptr, nullptr, nullptr);
        pluginCode.process->close();
        pluginCode.process->kill();
        delete pluginCode.process;
    }
    if (pluginCode.webView) {
        // Cut off before closing, so that closing the page's widget triggers no handler on the way
        // down.
        QObject::disconnect(pluginCode.webView->widget(), nullptr, nullptr, nullptr);
        pluginCode.webView->widget()->close();
        delete pluginCode.webView;
    }
}

bool VTPluginManager::setPluginWebSocket(const QString& identifier, QWebSocket* socket)
{
    if (identifier.isEmpty())
        return false;
    QMutexLocker locker(&releaseMutex);
    // An unknown identifier yields a default entry, so this call also creates one; a known entry
    // keeps its process, page and paths.
    PluginCode pluginCode = pluginCodes.value(identifier);
    pluginCode.webSocket = socket;
    pluginCode.isRegistered = true;
    pluginCodes.insert(identifier, pluginCode);
    return true;
}

bool VTPluginManager::setPluginCode(const QString& identifier, PluginCode pluginCode)
{
    if (identifier.isEmpty())
        return false;
    QMutexLocker locker(&releaseMutex);
    // Replaces the whole entry for that identifier; a process or page held by the old entry is not
    // ended here.
    pluginCodes.insert(identifier, pluginCode);
    return true;
}

PluginCode VTPluginManager::getPluginCode(const QString& identifier)
{
    QMutexLocker locker(&releaseMutex);
    // The result is a copy, but its process, page and socket pointers refer to the live objects,
    // which a later removal deletes. An unknown identifier gives a default entry.
    return pluginCodes.value(identifier);
}

PluginCode VTPluginManager::getPluginCode(const QString& folderName, const QString& folderPath)
{
    if (folderName.isEmpty() && folderPath.isEmpty())
        return {};
    QString prefix;
    // With no folder name the path itself is the plugin's folder; with a name, the path is the
    // directory that holds it.
    if (folderName.isEmpty()) {
        prefix = QDir::toNativeSeparators(folderPath);
    } else {
        const QString directory = folderPath.isEmpty() ? Utilities::getVantorPluginsPath() : folderPath;
        prefix = QDir::toNativeSeparators(directory + QLatin1Char('/') + folderName);
    }
    QMutexLocker locker(&releaseMutex);
    for (const PluginCode& pluginCode : std::as_const(pluginCodes)) {
        if (liesInside(pluginCode.codePath, prefix))
            return pluginCode;
    }
    return {};
}

PluginCode VTPluginManager::getPluginCode(QWebSocket* socket)
{
    // A null socket would match an entry that has no connection yet.
    if (!socket)
        return {};
    QMutexLocker locker(&releaseMutex);
    for (const PluginCode& pluginCode : std::as_const(pluginCodes)) {
        if (pluginCode.webSocket == socket)
            return pluginCode;
    }
    return {};
}

QHash<QString, PluginCode> VTPluginManager::getAllPluginCode()
{
    QMutexLocker locker(&releaseMutex);
    return pluginCodes;
}

bool VTPluginManager::updatePluginCodeSocket(QWebSocket* oldSocket, QWebSocket* newSocket)
{
    if (!oldSocket)
        return false;
    QMutexLocker locker(&releaseMutex);
    for (auto it = pluginCodes.begin(); it != pluginCodes.end(); ++it) {
        if (it->webSocket == oldSocket) {
            // Only the pointer changes: the old socket is neither closed nor deleted, and the
            // entry stays registered under its identifier.
            it->webSocket = newSocket;
            return true;
        }
    }
    return false;
}

// Returns true only when the entry was dropped here. False covers both an unknown socket and a
// plugin whose entry stays in place for the coming restart.
bool VTPluginManager::removePluginCode(QWebSocket* socket)
{
    if (!socket)
        return false;
    QMutexLocker locker(&releaseMutex);
    auto it = std::find_if(pluginCodes.begin(), pluginCodes.end(),
        [socket](const PluginCode& pluginCode) { return pluginCode.webSocket == socket; });
    if (it == pluginCodes.end())
        return false;
    if (isShuttingDown || it->isPropertyInspector) {
        // Copied before erasing, because erasing invalidates the iterator and the entry's pointers
        // are still needed for the cleanup.
        const PluginCode pluginCode = *it;
        pluginCodes.erase(it);
        PluginHostServices::instance()->removeMonitorApplication(pluginCode.uuid);
        disposePluginCode(pluginCode);
        // Deletion is deferred, so the pointer is still valid for the server call below and for a
        // signal of the socket that may have led here.
        socket->deleteLater();
        VTPluginServer::instance()->removeWebsocketDisconnection(socket);
        return true;
    }
    // Refers into the registry, but the lambdas below capture it by value, so they keep a valid
    // identifier even if the entry is gone when they run.
    const QString& identifier = it.key();
    // A plugin that crashed loses its connection a moment before its process is seen to end. The restart waits for
    // that end, so the crash is reported while the entry is still there (the restart cuts the old process's signals
    // off); a process that stays after closing its connection is ended by the restart after a bound.
    QProcess* process = it->process;
    if (process && process->state() != QProcess::NotRunning) {
        // Shared because the finished handler must disconnect its own connection, which exists
        // only after connect() returns.
        auto ended = std::make_shared<QMetaObject::Connection>();
        *ended = connect(process, &QProcess::finished, this, [this, identifier, ended] {
            // Disconnecting marks the end as handled. If the process ends after 300 ms, the
            // restart comes then, and the timer at 2000 ms finds the connection gone and does
            // nothing.
            disconnect(*ended);
            // The restart waits for the next turn of the event loop, so it does not act on the
            // process while that process is still emitting its signal.
            QTimer::singleShot(0, this, [this, identifier] { restartPlugin(identifier); });
        });
        QTimer::singleShot(kLostProcessEndMs, this, [this, identifier, ended] {
            // Succeeds only while the process has not been seen to end, which leaves exactly one
            // of the two paths to restart the plugin.
            if (disconnect(*ended))
                restartPlugin(identifier);
        });
        return false;
    }
    // With no running process there is nothing to wait for, but releaseMutex is still held here,
    // so the restart must run after this method returns.
    QTimer::singleShot(0, this, [this, identifier] { restartPlugin(identifier); });
    return false;
}

// Removes a plugin on purpose, so no restart follows. The folder name must be equal, and only the
// first matching entry goes.
bool VTPluginManager::removePluginCode(const QString& folderName)
{
    if (folderName.isEmpty())
        return false;
    QMutexLocker locker(&releaseMutex);
    auto it = std::find_if(pluginCodes.begin(), pluginCodes.end(),
        [&folderName](const PluginCode& pluginCode) { return pluginCode.folderName == folderName; });
    if (it == pluginCodes.end())
        return false;
    const PluginCode pluginCode = *it;
    pluginCodes.erase(it);
    PluginHostServices::instance()->removeMonitorApplication(pluginCode.uuid);
    disposePluginCode(pluginCode);
    if (pluginCode.webSocket) {
        pluginCode.webSocket->deleteLater();
        VTPluginServer::instance()->removeWebsocketDisconnection(pluginCode.webSocket);
    }
    return true;
}

void VTPluginManager::onUninstallPlugin(const QString& folderName, const QString& folderPath)
{
    forgetPluginAvailability();
    const QString prefix = QDir::toNativeSeparators(folderPath + QLatin1Char('/') + folderName);
    PluginCode pluginCode;
    {
        // The lock covers only taking the entry out. Closing the socket can report a disconnection
        // that leads back to removePluginCode, which locks the same mutex; with the entry already
        // gone it finds nothing and restarts nothing.
        QMutexLocker locker(&releaseMutex);
        auto it = std::find_if(pluginCodes.begin(), pluginCodes.end(),
            [&prefix](const PluginCode& entry) { return liesInside(entry.codePath, prefix); });
        if (it == pluginCodes.end())
            return;
        pluginCode = *it;
        pluginCodes.erase(it);
    }
    if (pluginCode.webSocket)
        pluginCode.webSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    PluginHostServices::instance()->removeMonitorApplication(pluginCode.uuid);
    disposePluginCode(pluginCode);
}

void VTPluginManager::changeReststartPluginProgressLoadedState()
{
    // Nothing about the entries changes before the process monitor starts; the lock keeps the monitor's first
    // snapshot from overlapping a change made now.
    QMutexLocker locker(&releaseMutex);
}

QStringList VTPluginManager::getApplicationToMonitorByActionUUID(const QString& actionUUID)
{
    return getApplicationToMonitorByPluginPath(findPluginPathByUUID(actionUUID));
}

QStringList VTPluginManager::getApplicationToMonitorByPluginPath(const QString& pluginPath)
{
    if (pluginPath.isEmpty())
        return {};
    // Read from the plugin's manifest by path, not from the catalogues. A missing key at any level
    // gives an empty list: {"ApplicationsToMonitor": {"mac": ["a.b"]}} gives one name, "a.b", and
    // a manifest without "mac" gives none.
    const QJsonArray applications = Utilities::getManifestJsonData(pluginPath)
                                        .value(QLatin1String("ApplicationsToMonitor"))
                                        .toObject()
                                        .value(QLatin1String("mac"))
                                        .toArray();
    QStringList list;
    for (const QJsonValue& application : applications)
        list.append(application.toString());
    return list;
}
