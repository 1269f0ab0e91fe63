#pragma once

#include <QByteArray>
#include <QFile>

namespace vt::test {

// Whether a library whose file name holds the fragment (say "libQt6Multimedia") is mapped into this process: what
// a module loaded on first use must not have brought in before that use.
inline bool isLibraryMapped(const QByteArray& fragment)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(fragment);
}

} // namespace vt::test
