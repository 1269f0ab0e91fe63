// An animated 72 x 72 GIF of 30 frames on every key of a 15-key model, played by the key tiles and sent to a virtual
// keypad, at three frame rates of the GIF's own. Each run plays for a window of wall time and reports the frames per
// second that reached the keypad per key (the slowest key and the mean), against the GIF's own rate, and the
// application's CPU time: in all, as a share of one core, and per frame.
//
// The first round of the GIF (every frame composed and encoded) is measured apart from the rounds after it (each key
// sends the JPEGs it kept of its frames), which the timed window covers.
//
// The keypad runs in-process on a thread of its own; its reading and decoding of the reports is measured apart and
// taken out of the application's figure (process CPU time less the keypad thread's). The GIF's frames are drawn here
// (gradients, a moving disc and a counter) and held to the GIF's palette. After each run the benchmark decodes the
// pictures the keypad received for the first and the last key and compares each with the source frame it should
// show: every picture must show a source frame, and one key's pictures must follow the source's order. A placeholder,
// a still picture, a stalled or skipping animation fails the benchmark.

#include "appcore/languageutilities.h"
#include "benchmain.h"
#include "editions/jpegladder.h"
#include "editions/keypictureformat.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/animationfile.h"
#include "support/picturedifference.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <ctime>
#include <memory>
#include <vector>

namespace {

const QString kModel = QStringLiteral("Velk-RV20");
const QString kAction = QStringLiteral("com.example.bench.animation");
constexpr int kKeys = 15;
constexpr int kFrames = 30;
constexpr int kGifPixels = 72;
constexpr int kWindowMs = 3000;
constexpr int kLimitBytes = 3000;
constexpr double kMostDifference = 14.0;
// The pictures of the watched key kept for the order check.
constexpr int kKeptPictures = 2 * kFrames;

double cpuSeconds(clockid_t clock)
{
    timespec time {};
    clock_gettime(clock, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

QImage drawFrame(int index)
{
    QImage frame(kGifPixels, kGifPixels, QImage::Format_RGB32);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kGifPixels);
    sky.setColorAt(0, QColor::fromHsv((index * 12) % 360, 200, 250));
    sky.setColorAt(1, QColor::fromHsv((index * 12 + 180) % 360, 220, 90));
    painter.fillRect(frame.rect(), sky);
    const double angle = 2 * M_PI * index / kFrames;
    const QPointF centre(36 + 22 * std::cos(angle), 36 + 22 * std::sin(angle));
    QRadialGradient disc(centre, 14);
    disc.setColorAt(0, Qt::white);
    disc.setColorAt(1, QColor::fromHsv((index * 12 + 90) % 360, 255, 200));
    painter.setBrush(disc);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, 14, 14);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(frame.rect(), Qt::AlignCenter, QString::number(index));
    return frame;
}

// The keypad on a thread of its own, counting the pictures each key receives.
class KeypadThread
{
public:
    ~KeypadThread()
    {
        if (m_thread.isRunning()) {
            run([this] { delete m_keypad; });
            m_thread.quit();
            m_thread.wait();
        }
        delete m_context;
    }

    bool start(const QString& folder, int watchedLocation)
    {
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
        bool started = false;
        run([&] {
            m_keypad = new VirtualKeypad(kModel, QStringLiteral("BENCH"));
            m_keypad->setRecordCommands(false);
            QObject::connect(m_keypad, &VirtualKeypad::keyImageChanged, m_keypad, [this, watchedLocation](int at) {
                if (at < 0 || at >= int(m_counts.size()))
                    return;
                ++m_counts[size_t(at)];
                if (at != watchedLocation)
                    return;
                QMutexLocker locker(&m_mutex);
                m_watched.append(m_keypad->keyImage(at));
                if (m_watched.size() > kKeptPictures)
                    m_watched.removeFirst();
            });
            started = m_keypad->start(folder);
        });
        return started;
    }

    qint64 count(int location) const { return m_counts[size_t(location)].load(); }
    double cpuSeconds()
    {
        double seconds = 0;
        run([&] { seconds = ::cpuSeconds(CLOCK_THREAD_CPUTIME_ID); });
        return seconds;
    }
    QByteArray keyImage(int location)
    {
        QByteArray bytes;
        run([&] { bytes = m_keypad->keyImage(location); });
        return bytes;
    }
    QList<QByteArray> takeWatched()
    {
        QMutexLocker locker(&m_mutex);
        return std::exchange(m_watched, {});
    }

private:
    template<typename Work> void run(Work work)
    {
        QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject* m_context = nullptr;
    VirtualKeypad* m_keypad = nullptr;
    std::array<std::atomic<qint64>, 64> m_counts {};
    QMutex m_mutex;
    QList<QByteArray> m_watched;
};

// The source frame a received JPEG shows, -1 for none.
int shownFrame(const QByteArray& jpeg, const std::vector<QImage>& expected, double* difference)
{
    const QImage received = QImage::fromData(jpeg, "JPG");
    int best = -1;
    *difference = 255;
    for (size_t i = 0; i < expected.size(); ++i) {
        const double candidate = vt::test::meanDifference(received, expected[i]);
        if (candidate < *difference) {
            *difference = candidate;
            best = int(i);
        }
    }
    return *difference <= kMostDifference ? best : -1;
}

// The keys' action belongs to an installed plugin: a key of an action whose plugin is gone shows a placeholder.
bool installPlugin()
{
    const QDir plugin(QDir(Utilities::getVantorPluginsPath()).filePath(QStringLiteral("bench.animation.vtPlugin")));
    QDir().mkpath(plugin.path());
    QFile manifest(plugin.filePath(QStringLiteral("manifest.json")));
    if (!manifest.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    manifest.write(QJsonDocument(
        QJsonObject {{"Actions", QJsonArray {QJsonObject {{"UUID", kAction}, {"States", QJsonArray {}}}}}})
                       .toJson());
    manifest.close();
    return !VTPluginManager::instance()->loadPlugin(plugin.path()).first.isEmpty();
}

void BM_TileAnimation(benchmark::State& state)
{
    const int delayMs = int(state.range(0));
    QDir().mkpath(Utilities::getVantorProfilePath());
    if (!installPlugin()) {
        state.SkipWithError("the plugin could not be installed");
        return;
    }
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(kModel);
    QTemporaryDir devices;
    if (!model || !devices.isValid()) {
        state.SkipWithError("no model or no folder");
        return;
    }
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(devices.path()));

    QList<QImage> drawn;
    for (int i = 0; i < kFrames; ++i)
        drawn.append(drawFrame(i));
    const QByteArray gif = vt::test::gifAnimation(drawn, delayMs);
    // What the keys should show: the GIF's own frames, as its reader gives them, scaled to the key and turned.
    const QSize keySize = Utilities::getDeviceSize(kModel, QStringLiteral("Keypad"), QSize(80, 80));
    const int rotation = KeyPictureFormat::getKeyImageRotation(kModel);
    std::vector<QImage> expected;
    {
        QByteArray bytes = gif;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
            expected.push_back(
                JpegLadder::rotated(frame.scaled(keySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), rotation));
    }
    if (int(expected.size()) != kFrames) {
        state.SkipWithError("the GIF does not read back as 30 frames");
        return;
    }

    QList<const ModelCatalogue::Tile*> keys;
    for (const ModelCatalogue::Tile& tile : model->tiles) {
        if (tile.controller == QLatin1String("Keypad") && keys.size() < kKeys)
            keys.append(&tile);
    }
    if (keys.size() != kKeys) {
        state.SkipWithError("the model has fewer keys than asked for");
        return;
    }
    const int firstLocation = keys.first()->location;
    const int lastLocation = keys.last()->location;

    KeypadThread keypad;
    if (!keypad.start(devices.path(), firstLocation)) {
        state.SkipWithError("the virtual keypad did not start");
        return;
    }
    VTDevice device(LanguageUtilities::instance());
    device.setCurrentDeviceUUID(kModel);
    if (!device.openHidDevice(model->vendorId, model->productId, QString())) {
        state.SkipWithError("the device did not open");
        return;
    }
    const ProfileData scene = VTProfileManager::instance()->createProfile(kModel, QString());
    QDir().mkpath(scene.folderPath + QStringLiteral("/Images"));
    if (!vt::test::writeBytes(scene.folderPath + QStringLiteral("/Images/bench.gif"), gif)) {
        state.SkipWithError("the GIF could not be written");
        return;
    }

    std::vector<std::unique_ptr<VTActionCanvasLabel>> tiles;
    for (const ModelCatalogue::Tile* key : std::as_const(keys)) {
        auto tile = std::make_unique<VTActionCanvasLabel>(&device);
        tile->resize(80, 80);
        tile->setLocation(key->location);
        tile->setController(key->controller);
        tile->setCurrentMainProfileName(scene.folderName);
        tile->setCurrentMainProfilePath(scene.folderPath);
        tile->setCurrentProfileName(scene.folderName);
        tile->setCurrentProfilePath(scene.folderPath);
        tile->resetActionData();
        ActionData record = tile->getActionData();
        record.uuid = kAction;
        record.actionID = QStringLiteral("bench-%1").arg(key->location);
        record.states = QJsonArray {QJsonObject {{"Image", "bench.gif"}, {"Title", QString()}, {"ShowTitle", true},
            {"TitleColor", "#ffffff"}, {"TitleAlignment", "bottom"}, {"FontSize", 8}}};
        tile->setActionData(record);
        tiles.push_back(std::move(tile));
    }

    // The first round composes and encodes every frame; later rounds send the JPEGs the keys kept of it. It is
    // measured apart.
    double firstRoundCpuPerFrame = 0;
    {
        qint64 before = 0;
        for (const ModelCatalogue::Tile* key : std::as_const(keys))
            before += keypad.count(key->location);
        const double keypadBefore = keypad.cpuSeconds();
        const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        QEventLoop loop;
        QTimer::singleShot(delayMs * kFrames, &loop, &QEventLoop::quit);
        loop.exec();
        const double spent
            = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore - (keypad.cpuSeconds() - keypadBefore);
        qint64 received = -before;
        for (const ModelCatalogue::Tile* key : std::as_const(keys))
            received += keypad.count(key->location);
        firstRoundCpuPerFrame = received > 0 ? spent / double(received) : 0;
    }

    double frames = 0;
    double seconds = 0;
    double applicationCpu = 0;
    double keypadCpu = 0;
    qint64 slowestKey = -1;
    for (auto _ : state) {
        std::vector<qint64> before;
        for (const ModelCatalogue::Tile* key : std::as_const(keys))
            before.push_back(keypad.count(key->location));
        const double keypadBefore = keypad.cpuSeconds();
        const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(kWindowMs, &loop, &QEventLoop::quit);
        loop.exec();
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        const double keypadSpent = keypad.cpuSeconds() - keypadBefore;
        state.SetIterationTime(elapsed);

        qint64 received = 0;
        for (int i = 0; i < keys.size(); ++i) {
            const qint64 key = keypad.count(keys.at(i)->location) - before[size_t(i)];
            received += key;
            slowestKey = slowestKey < 0 ? key : std::min(slowestKey, key);
        }
        frames += double(received);
        seconds += elapsed;
        applicationCpu += process - keypadSpent;
        keypadCpu += keypadSpent;
    }

    // The pictures are the GIF's frames, in its order.
    for (const int location : {firstLocation, lastLocation}) {
        const QByteArray last = keypad.keyImage(location);
        double difference = 0;
        if (last.size() > kLimitBytes || shownFrame(last, expected, &difference) < 0) {
            state.SkipWithError("a key does not show a frame of the GIF within the byte limit");
            return;
        }
        state.counters["difference"] = difference;
    }
    const QList<QByteArray> watched = keypad.takeWatched();
    if (watched.size() < kFrames) {
        state.SkipWithError("the watched key received less than one round of frames");
        return;
    }
    int previous = -1;
    for (const QByteArray& picture : watched) {
        double difference = 0;
        const int shown = shownFrame(picture, expected, &difference);
        if (shown < 0 || picture.size() > kLimitBytes || (previous >= 0 && shown != (previous + 1) % kFrames)) {
            state.SkipWithError("the watched key's pictures do not follow the GIF's frames");
            return;
        }
        previous = shown;
    }

    const double iterations = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["gif_fps"] = 1000.0 / delayMs;
    state.counters["fps_per_key"] = frames / double(kKeys) / seconds;
    state.counters["fps_slowest_key"] = double(slowestKey) / (seconds / iterations);
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["cpu_percent"] = 100.0 * applicationCpu / seconds;
    state.counters["cpu_us_per_frame"] = 1e6 * applicationCpu / frames;
    state.counters["keypad_cpu_percent"] = 100.0 * keypadCpu / seconds;
    state.counters["first_round_cpu_us_per_frame"] = 1e6 * firstRoundCpuPerFrame;
    state.SetLabel(QStringLiteral("%1, %2 keys, %3 ms a frame").arg(kModel).arg(kKeys).arg(delayMs).toStdString());
    tiles.clear();
    device.closeHidDevice();
}

} // namespace

// GIF delays are hundredths of a second: 10, 20 and 33 frames a second.
BENCHMARK(BM_TileAnimation)
    ->ArgName("delay_ms")
    ->Arg(100)
    ->Arg(50)
    ->Arg(30)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return vt::bench::runBenchmarks(argc, argv);
}
