// VTPluginManager: starting, restarting and reloading installed plugins.

#include "plugins/vtpluginmanager.h"

#include "plugins/javascriptliteral.h"
#include "plugins/pluginlaunchinfo.h"
#include "plugins/vtpluginserver.h"
#include "plugins/webenginemodule.h"
#include "profiles/utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

namespace {

// Output a plugin writes is logged in pieces of at most this many bytes.
constexpr int kLoggedOutputBytes = 4096;

// The suffix decides how startPlugin runs the code: a page goes into a web view, everything else
// becomes a process. The comparison is case-sensitive, so "index.HTML" does not count as a page.
bool isPage(const QString& codePath)
{
    return codePath.endsWith(QLatin1String(".html"));
}

// A script is handed to the Node.js program as its first argument, while other code that is no
// page is started as a program itself.
bool isScript(const QString& codePath)
{
    return codePath.endsWith(QLatin1String(".js")) || codePath.endsWith(QLatin1String(".mjs"))
        || codePath.endsWith(QLatin1String(".cjs"));
}

// Pages written for the common plugin SDK define connectElgatoStreamDeckSocket; the name stays as they use it.
const QString kCommonConnectFunction = QStringLiteral("connectElgatoStreamDeckSocket");
const QString kOwnConnectFunction = QStringLiteral("connectQuenbyVTSocket");

// toString() gives an empty text for a missing member and for one that is not a string. A manifest
// with "APIVersion": 2 therefore still gets the common function, and only a non-empty text such as
// "2" selects the own one.
QString connectFunction(const QJsonObject& manifest)
{
    return manifest.value(QLatin1String("APIVersion")).toString().isEmpty() ? kCommonConnectFunction
                                                                            : kOwnConnectFunction;
}

// Calls the page's connect function and answers "called"; a page without it answers "other" when it defines the
// connect function of the other kind of manifest, else "none", so that the log can say why it never registers.
QString connectScript(const QString& function, const QStringList& values)
{
    const QString other = function == kOwnConnectFunction ? kCommonConnectFunction : kOwnConnectFunction;
    QStringList arguments;
    // The values become JavaScript string literals because the info value is JSON full of
    // quotation marks, which would otherwise end the argument early and break the script.
    for (const QString& value : values)
        arguments.append(javaScriptStringLiteral(value));
    // The three texts go in through one arg() call, which replaces all places in a single pass.
    // With chained calls, a "%2" inside a plugin's values would be taken for a place to fill.
    return QStringLiteral("(function () { if (typeof %1 !== 'function') return typeof %2 === 'function' ? 'other' "
                          ": 'none'; %1(%3); return 'called'; })()")
        .arg(function, other, arguments.join(QLatin1Char(',')));
}

// The log line names the missing function and the manifest rule that selected it. For the answer
// "other" it also names the function the page does define, which points to a manifest and page
// that do not match.
void reportMissingConnectFunction(const QString& folderName, const QString& function, const QString& answer)
{
    const QString other = function == kOwnConnectFunction ? kCommonConnectFunction : kOwnConnectFunction;
    const QString expected = function == kOwnConnectFunction
        ? QStringLiteral("which is called when the manifest names an \"APIVersion\"")
        : QStringLiteral("which is called when the manifest names no \"APIVersion\"");
    const QString found = answer == QLatin1String("other")
        ? QStringLiteral("; it defines %1, the one for a manifest %2 \"APIVersion\"")
              .arg(other, function == kOwnConnectFunction ? QStringLiteral("without") : QStringLiteral("with"))
        : QString();
    qCritical().noquote() << QStringLiteral("The HTML plugin '%1' is not connected: its page defines no function "
                                            "%2, %3%4")
                                 .arg(folderName, function, expected, found);
}

void logOutput(const QString& folderName, const QByteArray& output)
{
    if (output.isEmpty())
        return;
    // The cut counts bytes, not characters, so a character split at the limit shows as a
    // replacement mark. For 5000 bytes the log has the first 4096 and then "(904 more bytes)".
    const QByteArray shown = output.left(kLoggedOutputBytes);
    qDebug().noquote() << QStringLiteral("Plugin %1 wrote:").arg(folderName) << QString::fromUtf8(shown).trimmed()
                       << (output.size() > shown.size()
                                  ? QStringLiteral("(%1 more bytes)").arg(output.size() - shown.size())
                                  : QString());
}

} // namespace

// Returns the path of the code to run, or an empty text when the manifest names none, nothing is
// found or the result lies outside the plugin folder. Callers take an empty result as "do not
// start".
QString VTPluginManager::resolveCodePath(const QString& pluginPath, const QJsonObject& manifest)
{
    QString code = manifest.value(QLatin1String("CodePath")).toString();
    const QString mac = manifest.value(QLatin1String("CodePathMac")).toString();
    if (!mac.isEmpty())
        code = mac;
    // Without a code file named there is nothing to run (the folder itself is no program).
    if (code.isEmpty())
        return {};
    const QString candidate = QDir::toNativeSeparators(pluginPath + QLatin1Char('/') + code);
    QString found;
    // The name as written wins over one with a suffix added. Otherwise the first suffix that
    // exists is taken: for "plugin" with both "plugin.html" and "plugin.js" present, the page is
    // chosen.
    if (QFileInfo::exists(candidate)) {
        found = candidate;
    } else {
        for (const char* suffix : {".html", ".app", ".js", ".mjs", ".cjs"}) {
            if (QFileInfo::exists(candidate + QLatin1String(suffix))) {
                found = candidate + QLatin1String(suffix);
                break;
            }
        }
    }
    if (found.isEmpty())
        return {};
    // The manifest comes with the plugin: what it names to run must lie in the plugin's own folder, also after
    // "../" and symbolic links are resolved.
    const QString canonicalFolder = QFileInfo(pluginPath).canonicalFilePath();
    const QString canonicalCode = QFileInfo(found).canonicalFilePath();
    // The slash at the end keeps a neighbouring folder out: code in "/p/abc" does not pass for the
    // plugin folder "/p/ab". The empty test matters too, since an unresolvable folder would leave
    // only "/" as the prefix, which every absolute path has.
    if (canonicalFolder.isEmpty() || !canonicalCode.startsWith(canonicalFolder + QLatin1Char('/'))) {
        qWarning().noquote() << "Plugin code outside its plugin folder refused:" << code;
        return {};
    }
    // The path is returned as it was found, not in its resolved form, so symbolic links in it are
    // kept.
    return found;
}

// The version text is appended to the folder name as it is: "20" gives "../Helpers/node20" seen
// from the application's folder, and a manifest without a version gives "../Helpers/node". Whether
// it exists shows only when the process starts.
QString VTPluginManager::nodeRuntimePath(const QJsonObject& manifest)
{
    const QString version
        = manifest.value(QLatin1String("Nodejs")).toObject().value(QLatin1String("Version")).toString();
    return QDir::toNativeSeparators(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../Helpers/node") + version);
}

// Lists the plugin and starts it. An unreadable manifest gives an empty pair and changes nothing;
// a manifest whose code is not found still gives the full pair, so the plugin is listed without
// running.
QPair<QString, QJsonObject> VTPluginManager::loadPlugin(const QString& pluginPath)
{
    const QJsonObject manifest = Utilities::getManifestJsonData(pluginPath);
    if (manifest.isEmpty())
        return {};
    const QString folderName = QFileInfo(pluginPath).fileName();
    const QPair<QString, QJsonObject> pair {folderName, manifest};
    // An updated plugin must not keep the manifest it had before.
    auto listed = std::find_if(thirdPartyPluginsData.begin(), thirdPartyPluginsData.end(),
        [&folderName](const QPair<QString, QJsonObject>& plugin) { return plugin.first == folderName; });
    // The folder name is the key. Replacing the pair in place keeps its position in the list and
    // prevents a second entry for the same folder.
    if (listed != thirdPartyPluginsData.end())
        *listed = pair;
    else
        thirdPartyPluginsData.append(pair);
    // Installed again or updated: it gets its restarts afresh.
    givenUpFolders.remove(folderName);
    forgetPluginAvailability();

    PluginCode pluginCode;
    pluginCode.codePath = resolveCodePath(pluginPath, manifest);
    if (pluginCode.codePath.isEmpty()) {
        qCritical() << "Can't find the code path file" << folderName;
        return pair;
    }
    pluginCode.folderName = folderName;
    pluginCode.pluginPath = pluginPath;
    startPlugin(pluginCode, manifest);
    return pair;
}

// Starts a page or a process for code that is already resolved. The entry is passed by value
// because the identifier, view and process are filled in here, also when the same start is
// repeated from the queue.
void VTPluginManager::startPlugin(PluginCode pluginCode, const QJsonObject& manifest)
{
    VTPluginServer* server = VTPluginServer::instance();
    if (server->getServerPort() == 0) {
        // Peers are told the port only once something listens on it.
        if (pendingStarts.isEmpty()) {
            // Only the start that finds the queue empty connects to the signal; later ones just
            // append. Connecting for each of them would run the handler several times for one
            // signal.
            connect(
                server, &VTPluginServer::sigServerListening, this,
                [this] {
                    // The queue is emptied before the starts run. Should one of them find the port
                    // at 0 again, it appends to a fresh list and connects anew, instead of
                    // changing the list being walked.
                    const auto starts = std::exchange(pendingStarts, {});
                    for (const auto& start : starts)
                        startPlugin(start.first, start.second);
                },
                Qt::SingleShotConnection);
        }
        pendingStarts.append({pluginCode, manifest});
        return;
    }
    pluginCode.uuid = getPluginUUID();
    const QString info
        = QString::fromUtf8(QJsonDocument(PluginLaunchInfo::prepareInfo(softwareUUID, pluginCode.folderName, manifest))
                                .toJson(QJsonDocument::Compact));
    // The order is fixed: startProcess reads these by index, and the page's connect function gets
    // them as its arguments in the same order.
    const QStringList values {
        QString::number(server->getServerPort()), pluginCode.uuid, QStringLiteral("registerPlugin"), info};

    if (isPage(pluginCode.codePath)) {
        WebView* view = WebEngineModule::createView(QString(), QString(), QString(), WebView::Content::PluginPage);
        if (!view) {
            // The entry is not recorded in this case, so no trace of a running plugin is left
            // behind.
            qCritical() << "The HTML plugin" << pluginCode.folderName << "was not started: it needs the web engine";
            return;
        }
        const QString function = connectFunction(manifest);
        const QString script = connectScript(function, values);
        const QString folderName = pluginCode.folderName;
        // The handler is attached before load() so that the end of loading can't be missed. The
        // connect script runs whether or not loading succeeded; after a failed load the function
        // is missing and the log says so.
        view->whenLoadFinished(this, [this, view, script, function, folderName](bool) {
            view->runJavaScript(script, this, [folderName, function](const QVariant& answer) {
                if (answer.toString() == QLatin1String("other") || answer.toString() == QLatin1String("none"))
                    reportMissingConnectFunction(folderName, function, answer.toString());
            });
        });
        view->load(QUrl::fromLocalFile(QFileInfo(pluginCode.codePath).absoluteFilePath()));
        pluginCode.webView = view;
        // VTPluginServer refuses a plugin identifier that has no entry. The page calls its connect
        // function only after loading, by when this entry is there.
        setPluginCode(pluginCode.uuid, pluginCode);
        return;
    }
    // Recorded first, so the process's handlers find the entry however early they run.
    setPluginCode(pluginCode.uuid, pluginCode);
    startProcess(pluginCode, manifest, values);
}

// Builds the command line, working directory and environment, then starts the process. The entry
// comes by reference and must already have its identifier, because it is recorded again here
// together with the process.
void VTPluginManager::startProcess(PluginCode& pluginCode, const QJsonObject& manifest, const QStringList& values)
{
    const bool script = isScript(pluginCode.codePath);
    if (!script && manifest.value(QLatin1String("RunAsAdministrator")).toBool()
        && QSysInfo::productType().contains(QLatin1String("win")))
        return;
    // The plugin gets pairs of name and value, such as "-port" followed by the port number. The
    // info value is one argument however many spaces its JSON has, since no shell is involved.
    QStringList arguments {QStringLiteral("-port"), values.at(0), QStringLiteral("-pluginUUID"), values.at(1),
        QStringLiteral("-registerEvent"), values.at(2), QStringLiteral("-info"), values.at(3)};
    QString program = pluginCode.codePath;
    const QString codeFolder = QFileInfo(pluginCode.codePath).absolutePath();
    QString workingDirectory = codeFolder;
    if (script) {
        // Node.js takes the script first and passes what follows on to it, so the path has to come
        // before the plugin's arguments.
        arguments.prepend(pluginCode.codePath);
        program = nodeRuntimePath(manifest);
        // Plugins made with the common SDK's Node.js library read "manifest.json" from their working directory.
        const QString pluginFolder = QFileInfo(pluginCode.pluginPath).absoluteFilePath();
        // Code in "/p/ab/bin/run.js" of the plugin folder "/p/ab" runs in "/p/ab". The comparison
        // includes a slash so that "/p/abc" is not taken for a part of it. A native program stays
        // in the folder of its code.
        if (codeFolder == pluginFolder || codeFolder.startsWith(pluginFolder + QLatin1Char('/')))
            workingDirectory = pluginFolder;
    }

    // The process has no parent, so Qt's object tree does not delete it. The pointer stored in the
    // registry entry leads back to it, and the handlers below find their entry by comparing that
    // pointer.
    auto* process = new QProcess;
    const QString folderName = pluginCode.folderName;
    connect(process, &QProcess::errorOccurred, this,
        [this, process, folderName](QProcess::ProcessError error) { onProcessError(process, folderName, error); });
    connect(process, &QProcess::finished, this,
        [this, process, folderName](int exitCode) { onProcessFinished(process, folderName, exitCode); });
    // Both streams go to the same log: one pipe for them, as every pipe is one more descriptor the event loop polls
    // at every wake-up, beside the sockets of all the plugins.
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this,
        [process, folderName] { logOutput(folderName, process->readAllStandardOutput()); });
    process->setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString path = environment.value(QStringLiteral("PATH"));
    const QString executableFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // The application's folder goes last, so a program of the same name in an earlier folder of
    // PATH is found first. An empty PATH gets the folder alone, without a leading colon that would
    // stand for the current directory.
    environment.insert(
        QStringLiteral("PATH"), path.isEmpty() ? executableFolder : path + QLatin1Char(':') + executableFolder);
    process->setProcessEnvironment(environment);
    pluginCode.process = process;
    // The process must be in the registry before start(), which can report an error at once.
    // onProcessError would find no entry for it and the failed start would not be retried.
    setPluginCode(pluginCode.uuid, pluginCode);
    process->start(program, arguments, QIODevice::ReadWrite);
}

// Handles two kinds of error: a crash is marked in the entry, and a failed start schedules a
// restart. Other errors, such as a failed read or write, change nothing.
void VTPluginManager::onProcessError(QProcess* process, const QString& folderName, int error)
{
    if (isShuttingDown)
        return;
    // The registry holds its lock while it ends a process of an entry it removed: nothing to change then.
    if (!releaseMutex.tryLock())
        return;
    auto it = std::find_if(pluginCodes.begin(), pluginCodes.end(),
        [process](const PluginCode& pluginCode) { return pluginCode.process == process; });
    if (it == pluginCodes.end()) {
        releaseMutex.unlock();
        return;
    }
    // What is needed later is copied while the lock is held, as the iterator must not be used
    // after the unlock.
    const QString identifier = it->uuid;
    const bool native = !isScript(it->codePath);
    const int restartCount = it->restartCount;
    // No restart is scheduled for a crash here, because QProcess also emits finished() after one.
    // onProcessFinished then decides, and doing it in both places would restart the plugin twice.
    if (error == QProcess::Crashed) {
        it->isCrashed = true;
        it->isRegistered = false;
        releaseMutex.unlock();
        const QString reason
            = native && restartCount > 0 ? QString::number(process->exitCode()) : process->errorString();
        qCritical() << QStringLiteral("The plugin '%1' crashed: %2").arg(folderName, reason);
        return;
    }
    releaseMutex.unlock();
    // QProcess emits no finished() for a program that never started, so the restart has to be
    // scheduled here.
    if (error == QProcess::FailedToStart) {
        qCritical().noquote()
            << QStringLiteral("The plugin '%1' did not start: %2").arg(folderName, process->errorString());
        scheduleRestart(identifier);
    }
}

// Covers a process that ended without a connection in its entry, whatever its exit code. An exit
// with code 0 before registering is restarted too.
void VTPluginManager::onProcessFinished(QProcess* process, const QString& folderName, int exitCode)
{
    if (isShuttingDown)
        return;
    // The entry is copied under the lock and the lock is released at the end of the lambda, before
    // anything is logged or scheduled.
    const PluginCode pluginCode = [&] {
        QMutexLocker locker(&releaseMutex);
        for (const PluginCode& entry : std::as_const(pluginCodes)) {
            if (entry.process == process)
                return entry;
        }
        return PluginCode();
    }();
    // A plugin that registered is restarted through the loss of its connection.
    if (pluginCode.uuid.isEmpty() || pluginCode.webSocket)
        return;
    qCritical().noquote()
        << QStringLiteral("The plugin '%1' ended before it registered (exit code %2)").arg(folderName).arg(exitCode);
    scheduleRestart(pluginCode.uuid);
}

// The restart waits for the event loop because restartPlugin removes the entry and ends its
// process, whose own signal may still be being handled at this point.
void VTPluginManager::scheduleRestart(const QString& identifier)
{
    QTimer::singleShot(0, this, [this, identifier] { restartPlugin(identifier); });
}

void VTPluginManager::restartPlugin(const QString& identifier)
{
    // The copy is taken before the removal, since the rest of the method works from it. For an
    // identifier that is gone it has no plugin path, and the method ends without a start.
    const PluginCode lost = getPluginCode(identifier);
    removePluginCode(lost.folderName);
    // The count goes up by one with each restart. If kMaximumRestarts were 3, starts with the
    // counts 0, 1, 2 and 3 would happen, and the next loss gives the plugin up until loadPlugin
    // clears it.
    if (lost.restartCount >= kMaximumRestarts && !lost.folderName.isEmpty()) {
        qCritical().noquote() << QStringLiteral(
            "The plugin '%1' stopped again after %2 restarts and is not started again")
                                     .arg(lost.folderName)
                                     .arg(lost.restartCount);
        givenUpFolders.insert(lost.folderName);
        forgetPluginAvailability();
        Q_EMIT sigPluginGivenUp(lost.folderName);
        return;
    }
    if (lost.pluginPath.isEmpty() || !QFileInfo::exists(lost.pluginPath))
        return;
    const QString folder = QDir(lost.pluginPath).absolutePath();
    if (QDir::cleanPath(folder) == QDir::cleanPath(QFileInfo(lost.codePath).absoluteFilePath()))
        return;
    // The manifest is read again rather than taken from the list, so the restart follows a changed
    // code path.
    const QJsonObject manifest = Utilities::getManifestJsonData(lost.pluginPath);
    if (manifest.isEmpty())
        return;
    // A fresh entry carries over just the folder, path and count. The old process, socket, view
    // and crash marks must not reach the new start.
    PluginCode restarted;
    restarted.folderName = lost.folderName;
    restarted.pluginPath = lost.pluginPath;
    restarted.codePath = resolveCodePath(lost.pluginPath, manifest);
    restarted.restartCount = lost.restartCount + 1;
    if (restarted.codePath.isEmpty()) {
        qCritical() << "Can't find the code path file" << lost.folderName;
        return;
    }
    startPlugin(restarted, manifest);
}

// Reloads the plugins that run as pages and leaves processes alone. The lock is held for the whole
// walk because the entries are changed in place.
void VTPluginManager::reloadJSPlugins(bool isWakeUp)
{
    QMutexLocker locker(&releaseMutex);
    for (auto it = pluginCodes.begin(); it != pluginCodes.end(); ++it) {
        if (!it->webView)
            continue;
        // The reloaded page registers under the same identifier on a new connection. With the old
        // socket still in the entry, VTPluginServer could refuse it as registered elsewhere.
        it->webSocket = nullptr;
        // Read by VTPluginServer at the next registration, which then sends systemDidWakeUp;
        // before that the page has no connection to receive it.
        it->isWakeUpPending = isWakeUp;
        it->webView->reload();
    }
}
