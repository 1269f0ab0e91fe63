#pragma once

#include <QString>

namespace vt::test {

// Puts QStandardPaths into test mode and points HOME and the XDG folders at a fresh temporary folder that lives until
// the process ends, so no test reads or writes a real user's data. Returns that folder.
QString prepareTestEnvironment();

} // namespace vt::test
