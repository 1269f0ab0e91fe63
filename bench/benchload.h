#pragma once

// The machine's load beside every figure: these machines are shared, and a figure taken under a load of 30 means
// something else than one taken on an idle machine. Each run's row gets the one-minute load average as it stood
// when the run ended, in whatever format the benchmark library was asked to print.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace vt::bench {

// The one-minute load average, or -1 when the system does not tell.
inline double loadAverage()
{
    double loads[1] = {-1};
    return getloadavg(loads, 1) == 1 ? loads[0] : -1;
}

// Hands every run to the library's own display reporter with a "load" counter added.
class LoadReporter : public benchmark::BenchmarkReporter
{
public:
    LoadReporter()
        : m_display(benchmark::CreateDefaultDisplayReporter())
    { }

    bool ReportContext(const Context& context) override
    {
        m_display->SetOutputStream(&GetOutputStream());
        m_display->SetErrorStream(&GetErrorStream());
        return m_display->ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> loaded = runs;
        const double load = loadAverage();
        for (Run& run : loaded)
            run.counters["load"] = benchmark::Counter(load);
        m_display->ReportRuns(loaded);
    }

    void Finalize() override { m_display->Finalize(); }

private:
    benchmark::BenchmarkReporter* m_display;
};

// RunSpecifiedBenchmarks with the load beside each figure.
inline void runWithLoad()
{
    LoadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

} // namespace vt::bench
