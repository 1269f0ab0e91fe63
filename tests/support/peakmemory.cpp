#include "support/peakmemory.h"

#include <QFile>

namespace vt::test {

void PeakMemory::restart()
{
    // "5" resets the high-water mark (proc(5), clear_refs).
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

qint64 PeakMemory::peakBytes() const
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

QString PeakMemory::describe() const
{
    return QStringLiteral("peak memory %1 MiB (limit %2 MiB)").arg(peakBytes() >> 20).arg(kLimitBytes >> 20);
}

} // namespace vt::test
