#include "peakmemory.h"

#include <QFile>

namespace vt::test {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Redzones around every block and a quarantine of freed ones (256 MB by default): a long scene list that needs under
// 300 MB takes about 1.3 GB there.
constexpr qint64 kSanitizerAllowance = 4;
#else
constexpr qint64 kSanitizerAllowance = 1;
#endif

// A line "<name>: <number> kB" of /proc/self/status, in kB; -1 when absent.
qint64 statusKilobytes(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void PeakMemory::restart()
{
    // "5" resets the peak resident set size to the current one.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 PeakMemory::peakMegabytes() const
{
    return statusKilobytes("VmHWM") / 1024;
}

qint64 PeakMemory::limitMegabytes()
{
    return kLimitMegabytes * kSanitizerAllowance;
}

QString PeakMemory::describe() const
{
    return QStringLiteral("peak resident memory: %1 MB (limit %2 MB)").arg(peakMegabytes()).arg(limitMegabytes());
}

} // namespace vt::test
