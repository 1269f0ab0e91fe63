#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vt::test {

// Watches the thread it was made on (the interface's thread in a test) for the longest time it went without
// returning to its event loop, while a peer or a server floods it. A tick every few milliseconds measures two
// gaps: the wall-clock time between ticks, and the CPU time the thread itself spent in it. A busy thread (a parse
// of a huge document, a copy of a large body) shows in both; a loaded machine that only delays the ticks shows in
// the first alone. So the check holds the CPU gap to the interface's limit, and the wall gap only to a generous one
// that still catches a thread blocked in a wait.
class MainThreadGap : public QObject
{
public:
    // What a user feels as a frozen window.
    static constexpr qint64 kBusyLimitMs = 200;
    // A wait on the interface's thread (a blocking read, a nested wait on a reply) that load cannot explain.
    static constexpr qint64 kBlockedLimitMs = 3000;

    explicit MainThreadGap(QObject* parent = nullptr);

    // Starts measuring afresh.
    void restart();

    qint64 longestWallGapMs() const { return m_longestWallMs; }
    qint64 longestBusyGapMs() const { return m_longestBusyMs; }

    // True when neither gap passed its limit (the busy limit scaled for a sanitizer build, which runs the same code
    // several times slower).
    bool withinLimits() const;
    // Both gaps and their limits, for a failure message.
    QString describe() const;

private:
    void tick();
    static qint64 threadCpuNs();

    QTimer m_timer;
    QElapsedTimer m_wall;
    qint64 m_lastWallNs = 0;
    qint64 m_lastCpuNs = 0;
    qint64 m_longestWallMs = 0;
    qint64 m_longestBusyMs = 0;
};

} // namespace vt::test
