#pragma once

#include <QString>
#include <QtGlobal>

namespace vt::test {

// The most memory the test process held (its resident set's high-water mark) since the last restart, to show that a
// client reading from a hostile server does not pile the body up in memory.
class PeakMemory
{
public:
    // What a client may reach against any server; the limit a machine shared by several builds can afford.
    static constexpr qint64 kLimitBytes = qint64(600) * 1024 * 1024;

    PeakMemory() { restart(); }

    // Resets the high-water mark to what the process holds now.
    void restart();
    qint64 peakBytes() const;
    bool withinLimit() const { return peakBytes() < kLimitBytes; }
    QString describe() const;
};

} // namespace vt::test
