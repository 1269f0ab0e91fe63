// Plugins on keys: a plugin's "setImage" (a 72x72 PNG as a data URI) and "setTitle" arriving on its socket to the
// key's picture queued on the device, for one key and for every key of a 15-key model; a "keyDown" sent to a running
// Node.js plugin, with 19 more Node.js plugins running, to its "setTitle" answer queued as the key's picture (median
// and 99th percentile beside the mean); and the resident memory with one HTML plugin running.

#include "benchdevice.h"
#include "benchmain.h"
#include "benchnodeplugin.h"
#include "benchrounds.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "tiles/vtactioncanvaslabel.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPainter>
#include <QSet>
#include <QWebSocket>

#include <algorithm>
#include <vector>

namespace {

using vt::bench::DeviceFixture;
using vt::bench::fixturesFolder;
using vt::bench::installNodePlugin;
using vt::bench::spinUntil;
using vt::bench::writePlugin;

const QString kModel = QStringLiteral("Vantor[L714V2]");
const QString kAction = QStringLiteral("com.example.bench.keys");

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void wire(VTActionCanvasWidget* router)
{
    VTPluginServer* server = VTPluginServer::instance();
    QObject::connect(server, &VTPluginServer::sigSetTitle, router, &VTActionCanvasWidget::onSetTitle);
    QObject::connect(server, &VTPluginServer::sigSetImage, router, &VTActionCanvasWidget::onSetImage);
}

// A plugin of the benchmark's own on a socket: its folder listed, its registry entry as a launch makes it, registered.
struct SocketPlugin
{
    QWebSocket socket;
    QString identifier;

    bool connectAs(const QString& folder)
    {
        VTPluginManager* manager = VTPluginManager::instance();
        manager->loadPlugin(folder);
        PluginCode code;
        code.uuid = manager->getPluginUUID();
        code.folderName = QDir(folder).dirName();
        code.pluginPath = folder;
        code.codePath = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("plugin.js")));
        manager->setPluginCode(code.uuid, code);
        identifier = code.uuid;
        VTPluginServer* server = VTPluginServer::instance();
        if (!spinUntil([server] { return server->getServerPort() != 0; }))
            return false;
        bool connected = false;
        QObject::connect(&socket, &QWebSocket::connected, [&connected] { connected = true; });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->getServerPort())));
        if (!spinUntil([&] { return connected; }))
            return false;
        socket.sendTextMessage(compact({{"event", "registerPlugin"}, {"uuid", identifier}}));
        return spinUntil([&] { return manager->getPluginCode(identifier).isRegistered; });
    }
};

void placeActions(DeviceFixture& fixture, int keys)
{
    int n = 0;
    for (VTActionCanvasLabel* tile : fixture.view->getActionCanvasLabelList()) {
        if (n == keys)
            break;
        ActionData record;
        record.uuid = kAction;
        record.actionID = QStringLiteral("bench-%1").arg(n++);
        record.states = QJsonArray {QJsonObject {{"Image", ""}}};
        tile->setActionData(record);
    }
}

QString pngDataUri(int shade)
{
    QImage image(72, 72, QImage::Format_ARGB32);
    image.fill(QColor(shade, 40, 200 - shade));
    QPainter(&image).drawEllipse(10, 10, 50, 50);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

void imageAndTitle(benchmark::State& state, int keys)
{
    DeviceFixture fixture;
    if (!fixture.open(kModel)) {
        state.SkipWithError("the device did not open");
        return;
    }
    Utilities::saveCurrentDevice(kModel);
    wire(fixture.router.get());
    placeActions(fixture, keys);
    SocketPlugin plugin;
    if (!plugin.connectAs(writePlugin(
            QStringLiteral("bench.keys.vtPlugin"), {{"Actions", QJsonArray {QJsonObject {{"UUID", kAction}}}}}))) {
        state.SkipWithError("the plugin did not register");
        return;
    }
    QList<VTActionCanvasLabel*> tiles = fixture.view->getActionCanvasLabelList().mid(0, keys);
    int updated = 0;
    for (VTActionCanvasLabel* tile : tiles)
        QObject::connect(tile, &VTActionCanvasLabel::tryToUpdateChoosingLabelPixmap, tile, [&updated] { ++updated; });
    const QStringList pictures {pngDataUri(10), pngDataUri(120)};
    int round = 0;
    for (auto _ : state) {
        const QString picture = pictures.at(round % 2);
        const QString title = QString::number(round++);
        updated = 0;
        for (VTActionCanvasLabel* tile : tiles) {
            const QString context = tile->getContext();
            plugin.socket.sendTextMessage(
                compact({{"event", "setImage"}, {"context", context}, {"payload", QJsonObject {{"image", picture}}}}));
            plugin.socket.sendTextMessage(
                compact({{"event", "setTitle"}, {"context", context}, {"payload", QJsonObject {{"title", title}}}}));
        }
        // Each request re-renders the key and queues its picture before the key raises its update signal.
        if (!spinUntil([&] { return updated == 2 * keys; })) {
            state.SkipWithError("not every request reached its key");
            return;
        }
        state.PauseTiming();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const QByteArray expected = Utilities::getImageFromDataURIScheme(pictures.at((round - 1) % 2));
    for (VTActionCanvasLabel* tile : tiles) {
        if (tile->getTmpDisplayImageData() != expected || tile->getTmpDisplayString() != QString::number(round - 1)) {
            state.SkipWithError("a key does not show the picture and title sent last");
            return;
        }
    }
    state.counters["per_key_us"]
        = benchmark::Counter(keys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SetImageAndTitleOneKey(benchmark::State& state)
{
    imageAndTitle(state, 1);
}

void BM_SetImageAndTitleAllKeys15(benchmark::State& state)
{
    imageAndTitle(state, 15);
}

void BM_KeyDownToNodePluginTitleQueued(benchmark::State& state)
{
    DeviceFixture fixture;
    if (!fixture.open(kModel)) {
        state.SkipWithError("the device did not open");
        return;
    }
    Utilities::saveCurrentDevice(kModel);
    // When the answer came off the plugin's socket, before the keys are told: the round splits into the way out,
    // the plugin and the way back (to here) and the application's own work on the answer (from here).
    QElapsedTimer round;
    double answered = 0;
    QObject::connect(VTPluginServer::instance(), &VTPluginServer::sigSetTitle, fixture.router.get(),
        [&round, &answered] { answered = double(round.nsecsElapsed()) / 1e6; });
    wire(fixture.router.get());
    // The Node.js fixture plugin answers "keyDown" with the title "down <state>", and with the title alone.
    const QString folder = installNodePlugin(
        QStringLiteral("com.example.node.vtPlugin"), {{"FixtureMode", QStringLiteral("title-only")}});
    VTPluginManager* manager = VTPluginManager::instance();
    manager->loadPlugin(folder);
    if (vt::bench::waitForRegistration(QStringLiteral("com.example.node.vtPlugin")).uuid.isEmpty()) {
        state.SkipWithError("the Node.js plugin did not register");
        return;
    }
    // Nineteen more Node.js plugins running, connected and registered beside it, as a user's machine has them:
    // each is one more process and one more socket the server watches.
    QStringList others;
    for (int i = 0; i < 19; ++i) {
        const QString name = QStringLiteral("com.example.idle%1.vtPlugin").arg(i);
        const QString other = installNodePlugin(name,
            {{"Actions",
                 QJsonArray {QJsonObject {{"Name", "Idle"}, {"States", QJsonArray {QJsonObject {{"Image", ""}}}},
                     {"UUID", QStringLiteral("com.example.node.idle%1").arg(i)}}}},
                {"Name", QStringLiteral("Idle %1").arg(i)}});
        manager->loadPlugin(other);
        others.append(name);
    }
    const auto registeredFolders = [manager] {
        QSet<QString> folders;
        for (const PluginCode& code : manager->getAllPluginCode()) {
            if (code.isRegistered)
                folders.insert(code.folderName);
        }
        return folders;
    };
    const auto allRegistered = [&] {
        const QSet<QString> folders = registeredFolders();
        return std::all_of(
            others.cbegin(), others.cend(), [&folders](const QString& name) { return folders.contains(name); });
    };
    if (!spinUntil(allRegistered, 60000)) {
        state.SkipWithError("the further Node.js plugins did not all register");
        return;
    }
    // The view finishes loading its page first, so it does not replace the key's action while it is timed.
    spinUntil([] { return false; }, 500);
    VTActionCanvasLabel* tile = fixture.view->getActionCanvasLabelList().first();
    ActionData record;
    record.uuid = QStringLiteral("com.example.node.counter");
    record.actionID = QStringLiteral("node-key");
    record.states = QJsonArray {QJsonObject {{"Image", ""}}, QJsonObject {{"Image", ""}}};
    tile->setActionData(record);
    int updated = 0;
    QObject::connect(tile, &VTActionCanvasLabel::tryToUpdateChoosingLabelPixmap, tile, [&updated] { ++updated; });
    VTPluginServer* server = VTPluginServer::instance();
    // Like plugins made with the common SDK, it handles the keys it was shown only.
    server->willAppear(record.uuid, tile->getContext(), kModel, QStringLiteral("Keypad"), {}, tile->getColumn(),
        tile->getRow(), 0, false);
    // The key's picture as it is queued, with the plugin's title on it.
    QByteArray sent;
    QObject::connect(tile, &VTActionCanvasLabel::sigSendImageData, tile,
        [&sent](QString, int, int, int, QByteArray picture) { sent = picture; });
    int pressed = 0;
    // In milliseconds.
    std::vector<double> rounds;
    std::vector<double> trips;
    std::vector<double> work;
    QByteArray firstPicture[2];
    for (auto _ : state) {
        const int keyState = pressed++ % 2;
        updated = 0;
        sent.clear();
        round.start();
        answered = 0;
        server->keyDown(record.uuid, tile->getContext(), kModel, QStringLiteral("Keypad"), {}, tile->getColumn(),
            tile->getRow(), keyState, false);
        if (!spinUntil([&] { return updated == 1; })) {
            state.SkipWithError("the plugin's title did not reach the key");
            return;
        }
        rounds.push_back(double(round.nsecsElapsed()) / 1e6);
        trips.push_back(answered);
        work.push_back(rounds.back() - answered);
        state.SetIterationTime(rounds.back() / 1e3);
        if (tile->getTmpDisplayString() != QStringLiteral("down %1").arg(keyState)) {
            state.SkipWithError("the key shows another title than the plugin's answer");
            return;
        }
        // Each title has its own picture, the same every time it comes back.
        if (firstPicture[keyState].isEmpty())
            firstPicture[keyState] = sent;
        if (sent.isEmpty() || sent != firstPicture[keyState]) {
            state.SkipWithError("the plugin's title was not queued as the key's picture");
            return;
        }
    }
    if (firstPicture[0] == firstPicture[1] && !firstPicture[0].isEmpty()) {
        state.SkipWithError("both titles gave the same picture");
        return;
    }
    vt::bench::reportPercentiles(state, "", rounds);
    vt::bench::reportPercentiles(state, "trip_", trips);
    vt::bench::reportPercentiles(state, "answer_", work);
    state.counters["plugins"] = double(registeredFolders().size());
}

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The application's own resident memory, and that of the web engine's helper processes it started.
void BM_ResidentMemoryWithOneHtmlPlugin(benchmark::State& state)
{
    const QString folder
        = QDir(Utilities::getVantorPluginsPath()).filePath(QStringLiteral("com.example.page.vtPlugin"));
    QDir().mkpath(folder);
    QFile::copy(fixturesFolder() + QStringLiteral("/com.example.page.vtPlugin/index.html"),
        folder + QStringLiteral("/index.html"));
    QFile::copy(fixturesFolder() + QStringLiteral("/com.example.page.vtPlugin/manifest.json"),
        folder + QStringLiteral("/manifest.json"));
    VTPluginManager* manager = VTPluginManager::instance();
    manager->loadPlugin(folder);
    if (vt::bench::waitForRegistration(QStringLiteral("com.example.page.vtPlugin"), 60000).uuid.isEmpty()) {
        state.SkipWithError("the page plugin did not register");
        return;
    }
    qint64 own = 0;
    qint64 helpers = 0;
    for (auto _ : state) {
        own = residentKb(QCoreApplication::applicationPid());
        helpers = 0;
        QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext()) {
            const QString pid = QFileInfo(processes.next()).fileName();
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields = stat.readAll().split(' ');
            if (fields.size() > 3 && fields.at(3).toLongLong() == QCoreApplication::applicationPid())
                helpers += residentKb(pid.toLongLong());
        }
    }
    state.counters["app_rss_MB"] = double(own) / 1024.0;
    state.counters["webengine_helpers_rss_MB"] = double(helpers) / 1024.0;
}

} // namespace

BENCHMARK(BM_SetImageAndTitleOneKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetImageAndTitleAllKeys15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyDownToNodePluginTitleQueued)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResidentMemoryWithOneHtmlPlugin)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return vt::bench::runBenchmarks(argc, argv);
}
