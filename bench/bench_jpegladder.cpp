// The JPEG ladder runs for every key image sent to a device. These benchmarks encode typical key pictures at the two
// byte limits of the key tiles and report how many encodes a picture takes and the time per picture, beside a plain
// walk that turns and converts the picture again at every quality step. Each run checks the JPEG it ends with: it
// decodes to the turned picture's size and fits the byte limit, so a fast encoder of broken or oversized pictures
// fails.

#include "benchload.h"
#include "editions/jpegladder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

#include <string>

#include <benchmark/benchmark.h>

namespace {

// A composed key: gradient background, a round icon, a title bar and a little noise, as premultiplied ARGB, the
// format the tiles compose in.
QImage keyPicture(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor(30, 30, 60));
    gradient.setColorAt(1, QColor(0, 120, 255));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(250, 250, 250));
    painter.drawEllipse(QRectF(side * 0.25, side * 0.15, side * 0.5, side * 0.5));
    painter.fillRect(QRectF(0, side * 0.75, side, side * 0.2), QColor(0, 0, 0, 160));
    painter.end();
    QRandomGenerator random(42);
    for (int i = 0; i < side * side / 8; ++i)
        image.setPixelColor(random.bounded(side), random.bounded(side), QColor::fromRgb(random.generate()));
    return image;
}

// Why the JPEG a run made is not one a key takes, or empty when it is.
std::string jpegFault(const QByteArray& jpeg, int side, int limit)
{
    // The reader makes a picture of a cut-short JPEG too (grey where the data ends): the end marker must be there.
    if (!jpeg.startsWith("\xFF\xD8") || !jpeg.endsWith("\xFF\xD9"))
        return "the bytes do not begin and end as a whole JPEG";
    const QImage decoded = QImage::fromData(jpeg, "JPG");
    if (decoded.isNull())
        return "the JPEG does not decode";
    if (decoded.size() != QSize(side, side))
        return "the JPEG decodes to another size than the picture's";
    if (jpeg.size() > limit)
        return "the JPEG of " + std::to_string(jpeg.size()) + " bytes exceeds the limit of " + std::to_string(limit);
    return {};
}

void checkJpeg(benchmark::State& state, const QByteArray& jpeg, int side, int limit)
{
    const std::string fault = jpegFault(jpeg, side, limit);
    if (!fault.empty())
        state.SkipWithError(fault.c_str());
}

QByteArray plainWalk(const QImage& image, int angle, int limit, int& encodes)
{
    QByteArray bytes;
    encodes = 0;
    for (int quality = 100; quality >= -4; quality -= 4) {
        const QImage picture = image.transformed(QTransform().rotate(angle)).convertToFormat(QImage::Format_RGB888);
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG", quality < 0 ? -1 : quality);
        ++encodes;
        if (quality >= 0 && bytes.size() <= limit)
            break;
    }
    return bytes;
}

void ladder(benchmark::State& state)
{
    const int side = int(state.range(0));
    const QImage image = keyPicture(side);
    const int limit = int(state.range(1));
    int encodes = 0;
    QByteArray jpeg;
    for (auto _ : state) {
        jpeg = JpegLadder::encode(image, 90, limit, &encodes);
        benchmark::DoNotOptimize(jpeg.constData());
    }
    checkJpeg(state, jpeg, side, limit);
    const qint64 bytes = jpeg.size();
    state.counters["encodes/image"] = encodes;
    state.counters["bytes"] = double(bytes);
    state.counters["images/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void plain(benchmark::State& state)
{
    const int side = int(state.range(0));
    const QImage image = keyPicture(side);
    const int limit = int(state.range(1));
    int encodes = 0;
    QByteArray jpeg;
    for (auto _ : state) {
        jpeg = plainWalk(image, 90, limit, encodes);
        benchmark::DoNotOptimize(jpeg.constData());
    }
    checkJpeg(state, jpeg, side, limit);
    state.counters["encodes/image"] = encodes;
    state.counters["images/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void keySizes(benchmark::internal::Benchmark* bench)
{
    for (int side : {72, 96, 120})
        for (int limit : {9000, 3000})
            bench->Args({side, limit});
    bench->ArgNames({"side", "limit"})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(ladder)->Apply(keySizes);
BENCHMARK(plain)->Apply(keySizes);

int main(int argc, char** argv)
{
    // The JPEG writer is a plugin, found through the application object.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    vt::bench::runWithLoad();
    benchmark::Shutdown();
    return 0;
}
