// The plugin server's cost per message: a registered plugin's "setTitle" arriving on a loopback socket until its
// signal is raised, and a "keyDown" event built (keys sorted) and written to the owning plugin's socket, with 1 and
// with 50 plugins connected.

#include "benchload.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebSocket>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One connected test plugin: the client end of its socket together with what has arrived there.
// Its address must stay fixed once connected, because the message handler keeps a raw pointer to
// it.
struct Plugin
{
    QString action;
    // The uuid taken from the manager, which is also what the plugin sends to register, so the
    // registry entry and the socket can be matched.
    QString identifier;
    std::unique_ptr<QWebSocket> socket;
    // Runs on for as long as the plugin lives, across benchmark runs, so a reader takes a baseline
    // first and compares differences.
    int received = 0;
    QString last;
};

// Tests the condition before handling any events, so one that already holds returns at once. It
// polls without sleeping, which keeps wake-up delay out of the timed rounds; false means the time
// ran out.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Installs, launches (a registry entry) and registers plugin number n.
std::unique_ptr<Plugin> connectPlugin(int n)
{
    auto plugin = std::make_unique<Plugin>();
    plugin->action = QStringLiteral("com.example.bench.action%1").arg(n);
    const QString folder = QDir(Utilities::getVantorPluginsPath()).filePath(QStringLiteral("bench%1.vtPlugin").arg(n));
    QDir().mkpath(folder);
    QFile manifest(QDir(folder).filePath(QStringLiteral("manifest.json")));
    if (manifest.open(QIODevice::WriteOnly | QIODevice::Truncate))
        manifest.write(QJsonDocument(
            QJsonObject {
                {"Actions", QJsonArray {QJsonObject {{"UUID", plugin->action}, {"SupportedInMultiActions", false}}}}})
                           .toJson());
    // Closing flushes the manifest to disk before the manager is handed the folder.
    manifest.close();
    VTPluginManager* manager = VTPluginManager::instance();
    manager->loadPlugin(folder);
    // The entry stands in for a launch: no process is started, and the socket opened below plays
    // the plugin.
    PluginCode code;
    code.uuid = manager->getPluginUUID();
    code.folderName = QDir(folder).dirName();
    code.pluginPath = folder;
    code.codePath = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("plugin.js")));
    manager->setPluginCode(code.uuid, code);
    plugin->identifier = code.uuid;

    plugin->socket = std::make_unique<QWebSocket>();
    // Moving the unique_ptr into the list leaves the Plugin where it is on the heap, so this
    // pointer stays good for the handler.
    Plugin* raw = plugin.get();
    QObject::connect(raw->socket.get(), &QWebSocket::textMessageReceived, [raw](const QString& text) {
        ++raw->received;
        raw->last = text;
    });
    bool connected = false;
    QObject::connect(raw->socket.get(), &QWebSocket::connected, [&connected] { connected = true; });
    // Opening is asynchronous; the connection completes only while events are handled, hence the
    // wait before the registration message is sent.
    raw->socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(VTPluginServer::instance()->getServerPort())));
    spinUntil([&] { return connected; });
    raw->socket->sendTextMessage(QString::fromUtf8(QJsonDocument(
        QJsonObject {{"event", "registerPlugin"},
            {"uuid", raw->identifier}}).toJson(QJsonDocument::Compact)));
    // Registration is complete once the manager's entry says so, not when the message has been
    // sent.
    spinUntil([&] { return manager->getPluginCode(raw->identifier).isRegistered; });
    return plugin;
}

// Kept between benchmark runs, so plugins are installed and registered once and then reused. The
// index in the list is the plugin's number.
std::vector<std::unique_ptr<Plugin>>& plugins()
{
    static std::vector<std::unique_ptr<Plugin>> connected;
    return connected;
}

void ensurePlugins(int count)
{
    VTPluginServer* server = VTPluginServer::instance();
    // The port is part of the address each plugin connects to, so it has to be known first.
    spinUntil([server] { return server->getServerPort() != 0; });
    while (static_cast<int>(plugins().size()) < count)
        plugins().push_back(connectPlugin(static_cast<int>(plugins().size())));
}

void BM_IncomingMessageToSignal(benchmark::State& state)
{
    ensurePlugins(static_cast<int>(state.range(0)));
    // Numbers start at 0: with an argument of 50 this is plugin 49, the last one asked for.
    Plugin* plugin = plugins().at(state.range(0) - 1).get();
    VTPluginServer* server = VTPluginServer::instance();
    QString raised;
    int count = 0;
    const QMetaObject::Connection connection
        = QObject::connect(server, &VTPluginServer::sigSetTitle, [&](const QString& context, const QString& title) {
              if (context == QLatin1String("CTX"))
                  raised = title;
              // Counts signals for every context, so a duplicate or a stray one shows in the
              // comparison with n after the loop.
              ++count;
          });
    int n = 0;
    for (auto _ : state) {
        // A new title each round, so a signal left from an earlier one cannot end the wait: in
        // round 3, "2" does not match "3".
        const QString title = QString::number(++n);
        plugin->socket->sendTextMessage(
            QStringLiteral("{\"context\":\"CTX\",\"event\":\"setTitle\",\"payload\":{\"title\":\"") + title
            + QStringLiteral("\"}}"));
        if (!spinUntil([&] { return raised == title; })) {
            state.SkipWithError("the signal did not carry the title sent");
            break;
        }
    }
    // The handler refers to locals of this function, while the server lives on after it returns.
    QObject::disconnect(connection);
    if (count != n)
        state.SkipWithError("a message raised no signal or more than one");
}

void BM_EventWrittenToPlugin(benchmark::State& state)
{
    ensurePlugins(static_cast<int>(state.range(0)));
    Plugin* plugin = plugins().at(state.range(0) - 1).get();
    VTPluginServer* server = VTPluginServer::instance();
    // Given out of order on purpose of the check below: QJsonObject keeps its keys sorted, so "a"
    // comes before "b" in the expected text.
    const QJsonObject settings {{"b", 1}, {"a", QJsonArray {1, 2}}};
    const QString model = QStringLiteral("Velk-RV50");
    const int before = plugin->received;
    int sent = 0;
    for (auto _ : state) {
        server->keyDown(
            plugin->action, QStringLiteral("CTX"), model, QStringLiteral("Keypad"), settings, 1, 2, 0, false);
        ++sent;
        // The plugin's own socket is read in this thread's event loop, so events are handled now
        // and then to keep unread messages from piling up, with the clock stopped.
        if (sent % 256 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    // Collects what the loop left unread: after 600 calls, events were last handled at 512, so up
    // to 88 messages may still be due.
    spinUntil([&] { return plugin->received - before == sent; });
    const QString expected
        = QStringLiteral("{\"action\":\"%1\",\"context\":\"CTX\",\"device\":\"%2\",\"event\":\"keyDown\","
                         "\"payload\":{\"controller\":\"Keypad\",\"coordinates\":{\"column\":1,"
                         "\"row\":2},\"isInMultiAction\":false,\"settings\":{\"a\":[1,2],\"b\":1},"
                         "\"state\":0,\"userDesiredState\":1}}")
              .arg(plugin->action, Utilities::getDeviceInfo(model).value("id").toString());
    // The count covers every call; the text is compared for the last message only, all calls
    // having the same arguments.
    if (plugin->received - before != sent || plugin->last != expected)
        state.SkipWithError("the plugin did not receive the intended event for every call");
}

} // namespace

BENCHMARK(BM_IncomingMessageToSignal)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventWrittenToPlugin)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// The environment is set before the application object and any singleton exists, so paths worked
// out from it lead into the temporary home, which is deleted on return.
int main(int argc, char** argv)
{
    // Lets QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Keep the registration log lines out of the figures' output.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    benchmark::Initialize(&argc, argv);
    vt::bench::runWithLoad();
    benchmark::Shutdown();
    // The list is static and would otherwise outlive the application object; clearing it here
    // destroys the sockets while that still exists.
    plugins().clear();
    return 0;
}
