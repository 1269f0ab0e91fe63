#pragma once

// What the benchmarks that time rounds through the event loop share: waiting for a round's end as the application
// waits, and reporting the spread of the rounds beside the library's mean.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace vt::bench {

// Asleep in the event loop until done, as the application waits: a loop polling here would take a core from the
// peers it waits for, and answer faster than the application ever could. The timer wakes it to look at done() and
// the clock when nothing else arrives. False when timeoutMs passed first.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The value below which the fraction p of the values lie (0 for none).
inline double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values.at(std::min(values.size() - 1, size_t(p * double(values.size()))));
}

// The median and 99th percentile of rounds timed in milliseconds, as the counters <prefix>p50_ms and <prefix>p99_ms.
inline void reportPercentiles(benchmark::State& state, const std::string& prefix, const std::vector<double>& ms)
{
    state.counters[prefix + "p50_ms"] = percentile(ms, 0.5);
    state.counters[prefix + "p99_ms"] = percentile(ms, 0.99);
}

} // namespace vt::bench
