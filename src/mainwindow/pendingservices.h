#pragma once

#include <QString>

class Vantor;
class VTDebugger;

// The main window's calls into services whose classes are not complete yet (the plugin-process monitor, the helper
// WebSocket server, the plugin server's log, sleep and wake handling and its release, the default scenes, the store
// cache). Each call does what the service can do today, which is nothing; as a service arrives, its calls move back
// into the main window and leave this file.
class PendingServices
{
public:
    PendingServices() = delete;

    // Constructor: the plugin-process monitor and the helper WebSocket server, connected to the plugin server,
    // between the library's monitors and the plugin server.
    static void createMonitorsAndServers(Vantor* window);
    // Constructor: the edition's shipped default scenes, once per installation.
    static void importDefaultProfile();
    // The plugin server's log lines to the log window.
    static void connectPluginServerLog(VTDebugger* debugger);
    // First show: the plugin-process monitor's restarts, started twenty seconds later.
    static void startPluginProcessMonitor(Vantor* window);
    static void applicationDidTerminate(const QString& identifier, const QString& application);

    static void setPluginServerSleeping(bool sleeping);
    static void sendSystemDidWakeUp();

    static void releasePluginProcessMonitor();
    // Destructor, after the plugin manager and the profile store: the input hook, the key tables, the plugin server
    // and the helper WebSocket server, in this order.
    static void releaseServices();

    static void mergeStoreCacheData(const QString& cacheFilePath);
};
