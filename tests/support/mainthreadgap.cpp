/*
 * Runs a 5 ms timer on the watched thread and keeps the longest wall-clock and CPU gaps between
 * two ticks. A gap is counted only at the tick that ends it, so the event loop must run again
 * before the results are read.
 */
#include "mainthreadgap.h"

#include <time.h>

namespace vt::test {

namespace {

constexpr int kTickMs = 5;

#if defined(__SANITIZE_ADDRESS__)
// Scales both limits: busy to 800 ms and blocked to 12000 ms.
constexpr qint64 kSlowdown = 4;
#else
constexpr qint64 kSlowdown = 1;
#endif

} // namespace

MainThreadGap::MainThreadGap(QObject* parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &MainThreadGap::tick);
    // Sets the baseline before the timer starts, so the first tick has something to measure from.
    restart();
    m_timer.start();
}

void MainThreadGap::restart()
{
    m_wall.start();
    m_lastWallNs = 0;
    m_lastCpuNs = threadCpuNs();
    m_longestWallMs = 0;
    m_longestBusyMs = 0;
}

bool MainThreadGap::withinLimits() const
{
    return m_longestBusyMs < kBusyLimitMs * kSlowdown && m_longestWallMs < kBlockedLimitMs * kSlowdown;
}

QString MainThreadGap::describe() const
{
    return QStringLiteral("longest main-thread gap: %1 ms busy (limit %2 ms), %3 ms on the clock (limit %4 ms)")
        .arg(m_longestBusyMs)
        .arg(kBusyLimitMs * kSlowdown)
        .arg(m_longestWallMs)
        .arg(kBlockedLimitMs * kSlowdown);
}

void MainThreadGap::tick()
{
    const qint64 wallNs = m_wall.nsecsElapsed();
    const qint64 cpuNs = threadCpuNs();
    // If 250 ms pass between ticks and the thread computed for 30 ms of them, the wall gap is 250
    // and the busy gap 30. Fractions of a millisecond are dropped.
    m_longestWallMs = qMax(m_longestWallMs, (wallNs - m_lastWallNs) / 1000000);
    m_longestBusyMs = qMax(m_longestBusyMs, (cpuNs - m_lastCpuNs) / 1000000);
    m_lastWallNs = wallNs;
    m_lastCpuNs = cpuNs;
}

qint64 MainThreadGap::threadCpuNs()
{
    timespec now {};
    // This clock counts the calling thread alone, so restart() must be called on the watched
    // thread too.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace vt::test
