// The device write path end to end: a full refresh (clear all, one JPEG per key, finish) queued on a device object,
// cut into reports on its write thread, written to an in-process virtual keypad and decoded there. The JPEG bytes
// are made before timing, so only the device path is measured.

#include "../benchload.h"
#include "../virtualkeypaddevice.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace {

// The location sets the hue, the number drawn and the ellipse's width, so neighbouring keys carry
// different pictures: location 10 gives hue 370 % 360 = 10 and a horizontal radius of 40. Drawing
// text needs the QApplication that main() makes first.
QByteArray keyJpeg(int location)
{
    QImage image(112, 112, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((location * 37) % 360, 200, 220));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(location));
    painter.drawEllipse(QPoint(56, 56), 30 + location % 20, 30);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// The benchmark's argument is the number of keys, filled as locations 1 to that number, so it has
// to suit the model named by modelKey.
void fullRefresh(benchmark::State& state, const QString& modelKey)
{
    const int keys = static_cast<int>(state.range(0));
    vt::bench::VirtualKeypadDevice opened;
    if (const char* failure = opened.open(modelKey)) {
        state.SkipWithError(failure);
        return;
    }
    VirtualKeypad& keypad = opened.keypad();
    VTDevice& device = opened.device();
    QList<ImageStruct> images;
    qint64 bytes = 0;
    for (int location = 1; location <= keys; ++location) {
        images.append(ImageStruct {ImageStructType::KeyImage, 0, 0, location, keyJpeg(location)});
        bytes += images.last().data.size();
    }

    // Counted on from the finishes the keypad already has, so each iteration waits for its own
    // refresh and not for an earlier one.
    int target = keypad.finishCount();
    for (auto _ : state) {
        device.addClearAllCommand();
        device.appendSendData(images, false);
        device.addFinishCommand();
        ++target;
        QEventLoop loop;
        QObject::connect(&keypad, &VirtualKeypad::displayChanged, &loop, [&] {
            if (keypad.finishCount() >= target)
                loop.quit();
        });
        // Bounds the wait at ten seconds. The loop ends the same way on a timeout as on arrival,
        // so the count is looked at again afterwards.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // If the finish has already been counted, its signal may be past, and entering the loop
        // would then sit out the whole timeout.
        if (keypad.finishCount() < target)
            loop.exec();
        if (keypad.finishCount() < target) {
            state.SkipWithError("the refresh did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * keys);
    // Counts the JPEG data alone, without what the reports add around it.
    state.SetBytesProcessed(state.iterations() * bytes);
    // A rate counter is divided by the measured time: 15 keys refreshed in 30 ms read as 500
    // keys/s.
    state.counters["keys/s"] = benchmark::Counter(double(state.iterations() * keys), benchmark::Counter::kIsRate);
    device.closeHidDevice();
}

void BM_FullRefresh15Keys(benchmark::State& state)
{
    fullRefresh(state, QStringLiteral("Vantor[L719]"));
}
void BM_FullRefresh32Keys(benchmark::State& state)
{
    fullRefresh(state, QStringLiteral("Velk-RV90"));
}

} // namespace

// Real time, because the main thread mostly sleeps while the write thread works, and its own CPU
// time would miss that.
BENCHMARK(BM_FullRefresh15Keys)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRefresh32Keys)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    vt::bench::runWithLoad();
    benchmark::Shutdown();
    return 0;
}
