// What a user waits for when key pictures change: one key whose title changed, a key sent again unchanged, a key whose
// picture is decoded from its file first (first show, a page change to new icons), and whole panels (every tile of
// the model with the most, and of the model with the most at 96 px, each named in the figure's label) in the same
// three cases, and the panel path against the same keys refreshed one at a time, in turn. The floor, one title drawn
// onto the picture at the key's size plus one JPEG encode at the quality the device's byte limit allows that very
// picture (found before the timing, so the floor does no search), is measured in the same run: warm, with the
// picture at the key's size kept as a warm key keeps it (the floor of a key whose title changed), and scaling the
// source on every call. So is the bare decode of a key's picture file, which a cold key pays on top of a warm one.
//
// The fixtures are made here, stored as each page's custom pictures: icons (shapes, gradients, a glyph, transparent
// corners) as 144 px PNGs saved without compression (81 kB, unlike any shipped icon), photographs (layered noise with
// gradients and edges) as 256 px JPEGs at quality 92 (17 kB), and beside them the pictures plugins ship: compressed
// icon PNGs at the key's size and at 144 px (a few kB), and photograph JPEGs at the key's size (2-3 kB). The
// "picture" argument picks one: 0 icon, 1 photo, 2 key-size icon, 3 key-size photo, 4 compressed 144 px icon.
// Every benchmark decodes the JPEG of a key it timed and compares it with the key's source picture, and checks the
// panel's keys were queued in tile order; a placeholder, an empty or a misplaced picture fails the benchmark.
//
// The tiles' device is not opened: the pictures are taken from the tiles' mirror signal, which carries the bytes
// that would be queued. Queueing to an open device is measured by bench_keypath.

#include "appcore/languageutilities.h"
#include "benchload.h"
#include "editions/jpegladder.h"
#include "editions/keypictureformat.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/picturedifference.h"
#include "tiles/keypicturecomposer.h"
#include "tiles/tilepicturecache.h"
#include "tiles/vtactioncanvaslabel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const QString kAction = QStringLiteral("com.example.bench.refresh");

enum class Kind
{
    Icon = 0,
    Photo = 1,
    KeySizeIcon = 2,
    KeySizePhoto = 3,
    CompressedIcon = 4
};

// ---- fixtures ----

QImage makeIcon(int pixels, int seed)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, pixels, pixels);
    gradient.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 190, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 47 + 140) % 360, 170, 110));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(
        QRectF(pixels * 0.04, pixels * 0.04, pixels * 0.92, pixels * 0.92), pixels * 0.2, pixels * 0.2);
    painter.setBrush(QColor(255, 255, 255, 220));
    QPainterPath shape;
    shape.addEllipse(QRectF(pixels * 0.22, pixels * 0.18, pixels * 0.56, pixels * 0.56));
    shape.addRect(QRectF(pixels * 0.44, pixels * 0.3, pixels * 0.12, pixels * 0.32));
    shape.setFillRule(Qt::OddEvenFill);
    painter.drawPath(shape);
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels / 4);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(QRectF(0, pixels * 0.66, pixels, pixels * 0.3), Qt::AlignCenter, QString(QChar('A' + seed % 26)));
    return image;
}

// Value noise over a few octaves, coloured like a landscape: sky, hills, texture and a sharp horizon.
QImage makePhoto(int pixels, int seed)
{
    QRandomGenerator random(quint32(seed * 7919 + 13));
    constexpr int kGrid = 17;
    std::vector<double> lattice(kGrid * kGrid * 4);
    for (double& value : lattice)
        value = random.generateDouble();
    const auto noise = [&](double x, double y, int octave) {
        const int gx = int(x) % (kGrid - 1);
        const int gy = int(y) % (kGrid - 1);
        const double fx = x - std::floor(x);
        const double fy = y - std::floor(y);
        const auto at = [&](int ix, int iy) { return lattice[size_t(((iy * kGrid) + ix) * 4 + octave)]; };
        const double sx = fx * fx * (3 - 2 * fx);
        const double sy = fy * fy * (3 - 2 * fy);
        const double top = at(gx, gy) + (at(gx + 1, gy) - at(gx, gy)) * sx;
        const double bottom = at(gx, gy + 1) + (at(gx + 1, gy + 1) - at(gx, gy + 1)) * sx;
        return top + (bottom - top) * sy;
    };
    QImage image(pixels, pixels, QImage::Format_RGB32);
    const double horizon = pixels * (0.4 + 0.2 * random.generateDouble());
    for (int y = 0; y < pixels; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels; ++x) {
            double value = 0;
            double scale = 4.0 / pixels;
            double weight = 0.5;
            for (int octave = 0; octave < 4; ++octave) {
                value += weight * noise(x * scale * (1 << octave), y * scale * (1 << octave), octave);
                weight *= 0.5;
            }
            const double grain = (random.generateDouble() - 0.5) * 0.12;
            const double hill = horizon + (noise(x * 6.0 / pixels, 3.0, 0) - 0.5) * pixels * 0.25;
            int r, g, b;
            if (y < hill) {
                const double t = double(y) / hill;
                r = int(90 + 90 * t + 60 * value);
                g = int(140 + 60 * t + 40 * value);
                b = int(210 + 30 * t);
            } else {
                r = int(60 + 120 * value + 255 * grain);
                g = int(90 + 110 * value + 255 * grain);
                b = int(40 + 60 * value + 255 * grain);
            }
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

bool isPhoto(Kind kind)
{
    return kind == Kind::Photo || kind == Kind::KeySizePhoto;
}

// Sources larger than the key, as plugins and users provide them, or at the key's size.
QImage makePicture(Kind kind, int seed, int keyPixels)
{
    switch (kind) {
    case Kind::Icon:
        return makeIcon(144, seed);
    case Kind::Photo:
        return makePhoto(256, seed);
    case Kind::KeySizeIcon:
        return makeIcon(keyPixels, seed);
    case Kind::KeySizePhoto:
        return makePhoto(keyPixels, seed);
    case Kind::CompressedIcon:
        return makeIcon(144, seed);
    }
    return {};
}

QString saveCustomPicture(const QString& pageFolder, Kind kind, int seed, int keyPixels)
{
    const QString name
        = QStringLiteral("bench%1-%2-%3.%4").arg(int(kind)).arg(seed).arg(keyPixels).arg(isPhoto(kind) ? "jpg" : "png");
    QDir().mkpath(pageFolder + QStringLiteral("/Images"));
    // The first two kinds keep the quality they were always saved at (for a PNG: no compression at all); the others
    // are saved as plugins save theirs, a PNG at the writer's usual compression, a key-size JPEG at 85.
    const int quality = kind == Kind::Icon || kind == Kind::Photo ? 92 : kind == Kind::KeySizePhoto ? 85 : -1;
    makePicture(kind, seed, keyPixels).save(pageFolder + QStringLiteral("/Images/") + name, nullptr, quality);
    return name;
}

// ---- what the keys are checked against ----

QImage decodeMirrored(const QByteArray& jpeg)
{
    return QImage::fromData(jpeg, "JPG");
}

// The source as the key shows it: scaled to the key, transparent parts black, turned as the model turns it.
QImage expectedPicture(const QImage& source, const QSize& size, int rotation)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.drawImage(QRect(QPoint(0, 0), size),
        source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32));
    painter.end();
    return JpegLadder::rotated(canvas, rotation);
}

// The title covers a strip of the key; the rest must match the source closely.
constexpr double kMostDifference = 14.0;

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

// ---- a page of tiles on a device of one model ----

// The model's keys with a display of their own, in the catalogue's order.
QList<ModelCatalogue::Tile> displayKeys(const QString& modelKey)
{
    QList<ModelCatalogue::Tile> keys;
    if (const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey)) {
        for (const ModelCatalogue::Tile& tile : model->tiles) {
            if (tile.controller == QLatin1String("Keypad"))
                keys.append(tile);
        }
    }
    return keys;
}

struct Panel
{
    std::unique_ptr<VTDevice> device;
    ProfileData scene;
    std::vector<std::unique_ptr<VTActionCanvasLabel>> tiles;
    QList<VTActionCanvasLabel*> list;
    std::vector<QImage> sources;
    QSize keySize;
    int rotation = 0;
    // Each key's last mirrored picture and when it came (a count over every key): constant memory, whatever the
    // number of sends.
    std::vector<std::pair<quint64, QByteArray>> sent;
    quint64 mirrors = 0;

    Panel(const QString& modelKey, int keys, Kind kind, bool mixed)
    {
        device = std::make_unique<VTDevice>(LanguageUtilities::instance());
        device->setCurrentDeviceUUID(modelKey);
        scene = VTProfileManager::instance()->createProfile(modelKey, QString());
        rotation = KeyPictureFormat::getKeyImageRotation(modelKey);
        keySize = Utilities::getDeviceSize(modelKey, QStringLiteral("Keypad"), QSize(80, 80));
        const QList<ModelCatalogue::Tile> keyTiles = displayKeys(modelKey);
        for (int i = 0; i < keys && i < keyTiles.size(); ++i) {
            const Kind picture = mixed ? Kind(i % 2) : kind;
            auto tile = std::make_unique<VTActionCanvasLabel>(device.get());
            tile->resize(80, 80);
            tile->setLocation(keyTiles.at(i).location);
            tile->setController(keyTiles.at(i).controller);
            tile->setCurrentProfileName(scene.folderName);
            tile->setCurrentProfilePath(scene.folderPath);
            tile->setCurrentMainProfileName(scene.folderName);
            tile->setCurrentMainProfilePath(scene.folderPath);
            const QString name = saveCustomPicture(scene.folderPath, picture, i, keySize.width());
            sources.push_back(QImage(scene.folderPath + QStringLiteral("/Images/") + name));
            ActionData record;
            record.uuid = kAction;
            record.actionID = QStringLiteral("bench-%1").arg(i);
            // No stored title: the run-time title a plugin sets is what the key shows.
            record.states = QJsonArray {QJsonObject {{"Image", name}, {"Title", QString()}, {"ShowTitle", true},
                {"TitleColor", "#ffffff"}, {"TitleAlignment", "bottom"}, {"FontSize", 8}}};
            tile->setActionData(record);
            sent.emplace_back(0, QByteArray());
            QObject::connect(tile.get(), &VTActionCanvasLabel::sigSendImageData, tile.get(),
                [this, i](QString, int, int, int, QByteArray jpeg) {
                    sent[size_t(i)] = {++mirrors, jpeg};
                });
            list.append(tile.get());
            tiles.push_back(std::move(tile));
        }
    }

    void setTitles(const QString& title)
    {
        for (auto& tile : tiles)
            tile->setTmpDisplayString(title);
    }

    // The last round's pictures: every key in tile order, each one its own picture.
    bool check(benchmark::State& state, qsizetype keys)
    {
        // The last round mirrored every key, one after the other in tile order.
        for (qsizetype i = 0; i < keys; ++i) {
            if (sent[size_t(i)].first != mirrors - quint64(keys - 1 - i)) {
                state.SkipWithError("keys not queued in tile order, or not every key sent");
                return false;
            }
        }
        // The first and the last key of the round.
        for (const qsizetype i : {qsizetype(0), keys - 1}) {
            const QImage received = decodeMirrored(sent[size_t(i)].second);
            const QSize size = tiles[size_t(i)]->getPictureRecipe(true).size;
            const double difference
                = vt::test::meanDifference(received, expectedPicture(sources[size_t(i)], size, rotation));
            state.counters["difference"] = difference;
            if (difference > kMostDifference) {
                state.SkipWithError("a key does not show its picture");
                return false;
            }
        }
        return true;
    }
};

void reportMemory(benchmark::State& state, qint64 residentBefore)
{
    state.counters["cache_MB"] = double(TilePictureCache::decodedFilesBytes() + TilePictureCache::decodedBytesBytes()
                                     + TilePictureCache::scaledBytes())
        / (1024.0 * 1024.0);
    state.counters["rss_growth_kB"] = double(residentBytes() - residentBefore) / 1024.0;
}

// ---- the floor ----

// The most bytes a still key picture may take on the device.
constexpr int kKeyByteLimit = 9000;

// The titles the keys show, round after round: each differs from the one before, so every round changes the key.
constexpr int kTitles = 16;

QString roundTitle(int round)
{
    return QString::number(1000 + round % kTitles);
}

// One composition: the title drawn onto a copy of the picture already at the key's size.
QImage floorCanvas(const QImage& scaled, const QString& title)
{
    QImage canvas = scaled;
    const QSize size = canvas.size();
    QPainter painter(&canvas);
    QFont font = QGuiApplication::font();
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignHCenter | Qt::AlignBottom, title);
    painter.end();
    return canvas;
}

QByteArray floorEncode(const QImage& canvas, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    writer.write(canvas);
    return bytes;
}

// The quality the device's byte limit allows this very picture: the first step of the ladder that fits.
int ladderQuality(const QImage& canvas)
{
    for (int quality : JpegLadder::qualities()) {
        if (floorEncode(canvas, quality).size() <= kKeyByteLimit)
            return quality;
    }
    return -1;
}

// One composition and one encode at the quality this picture ends on, for every title of the run: a picture the
// device accepts, made with no search. Warm, the picture at the key's size is the one made before the timing, as a
// key keeps it between refreshes; otherwise the source is scaled on every call.
struct FloorKey
{
    QImage source;
    QSize size;
    QImage scaled;
    std::vector<int> qualities;

    FloorKey(const QImage& picture, const QSize& keySize)
        : source(picture)
        , size(keySize)
        , scaled(picture.scaled(keySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
    {
        for (int i = 0; i < kTitles; ++i)
            qualities.push_back(ladderQuality(floorCanvas(scaled, roundTitle(i))));
    }

    QByteArray make(int round, bool warm) const
    {
        const QImage atSize = warm ? scaled : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return floorEncode(floorCanvas(atSize, roundTitle(round)), qualities[size_t(round % kTitles)]);
    }
};

const QString& keyModel(int pixels)
{
    // Models that turn nothing, so the floor and the tile encode the same picture.
    static const QString small = QStringLiteral("PRUVANT");
    static const QString middle = QStringLiteral("JN-2");
    static const QString large = QStringLiteral("Vantor[L719]");
    return pixels <= 72 ? small : pixels <= 96 ? middle : large;
}

// warm: the picture at the key's size kept, as a warm key keeps it; the floor of a key whose title changed.
void BM_KeyFloor(benchmark::State& state, bool warm)
{
    const Kind kind = Kind(state.range(0));
    const QSize size(int(state.range(1)), int(state.range(1)));
    const FloorKey key(makePicture(kind, 3, size.width()), size);
    int round = 0;
    qint64 bytes = 0;
    qint64 largest = 0;
    for (auto _ : state) {
        const QByteArray encoded = key.make(++round, warm);
        bytes += encoded.size();
        largest = std::max<qint64>(largest, encoded.size());
        benchmark::DoNotOptimize(encoded.constData());
    }
    if (largest > kKeyByteLimit)
        state.SkipWithError("the floor made a picture larger than the device takes");
    state.counters["quality"] = *std::min_element(key.qualities.begin(), key.qualities.end());
    state.counters["bytes"] = double(bytes) / double(std::max<qint64>(1, state.iterations()));
}

// What any reader pays to bring a key's picture from its file at the key's size, the part of a cold key no cache
// can save: a JPEG decoded straight to the size, any other picture decoded whole and scaled.
void BM_DecodeFloor(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const QSize size(int(state.range(1)), int(state.range(1)));
    QTemporaryDir folder;
    const QString file
        = folder.path() + QStringLiteral("/Images/") + saveCustomPicture(folder.path(), kind, 3, size.width());
    qint64 pixels = 0;
    for (auto _ : state) {
        QImageReader reader(file);
        if (isPhoto(kind))
            reader.setScaledSize(size);
        QImage image = reader.read();
        if (image.size() != size)
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pixels += image.width() * image.height();
        benchmark::DoNotOptimize(image.constBits());
    }
    if (pixels != qint64(state.iterations()) * size.width() * size.height())
        state.SkipWithError("a picture did not decode at the key's size");
    state.counters["file_kB"] = double(QFileInfo(file).size()) / 1024.0;
}

// ---- one key ----

enum class Case
{
    TitleChanged,
    Unchanged,
    Cold
};

// A round's change before its timed refresh: a cold round starts from an empty picture cache, and every round but an
// unchanged one brings the next title.
void changeForRound(Panel& panel, Case what, int* round)
{
    if (what == Case::Cold)
        TilePictureCache::clear();
    if (what != Case::Unchanged)
        panel.setTitles(roundTitle(++*round));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One of two ways of doing the same work that a benchmark times in turn, round after round.
struct TurnTimes
{
    const char* counter;
    const std::vector<double>& seconds;
};

// Both medians in the unit of their counters, and the timed way's over the other's.
void reportTurns(
    benchmark::State& state, const TurnTimes& timed, const TurnTimes& other, double unit, const char* ratio)
{
    const double timedMedian = median(timed.seconds);
    const double otherMedian = median(other.seconds);
    state.counters[timed.counter] = timedMedian * unit;
    state.counters[other.counter] = otherMedian * unit;
    state.counters[ratio] = otherMedian > 0 ? timedMedian / otherMedian : 0;
}

// The one key of the picture kind and size a benchmark's arguments name, sent once with the title "0".
struct OneKey
{
    explicit OneKey(const benchmark::State& state)
        : kind(Kind(state.range(0)))
        , pixels(int(state.range(1)))
        , panel(keyModel(pixels), 1, kind, false)
        , tile(panel.tiles.front().get())
    {
        panel.setTitles(QStringLiteral("0"));
        tile->sendThisPixmap();
    }

    const Kind kind;
    const int pixels;
    Panel panel;
    VTActionCanvasLabel* tile;
};

void BM_Key(benchmark::State& state, Case what)
{
    OneKey key(state);
    Panel& panel = key.panel;
    VTActionCanvasLabel* tile = key.tile;
    const int pixels = key.pixels;
    const qint64 resident = residentBytes();
    int round = 0;
    for (auto _ : state) {
        changeForRound(panel, what, &round);
        tile->sendThisPixmap();
    }
    if (!panel.check(state, 1))
        return;
    if (panel.keySize != QSize(pixels, pixels))
        state.SkipWithError("the model's key size is not the size asked for");
    // The quality the last picture fits at: below the top one the ladder must also have tried (and refused) the
    // step above it, a second encode that the floor does not make.
    int quality = 0;
    JpegLadder::encodeFrom(
        KeyPictureComposer::compose(tile->getPictureRecipe(true)), panel.rotation, kKeyByteLimit, &quality);
    state.counters["quality"] = quality;
    // The encodes a round of the cycle of titles takes, each title's ladder starting where the one before ended, as
    // the key's does: more than one a round is the ladder's search, which the floor (one encode) does not make.
    if (what == Case::TitleChanged) {
        int encodes = 0;
        int start = quality;
        for (int i = 1; i <= kTitles; ++i) {
            tile->setTmpDisplayString(roundTitle(round + i));
            int steps = 0;
            JpegLadder::encodeFrom(KeyPictureComposer::compose(tile->getPictureRecipe(true)), panel.rotation,
                kKeyByteLimit, &start, &steps);
            encodes += steps;
        }
        state.counters["encodes_per_round"] = double(encodes) / kTitles;
    }
    reportMemory(state, resident);
}

// A key whose title changed and its warm floor, one after the other round after round, so that both see the same
// machine: the figure is the key's time, the counters both medians and their ratio.
void BM_KeyOverFloor(benchmark::State& state)
{
    OneKey key(state);
    Panel& panel = key.panel;
    VTActionCanvasLabel* tile = key.tile;
    const int pixels = key.pixels;
    const FloorKey floor(makePicture(key.kind, 0, pixels), QSize(pixels, pixels));
    std::vector<double> keyTimes;
    std::vector<double> floorTimes;
    int round = 0;
    for (auto _ : state) {
        ++round;
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(floor.make(round, true).constData());
        floorTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        tile->setTmpDisplayString(roundTitle(round));
        tile->sendThisPixmap();
        keyTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(keyTimes.back());
    }
    if (!panel.check(state, 1))
        return;
    reportTurns(state, {"key_us", keyTimes}, {"floor_us", floorTimes}, 1e6, "key_over_floor");
}

// ---- a panel ----

struct PanelShape
{
    QString modelKey;
    int keys = 0;
};

// Every key with a display of a model, at its real locations: 0 the model with the most, 1 the one with the most at
// 96 px.
PanelShape panelShape(int index)
{
    PanelShape largest;
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    for (const QString& key : catalogue.modelKeys()) {
        const int count = int(displayKeys(key).size());
        if (index == 1 && Utilities::getDeviceSize(key, QStringLiteral("Keypad"), QSize()) != QSize(96, 96))
            continue;
        if (count > largest.keys)
            largest = {key, count};
    }
    return largest;
}

QString panelLabel(const PanelShape& shape)
{
    const QSize size = Utilities::getDeviceSize(shape.modelKey, QStringLiteral("Keypad"), QSize(80, 80));
    return QStringLiteral("%1, its %2 keys at %3 px").arg(shape.modelKey).arg(shape.keys).arg(size.width());
}

void BM_PanelFloor(benchmark::State& state)
{
    const PanelShape shape = panelShape(int(state.range(0)));
    const QSize size = Utilities::getDeviceSize(shape.modelKey, QStringLiteral("Keypad"), QSize(80, 80));
    std::vector<FloorKey> keys;
    for (int i = 0; i < shape.keys; ++i)
        keys.emplace_back(makePicture(Kind(i % 2), i, size.width()), size);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (const FloorKey& key : keys)
            benchmark::DoNotOptimize(key.make(round, true).constData());
    }
    state.SetLabel(QString(panelLabel(shape) + QStringLiteral(", warm floor, one core")).toStdString());
}

void BM_Panel(benchmark::State& state, Case what)
{
    const PanelShape shape = panelShape(int(state.range(0)));
    Panel panel(shape.modelKey, shape.keys, Kind::Icon, true);
    panel.setTitles(QStringLiteral("0"));
    VTActionCanvasLabel::sendPixmaps(panel.list);
    const qint64 resident = residentBytes();
    int round = 0;
    for (auto _ : state) {
        changeForRound(panel, what, &round);
        VTActionCanvasLabel::sendPixmaps(panel.list);
    }
    if (!panel.check(state, shape.keys))
        return;
    reportMemory(state, resident);
    state.SetLabel(panelLabel(shape).toStdString());
}

// The same keys refreshed through the panel path and one key at a time, round after round in turn, so that both
// see the same machine: the figure is the panel path's time, the counters both medians and their ratio.
void BM_PanelOverSerial(benchmark::State& state, Case what)
{
    const PanelShape shape = panelShape(int(state.range(0)));
    Panel panel(shape.modelKey, shape.keys, Kind::Icon, true);
    panel.setTitles(QStringLiteral("0"));
    VTActionCanvasLabel::sendPixmaps(panel.list);
    int round = 0;
    std::vector<double> serial;
    std::vector<double> parallel;
    const auto refresh = [&](bool together) {
        changeForRound(panel, what, &round);
        QElapsedTimer timer;
        timer.start();
        if (together) {
            VTActionCanvasLabel::sendPixmaps(panel.list);
        } else {
            for (VTActionCanvasLabel* tile : std::as_const(panel.list))
                tile->sendThisPixmap();
        }
        return double(timer.nsecsElapsed()) / 1e9;
    };
    // Each way's pictures are checked after its refresh, so each also starts after a check: timed straight after
    // the other's refresh, one way would find the keys' recipes warm in the processor's cache, the other not.
    bool checked = true;
    for (auto _ : state) {
        serial.push_back(refresh(false));
        checked = checked && panel.check(state, shape.keys);
        parallel.push_back(refresh(true));
        checked = checked && panel.check(state, shape.keys);
        state.SetIterationTime(parallel.back());
    }
    if (!checked)
        return;
    reportTurns(state, {"panel_ms", parallel}, {"serial_ms", serial}, 1e3, "panel_over_serial");
    state.SetLabel(panelLabel(shape).toStdString());
}

void keyArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"picture", "px"});
    for (int kind : {0, 1, 2, 3, 4})
        for (int pixels : {72, 96, 112})
            benchmark->Args({kind, pixels});
    benchmark->Unit(benchmark::kMicrosecond);
}

void panelShapes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"panel"});
    benchmark->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

void panelArguments(benchmark::internal::Benchmark* benchmark)
{
    panelShapes(benchmark);
    benchmark->UseRealTime();
}

void panelTurnArguments(benchmark::internal::Benchmark* benchmark)
{
    panelShapes(benchmark);
    benchmark->UseManualTime();
}

} // namespace

BENCHMARK_CAPTURE(BM_KeyFloor, Warm, true)->Apply(keyArguments);
BENCHMARK_CAPTURE(BM_KeyFloor, Scaling, false)->Apply(keyArguments);
BENCHMARK(BM_DecodeFloor)->Apply(keyArguments);
BENCHMARK_CAPTURE(BM_Key, TitleChanged, Case::TitleChanged)->Apply(keyArguments);
BENCHMARK_CAPTURE(BM_Key, Unchanged, Case::Unchanged)->Apply(keyArguments);
BENCHMARK_CAPTURE(BM_Key, Cold, Case::Cold)->Apply(keyArguments);
BENCHMARK(BM_KeyOverFloor)->Apply(keyArguments)->UseManualTime();
BENCHMARK(BM_PanelFloor)->Apply(panelArguments);
BENCHMARK_CAPTURE(BM_Panel, TitleChanged, Case::TitleChanged)->Apply(panelArguments);
BENCHMARK_CAPTURE(BM_Panel, Unchanged, Case::Unchanged)->Apply(panelArguments);
BENCHMARK_CAPTURE(BM_Panel, Cold, Case::Cold)->Apply(panelArguments);
BENCHMARK_CAPTURE(BM_PanelOverSerial, TitleChanged, Case::TitleChanged)->Apply(panelTurnArguments);
BENCHMARK_CAPTURE(BM_PanelOverSerial, Unchanged, Case::Unchanged)->Apply(panelTurnArguments);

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
    // One installed plugin for the whole run: every benchmark's keys belong to a plugin that is present.
    const QDir plugin(QDir(Utilities::getVantorPluginsPath()).filePath(QStringLiteral("bench.tiles.vtPlugin")));
    QDir().mkpath(plugin.path());
    QFile manifest(plugin.filePath(QStringLiteral("manifest.json")));
    if (!manifest.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    manifest.write(QJsonDocument(
        QJsonObject {{"Actions", QJsonArray {QJsonObject {{"UUID", kAction}, {"States", QJsonArray {}}}}}})
                       .toJson());
    manifest.close();
    VTPluginManager::instance()->loadPlugin(plugin.path());
    benchmark::Initialize(&argc, argv);
    vt::bench::runWithLoad();
    benchmark::Shutdown();
    return 0;
}
