/*
 * Computes a report's CRC with eight lookup tables built at compile time. Full groups of eight
 * bytes are folded in together and the rest byte by byte, with the same result as going bytewise
 * throughout. The value starts at 0xFFFF and is inverted at the end, so empty input gives 0.
 */
#include "platform/device/reportchecksum.h"

#include <array>

namespace {

// The reflected polynomial x^16 + x^12 + x^5 + 1.
constexpr quint16 kPolynomial = 0x8408;

using Tables = std::array<std::array<quint16, 256>, 8>;

constexpr Tables makeTables()
{
    Tables tables {};
    for (unsigned byte = 0; byte < 256; ++byte) {
        quint16 crc = static_cast<quint16>(byte);
        // Byte 1, for example, becomes 0x8408 after the first bit and 0x1189 after the eighth.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ kPolynomial) : static_cast<quint16>(crc >> 1);
        tables[0][byte] = crc;
    }
    // Table k advances a byte through k further zero bytes.
    for (int k = 1; k < 8; ++k) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const quint16 previous = tables[k - 1][byte];
            tables[k][byte] = static_cast<quint16>((previous >> 8) ^ tables[0][previous & 0xFF]);
        }
    }
    return tables;
}

constexpr Tables kTables = makeTables();

} // namespace

quint16 ReportChecksum::compute(const char* data, qsizetype length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    quint16 crc = 0xFFFF;
    while (length >= 8) {
        // The 16-bit CRC overlaps only the first two bytes. Byte 0 has seven more behind it and so
        // uses table 7, down to table 0 for the last.
        crc ^= static_cast<quint16>(bytes[0] | (bytes[1] << 8));
        crc = kTables[7][crc & 0xFF] ^ kTables[6][crc >> 8] ^ kTables[5][bytes[2]] ^ kTables[4][bytes[3]]
            ^ kTables[3][bytes[4]] ^ kTables[2][bytes[5]] ^ kTables[1][bytes[6]] ^ kTables[0][bytes[7]];
        bytes += 8;
        length -= 8;
    }
    while (length-- > 0)
        crc = static_cast<quint16>((crc >> 8) ^ kTables[0][(crc ^ *bytes++) & 0xFF]);
    return static_cast<quint16>(~crc);
}
