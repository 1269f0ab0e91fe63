#pragma once

#include <QMetaType>
#include <QString>

class QProcess;
class QWebSocket;
class WebView;

// The registry entry of one running plugin or connected property inspector; a lookup that misses gives one with
// every field at its default.
struct PluginCode
{
    QString uuid;
    QString folderName;
    QString pluginPath;
    QString codePath;
    WebView* webView = nullptr;
    QProcess* process = nullptr;
    int id = -1;
    QWebSocket* webSocket = nullptr;
    bool isCrashed = false;
    bool isRegistered = false;
    bool isPropertyInspector = false;
    bool isWakeUpPending = false;
    int restartCount = 0;
};

Q_DECLARE_METATYPE(PluginCode)
