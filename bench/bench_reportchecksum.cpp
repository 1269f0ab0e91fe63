// The CRC every device report carries: Qt's checksum against the table-driven one the protocol uses, over one
// report. Each run checks the two agree, so a fast wrong checksum fails.

#include "platform/device/deviceprotocol.h"
#include "platform/device/reportchecksum.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QRandomGenerator>

namespace {

QByteArray report()
{
    QByteArray bytes(DeviceProtocol::ReportSize, Qt::Uninitialized);
    QRandomGenerator random(5);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

void BM_QtChecksum(benchmark::State& state)
{
    const QByteArray bytes = report();
    for (auto _ : state)
        benchmark::DoNotOptimize(qChecksum(QByteArrayView(bytes), Qt::ChecksumIso3309));
}

void BM_ReportChecksum(benchmark::State& state)
{
    const QByteArray bytes = report();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportChecksum::compute(bytes.constData(), bytes.size()));
    if (ReportChecksum::compute(bytes.constData(), bytes.size())
        != qChecksum(QByteArrayView(bytes), Qt::ChecksumIso3309))
        state.SkipWithError("the checksums differ");
}

} // namespace

BENCHMARK(BM_QtChecksum);
BENCHMARK(BM_ReportChecksum);
BENCHMARK_MAIN();
