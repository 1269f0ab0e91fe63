#pragma once

#include "appcore/pathchangewatch.h"
#include "plugins/plugincode.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class LanguageUtilities;
class QProcess;
class QWebSocket;

// The process-wide plugin manager: the catalogues of the built-in plugins (shipped in <exe>/../Resources/plugins/,
// only read) and of the installed plugins (<AppData>/plugins/, started when first read), the lookups from an action
// UUID or a folder name to a plugin, and the registry of running plugins and connected property inspectors.
//
// Lock order: the plugin server's lock first, then releaseMutex, which guards the registry only.
class VTPluginManager : public QObject
{
    Q_OBJECT

public:
    // Null after release(); every other caller than the main window passes two nulls.
    static VTPluginManager* instance(LanguageUtilities* languageUtilities = nullptr, QObject* parent = nullptr);
    // Final: afterwards instance() returns null and creates nothing.
    static void release();
    static bool isInstancePointerRelease();
    // Lets instance() make a manager again after release(): for a process that makes a second main window after the
    // first one ended, as the main window's tests do. Nothing in the application calls it.
    static void reviveAfterRelease();

    ~VTPluginManager() override;

    void setSoftwareUUID(const QString& softwareUUID);
    QString getSoftwareUUID() const;
    void setSoftwareCategory(const QString& softwareCategory);
    LanguageUtilities* getLanguageUtilities() const;

    // ---- catalogues ----
    // A built-in folder ends in ".vtPlugin" and contains one of the built-in folder names (both case-sensitive).
    static bool isPrivatePluginFolderName(const QString& folderName);
    QString getPrivatePluginsPath() const;
    QString getThirdPartyPluginsPath() const;
    QHash<QString, QJsonObject> getPrivatePluginsData();
    QList<QPair<QString, QJsonObject>> getThirdPartyPluginsData();
    void loadPrivatePlugins();
    void loadThirdPartyPlugins();
    // Built-in folders first, then the installed ones in load order; the first action whose "UUID" is equal wins.
    QString findPluginPathByUUID(const QString& actionUUID);
    QJsonObject findActionDataFromPluginByUUID(const QString& actionUUID);
    // Both of the above from one search: the action's entry, and its plugin's folder in *folderPath (empty when no
    // plugin lists it).
    QJsonObject findActionDataAndPluginPath(const QString& actionUUID, QString* folderPath);
    QJsonObject getThirdPartyPluginData(const QString& folderName);
    QJsonObject getPrivatePluginData(const QString& folderName);
    // True when the action's plugin is not available for devices of that model. Asked for on every key drawn, it
    // answers from what it resolved before while the catalogues, the store cache and the installed plugins folder
    // stay unchanged (changes on disk are learnt from the file system on the application's thread).
    static bool isPluginRemoved(const QString& modelKey, const QString& actionUUID);
    // Plugin folders were installed or removed: availability is worked out afresh on the next ask, without waiting
    // for the file system to report the change.
    void forgetPluginAvailability();
    // A fresh identifier: 32 upper-case letters and digits, no registry key and no issued inspector identifier.
    QString getPluginUUID();

    // ---- identifiers of property-inspector pages ----
    // The identifier to hand to a property-inspector page the application opens. Only identifiers issued here may
    // register as inspectors; each stays valid (a reloaded page registers again) until it is revoked when the page
    // is closed for good.
    QString issuePropertyInspectorUUID();
    bool isIssuedPropertyInspectorUUID(const QString& identifier) const;
    void revokePropertyInspectorUUID(const QString& identifier);

    // ---- registry ----
    bool setPluginWebSocket(const QString& identifier, QWebSocket* socket);
    bool setPluginCode(const QString& identifier, PluginCode pluginCode);
    PluginCode getPluginCode(const QString& identifier);
    // The running plugin whose code lies inside that folder (the directory defaults to the installed plugins folder
    // when empty); the folder is compared as whole path components, so "a.vtPlugin" never finds "ab.vtPlugin".
    PluginCode getPluginCode(const QString& folderName, const QString& folderPath);
    PluginCode getPluginCode(QWebSocket* socket);
    QHash<QString, PluginCode> getAllPluginCode();
    bool updatePluginCodeSocket(QWebSocket* oldSocket, QWebSocket* newSocket);
    // A lost connection: an inspector's entry (or any entry while shutting down) goes at once; a plugin is restarted
    // on a later turn of the event loop.
    bool removePluginCode(QWebSocket* socket);
    bool removePluginCode(const QString& folderName);
    void onUninstallPlugin(const QString& folderName, const QString& folderPath);
    void changeReststartPluginProgressLoadedState();
    QStringList getApplicationToMonitorByActionUUID(const QString& actionUUID);
    static QStringList getApplicationToMonitorByPluginPath(const QString& pluginPath);

    // ---- launch ----
    // Lists the installed plugin folder (a folder listed before gets its fresh manifest) and starts it: an ".html"
    // code file as a hidden page, ".js", ".mjs" and ".cjs" on the Node.js runtime, anything else as an executable.
    // Starts are asynchronous. An empty pair when the manifest does not read.
    QPair<QString, QJsonObject> loadPlugin(const QString& pluginPath);
    // Forgets the plugin's running entry and starts it again under a new identifier, at most ten times.
    void restartPlugin(const QString& identifier);
    // Reloads the page of every HTML plugin so it connects again; with the flag, it then hears "systemDidWakeUp".
    void reloadJSPlugins(bool isWakeUp);
    // The code file of the manifest's "CodePathMac" or "CodePath" (tried as it is, then with ".html", ".app", ".js",
    // ".mjs", ".cjs"); empty when there is none, when the manifest names no code at all, or when the file lies outside
    // the plugin folder once "../" and links are resolved.
    static QString resolveCodePath(const QString& pluginPath, const QJsonObject& manifest);
    // <executable folder>/../Helpers/node followed by the manifest's "Nodejs" "Version".
    static QString nodeRuntimePath(const QJsonObject& manifest);
    static constexpr int kMaximumRestarts = 10;
    // How long a restart after a lost connection waits for the plugin's process to end by itself.
    static constexpr int kLostProcessEndMs = 2000;
    // A plugin that kept stopping was given up: its keys count as those of a removed plugin until it is loaded again.
    bool isGivenUp(const QString& folderName) const;

Q_SIGNALS:
    // The plugin stopped after its last restart and is not started again; its keys are to be drawn afresh.
    void sigPluginGivenUp(const QString& folderName);

public:
    static QMutex releaseMutex;

private:
    explicit VTPluginManager(LanguageUtilities* languageUtilities, QObject* parent = nullptr);

    QJsonObject findActionEntry(const QString& actionUUID, QString* folderPath);
    QJsonObject searchActionEntry(const QString& actionUUID, QString* folderPath);
    // What availability needs to know of the plugin that lists an action.
    struct ActionPlugin
    {
        // Empty when no plugin lists the action.
        QString folderName;
        bool listsActions = false;
        bool privateAPI = false;
    };
    ActionPlugin actionPlugin(const QString& actionUUID);
    bool isInstalledFolderPresent(const QString& folderName);
    // Starts the plugin of the prepared entry (identifier, folder, paths, restart count set) and records it.
    void startPlugin(PluginCode pluginCode, const QJsonObject& manifest);
    void startProcess(PluginCode& pluginCode, const QJsonObject& manifest, const QStringList& launchValues);
    void onProcessError(QProcess* process, const QString& folderName, int error);
    void onProcessFinished(QProcess* process, const QString& folderName, int exitCode);
    void scheduleRestart(const QString& identifier);
    // Ends the entry's process and page; the caller decides about its socket.
    static void disposePluginCode(const PluginCode& pluginCode);

    static VTPluginManager* instancePointer;
    static bool instancePointerRelease;

    LanguageUtilities* languageUtilities = nullptr;
    QString softwareUUID;
    QString softwareCategory;
    bool isShuttingDown = false;
    QString privatePluginsPath;
    bool isPrivatePluginsLoaded = false;
    QHash<QString, QJsonObject> privatePluginsData;
    QString thirdPartyPluginsPath;
    bool isThirdPartyPluginsLoaded = false;
    QList<QPair<QString, QJsonObject>> thirdPartyPluginsData;
    QHash<QString, PluginCode> pluginCodes;
    QSet<QString> issuedPropertyInspectorUUIDs;
    // Starts waiting for the plugin server to listen.
    QList<QPair<PluginCode, QJsonObject>> pendingStarts;
    // Each action's catalogue entry and its plugin's folder, looked up for every event of a plugin's key, and what
    // availability (asked for on every key drawn) knows of that plugin once asked; emptied when a catalogue changes.
    struct ActionEntry
    {
        QJsonObject entry;
        QString folderPath;
        std::optional<ActionPlugin> plugin;
    };
    QHash<QString, ActionEntry> actionEntries;
    // Whether each installed folder exists, kept while the installed plugins folder is unchanged.
    PathChangeWatch installedFoldersWatch;
    QHash<QString, bool> installedFolderPresence;
    QSet<QString> givenUpFolders;
};
