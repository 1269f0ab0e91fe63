// A plugin's key as its user meets it, with the tests' Node.js plugin started by the plugin manager:
// - the whole round: a key report from the virtual keypad, the plugin's keyDown, its setImage answer (a 72x72 PNG,
//   two colours in turn; either two pictures in turn or a new picture every round), the key's picture written to the
//   keypad and decoded there, its colour checked every round (timed to its arrival whole on the keypad, and beside that
//   to its decoding there); beside it, each round in turn with one of the application's, the floor: the same messages
//   between two Node.js processes (bench/plugins/floorhost.js playing the application for the same plugin), and the
//   ratio of the medians. With an argument of workers, that many processes keep the processor busy meanwhile.
// - presses reaching the plugin: key reports 50 ms apart and at 200 per second, the plugin answering each keyDown and
//   no keyUp, from the report to the plugin's keyDown on the monotonic clock both sides read.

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
#include <QEventLoop>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <memory>
#include <vector>

namespace {

using vt::bench::DeviceFixture;
using vt::bench::spinUntil;

const QString kModel = QStringLiteral("Vantor[L714V2]");
const QColor kColours[2] = {QColor(220, 30, 30), QColor(30, 60, 220)};

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A plugin's picture as plugins draw them: a field of the colour with a ring and a mark on it; each variant has its
// mark elsewhere along the edge, so that its bytes are its own while its middle shows the colour.
QString pictureUri(const QColor& colour, int variant)
{
    QImage image(72, 72, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(6, 6, 60, 60);
    painter.drawLine(20, 52, 52, 52);
    painter.fillRect(2 + variant % 64, 68 - 2 * (variant / 64), 2, 2, Qt::black);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Whether the keypad's picture shows the colour in its middle: decoded at an eighth of its size while the round is
// timed (the decoder's own scaling, from the coefficients alone), whole when checked afterwards.
bool showsColour(const QByteArray& jpeg, const QColor& colour, bool whole = true)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "JPG");
    if (!whole && reader.size().isValid())
        reader.setScaledSize(reader.size() / 8);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    return qAbs(centre.red() - colour.red()) < 40 && qAbs(centre.green() - colour.green()) < 40
        && qAbs(centre.blue() - colour.blue()) < 40;
}

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Asleep in the event loop for that long, to the millisecond.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Processes that keep every core busy while they run.
class ProcessorStress
{
public:
    explicit ProcessorStress(int workers)
    {
        for (int i = 0; i < workers; ++i) {
            auto process = std::make_unique<QProcess>();
            process->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_workers.push_back(std::move(process));
        }
    }
    ~ProcessorStress()
    {
        for (auto& process : m_workers) {
            process->kill();
            process->waitForFinished(2000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_workers;
};

// A keypad of the model with the Node.js plugin's action on its first key, the plugin started and shown the key.
struct PluginKey
{
    DeviceFixture fixture;
    VTActionCanvasLabel* tile = nullptr;
    PluginCode plugin;
    // Its own for each plugin folder: the catalogue keeps the folders of plugins stopped before.
    QString action;
    QStringList logs;

    ~PluginKey()
    {
        if (!plugin.folderName.isEmpty())
            VTPluginManager::instance()->removePluginCode(plugin.folderName);
    }

    // Null when ready, else why not.
    const char* open(const QString& folderName, QJsonObject manifestChanges)
    {
        action = QStringLiteral("com.example.bench.") + folderName.section(QLatin1Char('.'), 2, 2);
        manifestChanges.insert(QStringLiteral("Actions"),
            QJsonArray {
                QJsonObject {{"Name", "Key"}, {"States", QJsonArray {QJsonObject {{"Image", ""}}}}, {"UUID", action}}});
        if (!fixture.open(kModel, true))
            return "the device did not open";
        Utilities::saveCurrentDevice(kModel);
        VTPluginServer* server = VTPluginServer::instance();
        QObject::connect(server, &VTPluginServer::sigPrintLog, fixture.router.get(),
            [this](const QString& text) { logs.append(text); });
        // The view finishes loading its page first, so it does not replace the key's action meanwhile.
        spinUntil([] { return false; }, 500);
        tile = fixture.view->getActionCanvasLabelList().first();
        ActionData record;
        record.uuid = action;
        record.actionID = QStringLiteral("node-key");
        record.states = QJsonArray {QJsonObject {{"Image", ""}}};
        tile->setActionData(record);
        VTPluginManager::instance()->loadPlugin(vt::bench::installNodePlugin(folderName, manifestChanges));
        plugin = vt::bench::waitForRegistration(folderName);
        if (plugin.uuid.isEmpty())
            return "the Node.js plugin did not register";
        // Like plugins made with the common SDK, it handles the keys it was shown only.
        server->willAppear(action, tile->getContext(), kModel, QStringLiteral("Keypad"), {}, tile->getColumn(),
            tile->getRow(), 0, false);
        const QString made = QStringLiteral("made %1 on Keypad").arg(tile->getContext());
        if (!spinUntil([&] { return logs.contains(made); }))
            return "the plugin did not make its action";
        return nullptr;
    }

    // The messages the key's events are, as the server writes them.
    QJsonObject message(const QString& event) const
    {
        QJsonObject payload {{"controller", "Keypad"},
            {"coordinates", QJsonObject {{"column", tile->getColumn()}, {"row", tile->getRow()}}},
            {"isInMultiAction", false}, {"settings", QJsonObject()}, {"state", 0}};
        if (event != QLatin1String("willAppear"))
            payload.insert(QStringLiteral("userDesiredState"), 0);
        return QJsonObject {{"action", action}, {"context", tile->getContext()},
            {"device", Utilities::getDeviceInfo(kModel).value(QLatin1String("id")).toString()}, {"event", event},
            {"payload", payload}};
    }
};

constexpr int kRoundPaceMs = 50;

// The floor: the same plugin, answering the same keyDown text, on a WebSocket to another Node.js process, one round
// each time it is asked, so that its rounds are taken in turn with the application's, under the same conditions.
class FloorHost
{
public:
    // Null when the host and its plugin are ready, else why not.
    const char* start(const PluginKey& key, const QString& pluginFolder)
    {
        const auto write = [this](const QString& name, const QJsonObject& message) {
            QFile file(m_texts.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(compact(message).toUtf8());
            return file.fileName();
        };
        m_host.start(QStandardPaths::findExecutable(QStringLiteral("node")),
            {QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/plugins/floorhost.js"),
                pluginFolder + QStringLiteral("/bin/plugin.js"), pluginFolder,
                write(QStringLiteral("appear"), key.message(QStringLiteral("willAppear"))),
                write(QStringLiteral("down"), key.message(QStringLiteral("keyDown"))),
                write(QStringLiteral("up"), key.message(QStringLiteral("keyUp")))});
        return readLine() == "ready" ? nullptr : "the floor's two Node.js processes did not start";
    }
    ~FloorHost()
    {
        m_host.closeWriteChannel();
        if (!m_host.waitForFinished(5000))
            m_host.kill();
        m_host.waitForFinished(2000);
    }

    // One round's milliseconds; negative when it did not come.
    double round(int* replyBytes)
    {
        m_host.write("\n");
        const QJsonObject result = QJsonDocument::fromJson(readLine()).object();
        *replyBytes = result.value(QLatin1String("replyBytes")).toInt();
        return result.value(QLatin1String("ms")).toDouble(-1);
    }

private:
    QByteArray readLine()
    {
        if (!spinUntil([this] { return m_host.canReadLine() || m_host.state() == QProcess::NotRunning; }, 30000))
            return {};
        return m_host.readLine().trimmed();
    }

    QTemporaryDir m_texts;
    QProcess m_host;
};

// With two pictures the plugin shows a toggle's states in turn, which the program has seen before; with as many as
// there are rounds, every answer is a picture new to it.
void BM_PluginRoundFromKeypadToKeypad(benchmark::State& state)
{
    const ProcessorStress stress(int(state.range(0)));
    const int pictureCount = int(state.range(1));
    const QString folderName = QStringLiteral("com.example.round%1.vtPlugin").arg(pictureCount);
    QJsonArray pictures;
    for (int i = 0; i < pictureCount; ++i)
        pictures.append(pictureUri(kColours[i % 2], i));
    PluginKey key;
    if (const char* error
        = key.open(folderName, {{"FixtureMode", QStringLiteral("image-only")}, {"FixturePictures", pictures}})) {
        state.SkipWithError(error);
        return;
    }
    FloorHost floorHost;
    if (const char* error = floorHost.start(key, QDir(Utilities::getVantorPluginsPath()).filePath(folderName))) {
        state.SkipWithError(error);
        return;
    }
    VirtualKeypad& keypad = *key.fixture.keypad;
    const int location = key.tile->getLocation();
    QElapsedTimer clock;
    const auto now = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
    int expected = 0;
    double arrived = -1;
    double decoded = -1;
    QObject::connect(&keypad, &VirtualKeypad::keyImageChanged, key.tile, [&](int changed) {
        if (changed != location || arrived >= 0)
            return;
        // The round ends when the picture is on the keypad whole, as the floor's ends when the answer's text is in
        // whole: decoding it is the keypad's own work, which a keypad does on its own processor. Decoded and checked
        // as it arrives all the same, for a picture of the other colour (the key's pressed look) is not the answer.
        const double at = now();
        if (showsColour(keypad.keyImage(location), kColours[expected], false)) {
            arrived = at;
            decoded = now();
        }
    });
    // Where the round goes: the report handled (read on the device's thread, the plugin told, the key's pressed look
    // queued), the plugin's answer decoded off its socket, the key's picture queued on the device.
    double reported = -1;
    double answered = -1;
    double queued = -1;
    QObject::connect(key.fixture.device, &VTDevice::sigHandleKeyEvents, key.tile, [&](int, int keyState) {
        if (keyState == 1 && reported < 0)
            reported = now();
    });
    // Before the keys are told.
    QObject::connect(VTPluginServer::instance(), &VTPluginServer::sigSetImage, key.tile, [&] {
        if (answered < 0)
            answered = now();
    });
    QObject::connect(VTPluginServer::instance(), &VTPluginServer::sigSetImage, key.fixture.router.get(),
        &VTActionCanvasWidget::onSetImage);
    // The key queues its picture before it raises its update signal.
    QObject::connect(key.tile, &VTActionCanvasLabel::tryToUpdateChoosingLabelPixmap, key.tile, [&] {
        if (answered >= 0 && queued < 0)
            queued = now();
    });
    std::vector<double> reads;
    std::vector<double> trips;
    std::vector<double> composes;
    std::vector<double> writes;
    std::vector<double> rounds;
    std::vector<double> decodedRounds;
    std::vector<double> floor;
    int replyBytes = 0;
    int round = 0;
    for (auto _ : state) {
        expected = round++ % 2;
        arrived = decoded = reported = answered = queued = -1;
        clock.start();
        keypad.pressKey(location);
        if (!spinUntil([&] { return arrived >= 0; }, 10000)) {
            state.SkipWithError("the plugin's picture did not reach the keypad");
            return;
        }
        if (!showsColour(keypad.keyImage(location), kColours[expected])) {
            state.SkipWithError("the keypad's picture is not the plugin's");
            return;
        }
        rounds.push_back(arrived);
        decodedRounds.push_back(decoded);
        reads.push_back(reported);
        trips.push_back(answered - reported);
        composes.push_back(queued - answered);
        writes.push_back(arrived - queued);
        state.SetIterationTime(arrived / 1e3);
        keypad.releaseKey(location);
        state.PauseTiming();
        // Each side has a round every kRoundPaceMs, as when they ran one after the other: how long a process slept
        // before a round tells how long it takes to wake, and the application has more threads and processes to wake.
        pause(kRoundPaceMs / 2);
        floor.push_back(floorHost.round(&replyBytes));
        if (floor.back() < 0) {
            state.SkipWithError("the floor's round did not come");
            return;
        }
        pause(kRoundPaceMs / 2);
        state.ResumeTiming();
    }
    vt::bench::reportPercentiles(state, "", rounds);
    state.counters["p90_ms"] = vt::bench::percentile(rounds, 0.9);
    // A stall of the machine or of the program shows here first.
    state.counters["max_ms"] = vt::bench::percentile(rounds, 1.0);
    vt::bench::reportPercentiles(state, "floor_", floor);
    state.counters["read_p50_ms"] = vt::bench::percentile(reads, 0.5);
    state.counters["trip_p50_ms"] = vt::bench::percentile(trips, 0.5);
    state.counters["picture_p50_ms"] = vt::bench::percentile(composes, 0.5);
    state.counters["write_p50_ms"] = vt::bench::percentile(writes, 0.5);
    // The round with the keypad's decoding of the picture in it, as this process does it for the keypad.
    state.counters["decoded_p50_ms"] = vt::bench::percentile(decodedRounds, 0.5);
    const double floorMedian = vt::bench::percentile(floor, 0.5);
    state.counters["ratio"] = floorMedian > 0 ? vt::bench::percentile(rounds, 0.5) / floorMedian : 0;
    state.counters["keydown_bytes"] = double(compact(key.message(QStringLiteral("keyDown"))).toUtf8().size());
    state.counters["setimage_bytes"] = replyBytes;
    state.counters["workers"] = double(state.range(0));
    state.counters["pictures"] = pictureCount;
}

// Key reports every `interval` ms (pressed, released halfway), to the plugin's keyDown; the plugin answers each keyDown
// with a short message and no keyUp, as a plugin that shows a press does.
void BM_PressesReachNodePlugin(benchmark::State& state)
{
    const int interval = int(state.range(0));
    const int presses = int(state.range(1));
    PluginKey key;
    if (const char* error = key.open(QStringLiteral("com.example.stamp.vtPlugin"), {{"FixtureMode", "stamp"}})) {
        state.SkipWithError(error);
        return;
    }
    VirtualKeypad& keypad = *key.fixture.keypad;
    const int location = key.tile->getLocation();
    std::vector<qint64> sent;
    for (auto _ : state) {
        sent.clear();
        for (int i = 0; i < presses; ++i) {
            sent.push_back(monotonicNs());
            keypad.pressKey(location);
            pause(interval / 2);
            keypad.releaseKey(location);
            pause(interval - interval / 2);
        }
    }
    // The plugin tells when each keyDown came.
    key.logs.clear();
    VTPluginServer::instance()->systemDidWakeUp(key.plugin.uuid);
    QJsonArray stamps;
    if (!spinUntil([&] {
            for (const QString& line : std::as_const(key.logs)) {
                if (line.startsWith(QLatin1String("stamps "))) {
                    stamps = QJsonDocument::fromJson(line.mid(7).toUtf8()).array();
                    return true;
                }
            }
            return false;
        })) {
        state.SkipWithError("the plugin did not tell when the keys came");
        return;
    }
    // Every round's presses, the last round's stamps.
    const qsizetype first = stamps.size() - qsizetype(sent.size());
    if (first < 0) {
        state.SkipWithError("not every press reached the plugin");
        return;
    }
    std::vector<double> late;
    for (size_t i = 0; i < sent.size(); ++i)
        late.push_back(double(stamps.at(first + qsizetype(i)).toString().toLongLong() - sent.at(i)) / 1e6);
    vt::bench::reportPercentiles(state, "", late);
    const double p90 = vt::bench::percentile(late, 0.9);
    state.counters["p90_ms"] = p90;
    state.counters["within_5ms_at_p90"] = p90 <= 5.0 ? 1 : 0;
    state.counters["max_ms"] = vt::bench::percentile(late, 1.0);
}

} // namespace

BENCHMARK(BM_PluginRoundFromKeypadToKeypad)
    ->ArgNames({"workers", "pictures"})
    ->Args({0, 2})
    ->Args({15, 2})
    ->Args({0, 100})
    ->Args({15, 100})
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressesReachNodePlugin)
    ->ArgNames({"interval_ms", "presses"})
    ->Args({50, 40})
    ->Args({5, 200})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return vt::bench::runBenchmarks(argc, argv);
}
