// A boot-logo upload end to end on an in-process virtual keypad: from the start of the upload (the checks, the
// decoding and conversion on worker threads, the transfer) to the keypad's answer. Reported beside the time: the
// longest the main thread went without turning its event loop (the window's responsiveness) and the process's peak
// resident memory.

#include "../virtualkeypaddevice.h"
#include "benchmain.h"
#include "platform/device/vtdevice.h"
#include "platform/dialogs/custommessagebox.h"
#include "settings/vtbootlogoupload.h"
#include "support/animationfile.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace {

// VmHWM is the kernel's high-water mark in kB, so "VmHWM: 204800 kB" gives 200. It covers the
// process's whole life: a benchmark run after a larger one in the same process still reports the
// larger peak. 0 when it cannot be read.
double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Forty overlapping ellipses in differing colours, the same on every run. The remainders keep each
// centre inside the picture: at width 480, ellipse 10 is centred at x = 970 % 480 = 10.
QImage stillPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QPainter painter(&image);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 200, 230));
        painter.drawEllipse(QPoint((i * 97) % width, (i * 53) % height), 40 + i, 30 + i);
    }
    return image;
}

void upload(benchmark::State& state, const QString& modelKey, const QString& firmware, bool animation)
{
    // Answers a message box with Ok through the hook, as nobody is there to press a button.
    CustomMessageBox::setAnswerHook([](const CustomMessageBox::Request&) { return QMessageBox::Ok; });
    vt::bench::VirtualKeypadDevice opened;
    const char* failure = opened.open(modelKey, [&firmware](VirtualKeypad& keypad) {
        keypad.setFirmwareVersion(firmware);
        keypad.setUploadLimit(0);
    });
    if (failure) {
        state.SkipWithError(failure);
        return;
    }
    VirtualKeypad& keypad = opened.keypad();
    VTDevice& device = opened.device();
    // The firmware version, which decides the animation's form, comes with the keypad's first answer.
    QElapsedTimer waited;
    waited.start();
    while (device.getHardwareFirmwareVersion() != firmware && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    // The picture is made at the model's own logo size, and before the timed loop, so drawing and
    // encoding it are not measured.
    const ModelCatalogue::LogoForm form = keypad.model()->logo;
    const QString path = opened.filePath(animation ? QStringLiteral("logo.gif") : QStringLiteral("logo.png"));
    if (animation)
        vt::test::writeBytes(
            path, vt::test::gifAnimation(vt::test::webSafeFrames(60, QSize(form.width, form.height)), 40));
    else
        stillPicture(form.width, form.height).save(path);

    VTBootLogoUpload uploader;
    uploader.setCurrentDevice(&device);
    // Kept across the iterations: the figure reported is the worst gap of them all, not a mean.
    qint64 longestGapNs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&keypad, &VirtualKeypad::uploadEnded, &loop, &QEventLoop::quit);
        // Only a false result ends the wait here. After a true one the transfer is still to come,
        // and the keypad's uploadEnded ends it.
        QObject::connect(&uploader, &VTBootLogoUpload::sigFinished, &loop, [&loop](bool queued) {
            if (!queued)
                loop.quit();
        });
        // The beat is due every millisecond, so the time between two beats shows how long the
        // event loop was held up. Beats at 1, 2 and 40 ms give a longest gap of 38 ms; an
        // undisturbed loop still shows about 1 ms.
        QElapsedTimer gap;
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
            longestGapNs = qMax(longestGapNs, gap.nsecsElapsed());
            gap.restart();
        });
        // The loop is the timer's context, so a timeout left over from a finished iteration goes
        // with its loop and cannot end the next one.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // Started before uploadLogo(), so work it does directly on this thread counts too: the
        // first beat can only fire once the loop turns.
        gap.start();
        beat.start();
        // A refusal leaves before the loop is entered, since no end signal could be relied on.
        if (!uploader.uploadLogo(path)) {
            state.SkipWithError("the upload was refused");
            break;
        }
        loop.exec();
        beat.stop();
        if (keypad.uploads().isEmpty() || !keypad.uploads().constLast().finished) {
            state.SkipWithError("the keypad did not store the upload");
            break;
        }
    }
    state.counters["main_thread_longest_gap_ms"] = static_cast<double>(longestGapNs) / 1e6;
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

// One still PNG at the model's logo size.
void BM_StillLogoFullScreen(benchmark::State& state)
{
    upload(state, QStringLiteral("Vantor[L714V2]"), QStringLiteral("VK1.0"), false);
}

void BM_AnimationSixtyFramesFrameByFrame(benchmark::State& state)
{
    upload(state, QStringLiteral("TRV94"), QStringLiteral("V25.1"), true);
}

// The same model and GIF as the frame-by-frame case. Only the firmware version differs, so
// comparing the two times compares the two forms of transfer.
void BM_AnimationSixtyFramesAsBlock(benchmark::State& state)
{
    upload(state, QStringLiteral("TRV94"), QStringLiteral("VK1.0"), true);
}

} // namespace

// Real time, because the conversion runs on worker threads and the main thread's CPU time would
// leave it out.
BENCHMARK(BM_StillLogoFullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
// The animations run a fixed two iterations instead of letting the library choose the count, as it
// does for the still picture.
BENCHMARK(BM_AnimationSixtyFramesFrameByFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_AnimationSixtyFramesAsBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    return vt::bench::runBenchmarks(argc, argv);
}
