#pragma once

#include <QByteArray>

namespace vt::test {

// Bytes that look random and that deflate cannot shrink, the same on every run.
inline QByteArray incompressibleBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (int i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state);
    }
    return bytes;
}

} // namespace vt::test
