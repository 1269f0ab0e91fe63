/*
 * Writes a WAV header and then the samples, all little-endian, through one stream.
 */
#include "support/tonefile.h"

#include <QDataStream>
#include <QFile>

#include <cmath>

namespace vt::test {

bool writeToneFile(const QString& path, int milliseconds)
{
    const int rate = 44100;
    const qint64 samples = qint64(rate) * milliseconds / 1000;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // Counts what follows this field: 36 header bytes plus two per sample. 1000 ms gives 44100
    // samples, 88200 data bytes and 88236 here.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (qint64 i = 0; i < samples; ++i)
        out << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    return true;
}

} // namespace vt::test
