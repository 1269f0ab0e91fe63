#pragma once

#include <QString>
#include <QtGlobal>

namespace vt::test {

// The process's peak resident memory while a peer or a server floods it: restart() sets the kernel's high-water mark
// back to what the process holds now (where the kernel lets it; otherwise the mark since the start stands, which can
// only overstate), and peakMegabytes() reads the mark.
class PeakMemory
{
public:
    // What the trial of a hostile peer allows the whole process.
    static constexpr qint64 kLimitMegabytes = 600;

    PeakMemory() { restart(); }

    void restart();
    qint64 peakMegabytes() const;
    // The limit, scaled for a sanitizer build, whose allocator holds the same work in several times the memory.
    static qint64 limitMegabytes();
    bool withinLimit() const { return peakMegabytes() < limitMegabytes(); }
    QString describe() const;
};

} // namespace vt::test
