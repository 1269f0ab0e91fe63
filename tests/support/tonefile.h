#pragma once

#include <QString>

namespace vt::test {

// Writes a mono 16-bit 440 Hz sine tone of that length as a WAV file; false when the file cannot be written.
bool writeToneFile(const QString& path, int milliseconds);

} // namespace vt::test
