// The hottest path of the key tiles: composing every key's picture (icon and title) and encoding it as JPEG within
// the byte limit, for a full refresh of a 15-key and a 32-key page, and one key updated by a plugin at the
// animation's 3000-byte limit.
//
// "changed" refreshes give every key a new run-time title each round, so every picture is titled and encoded anew;
// "unchanged" refreshes compose the same pictures again, which the tile recognises and does not encode again.

#include "appcore/languageutilities.h"
#include "appcore/utilities.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");
const QString kAction = QStringLiteral("com.example.bench.action");

QImage icon(int size, int seed)
{
    QImage image(size, size, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 160, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(size * 0.25, size * 0.2, size * 0.5, size * 0.5));
    return image;
}

struct Page
{
    // An installed plugin folder listing the keys' action.
    QDir plugin {QDir(Utilities::getVantorPluginsPath()).filePath(QStringLiteral("bench.tiles.vtPlugin"))};
    std::unique_ptr<VTDevice> device;
    ProfileData scene;
    std::vector<std::unique_ptr<VTActionCanvasLabel>> tiles;

    // With runTimeTitles the stored titles are empty, so the run-time title a plugin sets is what the keys show.
    explicit Page(int keys, bool runTimeTitles = false)
    {
        // Pictures of 72 to 120 pixels, as plugins ship them.
        QJsonArray states;
        for (int i = 0; i < keys; ++i) {
            const int size = 72 + (i * 16) % 64;
            const QString name = QStringLiteral("Images/key%1").arg(i);
            QDir().mkpath(plugin.filePath(QStringLiteral("Images")));
            icon(size, i).save(plugin.filePath(name + QStringLiteral(".png")));
        }
        QFile manifest(plugin.filePath(QStringLiteral("manifest.json")));
        if (manifest.open(QIODevice::WriteOnly | QIODevice::Truncate))
            manifest.write(QJsonDocument(
                QJsonObject {{"Actions", QJsonArray {QJsonObject {{"UUID", kAction}, {"States", QJsonArray {}}}}}})
                               .toJson());
        manifest.close();
        VTPluginManager::instance()->loadPlugin(plugin.path());
        device = std::make_unique<VTDevice>(LanguageUtilities::instance());
        device->setCurrentDeviceUUID(kModel);
        scene = VTProfileManager::instance()->createProfile(kModel, QString());
        for (int i = 0; i < keys; ++i) {
            auto tile = std::make_unique<VTActionCanvasLabel>(device.get());
            tile->resize(76, 76);
            tile->setLocation(i);
            tile->setCurrentProfileName(scene.folderName);
            tile->setCurrentProfilePath(scene.folderPath);
            tile->setCurrentMainProfileName(scene.folderName);
            tile->setCurrentMainProfilePath(scene.folderPath);
            ActionData record;
            record.uuid = kAction;
            record.actionID = QStringLiteral("bench-%1").arg(i);
            record.states = QJsonArray {QJsonObject {{"Image", QStringLiteral("Images/key%1").arg(i)},
                {"Title", runTimeTitles ? QString() : QStringLiteral("Key %1").arg(i)}, {"ShowTitle", true},
                {"TitleColor", "#ffffff"}, {"TitleAlignment", "bottom"}, {"FontSize", 8}}};
            tile->setActionData(record);
            tiles.push_back(std::move(tile));
        }
    }
};

void fullRefresh(benchmark::State& state, bool changed)
{
    Page page(int(state.range(0)), changed);
    qint64 bytes = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (auto& tile : page.tiles) {
            if (changed)
                tile->setTmpDisplayString(QString::number(round));
            const ImageStruct record = tile->getThisImageDataStruct();
            bytes += record.data.size();
            benchmark::DoNotOptimize(record.data.constData());
        }
    }
    state.counters["bytes/key"] = benchmark::Counter(
        double(bytes) / double(state.iterations() * page.tiles.size()), benchmark::Counter::kDefaults);
}

void BM_FullRefreshChanged(benchmark::State& state)
{
    fullRefresh(state, true);
}

void BM_FullRefreshUnchanged(benchmark::State& state)
{
    fullRefresh(state, false);
}

// A plugin sets a new picture on one key while it animates (3000-byte limit): decode, scale, title, encode.
void BM_PluginKeyUpdate(benchmark::State& state)
{
    Page page(1);
    VTActionCanvasLabel* tile = page.tiles.front().get();
    QImage frame(96, 96, QImage::Format_RGB32);
    frame.fill(Qt::darkBlue);
    tile->setTmpMotionGraphImage(frame);
    tile->setTmpBackgroundImage(QImage());
    std::vector<QByteArray> pictures;
    for (int i = 0; i < 16; ++i) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        icon(96, i).save(&buffer, "png");
        pictures.push_back(bytes);
    }
    // The motion frame is the device's picture while it plays; the plugin's picture replaces it for this run.
    tile->setTmpMotionGraphImage(QImage());
    int i = 0;
    for (auto _ : state) {
        tile->setTmpDisplayImageData(pictures[size_t(i++ % 16)]);
        tile->setTmpMotionGraphImage(frame);
        QImage picture = tile->getTmpDisplayImage(pictures[size_t(i % 16)]);
        const ImageStruct record = tile->getThisImageDataStruct(picture);
        if (record.data.size() > 3000)
            state.SkipWithError("over the limit");
        benchmark::DoNotOptimize(record.data.constData());
    }
}

} // namespace

BENCHMARK(BM_FullRefreshChanged)->Arg(15)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRefreshUnchanged)->Arg(15)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PluginKeyUpdate)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QDir().mkpath(Utilities::getVantorProfilePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
