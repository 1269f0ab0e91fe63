#pragma once

#include <QString>

class QObject;
class Vantor;
class VTDebugger;

// The main window's calls into long-lived services whose classes are not complete yet (application and plugin-process
// monitors, the helper WebSocket server, the plugin manager's life cycle, the plugin server's sleep handling, the
// store cache). Each call does what the service can do today and nothing more; as a service arrives, its calls move
// back into the main window and leave this file.
class PendingServices
{
public:
    PendingServices() = delete;

    // Constructor: the monitors and servers in their fixed order, up to the plugin server.
    static void createMonitorsAndServers(Vantor* window);
    // Constructor: the edition's shipped default scenes, once per installation.
    static void importDefaultProfile();
    // Constructor: the plugin manager with the language lookup, the edition's identity, built-in and installed plugins.
    static void startPluginManager();
    // The plugin server's log lines to the log window.
    static void connectPluginServerLog(VTDebugger* debugger);
    // First show: the monitors' signals and threads.
    static void startMonitors(Vantor* window);
    static void updateAppVisibleState(bool visible);

    static void setPluginServerSleeping(bool sleeping);
    static void sendSystemDidWakeUp();
    static void reloadJSPlugins();

    static void releasePluginManager();
    // Destructor: the monitors, then the plugin manager, profile store, hooks, key tables, plugin server and helper
    // server, in this order.
    static void releaseMonitors();
    static void releaseServices();

    static void mergeStoreCacheData(const QString& cacheFilePath);
};
