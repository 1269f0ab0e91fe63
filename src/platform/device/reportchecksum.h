#pragma once

#include <QtGlobal>

// The CRC of a device report: CRC-16 of ISO 3309 (the checksum qChecksum computes with Qt::ChecksumIso3309),
// eight bytes per step from precomputed tables, as it runs over every report of every key picture sent.
class ReportChecksum
{
public:
    ReportChecksum() = delete;

    static quint16 compute(const char* data, qsizetype length);
};
