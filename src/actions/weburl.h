#pragma once

#include <QString>

namespace vt::actions {

// Whether an address a website action opens or requests is a web address (http or https, the plain web scheme
// taken when none is given); anything else could open a local file or run a program.
bool isWebAddress(const QString& address);

} // namespace vt::actions
